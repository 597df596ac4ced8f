/*
 * Checks the path from a dock model file to a recognised dock. A model's tree is flattened into
 * records linked by position, those records are matched against the devices on a bus, and a match
 * yields a station that the matched devices point back to. Most tests share one made-up dock, as a
 * device list and as a model tree, and move it to other ports to see what the matching depends on.
 * The later tests write model directories to disk and check loading, the reports on a faulty
 * index, reloading and installing the sample database.
 */
#include "DockTestSupport.h"
#include "common/Interface.h"
#include "common/PropertyList.h"
#include "monitor/dock/MLModelExporter.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <unistd.h>

namespace moorline {
namespace {

using testing_support::busDevice;
using testing_support::model;
using testing_support::node;
namespace fs = std::filesystem;

// For models that must be readable. On failure the expectation is recorded and an empty list
// returned, so the calling test carries on without touching an empty optional.
MLHardwareList entriesOf(const Json& m) {
    auto entries = MLVarnholtDockManager::reconstructHardwareList(m);
    EXPECT_TRUE(entries.has_value());
    return entries.value_or(MLHardwareList{});
}

// A dock on two buses, shaped like a real USB-C dock: a SuperSpeed hub with the Ethernet
// adapter and a downstream hub, and a high-speed hub with HID, audio and another hub. The
// laptop's own devices are mixed in.
MLBusDeviceList dockBus() {
    // The second nibble of the location is the bus and the third the root port. The dock's own
    // devices all have root port 4, which is how dockAt() tells them from the laptop's.
    return {
        busDevice(0x1d6b, 0x0003, 0x02000000), busDevice(0x045e, 0x0941, 0x02100000),
        busDevice(0x045e, 0x0900, 0x02400000), busDevice(0x045e, 0x0902, 0x02410000),
        busDevice(0x045e, 0x07c6, 0x02420000), busDevice(0x1d6b, 0x0002, 0x01000000),
        busDevice(0x045e, 0x0901, 0x01400000), busDevice(0x045e, 0x0903, 0x01410000),
        busDevice(0x045e, 0x0904, 0x01430000), busDevice(0x045e, 0x0905, 0x01440000),
    };
}

// The dock of dockBus() plugged elsewhere: its own hubs at the port path given (one port per
// hub tier from the root port on) instead of on root port 4; the laptop's devices stay.
MLBusDeviceList dockAt(const std::vector<std::uint32_t>& path) {
    // The path must not be empty, because its size less one is used as a shift. No device is added
    // for the hubs in front of the dock, so a match cannot lean on their being listed.
    MLBusDeviceList bus;
    for (const auto& device : dockBus()) {
        const std::uint32_t location = device->location();
        // Root hubs have 0 here and the laptop's own device has 1, so they keep their places.
        if (((location >> 20) & 0xF) != 4) {
            bus.push_back(device);
            continue;
        }
        // With path {2, 3} the adapter at 0x02420000 keeps its bus, 0x02000000, and gets the path,
        // 0x00230000. Its port inside the dock moves down one nibble to 0x2000, which gives
        // 0x02232000.
        std::uint32_t moved = location & 0xFF000000u;
        for (size_t tier = 0; tier < path.size(); ++tier)
            moved |= path[tier] << (20 - 4 * tier);
        moved |= (location & 0x000FFFFFu) >> (4 * (path.size() - 1));
        bus.push_back(busDevice(device->vendor(), device->product(), moved));
    }
    return bus;
}

// The dock's model with the port the Ethernet adapter must be on inside the dock, and the port
// written on both roots (none: any port).
Json dockRoots(const char* ethernetPort = "2", const char* rootPort = nullptr) {
    // The tree has seven nodes, two roots with two and three children, which is the 7 the tests
    // expect of a complete match. The default port 2 is where dockBus() has the adapter, at
    // 0x02420000.
    return Json::array(
        {node("0x045e", "0x0900",
              {node("0x045e", "0x07c6", nullptr, ethernetPort), node("0x045e", "0x0902")},
              rootPort),
         node("0x045e", "0x0901",
              {node("0x045e", "0x0904"), node("0x045e", "0x0903"), node("0x045e", "0x0905")},
              rootPort)});
}

TEST(MLVarnholtDockManager, FlattensInPreOrderWithSiblingParentAndChildPositions) {
    // R with children A and B; A has one child C.
    const Json r = node("0x0001", "0x0010",
                        {node("0x0002", "0x0020", {node("0x0003", "0x0030")}),
                         node("0x0004", "0x0040", nullptr, "3")});
    // After the two IDs come the positions of the next sibling, the parent and the first child,
    // then the port; -1 stands for none. A at position 1 has its child C at 2, so its sibling B
    // comes at 3.
    const std::vector<MLHardwareRecord> expected = {
        {1, 0x10, -1, -1, 1, -1},
        {2, 0x20, 3, 0, 2, -1},
        {3, 0x30, -1, 1, -1, -1},
        {4, 0x40, -1, 0, -1, 3},
    };
    EXPECT_EQ(MLVarnholtDockManager::deviceWithSubdevices(0, -1, false, r), expected);

    // Roots are siblings; a first child with children of its own and two more after it.
    const Json roots = Json::array(
        {node("0x0001", "0x0001",
              {node("0x0002", "0x0002", {node("0x0003", "0x0003"), node("0x0004", "0x0004")}),
               node("0x0005", "0x0005"), node("0x0006", "0x0006")}),
         node("0x0007", "0x0007")});
    const auto entries = entriesOf(model("M", Json::array({roots})));
    ASSERT_EQ(entries.size(), 1u);
    // A sibling's position is the node's own plus the size of its subtree. The first root with its
    // five descendants fills positions 0 to 5, so the second root is at 6; the node at 1 has two
    // children, so its sibling is at 4.
    const std::vector<MLHardwareRecord> expectedTree = {
        {1, 1, 6, -1, 1, -1}, {2, 2, 4, 0, 2, -1},   {3, 3, 3, 1, -1, -1},   {4, 4, -1, 1, -1, -1},
        {5, 5, 5, 0, -1, -1}, {6, 6, -1, 0, -1, -1}, {7, 7, -1, -1, -1, -1},
    };
    EXPECT_EQ(entries[0].records, expectedTree);
}

TEST(MLVarnholtDockManager, ModelFileValuesFallBackToTheirDefaults) {
    // A model without a tree array gives no result at all, which differs from the empty but valid
    // list that an empty array gives further down.
    EXPECT_FALSE(MLVarnholtDockManager::reconstructHardwareList({{"ModelName", "X"}}));
    EXPECT_FALSE(MLVarnholtDockManager::reconstructHardwareList({{"UsbTree", "not an array"}}));
    EXPECT_FALSE(MLVarnholtDockManager::reconstructHardwareList(Json::array()));

    // Each malformed value here has its counterpart in the expected records below. None of them
    // makes the model fail as a whole.
    const Json m = {
        {"ModelName", 42},
        {"IsThunderbolt", "YES"},
        {"UsbTree",
         Json::array(
             {"not a dictionary",
              {{"NoTree", 1}},
              {{"UsbTree", Json::array()}},
              {{"UsbTree", Json::array({
                               {{"Vid", "0x17eF"}, {"Pid", "0xa391zz"}, {"PortNumber", "3"}},
                               {{"Vid", "17ef"}, {"Pid", "0x"}, {"PortNumber", ""}},
                               {{"Vid", 0x17ef}, {"Pid", "x"}, {"PortNumber", "abc"}},
                               {{"Vid", "0xFFFFFFFFF"}, {"PortNumber", 3}, {"Subdevice", "none"}},
                               "a node that is not a dictionary",
                           })}}})}};
    const auto entries = entriesOf(m);
    ASSERT_EQ(entries.size(), 2u); // the variants without a tree array are skipped
    // The first surviving variant has an empty tree and is kept, without records. The model name
    // is a number and the Thunderbolt mark a string, so both fall back to their defaults; a
    // numeric 1 does count as the mark, as the last check shows.
    EXPECT_EQ(entries[0].modelName, "");
    EXPECT_FALSE(entries[0].isThunderbolt);
    EXPECT_TRUE(entries[0].records.empty());
    // Trailing characters are ignored, so "0xa391zz" gives 0xa391. "17ef" loses its first two
    // characters as if they were "0x" and leaves 0xef. Nine F digits are held at 0xFFFFFFFF. A
    // port that is text but no number gives 0, whereas an empty or non-text one gives -1. The node
    // that is no dictionary still takes a position, so the links of the others hold.
    const std::vector<MLHardwareRecord> expected = {
        {0x17ef, 0xa391, 1, -1, -1, 3}, {0xef, 0, 2, -1, -1, -1}, {0, 0, 3, -1, -1, 0},
        {0xFFFFFFFF, 0, 4, -1, -1, -1}, {0, 0, -1, -1, -1, -1},
    };
    EXPECT_EQ(entries[1].records, expected);
    EXPECT_TRUE(entriesOf({{"IsThunderbolt", 1}, {"UsbTree", Json::array()}}).empty());
    EXPECT_TRUE(
        MLVarnholtDockManager::reconstructHardwareList(
            {{"IsThunderbolt", 1}, {"UsbTree", Json::array({{{"UsbTree", Json::array()}}})}})
            ->at(0)
            .isThunderbolt);
}

TEST(MLVarnholtDockManager, AbsurdTreesAreSkippedWithoutHarmingTheirNeighbours) {
    // Built and handed over by moving: copying a tree this deep would itself recurse deeply.
    Json deep = node("0x0001", "0x0001");
    // Each round wraps the tree so far in a new parent, so the nesting grows by one level. It has
    // to be far deeper than a recursive reader could follow.
    for (int i = 0; i < 100000; ++i) {
        Json parent = node("0x0001", "0x0001");
        parent["Subdevice"] = Json::array();
        parent["Subdevice"].push_back(std::move(deep));
        deep = std::move(parent);
    }
    Json wide = Json::array();
    // Counts to the limit inclusively, so the children alone are one more than a variant may hold,
    // even before their parent is added.
    for (size_t i = 0; i <= MLVarnholtDockManager::kMaxRecordsPerVariant; ++i)
        wide.push_back(node("0x0002", "0x0002"));
    Json m = {{"ModelName", "Dock"}, {"UsbTree", Json::array()}};
    m["UsbTree"].push_back({{"UsbTree", Json::array()}});
    // The array is created empty first and the deep tree moved into it afterwards; naming the tree
    // in the initializer list above would copy it.
    m["UsbTree"][0]["UsbTree"].push_back(std::move(deep));
    m["UsbTree"].push_back({{"UsbTree", Json::array({node("0x0001", "0x0001", wide)})}});
    m["UsbTree"].push_back({{"UsbTree", dockRoots()}});
    const auto entries = entriesOf(m);
    // The deep and the wide variant are dropped, and the ordinary one behind them still loads with
    // its seven records and still matches.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].records.size(), 7u);
    EXPECT_NE(MLVarnholtDockManager::dockContainsInDevices(dockBus(), entries), nullptr);
}

TEST(MLVarnholtDockManager, RecognisesTheDockAndLinksTheMatchedDevicesToTheStation) {
    const auto bus = dockBus();
    const auto station = MLVarnholtDockManager::dockContainsInDevices(
        bus, entriesOf(model("Surface Dock", Json::array({dockRoots()}))));
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->modelName(), "Surface Dock");
    std::vector<std::uint32_t> locations;
    for (const auto& device : station->devices()) {
        locations.push_back(device->location());
        EXPECT_EQ(device->dockStation(), station);
    }
    // The devices come in the model's order, not the bus's: each root is followed by its children
    // as dockRoots() lists them, so the adapter on port 2 precedes the hub on port 1.
    EXPECT_EQ(locations, (std::vector<std::uint32_t>{0x02400000, 0x02420000, 0x02410000, 0x01400000,
                                                     0x01430000, 0x01410000, 0x01440000}));
    EXPECT_EQ(bus[0]->dockStation(), nullptr); // not part of the dock

