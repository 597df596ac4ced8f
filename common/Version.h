#pragma once

#include <string_view>

namespace moorline {

// The suite's version, "MAJOR.MINOR.PATCH": the project version the build was configured with.
// Every program reports it the same way (see ProgramCommandLine), and it is what an installed
// suite compares against the update server's version.
std::string_view suiteVersion();

} // namespace moorline
