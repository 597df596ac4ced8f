// A polling tick through the libusb adapter touches no device: the sample dock made live under
// umockdev with device nodes that answer as the recorded devices (this test runs under
// umockdev-wrapper), probed by the real BusProber. After a connection's first refresh every
// answer comes from the kernel's copy or the connection's cache.
#include "monitor/usbprobe/BusProber.h"
#include "platform/linux/LibusbUsbDevice.h"
#include "platform/linux/LibusbUsbHost.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/RecordedBusWriter.h"
#include "platform/replay/RecordingUsbHost.h"
#include "platform/replay/ReplayUsbHost.h"
#include "tests/integration/umockdev/EmulatedBus.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace moorline {
namespace {

using testing::EmulatedBus;

class Listener : public BusProberListener {
public:
    void busProberInformationDidChange(BusProber&) override {}
};

// The text dump of a bus, as moorline-probe prints it.
std::string dump(const BusProbeDeviceList& devices) {
    std::string text;
    for (const auto& device : devices)
        text += device.description();
    return text;
}

// One forced refresh through a prober that stays (as the monitor's does).
class Probe {
public:
    explicit Probe(UsbHost& host)
        : prober_(BusProber::initWithListener(&listener_, devices_, host,
                                              [](const std::string&) { return false; })) {}

    std::string refresh() {
        prober_->refreshData(true);
        return dump(devices_);
    }

private:
    Listener listener_;
    BusProbeDeviceList devices_;
    std::unique_ptr<BusProber> prober_;
};

RecordedBus sampleDock() {
    std::string error;
    auto bus = RecordedBusReader::readFile(MOORLINE_SOURCE_DIR "/resources/buses/sample-dock.json",
                                           &error);
    if (!bus)
        throw std::runtime_error(error);
    return *bus;
}

std::unique_ptr<LibusbUsbHost> makeHost(unsigned timeoutMs = LibusbUsbDevice::kRequestTimeoutMs) {
    std::string error;
    auto host = LibusbUsbHost::create(&error);
    if (!host)
        throw std::runtime_error(error);
    host->setRequestTimeout(timeoutMs);
    return host;
}

// The place of a device in the bus's listing, found by its name.
std::size_t indexOf(const EmulatedBus& bus, const std::string& name) {
    const auto& devices = bus.view().expected.devices;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].name == name)
            return i;
    }
    throw std::runtime_error("no device " + name);
}

bool isString(const UsbSetup& setup) {
    return setup.bmRequestType == 0x80 && setup.bRequest == 6 && (setup.wValue >> 8) == 3;
}

// The first refresh asks each device what the kernel does not hold, once: the strings the
// kernel read (the language table that says which language they are in aside) and the HID
// report descriptors come from sysfs, byte for byte as the device gives them, so the dump is
// the one the recording gives. Later refreshes open no node and send no request.
TEST(LibusbUsbConnection, SteadyRefreshesTouchNoDevice) {
    EmulatedBus bus(sampleDock());
    auto host = makeHost();
    Probe probe(*host);

    const std::string first = probe.refresh();
    ReplayUsbHost reference(bus.view().expectedWithDevices);
    EXPECT_EQ(first, Probe(reference).refresh());
    EXPECT_NE(first.find("Product String:   2 \"Surface Dock GigE\""), std::string::npos);

    std::size_t asked = 0;
    for (std::size_t i = 0; i < bus.size(); ++i) {
        const auto requests = bus.device(i)->requests();
        const auto& held = bus.view().kernelStrings[i];
        for (const UsbSetup& setup : requests) {
            const auto index = static_cast<std::uint8_t>(setup.wValue & 0xFF);
            EXPECT_FALSE(isString(setup) && std::count(held.begin(), held.end(), index))
                << "device " << i << " was asked for string " << int{index};
            EXPECT_NE(setup.bmRequestType, 0x81) << "device " << i << " was asked for a report";
            // Nothing is asked twice, the language table included.
            EXPECT_EQ(std::count(requests.begin(), requests.end(), setup), 1) << i;
        }
        asked += requests.size();
    }
    EXPECT_GT(asked, 0u); // hub, BOS and qualifier descriptors come from the devices

    const std::size_t requests = bus.requests();
    const int opens = bus.opens();
    EXPECT_EQ(probe.refresh(), first);
    EXPECT_EQ(probe.refresh(), first);
    EXPECT_EQ(bus.requests(), requests);
    EXPECT_EQ(bus.opens(), opens);
}