    auto partial = dockBus();
    // Position 9 is 045e:0905 at 0x01440000. One missing node out of seven is enough for the whole
    // variant to fail.
    partial.erase(partial.begin() + 9); // the audio device is missing
    EXPECT_EQ(MLVarnholtDockManager::dockContainsInDevices(
                  partial, entriesOf(model("Surface Dock", Json::array({dockRoots()})))),
              nullptr);
}

TEST(MLVarnholtDockManager, PortNumbersAndVariantsDecideWhichEntryMatches) {
    // Two variants of one model: the second one is present on the bus.
    const Json absent = Json::array({node("0x045e", "0x0900", {node("0x045e", "0x9999")})});
    MLHardwareList list = entriesOf(model("Two Variants", Json::array({absent, dockRoots()})));
    const auto wrongPort =
        Json::array({node("0x045e", "0x0900", {node("0x045e", "0x07c6", nullptr, "3")})});
    // Earlier entries win; a wrong port keeps the first model from matching.
    MLHardwareList ordered = entriesOf(model("Port 3", Json::array({wrongPort})));
    // The order is now the wrong port, the absent child, then the dock itself. Only the third can
    // match, so the search has to go on past two failures, one of them in the same model.
    ordered.insert(ordered.end(), list.begin(), list.end());
    auto station = MLVarnholtDockManager::dockContainsInDevices(dockBus(), ordered);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->modelName(), "Two Variants");
    EXPECT_EQ(station->devices().size(), 7u);

