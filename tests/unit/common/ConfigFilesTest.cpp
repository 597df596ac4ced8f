/*
 * Checks how configuration values travel through files: ConfigWriter puts them on disk,
 * ConfigReader brings them back, and the property-list parser, AtomicFile and DataFile are also
 * tested directly. Tests that write files do so in a TempDir of their own, while the binary
 * refusal test reads a corpus from the source tree. Warnings go to standard output, so tests
 * capture it where the log text matters. The last two tests use Python's plistlib as an
 * independent reader and writer, so that a mistake shared by our own two sides would still show.
 */
#include "common/AtomicFile.h"
#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/DataFile.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/PropertyList.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace moorline;
namespace fs = std::filesystem;

namespace {

// Reads the raw bytes without ConfigReader, so a test can look at the written form itself. A
// missing file gives an empty string.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The plist element is left open: a test appends its body and the closing tag.
const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";

} // namespace

// Scalars and null are refused in both formats, while an array or even an empty dictionary is
// enough to be written.
TEST(ConfigWriter, OnlyDictionariesAndArraysAreWritten) {
    test::TempDir dir;
    for (const Json& value : {Json("text"), Json(5), Json(true), Json()}) {
        EXPECT_FALSE(ConfigWriter(dir / "a.plist").writeAsPlist(value)) << value.dump();
        EXPECT_FALSE(ConfigWriter(dir / "a.json").write(value)) << value.dump();
    }
    // An empty directory shows that the refusals left neither a target nor a temporary file.
    EXPECT_TRUE(fs::is_empty(dir.path()));
    EXPECT_TRUE(ConfigWriter(dir / "a.plist").writeAsPlist(Json::array({1, 2})));
    EXPECT_TRUE(ConfigWriter(dir / "a.json").write(Json::object()));
}

// The values are picked for their edges: 4000000000 lies above the signed 32-bit maximum of
// 2147483647, 2.5 has an exact binary form and so compares equal, and the text holds markup
// characters that need escaping.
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
    // A brace, a line break and two spaces before the first key show the indented form.
    EXPECT_NE(text.find("{\n  \""), std::string::npos) << text;
    EXPECT_NE(text.find("Caf\xc3\xa9"), std::string::npos) << "written as UTF-8, not escaped";
    EXPECT_EQ(ConfigReader(dir / "c.json").read(), value);

    // The bytes FF FE are not valid UTF-8, so the value cannot be written as JSON. The writer must
    // report this by its result and a warning, without an exception reaching the test and without
    // leaving a file.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ConfigWriter(dir / "bad.json").write({{"bad", "\xff\xfe"}}));
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message open.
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
    // The two entries are s.plist and the hard link "old"; a leftover temporary file would make
    // three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "no temporary file left behind";
    // A directory that cannot be written leaves the old file in place.
    EXPECT_FALSE(ConfigWriter(dir / "missing/x.plist").writeAsPlist({{"v", 3}}));
}

// A missing file is silent, since it is an ordinary state, while a file with unusable content
// gives a warning. Both end in nullopt, so only the log tells them apart.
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
    // Each of the two reads logs its own line: the first starts the output, and the second is
    // found behind a line break.
    EXPECT_NE(log.find("\n[Warn 2] NSJSONSerialization Error: "), std::string::npos) << log;
    EXPECT_EQ(ConfigReader(dir.path()).readPlist(), std::nullopt) << "a directory";
}

