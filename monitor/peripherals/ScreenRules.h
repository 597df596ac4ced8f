#pragma once

#include "platform/DisplayRegistry.h"

#include <optional>
#include <vector>

namespace moorline {

// The screen that counts as the computer's own: none without screens; else the first built-in
// screen; else the first screen at the origin; else the main screen (the first one when the
// platform names none).
std::optional<Screen> primaryScreen(const std::vector<Screen>& screens);
// Every screen except the primary one; none without screens.
std::optional<std::vector<Screen>> extendedScreens(const std::vector<Screen>& screens);

} // namespace moorline