    // Both variants present: the earlier one is taken.
    const Json small = Json::array({node("0x045e", "0x0901", {node("0x045e", "0x0905")})});
    station = MLVarnholtDockManager::dockContainsInDevices(
        dockBus(), entriesOf(model("Small First", Json::array({small, dockRoots()}))));
    ASSERT_NE(station, nullptr);
    // The small variant matches with a root and one child. It wins over the later variant although
    // that one would cover seven devices, so the order in a model matters and larger variants
    // belong first.
    EXPECT_EQ(station->devices().size(), 2u);
}

// A model's roots match wherever the dock hangs; below them, parents and the ports the model
// names still decide.
TEST(MLVarnholtDockManager, RootsMatchAtAnyDepthWhileTheDocksOwnTreeMustFit) {
    // With path {2, 3} the dock's hub is at 0x02230000 and its adapter at 0x02232000. The
    // replacement at 0x02240000 sits next to the dock's hub, not below it.
    auto ethernetBesideTheDock = dockAt({2, 3});
    for (auto& device : ethernetBesideTheDock) {
        if (device->product() == 0x07c6)
            device = busDevice(0x045e, 0x07c6, 0x02240000); // on the hub in front of the dock
    }
    // The same adapter on the model's port 2, but of the hub in front of the dock: only the
    // parent tells it from the dock's own.
    auto ethernetOnTheSamePortElsewhere = dockAt({2, 3});
    for (auto& device : ethernetOnTheSamePortElsewhere) {
        if (device->product() == 0x07c6)
            device = busDevice(0x045e, 0x07c6, 0x02220000);
    }
    // Every row matches one model against one bus. The unsuccessful ones have all seven devices
    // present, so it is a place and not a missing device that makes them fail.
    const struct {
        const char* name;
        MLBusDeviceList bus;
        Json roots;
        bool recognised;
    } cases[] = {
        {"root port 4", dockAt({4}), dockRoots(), true},
        {"root port 2", dockAt({2}), dockRoots(), true},
        {"behind one hub", dockAt({2, 3}), dockRoots(), true},
        {"behind two hubs", dockAt({2, 3, 1}), dockRoots(), true},
        {"a child outside the dock's hub", ethernetBesideTheDock, dockRoots(), false},
        {"a child on the model's port of another hub", ethernetOnTheSamePortElsewhere, dockRoots(),
         false},
        {"a child on another port of the dock", dockAt({2, 3}), dockRoots("3"), false},
        // A root port written into a model is kept: it is the port on whatever hub is in front.
        {"root port written, same port", dockAt({4}), dockRoots("2", "4"), true},
        {"root port written, other port", dockAt({2}), dockRoots("2", "4"), false},
        {"root port written, behind a hub", dockAt({2, 4}), dockRoots("2", "4"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto station = MLVarnholtDockManager::dockContainsInDevices(
            c.bus, entriesOf(model("Dock", Json::array({c.roots}))));
        EXPECT_EQ(station != nullptr, c.recognised);
        // A match is all or nothing: either all seven nodes have a device or there is no station.
        EXPECT_EQ(station ? station->devices().size() : 0u, c.recognised ? 7u : 0u);
    }
}

TEST(MLModelExporter, ExportsTheDockWhereverItHangsWithPortsOnlyBelowTheRoots) {
    const auto behindHub = dockAt({2, 3});
    std::string error;
    // The two locations are the dock's hubs on the SuperSpeed and the high-speed bus. Each becomes
    // a root, with the devices below it as its tree.
    const auto exported =
        MLModelExporter::modelWithName("Exported", behindHub, {0x02230000, 0x01230000}, &error);
    ASSERT_TRUE(exported.has_value()) << error;
    const Json& roots = (*exported)["UsbTree"][0]["UsbTree"];
    ASSERT_EQ(roots.size(), 2u);
    for (const auto& root : roots) {
        // A port on a root would tie the model to the place where it was exported, while the ports
        // below the roots belong to the dock and stay the same wherever it is plugged in.
        EXPECT_FALSE(root.contains("PortNumber")) << root.dump();
        for (const auto& child : root["Subdevice"])
            EXPECT_TRUE(child.contains("PortNumber")) << child.dump();
    }
    const auto entries = entriesOf(*exported);
    // The model exported behind one hub has to recognise the same dock directly on a root port as
    // well as behind two hubs.
    for (const auto& plugged : {dockAt({4}), dockAt({2}), behindHub, dockAt({1, 2, 3})}) {
        const auto station = MLVarnholtDockManager::dockContainsInDevices(plugged, entries);
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(station->devices().size(), 7u);
    }
    // No device of this bus is at that location. The export then yields nothing and names the
    // location in the error, padded to eight hex digits.
    EXPECT_FALSE(MLModelExporter::modelWithName("X", behindHub, {0x02240000}, &error));
    EXPECT_EQ(error, "no device at location 0x02240000");
}

TEST(MLVarnholtDockManager, ThunderboltDocksAreMatchedBelowTheirFirstNode) {
    // The controller node is not on the USB bus; its three children hang off root ports.
    const Json tb = Json::array(
        {node("0x8086", "0x15d3",
              {node("0x045e", "0x0941"), node("0x045e", "0x0900", {node("0x045e", "0x07c6")}),
               node("0x045e", "0x0901")})});
    // Two entries with nothing to match go first. One has no nodes; the other has only the node
    // that a Thunderbolt model skips. 045e:0900 is on the bus, so matching that skipped node would
    // wrongly give "TB Single".
    MLHardwareList list = entriesOf(model("Empty", Json::array({Json::array()})));
    const auto single =
        entriesOf(model("TB Single", Json::array({Json::array({node("0x045e", "0x0900")})}), true));
    list.insert(list.end(), single.begin(), single.end());
    const auto dock = entriesOf(model("TB Dock", Json::array({tb}), true));
    list.insert(list.end(), dock.begin(), dock.end());

    const auto station = MLVarnholtDockManager::dockContainsInDevices(dockBus(), list);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->modelName(), "TB Dock");
    // Four nodes stand below the controller: its three children and the adapter under one of them.
    // The controller has no device and is not counted.
    EXPECT_EQ(station->devices().size(), 4u);

    // Without the Thunderbolt mark the controller node must be on the bus, and is not.
    EXPECT_EQ(MLVarnholtDockManager::dockContainsInDevices(
                  dockBus(), entriesOf(model("USB", Json::array({tb})))),
              nullptr);
}

TEST(MLVarnholtDockManager, OneDeviceCanSatisfyTwoIdenticalNodes) {
    // The bus has a single 045e:0904. A device is not used up by the first node it satisfies, so
    // it appears twice in the station, and the number of station devices can exceed the number of
    // distinct ones.
    const Json roots = Json::array(
        {node("0x045e", "0x0901", {node("0x045e", "0x0904"), node("0x045e", "0x0904")})});
    const auto station = MLVarnholtDockManager::dockContainsInDevices(
        dockBus(), entriesOf(model("Twins", Json::array({roots}))));
    ASSERT_NE(station, nullptr);
    ASSERT_EQ(station->devices().size(), 3u);
    EXPECT_EQ(station->devices()[1], station->devices()[2]);
}

TEST(MLVarnholtDockManager, ChainMatchingRejectsRecordsThatDoNotPointForward) {
    // The record names itself, position 0, as its next sibling, and following that link would
    // never end. A start position beyond the list, 5 here, is refused in the same way, with an
    // empty result.
    const std::vector<MLHardwareRecord> loop = {{0x045e, 0x0900, 0, -1, -1, -1}};
    EXPECT_TRUE(MLVarnholtDockManager::isDevice(dockBus(), nullptr, 0, loop).empty());
    EXPECT_TRUE(MLVarnholtDockManager::isDevice(dockBus(), nullptr, 5, loop).empty());
}

TEST(MLVarnholtDockStation, UniqueNameNeedsTheInterface) {
    MLHardwareEntry entry;
    entry.modelName = "HV3100A";
    const auto station = MLVarnholtDockStation::initWithInfo(entry, {});
    EXPECT_EQ(station->uniqueDockStation(), std::nullopt);
    station->setInterface(std::make_shared<Interface>("ac:de:48:00:11:22", "en5"));
    // The name joins the model name and the interface's hardware address, without colons and in
    // capitals. Until an interface is set there is no address and so no name.
    EXPECT_EQ(station->uniqueDockStation(), "HV3100A-ACDE48001122");
    EXPECT_EQ(station->dockName(), std::nullopt);
}

// Gives each test an empty model directory of its own and helpers that write models and an index
// into it.
class ModelDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test's name keep tests that run at the same time out of each
        // other's directories. SetUp() still clears the path first, in case an earlier run left
        // something there.
        dir_ = fs::temp_directory_path() /
               ("moorline-models-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps the line ends exactly as given, which the index tests depend on. The
        // temporary stream closes at the end of the statement, so the file is complete when the
        // manager reads it.
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    void writeXml(const std::string& name, const Json& m) {
        write(name + ".plist", toXmlPropertyList(m).value());
    }
    // Goes through XML because libplist can parse that into its own tree and write the tree out in
    // binary form. The XML text has to outlive the parse call.
    void writeBinary(const std::string& name, const Json& m) {
        const std::string xml = toXmlPropertyList(m).value();
        plist_t root = nullptr;
        plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
        char* bin = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bin, &length);
        // The string takes a copy of the buffer, so the tree and the buffer can both be released
        // afterwards; the library leaves both to the caller.
        write(name + ".plist", std::string(bin, length));
        plist_free(root);
        free(bin);
    }
    // Lists one name per variant, so a model with two variants appears twice in a row.
    std::vector<std::string> modelNames(const MLVarnholtDockManager& manager) {
        std::vector<std::string> names;
        for (const auto& entry : *manager.VarnholtHardwareList())
            names.push_back(entry.modelName);
        return names;
    }

    fs::path dir_;
};

