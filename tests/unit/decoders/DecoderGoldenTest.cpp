// Whole devices through the real program: moorline-probe --replay over the recorded class
// devices and real devices must print the reviewed dump beside the fixture. After an intended
// change, rewrite the dump with the command in the failure message and review its diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string runProbe(const std::string& fixture, int* status) {
    std::string command = std::string(MOORLINE_BIN_DIR) + "/moorline-probe --replay " + fixture;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe)
        return out;
    std::array<char, 4096> buffer;
    std::size_t count;
    while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        out.append(buffer.data(), count);
    *status = pclose(pipe.release());
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DecoderGolden, ClassDevicesPrintTheReviewedDump) {
    // The class devices assembled from field values, and every recording of a real device in
    // real/ (each with its reviewed dump beside it).
    const std::filesystem::path fixtures =
        std::filesystem::path(MOORLINE_SOURCE_DIR) / "tests/fixtures/usb";
    std::vector<std::string> bases = {(fixtures / "classes/classes").string()};
    for (const auto& entry : std::filesystem::directory_iterator(fixtures / "real"))
        if (entry.path().extension() == ".json")
            bases.push_back((entry.path().parent_path() / entry.path().stem()).string());
    std::sort(bases.begin() + 1, bases.end());
    ASSERT_GT(bases.size(), 1u) << "no recordings of real devices in " << fixtures / "real";
    for (const std::string& base : bases) {
        SCOPED_TRACE(base);
        int status = -1;
        std::string dump = runProbe(base + ".json", &status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(dump, readFile(base + ".txt")) << "to rewrite: build/bin/moorline-probe --replay "
                                                 << base << ".json > " << base << ".txt";
    }
}

} // namespace
