// Arbitrary text as the update server's version file (parsed and judged) and as update.conf.
#include "menubar/rules/UpdateConfiguration.h"
#include "menubar/rules/Version.h"
#include "menubar/rules/VersionFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto file = moorline::VersionFile::parse(text);
    // Without a version in the file the whole text is taken as one, so the version code meets
    // arbitrary bytes even when parsing found nothing.
    const moorline::Version version(file.appVersion.value_or(text));
    const moorline::Version running("1.2.3");
    // Volatile, so that the results count as used and the calls are not optimised away.
    volatile bool sink = running.isLowerThan(&version) || version.sanitized().empty();
    sink = sink || moorline::VersionFile::problem(text).has_value();
    sink = sink || moorline::UpdateConfiguration::parse(text).problem.has_value();
    (void)sink;
    return 0;
}
