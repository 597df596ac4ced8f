#include "UsbTestSupport.h"

#include "platform/replay/RecordedBusWriter.h"
#include "platform/replay/RecordingUsbHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>

namespace moorline {
namespace {

using test::loadBus;

TEST(RecordedBusReader, RejectsMalformedRecordingsWithAReason) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "the recording must be a JSON object"},
        {R"({"devices": []})", "missing or bad \"version\""},
        {R"({"version": 2, "devices": []})", "unsupported recording version 2"},
        {R"({"version": 1})", "missing \"devices\" array"},
        {R"({"version": 1, "devices": [{"speed": 1, "address": 1, "portInfo": 0}]})",
         "device 0: missing \"locationID\""},
        {R"({"version": 1, "devices": [{"locationID": "0x1", "speed": 300, "address": 1,
            "portInfo": 0}]})",
         "device 0: \"speed\" is not a number in range"},
        {R"({"version": 1, "devices": [{"locationID": 1, "speed": {"status": "0x0"},
            "address": 1, "portInfo": 0}]})",
         "device 0: \"speed\" needs a failure \"status\""},
        {R"({"version": 1, "devices": [{"locationID": 1, "speed": 1, "address": 1,
            "portInfo": 0, "requests": {"80 06 100 0000": "12"}}]})",
         "device 0: \"80 06 100 0000\" is not a request key"},
        {R"({"version": 1, "devices": [{"locationID": 1, "speed": 1, "address": 1,
            "portInfo": 0, "requests": {"80 06 0100 0000": "1 2"}}]})",
         "device 0 request \"80 06 0100 0000\": data is not hex bytes"},
        {R"({"version": 1, "devices": [{"locationID": 1, "speed": 1, "address": 1,
            "portInfo": 0, "configurationDescriptors": [7]}]})",
         "device 0 configuration 0: data must be a string of hex bytes"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(RecordedBusReader::read(c.text, &error).has_value()) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_FALSE(RecordedBusReader::readFile("/nonexistent.json", &error));
    EXPECT_EQ(error, "cannot open /nonexistent.json");
}

TEST(RecordedBusReader, ReadsValuesFailuresAndDefaults) {
    std::string error;
    auto bus = RecordedBusReader::read(R"({"version": 1, "devices": [{
        "locationID": "0x14100000", "speed": 2, "address": {"status": "0xe00002ed"},
        "portInfo": "0x0018", "name": "Dock",
        "configurationDescriptors": ["09 02 09 00 00 01 00 80 32"],
        "requests": {"80 06 0100 0000 0012": {"data": "12 01", "status": "0xe00002e8"},
                     "80 06 0300 0000": "04 03 09 04"},
        "suspend": "0xe00002c7"}]})",
                                       &error);
    ASSERT_TRUE(bus) << error;
    const RecordedDevice& device = bus->devices.at(0);
    EXPECT_EQ(device.locationID.value, 0x14100000u);
    EXPECT_EQ(device.address.status, kIOReturnNotResponding);
    EXPECT_EQ(device.numberOfConfigurations.value, 1);                     // from the copies
    EXPECT_EQ(device.currentConfiguration.status, kIOReturnNotResponding); // not recorded
    EXPECT_EQ(device.suspendStatus, kIOReturnUnsupported);
    RecordedAnswer answer = device.requests.at(RecordedRequestKey{0x80, 6, 0x0100, 0, 18});
    EXPECT_EQ(answer, (RecordedAnswer{kIOReturnOverrun, {0x12, 0x01}}));
}