TEST_F(ModelDirectoryTest, LoadsTheModelsTheIndexNamesInItsOrder) {
    writeBinary("B", model("Binary", Json::array({dockRoots(), dockRoots()})));
    writeXml("A", model("Xml", Json::array({dockRoots()})));
    writeXml("secret", model("Outside", Json::array({dockRoots()})));
    write("Broken.plist", "<?xml version=\"1.0\"?><plist><dict><key>");
    // Mixes line ends and adds a blank line, a name without a file, a file cut off in the middle
    // and a path out of the directory. That path leads back to secret.plist, which exists and is
    // readable, so only a check on the name itself can keep it out. B comes before A, so the
    // result also shows that the index sets the order.
    write("info.txt",
          "2024.05.01\r\nB\r\n\nMissing\nBroken\n../" + dir_.filename().string() + "/secret\nA");
    MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(dir_.string()));
    EXPECT_EQ(modelNames(manager), (std::vector<std::string>{"Binary", "Binary", "Xml"}));
}

// The index is read by the same rules whatever its slips; each line that names no readable
// model, and an index that yields none, is reported once, naming the file and the reason.
TEST_F(ModelDirectoryTest, IndexSlipsAreReportedOneLineEach) {
    writeXml("HV2200", model("HV2200", Json::array({dockRoots()})));
    writeXml("HV3100A", model("HV3100A", Json::array({dockRoots()})));
    write("Broken.plist", "<?xml version=\"1.0\"?><plist><dict><key>");
    writeXml("NoTree", Json{{"ModelName", "NoTree"}});
    using Lines = std::vector<std::string>;
    const std::string dateMissing = "is not a date (yyyy.MM.dd): the first line holds the "
                                    "database's date, so it names no model (is the date line "
                                    "missing?)";
    // This report follows the one for the first line when nothing else is named, so a single slip
    // can give two lines.
    const std::string noneAfterDate = "no model loaded: it names no model after the date line";
    const struct {
        const char* name;
        std::optional<std::string> index;
        Lines loaded;
        Lines reports; // each the start of one line after "Model index <path>: "
    } cases[] = {
        {"sound, CR LF line ends",
         "2024.06.01\r\nHV2200\r\nHV3100A\r\n",
         {"HV2200", "HV3100A"},
         {}},
        {"CR alone ends the lines",
         "2024.06.01\rHV2200\rHV3100A\r",
         {},
         {"no model loaded: its lines end in \"\\r\" alone; lines must end in \"\\n\""}},
        {"a name with \".plist\"",
         "2024.06.01\nHV2200.plist\nHV3100A\n",
         {"HV3100A"},
         {"line 2 \"HV2200.plist\": there is no file \"HV2200.plist.plist\"; names are written "
          "without \".plist\""}},
        {"every name with \".plist\"",
         "2024.06.01\nHV2200.plist\nHV3100A.plist",
         {},
         {"line 2 \"HV2200.plist\": there is no file", "line 3 \"HV3100A.plist\": there is no file",
          "no model loaded: none of its lines names a readable model"}},
        {"date line missing",
         "HV2200\nHV3100A\n",
         {"HV3100A"},
         {"line 1 \"HV2200\" " + dateMissing}},
        {"date line missing, one model",
         "HV2200\n",
         {},
         {"line 1 \"HV2200\" " + dateMissing, noneAfterDate}},
        {"only the date line", "2024.06.01\n", {}, {noneAfterDate}},
        {"no index", std::nullopt, {}, {"does not exist; no model loaded"}},
        {"files that give no model",
         "2024.6.1\nBroken\n\nNoTree\n../x\n\x1b[2JMissing\nHV2200",
         {"HV2200"},
         {"line 2 \"Broken\": \"Broken.plist\" is not a property list (",
          "line 4 \"NoTree\": \"NoTree.plist\" has no \"UsbTree\" array",
          "line 5 \"../x\": not a model name",
          "line 6 \"?[2JMissing\": there is no file \"?[2JMissing.plist\""}},
    };
    const std::string prefix = "Model index " + (dir_ / "info.txt").string() + ": ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory is shared by all rows, so a row without an index has to remove the one the
        // previous row wrote.
        if (c.index)
            write("info.txt", *c.index);
        else
            fs::remove(dir_ / "info.txt");
        Lines reports;
        // The callback writes into reports, which is declared before the manager and therefore
        // outlives it.
        const MLVarnholtDockManager manager(
            MLVarnholtDockManager::locatorForDirectory(dir_.string()),
            [&reports](const std::string& line) { reports.push_back(line); });
        EXPECT_EQ(modelNames(manager), c.loaded);
        ASSERT_EQ(reports.size(), c.reports.size()) << ::testing::PrintToString(reports);
        // Only the beginning of each report is compared, so a reason that ends in the property
        // list parser's own message does not have to be spelled out.
        for (size_t i = 0; i < reports.size(); ++i)
            EXPECT_EQ(reports[i].rfind(prefix + c.reports[i], 0), 0u) << reports[i];
    }
}

