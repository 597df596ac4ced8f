#include "uninstaller/UninstallErrorText.h"

#include "common/RVLocalizedStringManager.h"

namespace moorline {

namespace {

constexpr const char* kRightsRefused = "ML060";
constexpr const char* kRightsUnavailable = "ML061";
constexpr const char* kScriptMissing = "ML062";
constexpr const char* kProgramMissing = "ML063";
constexpr const char* kError = "ML064";
constexpr const char* kNoMessage = "ML065";

// The text with its placeholder "%1" replaced.
std::string filledIn(std::string text, const std::string& value) {
    if (const auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

std::string UninstallErrorText::of(const ScriptRunner::Result& result,
                                   const std::string& scriptPath,
                                   const RVLocalizedStringManager& strings) {
    using Failure = ScriptRunner::Failure;
    switch (result.failure) {
    case Failure::RightsRefused:
        return strings.localizedStringAtKey(kRightsRefused);
    case Failure::RightsUnavailable:
        return strings.localizedStringAtKey(kRightsUnavailable);
    case Failure::ProgramMissing:
        return filledIn(strings.localizedStringAtKey(
                            result.program == scriptPath ? kScriptMissing : kProgramMissing),
                        result.program);
    case Failure::None:
    case Failure::Refused:
    case Failure::CommandFailed:
        break;
    }
    // The script's own words (dpkg's, for example) are the system's, in its language.
    if (result.briefError.empty())
        return strings.localizedStringAtKey(kNoMessage);
    return filledIn(strings.localizedStringAtKey(kError), result.briefError);
}

} // namespace moorline
