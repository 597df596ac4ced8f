// Uninstaller, setup importer, developer tools and tests: every line prints.
#include "common/ProgramProfile.h"

namespace moorline {
const ProgramProfile& programProfile() {
    static const ProgramProfile profile{0xFFFFFFFFu, 0u, false};
    return profile;
}
} // namespace moorline