// Generic chips (a VIA hub, a Realtek Ethernet adapter, an Intel Thunderbolt hub) are in
// ordinary hubs of every make: a variant of nothing else is reported, though still loaded. The
// first node of a Thunderbolt variant, the controller, does not count.
TEST_F(ModelDirectoryTest, VariantsOfGenericChipsAloneAreReported) {
    const Json hub = node("0x2109", "0x0817", {node("0x0bda", "0x8153", nullptr, "4")});
    const Json lenovoHub = node("0x17ef", "0x30b6", {node("0x0bda", "0x8153", nullptr, "3")});
    // The first variant adds 06c4:c412, which is not a generic chip, and so passes; the second
    // holds the hub alone and is reported.
    writeXml("Hub", model("Hub", Json::array({Json::array({hub, node("0x06c4", "0xc412")}),
                                              Json::array({hub})})));
    writeXml(
        "Keyboard",
        model("Keyboard",
              Json::array({Json::array({node("0x05e3", "0x0608", {node("0x17ef", "0x609b")})})})));
    // In the first variant the generic 8087:0b40 is the controller and is passed over, and
    // 17ef:30b6 below it makes the variant specific. In the second the first node is passed over
    // again, which leaves only 8087:0b40, so it is reported.
    writeXml(
        "Thunderbolt",
        model("Thunderbolt",
              Json::array({Json::array({node("0x8087", "0x0b40", {lenovoHub})}),
                           Json::array({node("0x17ef", "0x0000", {node("0x8087", "0x0b40")})})}),
              true));
    write("info.txt", "2024.06.01\nHub\nKeyboard\nThunderbolt\n");
    std::vector<std::string> reports;
    const MLVarnholtDockManager manager(
        MLVarnholtDockManager::locatorForDirectory(dir_.string()),
        [&reports](const std::string& line) { reports.push_back(line); });
    EXPECT_EQ(modelNames(manager),
              (std::vector<std::string>{"Hub", "Hub", "Keyboard", "Thunderbolt", "Thunderbolt"}));
    const std::string prefix = "Model index " + (dir_ / "info.txt").string() + ": ";
    const std::string generic = " holds only generic chips (";
    // Variants are counted from 1 and chips listed in tree order. 17ef:609b is listed as generic
    // while 17ef:30b6 is not, so the decision needs the product as well as the vendor.
    EXPECT_EQ(reports,
              (std::vector<std::string>{
                  prefix + "line 2 \"Hub\": variant 2" + generic +
                      "2109:0817, 0bda:8153), which ordinary hubs and dongles carry too: it "
                      "may name a dock where there is none",
                  prefix + "line 3 \"Keyboard\": variant 1" + generic +
                      "05e3:0608, 17ef:609b), which ordinary hubs and dongles carry too: it "
                      "may name a dock where there is none",
                  prefix + "line 4 \"Thunderbolt\": variant 2" + generic +
                      "8087:0b40), which ordinary hubs and dongles carry too: it may name a "
                      "dock where there is none"}));
}

