#include "menubar/rules/MenuOptionToggle.h"

#include "common/MLConfigurationManager.h"
#include "common/NotificationNames.h"
#include "platform/DistributedNotificationCenter.h"

namespace moorline {

bool MenuOptionToggle::toggle(const std::string& key) {
    const bool value = !settings_.boolForKey(key);
    settings_.setBool(value, key);
    const bool written = settings_.synchronize();
    center_.post(kMLNotificationNameDidChangedMainMenuOption, std::nullopt, {{key, value}});
    return written;
}

} // namespace moorline
