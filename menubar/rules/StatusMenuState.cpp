#include "menubar/rules/StatusMenuState.h"

#include "common/RVLocalizedStringManager.h"
#include "menubar/rules/MenuSettings.h"

namespace moorline {

StatusMenuState StatusMenuState::from(const MenuSettings& settings,
                                      const RVLocalizedStringManager& strings) {
    StatusMenuState state;
    state.autoSwitch = autoSwitchToggle(settings.showEnableAutoSwitch && settings.dockExists,
                                        settings.enableAutoSwitch, strings);
    state.macClone = macCloneToggle(settings.showEnableMacClone && settings.enableAutoSwitch &&
                                        settings.dockExists,
                                    settings.enableMacClone, strings);

    state.aboutTitle = strings.localizedStringAtKey("ML007");
    state.exitTitle = strings.localizedStringAtKey("ML008");
    state.exitPresent = settings.showExit;
    return state;
}

StatusMenuState::Toggle StatusMenuState::autoSwitchToggle(bool usable, bool on,
                                                          const RVLocalizedStringManager& strings) {
    return {strings.localizedStringAtKey(on ? "ML003" : "ML002"), usable, on};
}

StatusMenuState::Toggle StatusMenuState::macCloneToggle(bool usable, bool on,
                                                        const RVLocalizedStringManager& strings) {
    return {"  -" + strings.localizedStringAtKey(on ? "ML006" : "ML005"), usable, on};
}

const char* StatusMenuState::statusImage(const MenuSettings& settings) {
    return settings.enableAutoSwitch ? "k_lock_blue" : "k_lock_grey";
}

} // namespace moorline