TEST_F(ModelDirectoryTest, ReloadReplacesTheListAsAWhole) {
    write("info.txt", "2024.05.01\n");
    MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(dir_.string()));
    // Holds on to the list from before the reload; the later check on it shows that a reload puts
    // a new list in place instead of filling this one.
    const auto before = manager.VarnholtHardwareList();
    EXPECT_TRUE(before->empty());
    EXPECT_EQ(MLVarnholtDockManager::dockContainsInDevices(dockBus(), manager), nullptr);

    writeXml("Dock", model("Dock", Json::array({dockRoots()})));
    write("info.txt", "2024.06.01\nDock\n");
    manager.reloadModels();
    EXPECT_TRUE(before->empty()); // a holder of the old list keeps it unchanged
    ASSERT_NE(MLVarnholtDockManager::dockContainsInDevices(dockBus(), manager), nullptr);

    // An index that has gone missing empties the list on reload; the models loaded earlier are not
    // kept.
    fs::remove(dir_ / "info.txt");
    manager.reloadModels();
    EXPECT_TRUE(manager.VarnholtHardwareList()->empty());
}

TEST_F(ModelDirectoryTest, SampleDatabaseIsInstalledOnlyWhereNoneExists) {
    const fs::path source = dir_ / "source", target = dir_ / "target";
    fs::create_directories(source);
    fs::create_directories(target);
    std::ofstream(source / "info.txt") << "2024.05.01\nDock\n";
    std::ofstream(source / "Dock.plist")
        << toXmlPropertyList(model("Dock", Json::array({dockRoots()}))).value();
    // Names the index file first and then the directory with the models. The target directory
    // exists but has no index, which is what makes the database count as missing.
    const MLVarnholtDockManager::Location location{(target / "info.txt").string(), target.string()};
    ASSERT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(source.string(), location));
    MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(target.string()));
    EXPECT_EQ(modelNames(manager), std::vector<std::string>{"Dock"});

    // This index names no model. Had the second installation overwritten it, "Dock" would be back
    // after the reload. The call still returns true, so success also covers having nothing to do.
    std::ofstream(target / "info.txt") << "2030.01.01\n";
    EXPECT_TRUE(MLVarnholtDockManager::installSampleDatabaseIfMissing(source.string(), location));
    manager.reloadModels();
    EXPECT_TRUE(manager.VarnholtHardwareList()->empty()); // the newer database stays
}

