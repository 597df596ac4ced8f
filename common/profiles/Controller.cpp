// Settings controller tool: the quiet log gate and the reduced settings store.
#include "common/ProgramProfile.h"

namespace moorline {
const ProgramProfile& programProfile() {
    static const ProgramProfile profile{12u, 2u, true};
    return profile;
}
} // namespace moorline
