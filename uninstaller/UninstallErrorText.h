#pragma once

#include "platform/ScriptRunner.h"

#include <string>

namespace moorline {

class RVLocalizedStringManager;

// What the uninstaller says, in the user's language, when its script did not run through:
// administrator rights refused or not to be had, the uninstall script (or another program)
// missing, named by its path, or the script's own message after "Error:".
class UninstallErrorText {
public:
    static std::string of(const ScriptRunner::Result& result, const std::string& scriptPath,
                          const RVLocalizedStringManager& strings);
};

} // namespace moorline
