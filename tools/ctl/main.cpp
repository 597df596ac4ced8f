// moorlinectl: shows what the Moorline dock monitor is doing, for people and scripts. It reads
// the monitor's status object on the system bus, and the event log and model database in the
// data directory; it changes nothing.
#include "common/MLPaths.h"
#include "common/SettingsAccess.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "platform/linux/DbusStatusReader.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "tools/ctl/CtlOptions.h"
#include "tools/ctl/EventLogView.h"
#include "tools/ctl/ModelDatabaseView.h"
#include "tools/ctl/StatusReport.h"
#include "tools/ctl/TerminalText.h"

#include <iostream>

using namespace moorline;

namespace {

// The exit code for every failure reported in this file, including output that could not be
// written.
constexpr int kUnreachable = 1;

// Errors go to the error stream, so a script that reads standard output never finds them among the
// data. Returning the code lets callers report and leave in one statement.
int unreachable(const std::string& line) {
    std::cerr << "moorlinectl: " << line << '\n';
    return kUnreachable;
}

// Words a failed status read so that the user learns what to do next. The reason from the bus is
// included except when the monitor is not running, where the advice replaces it.
std::string failureLine(StatusSource::Failure failure, const std::string& reason) {
    switch (failure) {
    case StatusSource::Failure::NoBus:
        return "cannot reach the system bus (" + reason + ")";
    case StatusSource::Failure::NotRunning:
        return "the Moorline monitor is not running (nothing owns com.varnholt.process.moorline "
               "on the system bus); \"systemctl status com.varnholt.process.moorline\" tells why";
    case StatusSource::Failure::AccessDenied:
        return "the system bus does not let this user read the monitor's status (" + reason +
               "); root and members of the group moorline may read it, and " +
               SettingsAccess::remedy(SettingsAccess::currentUserName());
    // Both leave the switch for the general line below, which is also the answer for a value
    // outside the enumeration.
    case StatusSource::Failure::None:
    case StatusSource::Failure::Other:
        break;
    }
    return "the Moorline monitor did not answer (" + reason + ")";
}

// Serves both "status" and "dock": they read the same status object and differ only in which part
// is shown.
int showStatus(const CtlOptions& options) {
    DbusStatusReader reader;
    StatusSource::Failure failure = StatusSource::Failure::None;
    std::string reason;
    const auto status = reader.read(&failure, &reason);
    if (!status)
        return unreachable(failureLine(failure, reason));
    const bool dock = options.command == CtlOptions::Command::Dock;
    if (options.json)
        std::cout << (dock ? StatusReport::dockJson(*status) : status->toJson()).dump(2) << '\n';
    else
        std::cout << printableText(dock ? StatusReport::dockText(*status)
                                        : StatusReport::statusText(*status));
    // Flushing here brings out a write error, such as a full disk behind a redirection, while the
    // exit code can still report it.
    return std::cout.flush() ? 0 : kUnreachable;
}

} // namespace

int main(int argc, char** argv) {
    // The vector leaves out the program name. The result is either the options or an exit code.
    const auto parsed =
        CtlOptions::parse(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    // An exit code means the run ends here, before any directory is looked up.
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    const CtlOptions& options = std::get<CtlOptions>(parsed);

    const auto directories = LinuxStandardDirectories::fromEnvironment();
    // Comes before the first use of the shared instance below, so that the paths start out with
    // these directories.
    MLPaths::setSharedDirectories(directories);
    // A reader: it never creates the suite's directories.
    MLPaths& paths = MLPaths::sharedInstance();
    paths.setCreateDirIfNotExist(false);

    switch (options.command) {
    case CtlOptions::Command::Status:
    case CtlOptions::Command::Dock:
        return showStatus(options);
    case CtlOptions::Command::Log: {
        const auto file = paths.logFile();
        if (!file)
            return unreachable("the data directory is not available");
        EventLogView view(*file, options.json);
        std::string error;
        // follow() returns only on failure, so with that option the command ends with an error
        // line and code 1 unless it is stopped from outside.
        const bool done =
            options.follow ? view.follow(std::cout, &error) : view.show(std::cout, &error);
        return done ? 0 : unreachable(error);
    }
    case CtlOptions::Command::Models: {
        // locatorForPaths() gives a function; the second pair of parentheses calls it at once to
        // get the location.
        const ModelDatabaseView view(MLVarnholtDockManager::locatorForPaths(paths)());
        std::cout << (options.json ? view.json().dump(2) + "\n" : printableText(view.text()))
                  << std::flush;
        // A database that is not installed is an answer and not a failure: the output says so and
        // the code stays 0.
        return 0;
    }
    }
    return 0;
}
