#include "menubar/rules/SettingsAccessAlert.h"

#include "common/MLPaths.h"
#include "common/RVLocalizedStringManager.h"
#include "common/SettingsAccess.h"

namespace moorline {

bool SettingsAccessAlert::isAccessProblem(const MLPaths& paths) {
    return SettingsAccess::isAccessProblem(paths);
}

std::string SettingsAccessAlert::title(const RVLocalizedStringManager& strings) {
    return strings.localizedStringAtKey("ML041");
}

std::string SettingsAccessAlert::message(const RVLocalizedStringManager& strings,
                                         const std::string& userName) {
    return strings.localizedStringAtKey("ML042") + "\n\n" + command(userName);
}

std::string SettingsAccessAlert::command(const std::string& userName) {
    return SettingsAccess::command(userName);
}

std::string SettingsAccessAlert::currentUserName() {
    return SettingsAccess::currentUserName();
}

} // namespace moorline
