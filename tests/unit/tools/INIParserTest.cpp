/*
 * Checks how INI text becomes sections, keys and values, first through INIParser alone and then
 * through MLINIParser, which turns one section of a setup file into a Json object. The fixture
 * gives each test a directory of its own; write() puts a text there and returns the path, and the
 * parser opens that path itself. The results of parse() are pinned as numbers: 0 for success, 1
 * for a key line without separator, 2 for a file that cannot be opened, 3 for a header without ']'
 * and 4 for a key before any header. What was read before a bad line stays available, so lookups
 * are checked after failed parses too.
 */
#include "tools/setupimporter/INIParser.h"
#include "tools/setupimporter/MLINIParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace moorline {
namespace {

namespace fs = std::filesystem;

// Writes each case's text to a file of its own in a fresh directory.
class IniFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // processes out of each other's files, and let TearDown remove the whole tree.
        dir_ = fs::temp_directory_path() /
               ("ini_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& text) {
        // The counter gives each call a new name, f0.ini, then f1.ini, so a test can write several
        // files without overwriting an earlier one.
        const fs::path path = dir_ / ("f" + std::to_string(count_++) + ".ini");
        // Binary mode keeps "\r\n" and the byte-order mark exactly as given. The unnamed stream is
        // closed at the end of this statement, so the text is in the file before the path is
        // returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path dir_;
    int count_ = 0;
};

struct Lookup {
    const char* section;
    const char* key;
    std::optional<std::string> value; // none: must not be found
};

struct ParseCase {
    const char* what;
    std::string text;
    // The number parse() must return. The lookups are checked whatever it is, so a failing case
    // can also say which keys were kept.
    std::int32_t result;
    std::vector<Lookup> lookups;
};

TEST_F(IniFiles, ReadsSmallFilesByTheRules) {
    // With this length the split falls right after the last 'v'. In the two longer cases "vw" or
    // "m=2" therefore begins the second read, and in the exact case only the line feed is left,
    // which counts as a blank line.
    const std::string longValue(INIParser::kMaxRead - 2, 'v'); // "k=" + value fills one read
    // In the separator case "a b=c d" splits at '=' although a space comes earlier, giving "a b"
    // and "c d", while "m n o" has neither '=' nor tab and gives "m" and "n o". Section names
    // compare without case, so [VAL] replaces [val] and its key a is gone.
    const std::vector<ParseCase> cases{
        {"byte-order mark before the header",
         "\xEF\xBB\xBF[val]\nAutoSwitchDefault=1\n",
         0,
         {{"val", "AutoSwitchDefault", "1"}}},
        {"section and key in any case",
         "[VaL]\nautoswitchdefault=yes\nLOGENABLE=no\n",
         0,
         {{"val", "AutoSwitchDefault", "yes"}, {"VAL", "LogEnable", "no"}}},
        {"separator: first '=', else first tab, else first space",
         "[s]\na b=c d\ne\tf g\nh i\tj\nm n o\nk  =  l  \n",
         0,
         {{"s", "a b", "c d"},
          {"s", "e", "f g"},
          {"s", "h i", "j"},
          {"s", "m", "n o"},
          {"s", "k", "l"}}},
        {"only ';' starts a comment; the rest of a value is kept",
         "; note\n[s]\n;x=1\n#y 2\nz=\"q\" ; tail\n",
         0,
         {{"s", ";x", std::nullopt}, {"s", "#y", "2"}, {"s", "z", "\"q\" ; tail"}}},
        {"white space, CR and blank lines trimmed",
         " \t[s]\r\n\r\n\v key \f=\t value \r\n",
         0,
         {{"s", "key", "value"}}},
        {"header name kept untrimmed; text after ']' ignored",
         "[ s ] trailing\nk=1\n[t]x]\nm=2\n",
         0,
         {{" s ", "k", "1"}, {"s", "k", std::nullopt}, {"t", "m", "2"}}},
        {"a repeated header replaces the whole section",
         "[val]\na=1\n[other]\nb=2\n[VAL]\nc=3\n",
         0,
         {{"val", "a", std::nullopt}, {"val", "c", "3"}, {"other", "b", "2"}}},
        {"empty keys are numbered",
         "[s]\n=first\n = second\n",
         0,
         {{"s", "UNNAMED_KEY0", "first"}, {"s", "unnamed_key1", "second"}}},
        {"a repeated key keeps the later value", "[s]\nk=1\nk=2\n", 0, {{"s", "k", "2"}}},
        {"empty value", "[s]\nk=\n", 0, {{"s", "k", ""}}},
        {"key line without separator stops parsing",
         "[s]\na=1\nlonely\nb=2\n",
         1,
         {{"s", "a", "1"}, {"s", "b", std::nullopt}}},
        {"header without ']'", "[s]\na=1\n[broken\n", 3, {{"s", "a", "1"}}},
        {"key before any header", "a=1\n[s]\n", 4, {}},
        {"empty file", "", 0, {}},
        {"line filling one read", "[s]\nk=" + longValue + "\n", 0, {{"s", "k", longValue}}},
        {"longer line read as two: the rest has no separator",
         "[s]\nk=" + longValue + "vw\n",
         1,
         {}},
        {"longer line read as two: the rest is a line of its own",
         "[s]\nk=" + longValue + "m=2\n",
         0,
         {{"s", "k", longValue}, {"s", "m", "2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new parser for each case keeps sections of one text from answering the lookups of the
        // next.
        INIParser parser;
        EXPECT_EQ(parser.parse(write(c.text).c_str()), c.result);
        for (const auto& lookup : c.lookups) {
            SCOPED_TRACE(std::string(lookup.section) + "/" + lookup.key);
            // The key comes before the section in these calls. An empty value still counts as
            // found: "k=" gives "" and exists() is true, unlike a key that is not there.
            EXPECT_EQ(parser.get(lookup.key, lookup.section), lookup.value);
            EXPECT_EQ(parser.exists(lookup.key, lookup.section), lookup.value.has_value());
        }
    }
}

TEST_F(IniFiles, MissingFileCannotBeOpened) {
    INIParser parser;
    EXPECT_EQ(parser.parse((dir_ / "absent.ini").c_str()), 2);
    // The cast selects the overload that takes an open stream; a null stream gives the same result
    // as a path that cannot be opened.
    EXPECT_EQ(parser.parse(static_cast<std::FILE*>(nullptr)), 2);
}

TEST_F(IniFiles, SectionKeepsKeysInLineOrder) {
    INIParser parser;
    // Four key lines, one with an empty key and one repeating b, so that the list of lines and the
    // set of values differ in size.
    ASSERT_EQ(parser.parse(write("[Main]\nb=1\n=x\na=2\nb=3\n").c_str()), 0);
    const INISection* section = parser.getSection("main");
    ASSERT_NE(section, nullptr);
    // The header's own spelling is kept for sname(), although the lookup above found the section
    // as "main".
    EXPECT_EQ(section->sname(), "Main");
    // One entry for each key line, in upper case and with the repeated B listed twice.
    // assignments() below holds three, because the second b replaced the value of the first.
    EXPECT_EQ(section->allKeys(), (std::vector<std::string>{"B", "UNNAMED_KEY0", "A", "B"}));
    EXPECT_EQ(section->unnamed(), 1);
    EXPECT_EQ(section->assignments().size(), 3u);
    EXPECT_EQ(parser.csection(), section);
    EXPECT_EQ(parser.getSection("other"), nullptr);
}

TEST(INIParserTrim, StripsMarkAndSpaceClass) {
    struct Case {
        std::string in;
        std::string left, right, both;
    };
    // A mark is dropped only as the first three bytes: after a space, at the end or cut to two
    // bytes it is ordinary text. rtrim leaves it alone even when nothing else is in the string.
    const std::vector<Case> cases{
        {"\xEF\xBB\xBF  a b \t", "a b \t", "\xEF\xBB\xBF  a b", "a b"},
        {" \t\n\v\f\rx\r\n", "x\r\n", " \t\n\v\f\rx", "x"},
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {" \xEF\xBB\xBFx", "\xEF\xBB\xBFx", " \xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"\xEF\xBB", "\xEF\xBB", "\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB\xBF", "", "\xEF\xBB\xBF", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Each function gets its own copy because they work on a writable buffer, and rtrim
        // shortens it in place.
        std::string left = c.in, right = c.in, both = c.in;
        EXPECT_EQ(std::string(INIParser::ltrim(left.data())), c.left);
        INIParser::rtrim(right.data());
        // Reading through c_str() stops at the terminator rtrim wrote; the string's own size()
        // does not change.
        EXPECT_EQ(std::string(right.c_str()), c.right);
        EXPECT_EQ(std::string(INIParser::trim(both.data())), c.both);
    }
}

TEST_F(IniFiles, TypedLookups) {
    INIParser parser;
    ASSERT_EQ(parser.parse(write("[s]\nyes=Yes\nzero=0\nno=off\nnum=42abc\nneg=-7\n"
                                 "big=99999999999\nword=abc\nnone=\n")
                               .c_str()),
              0);
    EXPECT_TRUE(parser.getBool("yes", "s"));
    // The text decides, not its numeric value: "0" begins with a digit and so reads as true.
    EXPECT_TRUE(parser.getBool("zero", "s"));
    EXPECT_FALSE(parser.getBool("no", "s"));
    EXPECT_FALSE(parser.getBool("missing", "s"));
    EXPECT_FALSE(parser.getBool("yes", "missing"));
    // getInt takes the leading number and ignores what follows, so "42abc" gives 42. A number too
    // large is held at INT32_MAX, and text without a number gives 0, just like a missing key.
    EXPECT_EQ(parser.getInt("num", "s"), 42);
    EXPECT_EQ(parser.getInt("neg", "s"), -7);
    EXPECT_EQ(parser.getInt("big", "s"), INT32_MAX);
    EXPECT_EQ(parser.getInt("word", "s"), 0);
    EXPECT_EQ(parser.getInt("none", "s"), 0);
    EXPECT_EQ(parser.getInt("missing", "s"), 0);
}

TEST(MLINIParserCaseToBool, FirstByteDecides) {
    // A leading 't', 'y' or digit in either case means true. White space is not skipped, so " 1"
    // is false, and a Json value that is not a string is false even when it is the boolean true.
    const std::vector<std::pair<Json, bool>> cases{
        {"True", true}, {"t", true},      {"yes", true}, {"Y", true}, {"0", true},
        {"9x", true},   {"False", false}, {"No", false}, {"", false}, {"off", false},
        {"on", false},  {" 1", false},    {true, false}, {1, false},  {nullptr, false},
    };
    for (const auto& [object, expected] : cases) {
        SCOPED_TRACE(object.dump());
        EXPECT_EQ(MLINIParser::caseToBool(object), expected);
    }
}

TEST_F(IniFiles, SetupFileGivesTheKeysOfSectionVal) {
    const std::string path = write("[other]\nLogEnable=1\n[Val]\nautoswitchshowmenu=no\n"
                                   "PASSTHROUGHDEFAULT=yes\nLogServerIPAddress= not.an.address \n"
                                   "LogServerPort=1234\nUnknownKey=1\n");
    const auto values = MLINIParser().parseINIFileAtPath(path.c_str());
    ASSERT_TRUE(values);
    // Keys come back in their fixed spelling whatever the file used, and values stay strings, so
    // the port is "1234" and the address is trimmed but not checked. UnknownKey and the LogEnable
    // of [other] are left out.
    EXPECT_EQ(*values, (Json{{"AutoSwitchShowMenu", "no"},
                             {"PassThroughDefault", "yes"},
                             {"LogServerIPAddress", "not.an.address"},
                             {"LogServerPort", "1234"}}));

    const auto noSection =
        MLINIParser().parseINIFileAtPath(write("[value]\nLogEnable=1\n").c_str());
    // A file that parses but lacks the section gives an empty object, which callers can tell from
    // the empty optional of a failed parse.
    ASSERT_TRUE(noSection);
    EXPECT_EQ(*noSection, Json::object());
}

TEST_F(IniFiles, SetupFileFailureIsReportedWithItsCode) {
    const std::vector<std::pair<std::string, int>> cases{
        {"[val]\nLogEnable\n", 1}, {"[val\n", 3}, {"LogEnable=1\n", 4}};
    for (const auto& [text, code] : cases) {
        const std::string path = write(text);
        ::testing::internal::CaptureStdout();
        // Only this call runs while standard output is captured, so the comparison below sees the
        // parser's single line and nothing else.
        const auto values = MLINIParser().parseINIFileAtPath(path.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  path + ": parse failed: " + std::to_string(code) + "\n");
        EXPECT_FALSE(values);
    }
    // A file that is not there is reported in the same form, with code 2.
    const std::string absent = (dir_ / "absent.ini").string();
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(MLINIParser().parseINIFileAtPath(absent.c_str()));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), absent + ": parse failed: 2\n");
}

} // namespace
} // namespace moorline
