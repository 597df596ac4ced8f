#include "monitor/peripherals/ScreenRules.h"

#include <algorithm>

namespace moorline {

std::optional<Screen> primaryScreen(const std::vector<Screen>& screens) {
    if (screens.empty())
        return std::nullopt;
    for (bool Screen::*rule : {&Screen::builtIn, &Screen::atOrigin, &Screen::main}) {
        const auto it = std::find_if(screens.begin(), screens.end(),
                                     [rule](const Screen& s) { return s.*rule; });
        if (it != screens.end())
            return *it;
    }
    return screens.front();
}

std::optional<std::vector<Screen>> extendedScreens(const std::vector<Screen>& screens) {
    const auto primary = primaryScreen(screens);
    if (!primary)
        return std::nullopt;
    std::vector<Screen> others;
    for (const auto& s : screens)
        if (s.displayID != primary->displayID)
            others.push_back(s);
    return others;
}

} // namespace moorline
