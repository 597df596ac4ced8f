// Arbitrary text as the update server's version file and as update.conf.
#include "menubar/rules/UpdateServerAddress.h"
#include "menubar/rules/Version.h"
#include "menubar/rules/VersionFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto file = moorline::VersionFile::parse(text);
    const moorline::Version version(file.appVersion.value_or(text));
    const moorline::Version running("1.2.3");
    volatile bool sink = running.isLowerThan(&version) || version.sanitized().empty();
    std::string error;
    sink = sink || moorline::UpdateServerAddress::serverOfConfiguration(text, &error).empty();
    (void)sink;
    return 0;
}
