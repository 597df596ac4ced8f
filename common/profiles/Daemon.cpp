// Monitor process and tray application: Alert level only, and of tagged lines only tags 4 and 8.
#include "common/ProgramProfile.h"

namespace moorline {
const ProgramProfile& programProfile() {
    static const ProgramProfile profile{12u, 2u, false};
    return profile;
}
} // namespace moorline
