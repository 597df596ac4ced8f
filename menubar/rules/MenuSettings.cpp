#include "menubar/rules/MenuSettings.h"

#include "common/MLConfigurationManager.h"
#include "common/SettingsKeys.h"

namespace moorline {

MenuSettings MenuSettings::read(const MLConfigurationManager& settings) {
    MenuSettings menu;
    menu.enableAutoSwitch = settings.boolForKey(kEnableAutoSwitch);
    menu.enableMacClone = settings.boolForKey(kEnableMacClone);
    menu.showEnableAutoSwitch = settings.boolForKey(kShowEnableAutoSwitch);
    menu.showEnableMacClone = settings.boolForKey(kShowEnableMacClone);
    menu.showExit = settings.boolForKey(kUserDefaultsKeyShowExit);
    menu.dockExists = settings.boolForKey(kUserDefaultsKeyIsDockExists);
    return menu;
}

} // namespace moorline