TEST(MLVarnholtDockManager, TheBuiltDatabaseOfRealDocksLiesBesideTheExecutables) {
    const auto directory = MLVarnholtDockManager::sampleDatabaseDirectory();
    ASSERT_TRUE(directory.has_value());
    std::vector<std::string> reports;
    MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(*directory),
                                  [&reports](const std::string& line) { reports.push_back(line); });
    // The shipped models must load without a single report, which also means that none of their
    // variants consists of generic chips alone.
    EXPECT_EQ(reports, std::vector<std::string>{});
    std::vector<std::pair<std::string, bool>> models;
    // Folds neighbouring variants of one model into a single pair, with the Thunderbolt mark of
    // the first. A model whose variants were split up in the index would appear twice and fail the
    // comparison.
    for (const auto& entry : *manager.VarnholtHardwareList())
        if (models.empty() || models.back().first != entry.modelName)
            models.emplace_back(entry.modelName, entry.isThunderbolt);
    // The order is part of the check, because the matching takes the first entry that fits.
    EXPECT_EQ(models, (std::vector<std::pair<std::string, bool>>{
                          {"Dell WD19 family", false},
                          {"ThinkPad USB-C Dock Gen 2", false},
                          {"ThinkPad Universal USB-C Dock", false},
                          {"ThinkPad Thunderbolt 3 Dock Gen 2", true},
                          {"ThinkPad Thunderbolt 3 Dock", true},
                          {"ThinkPad Universal Thunderbolt 4 Dock", true},
                          {"ThinkPad USB-C Dock", false},
                          {"ThinkPad USB 3.0 Ultra Dock", false},
                          {"HP USB-C Dock G5", false},
                          {"Surface Dock", false},
                          {"Surface Dock 2", false},
                          {"Dell DA300", false},
                      }));
}

} // namespace
} // namespace moorline
