#include "monitor/eventlog/OperatingSystem.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/linux/LinuxSystemInfo.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace moorline {
namespace {

TEST(OperatingSystem, NamesVersionsWithPrefixAndCodename) {
    struct Case {
        long major, minor, patch;
        const char* text;
    } cases[] = {
        {10, 14, 6, "macOS 10.14.6 Mojave"}, {10, 11, 6, "OS X 10.11.6 El Capitan"},
        {10, 7, 5, "Mac OS 10.7.5 Lion"},    {10, 15, 7, "macOS 10.15.7"},
        {11, 2, 3, "macOS 11.2.3"},          {10, 8, 0, "OS X 10.8.0 Mountain Lion"},
        {10, 12, 1, "macOS 10.12.1 Sierra"}, {10, 0, 0, "Mac OS 10.0.0 Kodiak"},
        {9, 2, 2, "Mac OS 9.2.2"},           {10, -1, 0, "Mac OS 10.-1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperatingSystem::operatingSystemString(c.major, c.minor, c.patch), c.text);
}

TEST(OperatingSystem, RunningSystemNameComesFromSystemInformation) {
    EXPECT_EQ(OperatingSystem::operatingSystemString(
                  FakeSystemInfo("host", "Debian GNU/Linux 12 (bookworm)")),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OperatingSystem::operatingSystemString(FakeSystemInfo("host", std::nullopt)), "");
}

TEST(LinuxSystemInfo, ReadsShellStyleKeyValueFiles) {
    const std::string text = "# comment\n"
                             "NAME=\"Debian GNU/Linux\"\n"
                             "PRETTY_NAME=\"Debian \\\"GNU\\\"/Linux 12\"\n"
                             "ID=debian\n"
                             "SINGLE='it is  spaced'\n"
                             "EMPTY=\"\"\n"
                             "  SPACED = value\r\n";
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "PRETTY_NAME"), "Debian \"GNU\"/Linux 12");
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "ID"), "debian");
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "SINGLE"), "it is  spaced");
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "SPACED"), "value");
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "EMPTY"), std::nullopt);
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "NAM"), std::nullopt);
    EXPECT_EQ(LinuxSystemInfo::valueForKey(text, "comment"), std::nullopt);
}

TEST(LinuxSystemInfo, PrefersPrettyNamesAndFallsBack) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("moorline-sysinfo-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "etc");
    fs::create_directories(root / "usr/lib");
    const LinuxSystemInfo info(root.string());

    // Without machine-info the kernel's host name is used; without os-release the kernel.
    EXPECT_TRUE(info.hostName().has_value());
    EXPECT_TRUE(info.operatingSystemName().has_value());

    std::ofstream(root / "etc/machine-info") << "PRETTY_HOSTNAME=\"Ada's Laptop\"\n";
    std::ofstream(root / "usr/lib/os-release") << "NAME=Debian\nVERSION_ID=\"12\"\n";
    EXPECT_EQ(info.hostName(), "Ada's Laptop");
    EXPECT_EQ(info.operatingSystemName(), "Debian 12");
    std::ofstream(root / "etc/os-release") << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
    EXPECT_EQ(info.operatingSystemName(), "Debian GNU/Linux 12 (bookworm)");
    fs::remove_all(root);
}

} // namespace
} // namespace moorline
