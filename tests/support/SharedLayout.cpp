/*
 * Points the process-wide paths at a temporary directory tree.
 */
#include "tests/support/SharedLayout.h"

#include "common/MLPaths.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

namespace moorline::test {

const StandardDirectories& shareTemporaryLayout() {
    // Statics are destroyed in reverse order, so the directory outlives the layout object built on
    // it.
    static const TempDir root;
    static const FakeStandardDirectories directories(root.path());
    MLPaths::setSharedDirectories(directories);
    return directories;
}

} // namespace moorline::test