// A large array is read one element at a time, or only counted; both agree with the whole
// file's parse, and what is not an array gives nothing.
TEST(ConfigReader, ArraysReadByElementAndCounted) {
    test::TempDir dir;
    const std::string path = dir / "a.json";
    // Brackets, commas and escaped quotes inside strings must not count as structure. The third
    // text has 8 elements although one string holds "]}", and the fourth has 2, the second of them
    // a single backslash.
    const char* texts[] = {
        "[]",
        " [ ] \n",
        R"([{"a": [1, {"b": "]}"}]}, 5, "x,y", [3, [4]], null, true, -1.5e3, {}])",
        R"([{"s": "a \" ] } , \\"}, "\\"])",
        // Not arrays, or not JSON: nothing, and no element is counted.
        R"({"a": [1, 2]})",
        "5",
        "[1, 2",
        "[1] [2]",
        "[1, \"open]",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // The temporary stream is closed at the end of the statement, so the reader below sees the
        // whole text.
        std::ofstream(path, std::ios::trunc) << text;
        // With exceptions turned off, a text that does not parse gives a discarded value. It is no
        // array, so broken texts and valid non-arrays share the same expectation.
        const Json whole = Json::parse(text, nullptr, false);
        const bool array = whole.is_array();
        Json elements = Json::array();
        ::testing::internal::CaptureStdout(); // the reader's warning on what does not parse
        const bool read = ConfigReader(path).readArrayElements(
            [&elements](Json&& element) { elements.push_back(std::move(element)); });
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(read, array);
        // Elements are compared only for real arrays; what was handed over before a broken text
        // failed is left open.
        if (array) {
            EXPECT_EQ(elements, whole);
        }
        EXPECT_EQ(ConfigReader(path).countArrayElements(),
                  array ? std::optional<std::size_t>(whole.size()) : std::nullopt);
    }
    EXPECT_FALSE(ConfigReader(dir / "missing.json").readArrayElements([](Json&&) {}));
    EXPECT_EQ(ConfigReader(dir / "missing.json").countArrayElements(), std::nullopt);
}

// Dates and data have no JSON type and come back as their text. The rest feeds input that must end
// in nullopt rather than a crash.
TEST(PropertyList, DatesDataAndUntrustedInput) {
    const auto value = parsePropertyList(std::string(kXmlHead) +
                                         "<dict><key>d</key><date>2020-01-02T03:04:05Z</date>"
                                         "<key>b</key><data>AAEC/w==</data></dict></plist>");
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["d"], "2020-01-02T03:04:05Z");
    EXPECT_EQ((*value)["b"], "AAEC/w==");

    // 400 nested arrays are well-formed XML but deeper than the parser accepts, and the refusal
    // must come with a reason.
    std::string deep = kXmlHead;
    for (int i = 0; i < 400; ++i)
        deep += "<array>";
    for (int i = 0; i < 400; ++i)
        deep += "</array>";
    deep += "</plist>";
    std::string error;
    EXPECT_EQ(parsePropertyList(deep, &error), std::nullopt);
    EXPECT_FALSE(error.empty());

    // These are an empty input, a binary header alone, a header followed by four FF bytes, and a
    // lone bracket. The length 12 is the 8 header bytes plus those four.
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
    // Two good binary lists make sure that the refusals above do not come from rejecting the
    // binary format as a whole.
    EXPECT_TRUE(ConfigReader(corpus + "settings.bin.plist").readPlist().has_value());
    EXPECT_TRUE(ConfigReader(corpus + "mixed.bin.plist").readPlist().has_value());
}

// The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99.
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

// A link as the last part of the path is neither read through nor written through, whether its
// target exists or not. The notice object remembers that a link was reported, so repeated calls do
// not fill the log.
TEST(DataFile, FinalLinksAreRefusedOnceMissingFilesAreNoError) {
    test::TempDir dir;
    const auto target = dir.writeFile("target", "secret");
    fs::create_symlink(target, dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* name : {"link", "dangling"}) {
        SCOPED_TRACE(name);
        // One notice serves all three calls of a round, which is why exactly one alert is expected
        // for three refusals.
        DataFile::LinkNotice notice;
        std::string bytes = "untouched";
        testing::internal::CaptureStdout();
        EXPECT_EQ(DataFile::read(dir / name, bytes, nullptr, DataFile::kMaxBytes, &notice),
                  DataFile::Status::Link);
        EXPECT_EQ(DataFile::write(dir / name, "new", 0664, nullptr, &notice),
                  DataFile::Status::Link);
        EXPECT_EQ(DataFile::read(dir / name, bytes, nullptr, DataFile::kMaxBytes, &notice),
                  DataFile::Status::Link);
        const auto log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log, "[Alert 2] " + (dir / name) +
                           " is a symbolic link: neither followed nor replaced\n");
        EXPECT_EQ(bytes, "untouched");
        EXPECT_TRUE(fs::is_symlink(dir / name));
    }
    // Neither write went through: the target keeps its text, and the dangling link did not get its
    // target created.
    EXPECT_EQ(contentOf(target), "secret");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));

    // Once the link is gone the file is an ordinary one again, and a new link is reported anew.
    DataFile::LinkNotice notice;
    std::string bytes;
    testing::internal::CaptureStdout();
    EXPECT_EQ(DataFile::read(dir / "link", bytes, nullptr, DataFile::kMaxBytes, &notice),
              DataFile::Status::Link);
    fs::remove(dir / "link");
    EXPECT_EQ(DataFile::read(dir / "link", bytes, nullptr, DataFile::kMaxBytes, &notice),
              DataFile::Status::Missing);
    EXPECT_EQ(DataFile::write(dir / "link", "mine", 0664, nullptr, &notice),
              DataFile::Status::Done);
    EXPECT_EQ(DataFile::read(dir / "link", bytes, nullptr, DataFile::kMaxBytes, &notice),
              DataFile::Status::Done);
    EXPECT_EQ(bytes, "mine");
    fs::remove(dir / "link");
    fs::create_symlink(target, dir / "link");
    EXPECT_EQ(DataFile::read(dir / "link", bytes, nullptr, DataFile::kMaxBytes, &notice),
              DataFile::Status::Link);
    const auto log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

