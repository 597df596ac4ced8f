// Versions, the version file, database dates, the server's address and timers on the clock.
#include "common/MLPaths.h"
#include "menubar/rules/ClockTimer.h"
#include "menubar/rules/PatchDate.h"
#include "menubar/rules/UpdateConfiguration.h"
#include "menubar/rules/Version.h"
#include "menubar/rules/VersionFile.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

namespace moorline {
namespace {

using namespace std::chrono_literals;

// Local midnight at the start of a day.
PatchDate::Time day(int year, int month, int dayOfMonth) {
    // std::tm counts years from 1900 and months from 0, so 20 May 2019 becomes 119, 4 and 20.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = dayOfMonth;
    // A negative value lets mktime decide whether daylight saving time applies on that day; a
    // fixed 0 would put summer dates an hour off where it does.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(Version, ParsesLeadingNumbersAndMarksMissingParts) {
    // The marker is distinct from 0, so "1.2" and "1.2.0" remain different versions.
    constexpr auto M = Version::kMissing;
    // Each part is read as far as it is a number: "2b" gives 2 and "x" gives 0, while spaces and
    // signs in front are accepted. Parts after the third are ignored. A number too large for 64
    // bits counts as missing, and sanitized() leaves missing parts out altogether, so
    // "99999999999999999999.1.1" comes back as "1.1".
    struct Case {
        const char* text;
        std::int64_t major, minor, patch;
        const char* sanitized;
    } cases[] = {
        {"1.2.3", 1, 2, 3, "1.2.3"},
        {"1.2", 1, 2, M, "1.2"},
        {"7", 7, M, M, "7"},
        {"1.2.3.4", 1, 2, 3, "1.2.3"},
        {" 2.-1.+5", 2, -1, 5, "2.-1.5"},
        {"1.2b.x", 1, 2, 0, "1.2.0"},
        {"", 0, M, M, "0"},
        {"abc", 0, M, M, "0"},
        {"99999999999999999999.1.1", M, 1, 1, "1.1"},
    };
    for (const auto& c : cases) {
        const Version version(c.text);
        EXPECT_EQ(version.major(), c.major) << c.text;
        EXPECT_EQ(version.minor(), c.minor) << c.text;
        EXPECT_EQ(version.patch(), c.patch) << c.text;
        EXPECT_EQ(version.sanitized(), c.sanitized) << c.text;
    }
    // A default version has three zero parts, unlike one parsed from empty text, which has only a
    // major part.
    EXPECT_EQ(Version().sanitized(), "0.0.0");
}

TEST(Version, ComparesOnlyThePartsBothHave) {
    // Comparison stops at the first part that one side lacks: "1.2.3" against "1.2" is neither
    // lower nor greater, while "1" is greater than "0.9" on the major part alone. Parts compare as
    // numbers, so 1.9 is lower than 1.10.
    struct Case {
        const char *self, *other;
        bool lower, greater;
    } cases[] = {
        {"1.2.3", "1.2.10", true, false},  {"1.2.3", "1.2", false, false},
        {"1.2", "1.2.5", false, false},    {"1.9", "1.10", true, false},
        {"2.0.0", "1.99.99", false, true}, {"1.2.3", "1.2.3", false, false},
        {"1", "0.9", false, true},         {"0.0.0", "1.0.0", true, false},
    };
    for (const auto& c : cases) {
        const Version self(c.self), other(c.other);
        EXPECT_EQ(self.isLowerThan(&other), c.lower) << c.self << " < " << c.other;
        EXPECT_EQ(self.isGreaterThan(&other), c.greater) << c.self << " > " << c.other;
    }
    // Without a version to compare with, both answers are no.
    EXPECT_FALSE(Version("1.0").isLowerThan(nullptr));
    EXPECT_FALSE(Version("1.0").isGreaterThan(nullptr));
}

TEST(VersionFile, ReadsTheFirstTwoSignificantLines) {
    const std::string pkg = "https://h.test/p/installMoorlineMAC.deb";
    const std::string zip = "https://h.test/p/MoorlinePatchMAC.zip";
    // The expected values are application version, its URL, database date and its URL. Lines are
    // taken by position among those that count: when the short "1.2" is dropped, the date line
    // moves up and is read as the application's. Only a line feed ends a line, so a lone CR
    // disappears and joins "1.2.3" and "2019.05.20" into one version text.
    struct Case {
        const char* name;
        std::string text;
        VersionFile expected;
    } cases[] = {
        {"both lines, CR LF",
         "1.2.3;" + pkg + "\r\n2019.05.20;" + zip + "\r\n",
         {"1.2.3", pkg, day(2019, 5, 20), zip}},
        {"a short first line is dropped",
         "1.2\n2019.05.20;" + zip + "\n",
         {"2019.05.20", zip, std::nullopt, std::nullopt}},
        {"quotes and spaces leave the URLs",
         "1.2.3; \"https://h.test/a b.deb\" \n",
         {"1.2.3", "https://h.test/ab.deb", std::nullopt, std::nullopt}},
        {"empty URL fields are no URLs",
         "1.2.3;\n2019.05.20;\"\"\n",
         {"1.2.3", std::nullopt, day(2019, 5, 20), std::nullopt}},
        {"no patch URL", "1.2.3\n2019.05.20\n", {"1.2.3", std::nullopt, day(2019, 5, 20), {}}},
        {"an unparsable date",
         "1.2.3;" + pkg + "\n20.5.2019;" + zip,
         {"1.2.3", pkg, std::nullopt, zip}},
        {"fields and lines after the second are ignored",
         "\n  \n1.2.3;" + pkg + ";extra\n2019.05.20;" + zip + ";x\n9.9.9;y\n",
         {"1.2.3", pkg, day(2019, 5, 20), zip}},
        {"a lone CR ends no line", "1.2.3\r2019.05.20\r", {"1.2.32019.05.20", {}, {}, {}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        const VersionFile parsed = VersionFile::parse(c.text);
        EXPECT_EQ(parsed.appVersion, c.expected.appVersion) << c.name;
        EXPECT_EQ(parsed.appURL, c.expected.appURL) << c.name;
        // A date that cannot be parsed leaves this field empty, but the URL on the same line is
        // still kept.
        EXPECT_EQ(parsed.patchDate, c.expected.patchDate) << c.name;
        EXPECT_EQ(parsed.patchURL, c.expected.patchURL) << c.name;
    }
}

TEST(VersionFile, WhatIsNotOneIsSaidWithoutItsRawBytes) {
    // problem() is stricter than parsing: "1.2.3." and "v1.2.3" are refused here, although Version
    // makes something of any text. Only the offending line is quoted, so a bad date shows the
    // second line. In the last case two control bytes and the two-byte control character U+0085
    // become three question marks and the stray byte becomes U+FFFD; these four and 76 letters
    // make the 80 characters shown.
    struct Case {
        std::string text;
        std::optional<std::string> problem;
    } cases[] = {
        {"1.2.3;https://h.test/a.deb\r\n2019.05.20;https://h.test/b.zip\r\n", std::nullopt},
        {"10.0.0\n", std::nullopt},
        {"10.0\n", "The version file cannot be read: \"10.0?\""}, // too short to count
        {"", "The version file is empty."},
        {" \r\n\n", "The version file is empty."},
        {"<html>", "The version file cannot be read: \"<html>\""},
        {"1.2.3.\n", "The version file cannot be read: \"1.2.3.\""},
        {"v1.2.3\n", "The version file cannot be read: \"v1.2.3\""},
        {"1.2.3;https://h.test/\x1b[0m.deb\n",
         "The version file cannot be read: \"1.2.3;https://h.test/?[0m.deb\""},
        {"1.2.3\nnot-a-date;https://h.test/b.zip\n",
         "The version file cannot be read: \"not-a-date;https://h.test/b.zip\""},
        // The line as it stands in the file: its spaces kept, a lone CR shown, the CRLF end not.
        {"<h1>Welcome to nginx!</h1>\r\n",
         "The version file cannot be read: \"<h1>Welcome to nginx!</h1>\""},
        {"1.2.3\r\n  20.5.2019 ; https://h.test/b.zip\r\n",
         "The version file cannot be read: \"  20.5.2019 ; https://h.test/b.zip\""},
        {"Not\rFound here\n", "The version file cannot be read: \"Not?Found here\""},
        // At most 80 characters are shown, each control character as "?", broken UTF-8 as U+FFFD.
        {"\x01\x7f\xc2\x85\xff" + std::string(100, 'x'),
         "The version file cannot be read: \"???\xEF\xBF\xBD" + std::string(76, 'x') + "\""},
    };
    // No value means that the text is an acceptable version file.
    for (const auto& c : cases)
        EXPECT_EQ(VersionFile::problem(c.text), c.problem) << c.text;
}

TEST(PatchDate, TheWholeTextIsADayThatExists) {
    EXPECT_EQ(PatchDate::parse("2019.05.20"), day(2019, 5, 20));
    // Month and day may have a single digit when read; format() writes two.
    EXPECT_EQ(PatchDate::parse("2019.5.2"), day(2019, 5, 2));
    // 2024 is a leap year. The same day in 2023 is among the refused texts below and must not roll
    // over to 1 March.
    EXPECT_EQ(PatchDate::parse("2024.02.29"), day(2024, 2, 29));
    for (const char* bad : {"2023.02.29", "2019.13.01", "2019.00.10", "19.05.20", "2019-05-20",
                            "2019.05.20x", "2019.05.", "", "2019.05.200",
                            // Beyond what the clock can hold (its nanoseconds end in 2262).
                            "2263.01.01", "9999.12.31", "0001.01.01"})
        EXPECT_EQ(PatchDate::parse(bad), std::nullopt) << bad;
    EXPECT_EQ(PatchDate::format(day(2024, 6, 1)), "2024.06.01");

    test::TempDir directory;
    // Only the first line of the index is read as the date, and a CR before the line feed does no
    // harm.
    EXPECT_EQ(PatchDate::ofInformationFile(directory.writeFile("a", "2024.06.01\r\nHV2200\n")),
              day(2024, 6, 1));
    // A date further down is not searched for.
    EXPECT_EQ(PatchDate::ofInformationFile(directory.writeFile("b", "HV2200\n2024.06.01\n")),
              std::nullopt);
    // A missing file gives no date, just like an index without one.
    EXPECT_EQ(PatchDate::ofInformationFile(directory / "missing"), std::nullopt);
}

TEST(UpdateConfiguration, TheConfiguredServerAndSignaturesOrTheRefusedLine) {
    // Unless a case names a server of its own, this origin is expected.
    const std::string fallback = UpdateConfiguration::defaultOrigin();
    struct Case {
        const char* text;
        std::string server;
        bool requireSignature;
        const char* problem = nullptr; // the refused line
    } cases[] = {
        {"UpdateServer=https://updates.example.org\n", "https://updates.example.org", true},
        {"# fleet\n\n  UpdateServer = https://10.0.0.5:8443/ \n", "https://10.0.0.5:8443", true},
        {"UpdateServer=https://[::1]:4443", "https://[::1]:4443", true},
        {"UpdateServer=https://a.test\nUpdateServer=https://b.test\n", "https://b.test", true},
        {"RequireSignature=no\nUpdateServer=https://a.test", "https://a.test", false},
        {"RequireSignature=no\nRequireSignature=yes", fallback, true},
        {"# UpdateServer=https://a.test\nOther=https://b.test", fallback, true},
        // Refused: no server at all, not the default in its place.
        {"# fleet\nUpdateServer=http://updates.example.org", fallback, true,
         "line 2: UpdateServer must be https://HOST[:PORT]"},
        {"UpdateServer=https://updates.example.org/other/path", fallback, true, "line 1"},
        {"UpdateServer=https://user@updates.example.org", fallback, true, "line 1"},
        {"UpdateServer=https://updates.example.org:0", fallback, true, "line 1"},
        {"UpdateServer=https://updates.example.org:65536", fallback, true, "line 1"},
        {"UpdateServer=https://", fallback, true, "line 1"},
        {"UpdateServer=https://a.test\nRequireSignature=off", fallback, true,
         "line 2: RequireSignature must be yes or no"},
    };
    for (const auto& c : cases) {
        const auto configuration = UpdateConfiguration::parse(c.text);
        // After a refused line the address still holds the default origin, so it cannot tell a
        // refusal from a file that names no server; problem does that.
        EXPECT_EQ(configuration.address.origin(), c.server) << c.text;
        EXPECT_EQ(configuration.requireSignature, c.requireSignature) << c.text;
        EXPECT_EQ(configuration.problem.has_value(), c.problem != nullptr) << c.text;
        if (c.problem && configuration.problem) {
            EXPECT_EQ(configuration.problem->rfind(c.problem, 0), 0u) << *configuration.problem;
        }
    }
    // The shipped template names no server: the default, signatures required.
    test::TempDir root;
    FakeStandardDirectories directories(root.path());
    const MLPaths paths(directories);
    // The configuration is looked up below the temporary root, so the machine's own file has no
    // part in this.
    std::filesystem::create_directories(root / "etc/moorline");
    std::filesystem::copy_file(std::string(MOORLINE_SOURCE_DIR) + "/resources/config/update.conf",
                               root / "etc/moorline/update.conf");
    const auto shipped = UpdateConfiguration::read(paths);
    EXPECT_EQ(shipped.address.origin(), std::string("https://") + MOORLINE_UPDATE_HOST);
    EXPECT_TRUE(shipped.requireSignature);
    EXPECT_FALSE(shipped.problem);
    // The file is replaced and read() called again; each call goes by what the file holds at that
    // moment.
    root.writeFile("etc/moorline/update.conf", "UpdateServer=https://fleet.test:8443\n");
    EXPECT_EQ(UpdateConfiguration::read(paths).address.origin(), "https://fleet.test:8443");
    root.writeFile("etc/moorline/update.conf", "UpdateServer=fleet.test\n");
    // read() puts the file's path in front of the message that parse() gives.
    EXPECT_EQ(UpdateConfiguration::read(paths).problem,
              root.path() + "/etc/moorline/update.conf: line 1: UpdateServer must be "
                            "https://HOST[:PORT]");
    // The three paths differ only in the file name and follow the origin, port included.
    const UpdateServerAddress address("https://h.test:8443");
    EXPECT_EQ(address.versionPath(),
              "https://h.test:8443/software/version/moorline/mac/MoorlnverMac.txt");
    EXPECT_EQ(address.patchPath(),
              "https://h.test:8443/software/version/moorline/mac/MoorlinePatchMAC.zip");
    EXPECT_EQ(address.downloadPath(),
              "https://h.test:8443/software/version/moorline/mac/installMoorlineMAC.deb");
}

TEST(ClockTimer, FiresWhenTheClockHasReachedTheDeadline) {
    FakeClock clock;
    // The callback is told the earliest pending deadline whenever it changes, and no value once
    // nothing is pending.
    std::vector<std::optional<Clock::TimePoint>> deadlines;
    ClockTimer timers(clock, [&](auto earliest) { deadlines.push_back(earliest); });
    std::vector<std::string> fired;
    const auto start = clock.now();
    timers.schedule(12 * 24h, [&] { fired.push_back("12 days"); });
    const auto cancelled = timers.schedule(1h, [&] { fired.push_back("cancelled"); });
    // A delay of zero is due at once, so what this callback schedules must still run within the
    // same fireDue().
    timers.schedule(2h, [&] {
        fired.push_back("2 hours");
        timers.schedule(0s, [&] { fired.push_back("scheduled while firing"); });
    });
    // The timer two hours away does not displace the earlier one.
    EXPECT_EQ(deadlines.back(), start + 1h);
    timers.cancel(cancelled);
    // Cancelling the earliest timer moves the deadline on to the next.
    EXPECT_EQ(deadlines.back(), start + 2h);

    // This is past the cancelled timer's hour and a minute short of the second one, so an empty
    // list shows both that the cancelled timer is gone and that none fires early.
    clock.advance(1h + 59min);
    timers.fireDue();
    EXPECT_TRUE(fired.empty());
    // Now exactly two hours have passed: a timer is due when its deadline is reached, not only
    // after it.
    clock.advance(1min);
    timers.fireDue();
    EXPECT_EQ(fired, (std::vector<std::string>{"2 hours", "scheduled while firing"}));
    // The long timer keeps the deadline set at the start; the firings in between do not shift it.
    EXPECT_EQ(deadlines.back(), start + 12 * 24h);
    // The clock is now two hours beyond the last deadline, and a timer that is overdue still
    // fires.
    clock.advance(12 * 24h);
    timers.fireDue();
    EXPECT_EQ(fired.back(), "12 days");
    EXPECT_EQ(deadlines.back(), std::nullopt);
}

} // namespace
} // namespace moorline
