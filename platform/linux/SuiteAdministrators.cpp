#include "platform/linux/SuiteAdministrators.h"

#include "common/DataDirectoryRights.h"

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace moorline {

namespace {

// A buffer for the reentrant account lookups, as large as the system suggests.
std::vector<char> lookupBuffer(int which) {
    const long size = ::sysconf(which);
    return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) : 16384);
}

} // namespace

bool SuiteAdministrators::includes(std::uint32_t uid) {
    if (uid == 0)
        return true;

    auto groupBuffer = lookupBuffer(_SC_GETGR_R_SIZE_MAX);
    group groupEntry{};
    group* suiteGroup = nullptr;
    if (::getgrnam_r(DataDirectoryRights::kGroupName, &groupEntry, groupBuffer.data(),
                     groupBuffer.size(), &suiteGroup) != 0 ||
        !suiteGroup)
        return false;
    const gid_t suiteGid = suiteGroup->gr_gid;

    auto passwdBuffer = lookupBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd account{};
    passwd* found = nullptr;
    if (::getpwuid_r(static_cast<uid_t>(uid), &account, passwdBuffer.data(), passwdBuffer.size(),
                     &found) != 0 ||
        !found)
        return false;
    if (found->pw_gid == suiteGid)
        return true;

    std::vector<gid_t> groups(32);
    for (int attempt = 0; attempt < 8; ++attempt) {
        int count = static_cast<int>(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(static_cast<std::size_t>(count));
            return std::find(groups.begin(), groups.end(), suiteGid) != groups.end();
        }
        // Too small: count now says how many there are.
        groups.resize(
            static_cast<std::size_t>(std::max(count, 2 * static_cast<int>(groups.size()))));
    }
    return false;
}

} // namespace moorline
