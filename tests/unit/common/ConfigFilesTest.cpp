#include "common/AtomicFile.h"
#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/PropertyList.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace moorline;
namespace fs = std::filesystem;

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";

} // namespace

TEST(ConfigWriter, OnlyDictionariesAndArraysAreWritten) {
    test::TempDir dir;
    for (const Json& value : {Json("text"), Json(5), Json(true), Json()}) {
        EXPECT_FALSE(ConfigWriter(dir / "a.plist").writeAsPlist(value)) << value.dump();
        EXPECT_FALSE(ConfigWriter(dir / "a.json").write(value)) << value.dump();
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(ConfigWriter(dir / "a.plist").writeAsPlist(Json::array({1, 2})));
    EXPECT_TRUE(ConfigWriter(dir / "a.json").write(Json::object()));
}

TEST(ConfigWriter, PropertyListRoundTripKeepsEveryType) {
    test::TempDir dir;
    const Json value = {
        {"bool", false},
        {"negative", -42},
        {"big", 4000000000u},
        {"real", 2.5},
        {"text", "a <b> & \"c\" \u00e9"},
        {"nested", {{"list", {1, "two", {{"three", true}}}}}},
        {"empty", Json::object()},
    };
    ASSERT_TRUE(ConfigWriter(dir / "v.plist").writeAsPlist(value));
    EXPECT_EQ(ConfigReader(dir / "v.plist").readPlist(), value);
    EXPECT_NE(contentOf(dir / "v.plist").find("<plist version=\"1.0\">"), std::string::npos);
    // Null values have no property-list form and are left out.
    ASSERT_TRUE(ConfigWriter(dir / "n.plist").writeAsPlist({{"a", nullptr}, {"b", 1}}));
    EXPECT_EQ(ConfigReader(dir / "n.plist").readPlist(), Json({{"b", 1}}));
}

TEST(ConfigWriter, JsonIsPrettyUtf8AndReadBack) {
    test::TempDir dir;
    const Json value = {{"en7", {{"action", "specify"}, {"softMac", "AC:DE:48:00:11:22"}}},
                        {"name", "Caf\u00e9"}};
    ASSERT_TRUE(ConfigWriter(dir / "c.json").write(value));
    const auto text = contentOf(dir / "c.json");
    EXPECT_NE(text.find("{\n  \""), std::string::npos) << text;
    EXPECT_NE(text.find("Caf\xc3\xa9"), std::string::npos) << "written as UTF-8, not escaped";
    EXPECT_EQ(ConfigReader(dir / "c.json").read(), value);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(ConfigWriter(dir / "bad.json").write({{"bad", "\xff\xfe"}}));
    EXPECT_EQ(
        testing::internal::GetCapturedStdout().rfind("[Warn 2] NSJSONSerialization fail: ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "bad.json"));
}

TEST(ConfigWriter, ReplacementIsAtomicWithSharedFileRights) {
    test::TempDir dir;
    const std::string path = dir / "s.plist";
    ASSERT_TRUE(ConfigWriter(path).writeAsPlist({{"v", 1}}));
    // A hard link to the old file keeps the old content: the new file replaced it by rename.
    fs::create_hard_link(path, dir / "old");
    ASSERT_TRUE(ConfigWriter(path).writeAsPlist({{"v", 2}}));
    EXPECT_EQ(ConfigReader(dir / "old").readPlist(), Json({{"v", 1}}));
    EXPECT_EQ(ConfigReader(path).readPlist(), Json({{"v", 2}}));
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "no temporary file left behind";
    // A directory that cannot be written leaves the old file in place.
    EXPECT_FALSE(ConfigWriter(dir / "missing/x.plist").writeAsPlist({{"v", 3}}));
}

TEST(ConfigReader, MissingAndUnparsableFiles) {
    test::TempDir dir;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConfigReader(dir / "none").readPlist(), std::nullopt);
    EXPECT_EQ(ConfigReader(dir / "none").read(), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a missing file is not an error";

    dir.writeFile("bad", "{ not json");
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConfigReader(dir / "bad").read(), std::nullopt);
    EXPECT_EQ(ConfigReader(dir / "bad").readPlist(), std::nullopt);
    const auto log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.rfind("[Warn 2] NSJSONSerialization Error: ", 0), 0u) << log;
    EXPECT_NE(log.find("\n[Warn 2] NSJSONSerialization Error: "), std::string::npos) << log;
    EXPECT_EQ(ConfigReader(dir.path()).readPlist(), std::nullopt) << "a directory";
}

TEST(PropertyList, DatesDataAndUntrustedInput) {
    const auto value = parsePropertyList(std::string(kXmlHead) +
                                         "<dict><key>d</key><date>2020-01-02T03:04:05Z</date>"
                                         "<key>b</key><data>AAEC/w==</data></dict></plist>");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["d"], "2020-01-02T03:04:05Z");
    EXPECT_EQ((*value)["b"], "AAEC/w==");

    std::string deep = kXmlHead;
    for (int i = 0; i < 400; ++i)
        deep += "<array>";
    for (int i = 0; i < 400; ++i)
        deep += "</array>";
    deep += "</plist>";
    std::string error;
    EXPECT_EQ(parsePropertyList(deep, &error), std::nullopt);
    EXPECT_FALSE(error.empty());

    for (const std::string& bytes : {std::string(), std::string("bplist00"),
                                     std::string("bplist00\xff\xff\xff\xff", 12), std::string("<")})
        EXPECT_EQ(parsePropertyList(bytes), std::nullopt);
    EXPECT_EQ(toXmlPropertyList(Json()), std::nullopt);
}

TEST(PropertyList, BinaryListsWithNulInAStringAreRefused) {
    // libplist would abort on such strings; they count as unparsable.
    const std::string corpus = MOORLINE_SOURCE_DIR "/tests/fuzz/corpus/plist/";
    for (const char* name : {"nul-in-key.bplist", "nul-in-value.bplist", "nul-utf16.bplist",
                             "crash-non-key-dict-key.bplist"})
        EXPECT_EQ(ConfigReader(corpus + name).readPlist(), std::nullopt) << name;
    EXPECT_TRUE(ConfigReader(corpus + "settings.bin.plist").readPlist().has_value());
    EXPECT_TRUE(ConfigReader(corpus + "mixed.bin.plist").readPlist().has_value());
}

TEST(AtomicFile, ReadIsBounded) {
    test::TempDir dir;
    const auto path = dir.writeFile("f", std::string(100, 'x'));
    std::string bytes;
    EXPECT_TRUE(readWholeFile(path, bytes, nullptr, 100));
    EXPECT_EQ(bytes.size(), 100u);
    std::string error;
    EXPECT_FALSE(readWholeFile(path, bytes, &error, 99));
    EXPECT_FALSE(error.empty());
}
