#pragma once

#include "common/Json.h"

#include <functional>
#include <string>
#include <vector>

namespace moorline {

class DistributedNotificationCenter;
class MLConfigurationManager;

// The settings tool: validates the options of its command line, writes the recognised ones into
// the settings file and announces the change.
class MLController {
public:
    // The notification center, reached only when there is something to announce; null when
    // the bus cannot be reached, and the change then goes unannounced.
    using CenterSource = std::function<DistributedNotificationCenter*()>;

    // arguments: the whole command line, program name first.
    MLController(std::vector<std::string> arguments, MLConfigurationManager& store,
                 CenterSource center);

    // True when the options were good and the settings were written, or their write was
    // refused (the caller then tells the user the fix); false, with nothing written, when an
    // option had a bad value or no value. The change is announced only when it was written.
    // The object is not used.
    bool runInstalling(const Json& object = nullptr);

    // The usage text, three lines.
    static const char* usage();
    // Writes the usage text to standard error; the flag is not used.
    static void printUsage(bool flag);

private:
    std::vector<std::string> arguments_;
    MLConfigurationManager& store_;
    CenterSource center_;
};

} // namespace moorline
