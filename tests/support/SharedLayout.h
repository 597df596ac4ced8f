#pragma once

namespace moorline {
class StandardDirectories;
}

namespace moorline::test {

// Hands the process's shared paths (MLPaths::sharedInstance) the layout under a temporary root
// of this process, made at the first call and removed when the process ends; returns that
// layout. Every test program's main calls it, so code that reaches the shared paths never
// touches the machine's own /var/lib/moorline.
const StandardDirectories& shareTemporaryLayout();

} // namespace moorline::test
