#pragma once

#include <functional>

namespace moorline {

class DistributedNotificationCenter;
class ImageLibrary;
class MLConfigurationManager;
class RVLocalizedStringManager;

// What the status item and its menu work with.
struct StatusMenuEnvironment {
    MLConfigurationManager& settings;
    DistributedNotificationCenter& center;
    const RVLocalizedStringManager& strings;
    ImageLibrary& images;
    // Told after each settings write from the menu whether the file was written.
    std::function<void(bool written)> settingsWritten;
};

} // namespace moorline