namespace {

// Python's plistlib loads the files and prints them as one JSON array (bytes as hex, dates as
// ISO text).
test::ProgramResult readWithPlistlib(const std::vector<std::string>& paths) {
    // JSON has no bytes or dates, so plain() turns them into text, and the prefixes keep them
    // distinct from ordinary strings. With -c the paths start at sys.argv[1], and the printed
    // array follows their order.
    std::vector<std::string> arguments{
        "-c", "import json, plistlib, sys, datetime\n"
              "def plain(v):\n"
              "    if isinstance(v, dict): return {k: plain(x) for k, x in v.items()}\n"
              "    if isinstance(v, list): return [plain(x) for x in v]\n"
              "    if isinstance(v, bytes): return 'bytes:' + v.hex()\n"
              "    if isinstance(v, datetime.datetime): return 'date:' + v.isoformat()\n"
              "    return v\n"
              "print(json.dumps([plain(plistlib.load(open(p, 'rb'))) for p in sys.argv[1:]]))\n"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return test::runProgram("python3", arguments);
}

} // namespace

// Text that XML cannot carry must be altered on writing in one fixed way, so that the file stays
// loadable. Python and our own reader are held to the same expected result.
TEST(PropertyListDocument, OddTextIsWrittenAsXmlThatStandardReadersLoad) {
    struct Case {
        std::string written;
        std::string read;
    };
    // Control characters other than tab, line feed and carriage return are dropped, while 7F is
    // kept. In these cases each byte of a broken UTF-8 sequence becomes one U+FFFD: the surrogate
    // ED A0 80 gives three, the cut E2 82 gives two. U+FFFE and U+FFFF vanish, because XML 1.0
    // does not allow them. XML parsers turn a raw carriage return into a line feed, so it survives
    // only as a character reference. The length 10 keeps the text behind the NUL.
    const std::vector<Case> cases{
        {"tab\tand\nline feed", "tab\tand\nline feed"},
        {"carriage\r\nreturn\r", "carriage\r\nreturn\r"},
        {"controls\x01\x08\x1b\x7f dropped", "controls\x7f dropped"},
        {std::string("nul\0inside", 10), "nulinside"},
        {"not utf-8 \xff\xfe", "not utf-8 \uFFFD\uFFFD"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80, cut \xe2\x82",
         "overlong \uFFFD\uFFFD, surrogate \uFFFD\uFFFD\uFFFD, cut \uFFFD\uFFFD"},
        {"non-characters \xef\xbf\xbe\xef\xbf\xbf", "non-characters "},
        {"markup <a href=\"x\">&amp; ]]> 'q'", "markup <a href=\"x\">&amp; ]]> 'q'"},
        {"Caf\xc3\xa9 \xf0\x9f\x96\xa5", "Caf\xc3\xa9 \xf0\x9f\x96\xa5"},
    };
    Json written = Json::object(), expected = Json::object();
    for (size_t i = 0; i < cases.size(); ++i) {
        // Each text sits one dictionary deeper, so the treatment is checked for nested values too.
        written["case " + std::to_string(i)] = {{"value", cases[i].written}};
        expected["case " + std::to_string(i)] = {{"value", cases[i].read}};
    }
    // Keys get the same treatment as values: 01 is dropped and FF becomes U+FFFD.
    written["key\x01 with \xff"] = "odd key";
    expected["key with \uFFFD"] = "odd key";

    test::TempDir dir;
    ASSERT_TRUE(ConfigWriter(dir / "odd.plist").writeAsPlist(written));
    const auto python = readWithPlistlib({dir / "odd.plist"});
    ASSERT_EQ(python.exitStatus, 0) << python.error << contentOf(dir / "odd.plist");
    const Json read = Json::parse(python.output)[0];
    for (const auto& [key, value] : expected.items())
        EXPECT_EQ(read[key], value) << key;
    // The loop looks only at expected keys; the size shows that no others were written.
    EXPECT_EQ(read.size(), expected.size());
    EXPECT_EQ(ConfigReader(dir / "odd.plist").readPlist(), expected) << "and our own reader";
}

// Changing one setting must not lose or convert values of types that JSON lacks. The same content
// is run through an XML and a binary file, each with a layout of its own.
TEST(PropertyListDocument, ValuesJsonCannotHoldSurviveARewrite) {
    // Written by plistlib in both encodings: dates, data and integers beyond the signed 64-bit
    // range, also nested, beside keys the suite changes.
    test::TempDir xml, binary;
    FakeStandardDirectories xmlDirectories{xml.path()}, binaryDirectories{binary.path()};
    MLPaths xmlPaths{xmlDirectories}, binaryPaths{binaryDirectories};
    const std::string xmlFile = *xmlPaths.configurationFile();
    const std::string binaryFile = *binaryPaths.configurationFile();
    const auto made = test::runProgram(
        "python3", {"-c",
                    "import json, plistlib, sys, datetime\n"
                    "d = datetime.datetime(2021, 5, 6, 7, 8, 9)\n"
                    "v = {'EnableAutoSwitch': True, 'Installed': d, 'Token': b'\\x00\\x01\\xff',\n"
                    "     'Big': 2**64 - 1, 'Above': 2**63, 'Negative': -5, 'Ratio': 1.25,\n"
                    "     'Nested': {'When': d, 'Blob': b'abc', 'List': [d, b'', 2**63 + 1]}}\n"
                    "plistlib.dump(v, open(sys.argv[1], 'wb'), fmt=plistlib.FMT_XML)\n"
                    "plistlib.dump(v, open(sys.argv[2], 'wb'), fmt=plistlib.FMT_BINARY)\n",
                    xmlFile, binaryFile});
    ASSERT_EQ(made.exitStatus, 0) << made.error;
    // Python dumped the same value to both files, so the XML one can stand for both as the
    // starting point.
    const Json original = Json::parse(readWithPlistlib({xmlFile}).output)[0];
    // 2**64 - 1 must reach the comparison digit for digit; as a floating-point number it would be
    // rounded and could hide a loss.
    ASSERT_EQ(original["Big"].dump(), "18446744073709551615");

    // One change, then another after a reload: each rewrite keeps what it does not change.
    std::vector<std::string> rewritten;
    for (auto* paths : {&xmlPaths, &binaryPaths}) {
        MLConfigurationManager store(*paths, MLConfigurationManager::Variant::Full);
        store.reload();
        // Taken before the change, so that the reload below can be compared with it plus the one
        // changed setting.
        const Json inMemory = store.configuration();
        store.setBool(false, "EnableAutoSwitch");
        store.synchronize();
        const std::string file = *paths->configurationFile();
        // The second synchronize() writes to the same path, so the first result is copied aside
        // for the check at the end.
        fs::copy_file(file, file + ".first");
        rewritten.push_back(file + ".first");

        store.reload();
        Json changed = inMemory;
        changed["EnableAutoSwitch"] = false;
        EXPECT_EQ(store.configuration(), changed);
        // This key is not in the original file, so the second rewrite adds an entry where the
        // first one changed one.
        store.setBool(true, "EnableMacClone");
        store.synchronize();
        rewritten.push_back(file);
    }
    const auto read = readWithPlistlib(rewritten);
    ASSERT_EQ(read.exitStatus, 0) << read.error;
    // The list holds the first and second result for XML, then the same for binary, hence the
    // order first, second, first, second. The second expectation includes the first change, since
    // both were made to the same file.
    Json first = original, second = original;
    first["EnableAutoSwitch"] = second["EnableAutoSwitch"] = false;
    second["EnableMacClone"] = true;
    EXPECT_EQ(Json::parse(read.output), Json::array({first, second, first, second}))
        << contentOf(xmlFile);
}