// The kernel keeps each string in the device's first language only. Asked for another, the
// adapter asks the device (once) instead of answering with the kernel's text.
TEST(LibusbUsbConnection, StringsOfAnotherLanguageComeFromTheDevice) {
    RecordedBus recording = sampleDock();
    auto ethernet = std::find_if(recording.devices.begin(), recording.devices.end(),
                                 [](const auto& d) { return d.name == "Surface Dock GigE"; });
    ASSERT_NE(ethernet, recording.devices.end());
    auto string = [](std::u16string_view text) {
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
        for (char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        return bytes;
    };
    ethernet->requests[{0x80, 6, 0x0300, 0, std::nullopt}] = {kIOReturnSuccess,
                                                              {6, 3, 0x07, 0x04, 0x09, 0x04}};
    ethernet->requests[{0x80, 6, 0x0302, 0x0407, std::nullopt}] = {
        kIOReturnSuccess, string(u"Oberfl\u00E4chen-Dock GigE")};
    EmulatedBus bus(recording);
    const std::size_t index = indexOf(bus, "Oberfl\xC3\xA4"
                                           "chen-Dock GigE");
    auto host = makeHost();
    Probe probe(*host);

    const std::string first = probe.refresh();
    EXPECT_NE(first.find("Product String:   2 \"Surface Dock GigE\""), std::string::npos);
    const auto requests = bus.device(index)->requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), UsbSetup{0x80, 6, 0x0302, 0x0409, 2}),
              1);
    ReplayUsbHost reference(bus.view().expectedWithDevices);
    EXPECT_EQ(first, Probe(reference).refresh());
}

// A device that stops answering costs one timeout per connection, not one per request or per
// refresh; attached again, it is asked again.
TEST(LibusbUsbConnection, HungDeviceCostsOneTimeoutPerConnection) {
    EmulatedBus bus(sampleDock());
    const std::size_t ethernet = indexOf(bus, "Surface Dock GigE"); // strings, BOS
    bus.plug(ethernet, 40, EmulatedBus::Behaviour::Hang);
    auto host = makeHost(20);
    Probe probe(*host);

    const std::string first = probe.refresh();
    EXPECT_EQ(bus.device(ethernet)->requests().size(), 1u);
    // Still listed and probed from the kernel's copy.
    EXPECT_NE(first.find("@ 40 (0x02420000)"), std::string::npos);
    EXPECT_NE(first.find("Device VendorID/ProductID:   0x045E/0x07C6"), std::string::npos);
    EXPECT_EQ(probe.refresh(), first);
    EXPECT_EQ(bus.device(ethernet)->requests().size(), 1u);

    bus.plug(ethernet, 41, EmulatedBus::Behaviour::Hang);
    probe.refresh();
    EXPECT_EQ(bus.device(ethernet)->requests().size(), 1u);
    probe.refresh();
    EXPECT_EQ(bus.device(ethernet)->requests().size(), 1u);
}

// A device attached again is a new connection: what the old one answered is not reused.
TEST(LibusbUsbConnection, ReconnectedDeviceIsAskedAgain) {
    EmulatedBus bus(sampleDock());
    auto host = makeHost();
    Probe probe(*host);
    const std::size_t ethernet = indexOf(bus, "Surface Dock GigE");

    const std::string first = probe.refresh();
    const auto firstRequests = bus.device(ethernet)->requests();
    ASSERT_FALSE(firstRequests.empty());

    bus.plug(ethernet, 42);
    const std::string again = probe.refresh();
    EXPECT_EQ(bus.device(ethernet)->requests(), firstRequests);
    EXPECT_GT(bus.device(ethernet)->opens(), 0);
    // Only the address changed.
    EXPECT_NE(again.find("@ 42 (0x02420000)"), std::string::npos);

    const std::size_t requests = bus.requests();
    probe.refresh();
    EXPECT_EQ(bus.requests(), requests);
}

// Recording happens above the cache, so a recording of the live bus replays to the same dump
// and holds what the devices answered, kernel copies included.
TEST(LibusbUsbConnection, RecordingOfTheLiveBusReplaysToTheSameDump) {
    EmulatedBus bus(sampleDock());
    auto host = makeHost();
    Probe warm(*host);
    warm.refresh(); // a recording taken in steady state holds the same answers

    RecordingUsbHost recorder(*host);
    const std::string live = Probe(recorder).refresh();
    std::string error;
    const auto recorded =
        RecordedBusReader::read(RecordedBusWriter::write(recorder.recording()), &error);
    ASSERT_TRUE(recorded) << error;
    ReplayUsbHost replay(*recorded);
    EXPECT_EQ(Probe(replay).refresh(), live);
}

} // namespace
} // namespace moorline
