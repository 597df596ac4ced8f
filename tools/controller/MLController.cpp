#include "tools/controller/MLController.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "common/RVLog.h"
#include "platform/DistributedNotificationCenter.h"
#include "tools/controller/ControllerOptions.h"

#include <cstdio>

namespace moorline {

MLController::MLController(std::vector<std::string> arguments, MLConfigurationManager& store,
                           CenterSource center)
    : arguments_(std::move(arguments)), store_(store), center_(std::move(center)) {}

bool MLController::runInstalling(const Json& /*object*/) {
    std::map<std::string, std::string> options;
    if (arguments_.size() > 1) {
        const auto parsed = ControllerOptions::parse(
            std::vector<std::string>(arguments_.begin() + 1, arguments_.end()));
        if (!parsed)
            return false;
        options = *parsed;
        // Arguments need not be UTF-8; the log shows odd bytes replaced rather than failing.
        RVLogDebug("arguments: %s",
                   Json(options).dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    }

    for (const auto& option : ControllerOptions::known()) {
        const auto given = options.find(option.name);
        if (given == options.end() || ControllerOptions::accepts(option.kind, given->second))
            continue;
        // A bad host only brings the usage text; a bad switch word is shown first.
        if (option.kind != ControllerOptions::Kind::Host)
            RVLogAlert("%s", given->second.c_str());
        return false;
    }

    store_.reload();
    for (const auto& option : ControllerOptions::known()) {
        const auto given = options.find(option.name);
        if (given == options.end())
            continue;
        if (option.kind == ControllerOptions::Kind::Host)
            store_.setString(given->second, option.settingsKey);
        else
            store_.setBool(given->second == "on" || given->second == "true", option.settingsKey);
    }
    // A change that was not written is not announced: the monitor would reload the old file and
    // log its refusal of a stranger's post.
    if (!store_.synchronize())
        return true;
    // The bus is reached only now: a run that writes nothing must print only its own failure.
    if (DistributedNotificationCenter* center = center_ ? center_() : nullptr)
        center->post(kMLNotificationNameDidChangedMainMenuOption);
    return true;
}

const char* MLController::usage() {
    return "usage: Moorline_Controller -IsAutoSwitchEnabled [true/false] -IsMacCloneEnabled "
           "[true/false]\n"
           "-IsAutoSwitchEnabled enable/disable auto switch\n"
           "-IsMacCloneEnabled enable/disable clone mac\n";
}

void MLController::printUsage(bool /*flag*/) {
    std::fputs(usage(), stderr);
}

} // namespace moorline
