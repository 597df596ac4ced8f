// Files nested far deeper than any the suite writes, or binary ones that share their objects so
// that they expand beyond memory: every reader refuses them as unreadable before a recursive
// parser, a copy or a write-out sees them, so none can overflow the stack or exhaust memory.
#include "common/ConfigReader.h"
#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/Nesting.h"
#include "common/PropertyList.h"
#include "common/SettingsKeys.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLEventLogFile.h"
#include "platform/fake/FakeStandardDirectories.h"
#include "platform/linux/PropertyListUserDefaults.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using namespace moorline;

namespace {

std::string deepJson(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

std::string deepXml(int levels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i)
        text += "<array>";
    for (int i = 0; i < levels; ++i)
        text += "</array>";
    return text + "</plist>\n";
}

void appendBigEndian(std::string& out, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A binary property list of arrays only: object i holds the objects children[i] names
// (object 0 is the top).
std::string binaryArrays(const std::vector<std::vector<std::uint32_t>>& children) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& held : children) {
        offsets.push_back(out.size());
        out.push_back(static_cast<char>(0xAF));
        out.push_back(0x12); // the count as a 4-byte integer
        appendBigEndian(out, held.size(), 4);
        for (const auto child : held)
            appendBigEndian(out, child, 4);
    }
    const std::uint64_t table = out.size();
    for (const auto offset : offsets)
        appendBigEndian(out, offset, 4);
    out.append(6, '\0');
    out.push_back(4); // offset size
    out.push_back(4); // reference size
    appendBigEndian(out, offsets.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// Arrays each holding the next one (the last holds none); with loop, the last holds the first.
std::string deepBinary(std::uint32_t levels, bool loop = false) {
    std::vector<std::vector<std::uint32_t>> children(levels);
    for (std::uint32_t i = 0; i + 1 < levels; ++i)
        children[i] = {i + 1};
    if (loop)
        children.back() = {0};
    return binaryArrays(children);
}

// Arrays each holding the next one twice: libplist builds 2^levels nodes from them.
std::string sharedBinary(std::uint32_t levels) {
    std::vector<std::vector<std::uint32_t>> children(levels);
    for (std::uint32_t i = 0; i + 1 < levels; ++i)
        children[i] = {i + 1, i + 1};
    return binaryArrays(children);
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string wrapped(const std::string& inner) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + inner + "</plist>";
}

} // namespace

TEST(Nesting, MeasuresEveryFormatUpToTheLimitAndNoFurther) {
    const int limit = Nesting::kMaxDepth;
    struct Case {
        const char* what;
        std::string text;
        bool json; // else a property list
        bool within;
    };
    const std::vector<Case> cases{
        {"JSON at the limit", deepJson(limit), true, true},
        {"JSON one level deeper", deepJson(limit + 1), true, false},
        {"brackets inside JSON strings", "[\"" + std::string(1000, '[') + "\\\"[\"]", true, true},
        {"XML at the limit", deepXml(limit), false, true},
        // The <plist> element and a leaf element are allowed for around the containers.
        {"XML beyond the limit", deepXml(limit + 3), false, false},
        {"binary at the limit", deepBinary(limit), false, true},
        {"binary one level deeper", deepBinary(limit + 1), false, false},
        {"binary arrays that hold each other", deepBinary(3, true), false, false},
        {"binary that is only a header", "bplist00", false, false},
        {"binary sharing objects, some thousand nodes", sharedBinary(12), false, true},
        {"binary sharing objects, just within the nodes allowed", sharedBinary(16), false, true},
        {"binary sharing objects, twice the nodes allowed", sharedBinary(17), false, false},
        {"binary sharing objects, a billion nodes", sharedBinary(30), false, false},
        {"empty XML elements hold nothing",
         wrapped("<array>" + repeated("<array/><dict/>", 1000) + "</array>"), false, true},
        {"elements inside comments and CDATA are text",
         wrapped("<array><!--" + std::string(1000, '<') + "array>--><string><![CDATA[" +
                 deepXml(1000) + "]]></string></array>"),
         false, true},
        {"an internal document type subset holds no element",
         "<!DOCTYPE plist [" + deepXml(1000) + "]>" + wrapped("<true/>"), false, true},
        // libplist skips double-quoted parts of tags and declarations: so does the count.
        {"elements after an attribute holding a '>' still count",
         wrapped(repeated("<array a=\">\">", 1000)), false, false},
        {"a quoted '/>' does not empty an element", wrapped(repeated("<array a=\"/>\">", 1000)),
         false, false},
        {"a quoted '[' opens no internal subset",
         "<!DOCTYPE plist \"[\">" + deepXml(1000) + "<!-- ]> -->", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.json ? Nesting::jsonWithin(c.text) : Nesting::propertyListWithin(c.text),
                  c.within);
    }
    EXPECT_TRUE(parsePropertyList(deepXml(limit))) << "what is measured is what is read";
    EXPECT_TRUE(parsePropertyList(deepBinary(limit)));
    EXPECT_TRUE(Nesting::parseJson(deepJson(limit)).is_array());
    EXPECT_TRUE(Nesting::parseJson(deepJson(limit + 1)).is_discarded());
}

struct DeepFileFixture : testing::Test {
    test::TempDir root;
    FakeStandardDirectories directories{root.path()};
    MLPaths paths{directories};
    std::string data = root / "var/lib/moorline";
};

// Sizes of the files that crashed the readers: each fits the reader's size limit.
TEST_F(DeepFileFixture, EveryReaderRefusesADeepFileAndWritesWithoutRecursing) {
    const std::string binary = deepBinary(100'000);
    const std::string xml = deepXml(300'000);
    const std::string modelXml = deepXml(200'000); // within the 4 MiB of a model file
    const std::string shared = sharedBinary(40);   // 2^40 nodes from a few hundred bytes
    const std::string json = deepJson(1'000'000);
    struct Case {
        const char* what;
        std::string name; // below the data directory
        const std::string* content;
        std::function<void(const std::string& path)> use;
    };
    const auto settings = [&](const std::string&) {
        MLConfigurationManager store(paths, MLConfigurationManager::Variant::Full);
        store.reload();
        store.setBool(true, kAutoUploadLog);
        EXPECT_TRUE(store.synchronize());
        EXPECT_TRUE(store.boolForKey(kAutoUploadLog));
    };
    const auto model = [&](const std::string&) {
        root.writeFile("var/lib/moorline/MoorlinePatchMAC/info.txt", "2024.01.01\nDeep\n");
        std::vector<std::string> said;
        MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForPaths(paths),
                                      [&](const std::string& line) { said.push_back(line); });
        EXPECT_TRUE(manager.VarnholtHardwareList()->empty());
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.front().find("\"Deep.plist\" is not a property list"), std::string::npos)
            << said.front();
    };
    const auto defaults = [&](const std::string& path) {
        PropertyListUserDefaults store(path);
        EXPECT_FALSE(store.boolForKey("BusProbeAutoRefresh"));
        store.setBool(true, "BusProbeSuspended");
        EXPECT_TRUE(store.boolForKey("BusProbeSuspended"));
    };
    const std::vector<Case> cases{
        {"settings store, binary", "configuation.plist", &binary, settings},
        {"settings store, XML", "configuation.plist", &xml, settings},
        {"model file, binary", "MoorlinePatchMAC/Deep.plist", &binary, model},
        {"model file, XML", "MoorlinePatchMAC/Deep.plist", &modelXml, model},
        {"model file, binary sharing its objects", "MoorlinePatchMAC/Deep.plist", &shared, model},
        {"monitor's user defaults, binary", "com.varnholt.process.moorline.plist", &binary,
         defaults},
        {"event log", "Moorline.log", &json,
         [&](const std::string& path) {
             MLEventLogFile log([path] { return path; });
             EXPECT_EQ(log.readRecords(), std::nullopt);
             EXPECT_TRUE(log.modifyRecords([](Json& records) {
                 records.push_back({{"PK", "1"}});
                 return true;
             }));
             EXPECT_EQ(log.readRecords(), Json::array({{{"PK", "1"}}}));
         }},
        {"JSON data file", "config.json", &json,
         [&](const std::string& path) { EXPECT_EQ(ConfigReader(path).read(), std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = root.writeFile("var/lib/moorline/" + c.name, *c.content);
        c.use(path);
    }
}
