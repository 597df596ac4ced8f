#pragma once

#include <functional>
#include <string>
#include <vector>

namespace moorline {

class MLPaths;
class RVLocalizedStringManager;
class RunningApplications;
class ScriptRunner;
class UninstallerAlerts;

// The uninstaller's one sequence: confirm, run the uninstall script with administrator rights,
// ask the running programs of the suite to quit, tell the outcome, end.
class MLUAppDelegate {
public:
    struct Environment {
        MLPaths& paths;
        ScriptRunner& runner;
        const RVLocalizedStringManager& strings;
        UninstallerAlerts& alerts;
        std::vector<RunningApplications*> applications; // the buses' running programs
        std::function<void()> terminate;                // ends the application
    };

    explicit MLUAppDelegate(Environment environment);

    void applicationDidFinishLaunching();
    // error: the whole message, in the user's language.
    void showErrorAndTerminate(const std::string& error);
    void showSuccessAndTerminate();
    void applicationWillTerminate() {}

private:
    std::string text(const char* key) const;

    Environment env_;
};

} // namespace moorline
