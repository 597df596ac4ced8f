#pragma once

namespace moorline {

// What differs between the programs of the suite and is fixed when a program is linked:
// the diagnostic-log gate and which settings store the program carries. Every executable
// links exactly one of the moorline_profile_* libraries, which defines programProfile().
struct ProgramProfile {
    unsigned logTagMask;
    unsigned logLevel;
    bool reducedSettingsStore;
};

const ProgramProfile& programProfile();

} // namespace moorline
