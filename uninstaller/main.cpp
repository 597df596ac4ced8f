// Moorline_Uninstaller: removes the suite. It asks once, runs the uninstall script with
// administrator rights (pkexec asks for them), asks the tray application (session bus) and the
// dock monitor (system bus) to quit, and tells the outcome.
#include "common/MLPaths.h"
#include "common/ProgramCommandLine.h"
#include "common/RVLocalizedStringManager.h"
#include "platform/linux/ApplicationBusName.h"
#include "platform/linux/LinuxScriptRunner.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "uninstaller/MLUAppDelegate.h"
#include "uninstaller/app/MessageBoxAlerts.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <iostream>

using namespace moorline;

namespace {

constexpr const char* kUsage =
    "usage: Moorline_Uninstaller [--help | --version]\n"
    "Removes Moorline from this computer after asking once: the uninstall script runs with\n"
    "administrator rights (a password prompt), then the tray application and the dock monitor\n"
    "are asked to quit. The settings and the event log in /var/lib/moorline are kept.\n";

} // namespace

int main(int argc, char** argv) {
    const ProgramCommandLine commandLine("Moorline_Uninstaller", kUsage);
    if (const auto status = commandLine.answerHelpOrVersion(argc, argv, std::cout))
        return *status;

    QApplication application(argc, argv); // takes Qt's own options (-platform, …) out of argv
    if (argc > 1)
        return commandLine.usageError(std::string("unexpected argument ") + argv[1], std::cerr);
    QApplication::setApplicationName(QStringLiteral("Moorline_Uninstaller"));
    QApplication::setApplicationDisplayName(QStringLiteral("Moorline"));
    QApplication::setDesktopFileName(QStringLiteral("com.varnholt.Moorline.Uninstaller"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.varnholt.Moorline")));

    // The programs to ask to quit are found on their buses; a bus that cannot be reached (no
    // desktop session, for example) has none of them.
    auto sessionBus = ApplicationBusName::connect(ApplicationBusName::Bus::Session);
    auto systemBus = ApplicationBusName::connect(ApplicationBusName::Bus::System);

    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    LinuxScriptRunner scriptRunner;
    MessageBoxAlerts alerts;
    MLUAppDelegate delegate({MLPaths::sharedInstance(),
                             scriptRunner,
                             RVLocalizedStringManager::sharedInstance(),
                             alerts,
                             {sessionBus.get(), systemBus.get()},
                             [] { QCoreApplication::exit(0); }});
    QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    delegate.applicationWillTerminate();
    return status;
}
