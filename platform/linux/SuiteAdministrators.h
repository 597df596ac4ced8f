#pragma once

#include <cstdint>

namespace moorline {

// The users who may administer the suite on this machine (stop the monitor, for one): root,
// and the members of the group "moorline", whether it is their primary group or a
// supplementary one. Membership comes from the account database (passwd and group), not from
// what a process happens to run with.
class SuiteAdministrators {
public:
    static bool includes(std::uint32_t uid);
};

} // namespace moorline
