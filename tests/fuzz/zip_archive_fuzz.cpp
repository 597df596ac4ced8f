// Arbitrary bytes as a downloaded zip archive, extracted into a fresh directory that is removed
// again: nothing may land outside it.
#include "menubar/rules/ZipExtractor.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string directory = (std::filesystem::temp_directory_path() / "zip-fuzz-XXXXXX").string();
    if (!::mkdtemp(directory.data()))
        return 0;
    const std::string archive = directory + "/in.zip";
    if (FILE* file = std::fopen(archive.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        std::filesystem::create_directory(directory + "/out");
        std::string error;
        moorline::ZipExtractor::extract(archive, directory + "/out", {1 << 20, 64, 0600, 0700},
                                        &error);
    }
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
}
