// Moorline: the tray application. It gates the dock monitor (which works only while this
// program runs) and offers the status menu. It runs in the user's desktop session: its name
// com.varnholt.Moorline on the session bus keeps a second copy from running and answers Quit;
// the suite's notifications travel on the system bus. It keeps the dock-model database up to
// date from the update server and offers newer suite packages in its about window.
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationCenter.h"
#include "common/ProgramCommandLine.h"
#include "common/RVLocalizedStringManager.h"
#include "common/RVLog.h"
#include "menubar/app/ClockTimerDriver.h"
#include "menubar/app/ImageLibrary.h"
#include "menubar/app/MLAppDelegate.h"
#include "menubar/app/MLNetworkAPI.h"
#include "menubar/app/PollSourceNotifier.h"
#include "menubar/rules/ClockTimer.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/MLVersionManager.h"
#include "platform/linux/ApplicationBusName.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/linux/DesktopWorkspace.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "platform/linux/LoginAgentServiceManager.h"
#include "platform/linux/NetlinkReachability.h"
#include "platform/linux/SystemClock.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>

using namespace moorline;

namespace {

constexpr const char* kUsage =
    "usage: Moorline [--help | --version]\n"
    "The Moorline tray application. It starts at login from its autostart entry; while it runs\n"
    "the dock monitor does its work, and its menu switches auto switch and MAC clone.\n";

int fail(const char* what, const std::string& reason) {
    RVLogAlert("%s: %s", what, reason.c_str());
    std::fprintf(stderr, "Moorline: %s: %s\n", what, reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const ProgramCommandLine commandLine("Moorline", kUsage);
    if (const auto status = commandLine.answerHelpOrVersion(argc, argv, std::cout))
        return *status;
    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    QApplication application(argc, argv); // takes Qt's own options (-platform, …) out of argv
    if (argc > 1)
        return commandLine.usageError(std::string("unexpected argument ") + argv[1], std::cerr);
    QApplication::setApplicationName(QStringLiteral("Moorline"));
    QApplication::setApplicationVersion(QStringLiteral(MOORLINE_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(MLAppDelegate::kBundleIdentifier));
    // The application lives in the tray; closing its about window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    std::string error;
    auto center = DbusNotificationCenter::connectSystemBus(&error);
    if (!center)
        return fail("Cannot connect to the system bus", error);
    auto sessionBus = ApplicationBusName::connect(ApplicationBusName::Bus::Session, &error);
    if (!sessionBus)
        return fail("Cannot connect to the session bus", error);
    PollSourceNotifier centerEvents(*center);
    PollSourceNotifier sessionEvents(*sessionBus);

    MLPaths& paths = MLPaths::sharedInstance();
    const auto end = [] { QCoreApplication::exit(0); };
    LoginAgentServiceManager agent(paths.applicationPlistFile(), end);
    ImageLibrary images(ImageLibrary::defaultDirectory(), ImageLibrary::paletteIsDark());

    // Updates: made on first use, at launch while updates are enabled.
    SystemClock clock;
    ClockTimer timers(clock);
    ClockTimerDriver timerDriver(timers);
    NetlinkReachability reachability;
    DesktopWorkspace workspace;
    NotificationCenter localCenter;
    const MLInstallPaths installPaths(paths);
    std::unique_ptr<MLNetworkAPI> network;
    std::unique_ptr<MLVersionManager> versionManager;
    std::unique_ptr<PollSourceNotifier> reachabilityEvents;
    const auto updates = [&]() -> UpdateEnvironment {
        if (!versionManager) {
            std::vector<std::string> problems;
            TrustedKeys keys = TrustedKeys::installed(paths, &problems);
            for (const std::string& problem : problems)
                RVLogAlert("Update key refused: %s", problem.c_str());
            network = std::make_unique<MLNetworkAPI>(UpdateConfiguration::read(paths),
                                                     std::move(keys), installPaths.tmpDirectory());
            versionManager = std::make_unique<MLVersionManager>(MLVersionManager::Environment{
                *network, reachability, timers, localCenter, *center, paths, MOORLINE_VERSION});
            if (reachability.fd() >= 0)
                reachabilityEvents = std::make_unique<PollSourceNotifier>(reachability);
        }
        return {*versionManager, localCenter, workspace, installPaths};
    };

    MLAppDelegate delegate({MLConfigurationManager::sharedInstance(), paths, *center, *sessionBus,
                            agent, RVLocalizedStringManager::sharedInstance(), images,
                            MOORLINE_VERSION, end, updates});
    // The session bus ends with the desktop session (a logout not made through Quit): that is
    // the end of the session for this program too, after the quit sequence, which needs only
    // the settings and the system bus.
    sessionBus->setPresenceHandler([&delegate](bool connected) {
        if (!connected)
            QTimer::singleShot(0, &delegate, [&delegate] { delegate.quitAction(); });
    });
    // Launching happens in the running event loop, so that a copy that must not run can end.
    QTimer::singleShot(0, &delegate, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();

    // The last announcement leaves before the connection closes.
    center->flush();
    return status;
}