TEST(RecordedBus, WriterOutputReadsBackEqual) {
    RecordedBus bus = loadBus("resources/buses/sample-dock.json");
    bus.devices[0].speed = {kIOReturnTimeout, 0};
    bus.devices[0].closeStatus = kIOReturnBusy;
    bus.devices[1].requests[RecordedRequestKey{0x80, 6, 0x0100, 0, 18}] =
        RecordedAnswer{kIOReturnOverrun, std::vector<std::uint8_t>(18, 1)};
    std::string error;
    auto again = RecordedBusReader::read(RecordedBusWriter::write(bus), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(*again, bus);
}

TEST(ReplayUsbDevice, AnswersLikeTheRecordedDevice) {
    RecordedDevice recording;
    recording.portInfo = {kIOReturnSuccess, kUSBPortConnected};
    recording.requests[RecordedRequestKey{0x80, 6, 0x0100, 0, std::nullopt}] =
        RecordedAnswer{kIOReturnSuccess, {1, 2, 3, 4, 5, 6}};
    recording.requests[RecordedRequestKey{0x80, 6, 0x0100, 0, 4}] =
        RecordedAnswer{kIOUSBPipeStalled, {9}};
    ReplayUsbDevice device(recording);
    std::uint8_t buffer[8] = {};
    std::uint32_t transferred = 0;

    // Any length from the open-length entry: the leading bytes.
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 2}, buffer, transferred), kIOReturnSuccess);
    EXPECT_EQ(transferred, 2u);
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 8}, buffer, transferred), kIOReturnSuccess);
    EXPECT_EQ(transferred, 6u);
    // An exact entry wins.
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 4}, buffer, transferred),
              kIOUSBPipeStalled);
    EXPECT_EQ(transferred, 1u);
    // Never more than the buffer holds.
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 8}, std::span(buffer, 3), transferred),
              kIOReturnSuccess);
    EXPECT_EQ(transferred, 3u);
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0200, 0, 4}, buffer, transferred),
              kIOReturnNotResponding);
    EXPECT_EQ(transferred, 0u);
    std::vector<std::uint8_t> config;
    EXPECT_EQ(device.getConfigurationDescriptor(0, config), kIOReturnNotResponding);

    // Suspended: no answers until resumed through open/suspend(false)/close.
    EXPECT_EQ(device.suspend(true), kIOReturnNotOpen);
    ASSERT_EQ(device.open(), kIOReturnSuccess);
    EXPECT_EQ(device.suspend(true), kIOReturnSuccess);
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 2}, buffer, transferred),
              kIOReturnNotResponding);
    EXPECT_EQ(device.suspend(false), kIOReturnSuccess);
    EXPECT_EQ(device.close(), kIOReturnSuccess);
    EXPECT_EQ(device.deviceRequest({0x80, 6, 0x0100, 0, 2}, buffer, transferred), kIOReturnSuccess);
}

TEST(RecordingUsbHost, ARecordingReplaysToTheSameTrees) {
    RecordedBus original = loadBus("resources/buses/sample-dock.json");
    RecordedBus edges = loadBus("tests/fixtures/usb/edge-cases.json");
    original.devices.insert(original.devices.end(), edges.devices.begin(), edges.devices.end());

    auto probe = [](UsbHost& host) {
        test::RecordingListener listener;
        BusProbeDeviceList devices;
        auto prober = BusProber::initWithListener(&listener, devices, host,
                                                  [](const std::string&) { return false; });
        prober->refreshData(true);
        std::string dump;
        for (const auto& device : devices)
            dump += device.description();
        return dump;
    };
    ReplayUsbHost source(original);
    RecordingUsbHost recorder(source);
    std::string first = probe(recorder);

    std::string error;
    auto recorded = RecordedBusReader::read(RecordedBusWriter::write(recorder.recording()), &error);
    ASSERT_TRUE(recorded) << error;
    EXPECT_EQ(recorded->devices.size(), original.devices.size());
    ReplayUsbHost replay(*recorded);
    EXPECT_EQ(probe(replay), first);
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MoorlineProbe, ReplaysRecordsAndReportsErrors) {
    const std::string tool = std::string(MOORLINE_BIN_DIR) + "/moorline-probe";
    const std::string dock = test::fixturePath("resources/buses/sample-dock.json");
    const std::string out = ::testing::TempDir() + "/probe-out.txt";
    const std::string err = ::testing::TempDir() + "/probe-err.txt";
    const std::string recording = ::testing::TempDir() + "/probe-recording.json";

    ASSERT_EQ(run(tool + " --replay " + dock + " > " + out), 0);
    std::string text = slurp(out);
    EXPECT_NE(text.find("Super Speed device @ 3 (0x02400000): "), std::string::npos);
    EXPECT_NE(text.find("\n\nHigh Speed device @ 3 (0x01400000): "), std::string::npos);

    ASSERT_EQ(run(tool + " --replay " + dock + " --json > " + out), 0);
    Json json = Json::parse(slurp(out), nullptr, false);
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 8u);
    EXPECT_EQ(json[0]["locationID"], 0x02400000);
    EXPECT_EQ(json[0]["deviceClassInfo"]["className"], "Hub");
    EXPECT_EQ(json[0]["nodeData"]["nodeValue"], "Hub device: \"Surface Dock USB3Hub\"");

    ASSERT_EQ(run(tool + " --replay " + dock + " --record " + recording + " > /dev/null"), 0);
    ASSERT_EQ(run(tool + " --replay " + recording + " > " + out), 0);
    EXPECT_EQ(slurp(out), text);

    std::ofstream(recording) << "{\"version\": 1, \"devices\": 3}";
    EXPECT_EQ(run(tool + " --replay " + recording + " > " + out + " 2> " + err), 1);
    EXPECT_EQ(slurp(err), "moorline-probe: " + recording + ": missing \"devices\" array\n");
    EXPECT_EQ(slurp(out), "");
    EXPECT_EQ(run(tool + " --replay /nonexistent.json 2> " + err), 1);
    EXPECT_EQ(slurp(err), "moorline-probe: cannot open /nonexistent.json\n");
    EXPECT_EQ(run(tool + " --bogus 2> /dev/null"), 2);
}

} // namespace
} // namespace moorline
