/*
 * Drives BusProber over recorded USB buses that a ReplayUsbHost plays back, and checks the device
 * list, the texts and the listener calls that result. A Probe wires the host, the user defaults, a
 * counting listener, the device list and the prober together. A test then calls refreshData(true),
 * which fills the list, and reads devices by location ID or by position. Expected texts are
 * literals or, in the golden test, dump files. A failure set on the host must be in place before
 * the call that is meant to meet it.
 */
#include "UsbTestSupport.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace moorline {
namespace {

using test::findChild;
using test::loadBus;
using test::RecordingListener;

// Probes a recorded bus once (forced) with the given user defaults set to YES.
struct Probe {
    // Construction registers the prober but forces no refresh: unless "BusProbeAutoRefresh" is
    // among the defaults, `devices` stays empty until the test calls refreshData(true).
    explicit Probe(const RecordedBus& bus, std::set<std::string> defaults = {})
        : host(bus), defaults(std::move(defaults)) {
        // Creation can already call the listener (twice with "BusProbeAutoRefresh"), so the host,
        // defaults, listener and list must be constructed before this runs.
        prober =
            BusProber::initWithListener(&listener, devices, host, [this](const std::string& key) {
                // `this->` is needed: the bare name would find the constructor's parameter, which
                // is moved from and not captured. The lambda keeps the address of this Probe, so
                // the object must stay where it was built.
                return this->defaults.count(key) > 0;
            });
    }
    // The reference points into `devices`, so it must not be used after a refresh has rebuilt the
    // list.
    const BusProbeDevice& at(std::uint32_t locationID) const {
        for (const auto& device : devices)
            if (device.locationID() == locationID)
                return device;
        // The exception fails the test right here when a device is missing, before its absence can
        // show up as some unrelated mismatch.
        throw std::out_of_range("no device");
    }

    ReplayUsbHost host;
    std::set<std::string> defaults;
    RecordingListener listener;
    BusProbeDeviceList devices;
    // Declared last and so destroyed first, while the listener, list and host it was given still
    // exist.
    std::unique_ptr<BusProber> prober;
};

// Takes just the direct children, in tree order, so comparing the result pins the order of the
// sections and also fails on an extra one.
std::vector<std::string> topLevelNames(const BusProbeDevice& device) {
    std::vector<std::string> names;
    for (const auto& child : device.rootNode().children())
        names.push_back(child.name());
    return names;
}

// USB 2.0 devices with Link Power Management report bcdUSB 2.01 or later and carry a BOS
// with their USB 2.0 extension: it is shown at any speed from 2.01 on, and not asked before.
TEST(BusProber, BosOfEveryDeviceFromUsb201) {
    // A 5-byte header with total length 0x000C = 12 and one capability, then the 7-byte USB 2.0
    // extension whose attributes 0x00000006 have bits 1 and 2 set.
    const std::vector<std::uint8_t> bos = {0x05, 0x0F, 0x0C, 0x00, 0x01, 0x07,
                                           0x10, 0x02, 0x06, 0x00, 0x00, 0x00};
    // The rows sit on both sides of the limit, 0x0200 and 0x0201, and mix the speeds so that a
    // rule based on speed would fail.
    struct Case {
        std::uint16_t usbRelease;
        std::uint8_t speed;
        bool shown;
    } cases[] = {
        {0x0200, kUSBDeviceSpeedHigh, false},
        {0x0201, kUSBDeviceSpeedHigh, true},
        {0x0210, kUSBDeviceSpeedFull, true},
        {0x0110, kUSBDeviceSpeedFull, false},
    };
    for (const Case& c : cases) {
        // The trace prints the release in decimal: 0x0201 appears as 513.
        SCOPED_TRACE(c.usbRelease);
        // Answers are keyed by descriptor type in the high byte and index in the low byte: 0x0100
        // is the device descriptor, 0x0F00 the BOS. The release is stored low byte first. The BOS
        // is recorded in every case, so a missing section comes from the release and not from a
        // device without an answer.
        RecordedDevice device =
            test::deviceAnswering({{0x0100,
                                    {0x12, 0x01, static_cast<std::uint8_t>(c.usbRelease & 0xFF),
                                     static_cast<std::uint8_t>(c.usbRelease >> 8), 0, 0, 0, 64,
                                     0x09, 0x12, 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0}},
                                   {0x0F00, bos}});
        device.locationID.value = 0x01100000;
        device.speed.value = c.speed;
        device.portInfo.value = kUSBPortConnected | kUSBPortEnabled;
        Probe probe(RecordedBus{RecordedBus::kVersion, {device}});
        probe.prober->refreshData(true);
        const OutlineViewNode* section =
            findChild(probe.at(0x01100000).rootNode(), "BOS Descriptor");
        // Checks both directions: the section must exist where expected and be absent elsewhere.
        // The cases without one end here, since there is nothing further to look into.
        ASSERT_EQ(section != nullptr, c.shown);
        if (!section)
            continue;
        const OutlineViewNode* extension = findChild(*section, "Number of Capability Descriptors:");
        ASSERT_NE(extension, nullptr);
        ASSERT_EQ(extension->childrenCount(), 1u);
        // childLines joins name and value with "=", so the bit texts, which sit in nodes with an
        // empty name, begin with "=". No latency lines follow, because the valid bits 3 and 4 are
        // clear in 0x06.
        EXPECT_EQ(test::childLines(*extension->childAtIndex(0)),
                  (std::vector<std::string>{
                      "bmAttributes:=0x00000006", "=Bit 1:  Link Power Management supported",
                      "=Bit 2:  BESL and Alternate HIRD definitions supported"}));
    }
}

TEST(BusProber, SampleDockTreesCarryTheKeysOthersRead) {
    Probe probe(loadBus("resources/buses/sample-dock.json"));
    probe.prober->refreshData(true);
    // One forced refresh makes one listener call, however many devices it finds.
    EXPECT_EQ(probe.listener.calls, 1);
    ASSERT_EQ(probe.devices.size(), 8u);

    const BusProbeDevice& hub = probe.at(0x02400000);
    EXPECT_EQ(hub.deviceName(), "Super Speed device @ 3 (0x02400000): "
                                ".............................................");
    EXPECT_EQ(hub.deviceDescription(), "Hub device: \"Surface Dock USB3Hub\"");
    EXPECT_EQ(hub.speed(), 3);
    EXPECT_EQ(hub.vendorID(), 0x045Eu);
    EXPECT_EQ(hub.productID(), 0x0900u);
    EXPECT_EQ(hub.usbRelease(), 0x0310);
    EXPECT_EQ(hub.portInfo(), 0x1Au);
    // The order is part of the expectation. At SuperSpeed there is no qualifier or other-speed
    // section, unlike the high-speed companion below.
    EXPECT_EQ(
        topLevelNames(hub),
        (std::vector<std::string>{
            "Port Information:", "Number Of Endpoints (includes EP0):", "Device Descriptor",
            "BOS Descriptor", "Configuration Descriptor (current config)", "Hub Descriptor"}));
    EXPECT_EQ(hub.descriptionForName("Device Class:"), "Device Class:   9   (Hub)\n");
    // The key is written in lower case on purpose: the lookup ignores case, while the answer shows
    // the node's own spelling.
    EXPECT_EQ(hub.descriptionForName("device vendorid/productid:"),
              "Device VendorID/ProductID:   0x045E/0x0900   (Microsoft Corp.)\n");
    EXPECT_EQ(hub.descriptionForName("Device Removable (byte):"),
              "Device Removable (byte):   0x6\n");
    EXPECT_EQ(hub.descriptionForName("ContainerID:"),
              "ContainerID:   7c80d9ea-a1df-1b49-a90f-ce61c495b84d\n");
    // These lines spell out the port information 0x1A: bits 1, 3 and 4 are set (root hub,
    // connected, enabled), and the clear bits 0 and 2 read as "Not Captive" and "External Device".
    EXPECT_EQ(findChild(hub.rootNode(), "Port Information:")->stringRepresentationOfValues(0),
              "Not Captive\nAttached to Root Hub\nExternal Device\nConnected\nEnabled\n");

    // The Ethernet adapter: two configurations, the first current; endpoint totals count the
    // largest alternate setting of each interface.
    const BusProbeDevice& nic = probe.at(0x02420000);
    EXPECT_EQ(nic.deviceDescription(), "Composite device: \"Surface Dock GigE\"");
    EXPECT_EQ(nic.descriptionForName("Serial Number String:"),
              "Serial Number String:   6 \"000001000000\"\n");
    EXPECT_EQ(test::childLines(*findChild(nic.rootNode(), "Number Of Endpoints (includes EP0):")),
              (std::vector<std::string>{"Total Endpoints for Configuration 1 (current):=4",
                                        "Total Endpoints for Configuration 2 :=4"}));
    // When several nodes share a name, their texts are joined in tree order without a separator,
    // and a single newline ends the whole.
    EXPECT_EQ(nic.descriptionForName("Interface Class:"),
              "Interface Class:   255   (Vendor-specific)"
              "Interface Class:   2   (Communications-Control)"
              "Interface Class:   10   (Communications-Data)"
              "Interface Class:   10   (Communications-Data)\n");
    // A configuration that is not the current one has no "(current config)" in its name, so this
    // finds the second one.
    EXPECT_NE(findChild(nic.rootNode(), "Configuration Descriptor"), nullptr);

    // The USB 2.0 companion at high speed: its BOS (it reports 2.10), hub descriptor,
    // qualifier and the other-speed configuration the qualifier announces.
    const BusProbeDevice& companion = probe.at(0x01400000);
    EXPECT_EQ(topLevelNames(companion),
              (std::vector<std::string>{
                  "Port Information:", "Number Of Endpoints (includes EP0):", "Device Descriptor",
                  "BOS Descriptor", "Configuration Descriptor (current config)", "Hub Descriptor",
                  "Device Qualifier Descriptor", "Other Speed Configuration Descriptor"}));
    EXPECT_EQ(companion.descriptionForName("Device Protocol:"),
              "Device Protocol:   2   (High Speed Multiple Transaction Translators)\n");
    // 0xe4 is 1110 0100 in binary: bits 0-1 = 0 ganged power, bit 2 compound, bits 3-4 = 0 global
    // overcurrent, bits 5-6 = 3 for 32 bit times, bit 7 port indicators.
    EXPECT_EQ(companion.descriptionForName("Hub Characteristics:"),
              "Hub Characteristics:   0xe4 (Gang switched compound hub with global overcurrent "
              "protection requiring 32 FS bit times and having port indicators)\n");

    // The card reader's configuration has a string.
    const BusProbeDevice& reader = probe.at(0x02411000);
    // A configuration with a string gets dots after its name, and they belong to the lookup key;
    // without them this node would not be found.
    EXPECT_EQ(reader.descriptionForName("Configuration Descriptor (current config): "
                                        "......................"),
              "Configuration Descriptor (current config): ......................   "
              "\"CARD READER\"\n");
    // The descriptor holds one byte, which at 2 mA per step ends at 510 mA. 800 mA therefore needs
    // the 8 mA step of SuperSpeed: 100 x 8.
    EXPECT_EQ(reader.descriptionForName("MaxPower:"), "MaxPower:   800 mA\n");

    // Full-speed audio function with HID: no BOS, no qualifier.
    const BusProbeDevice& audio = probe.at(0x01440000);
    // The first 35 characters end at the colon and leave out the dots; the length must follow the
    // literal if that changes.
    EXPECT_EQ(audio.deviceName().substr(0, 35), "Full Speed device @ 8 (0x01440000):");
    EXPECT_EQ(audio.descriptionForName("Product String:"),
              "Product String:   2 \"Surface Dock\"\n");
    // A name that is not in the tree gives a lone newline, which is how the absence of a section
    // is checked here.
    EXPECT_EQ(audio.descriptionForName("Device Qualifier Descriptor"), "\n");
}

TEST(BusProber, CompositeDevicesWithAndWithoutProductString) {
    Probe probe(loadBus("tests/fixtures/usb/composite.json"));
    probe.prober->refreshData(true);
    ASSERT_EQ(probe.devices.size(), 2u);
    const BusProbeDevice& named = probe.devices[0];
    EXPECT_EQ(named.deviceDescription(), "Miscellaneous/Common Class device: \"Composite Camera\"");
    EXPECT_EQ(named.descriptionForName("Interface Association"),
              "Interface Association   Video/Interface Collection\n");
    EXPECT_EQ(named.descriptionForName("Function String"), "Function String   3 \"Camera\"\n");
    // The qualifier's class nodes have no colon and never answer the device's keys.
    EXPECT_EQ(named.descriptionForName("Device Class:"), "Device Class:   239   (Miscellaneous)\n");
    EXPECT_EQ(named.descriptionForName("Device Class"), "Device Class   239   (Miscellaneous)\n");

    const BusProbeDevice& anonymous = probe.devices[1];
    // Without a product string the description falls back to the class and the vendor, and an
    // unlisted vendor reads "unknown vendor".
    EXPECT_EQ(anonymous.deviceDescription(),
              "Miscellaneous/Common Class device from unknown vendor");
    EXPECT_EQ(anonymous.descriptionForName("Product String:"), "Product String:   0 (none)\n");
}

TEST(BusProber, FailuresEndAsTextsAndTheDeviceStaysListed) {
    Probe probe(loadBus("tests/fixtures/usb/edge-cases.json"));
    probe.prober->refreshData(true);
    ASSERT_EQ(probe.devices.size(), 6u);

    const BusProbeDevice& suspended = probe.at(0x03100000);
    // Without "BusProbeSuspended" a sleeping device is listed but its descriptors are not shown:
    // just the two sections that come before the device descriptor appear.
    EXPECT_EQ(suspended.deviceDescription(), "Sleeping Keyboard (Device is suspended)");
    EXPECT_EQ(
        topLevelNames(suspended),
        (std::vector<std::string>{"Port Information:", "Number Of Endpoints (includes EP0):"}));
    // USB IDs have 16 bits, so all ones in 32 bits cannot be mistaken for a real vendor.
    EXPECT_EQ(suspended.vendorID(), 0xFFFFFFFFu);

    const BusProbeDevice& silent = probe.at(0x03200000);
    EXPECT_EQ(silent.deviceDescription(),
              "Silent Device (did not respond to inquiry - kIOReturnNotResponding (0xe00002ed))");
    EXPECT_EQ(topLevelNames(silent).size(), 2u);

    const BusProbeDevice& speedless = probe.at(0x03300000);
    // The name falls back to low speed, while speed() still reports the 255.
    EXPECT_EQ(speedless.deviceName().substr(0, 20), "Low Speed device @ 4");
    EXPECT_EQ(speedless.speed(), 255);
    EXPECT_EQ(speedless.deviceDescription(), "Vendor-specific device from unknown vendor");

    // The 4-byte header fails, the 8-byte read works: one error node, then the section.
    const BusProbeDevice& stubborn = probe.at(0x03400000);
    // The error node and the section differ just by the "(current config)" suffix, so this key and
    // the next one reach different nodes.
    EXPECT_EQ(stubborn.descriptionForName("Configuration Descriptor"),
              "Configuration Descriptor   Device gave an error kIOUSBPipeStalled (0xe000404f) when "
              "asked for first 4 bytes of descriptor\n");
    EXPECT_EQ(stubborn.descriptionForName("Configuration Descriptor (current config)"),
              "Configuration Descriptor (current config)   \n");
    EXPECT_EQ(stubborn.descriptionForName("Interface Class:"), "Interface Class:   3   (HID)\n");

    const BusProbeDevice& grumbling = probe.at(0x03500000);
    EXPECT_EQ(
        grumbling.deviceDescription(),
        "Grumbling Device - Gave an error getting descriptor - kIOReturnOverrun (0xe00002e8)");
    // The IDs are available although the description reports an error, so an error text does not
    // mean that nothing was read.
    EXPECT_EQ(grumbling.vendorID(), 0x045Eu);

    const BusProbeDevice& portless = probe.at(0x03600000);
    EXPECT_EQ(portless.descriptionForName("Port Information:"),
              "Port Information:   kIOReturnTimeout (0xe00002d6)\n");
    // A failed port query leaves all ones here. Code testing single flags would see each of them
    // set, so this value has to be checked first.
    EXPECT_EQ(portless.portInfo(), 0xFFFFFFFFu);
    EXPECT_EQ(portless.descriptionForName("Got error from GetNumberOfConfigurations"),
              "Got error from GetNumberOfConfigurations   (0xe00002d6)(kIOReturnTimeout)\n");
}

TEST(BusProber, SuspendedDeviceIsResumedForProbingWhenAllowed) {
    RecordedBus bus = loadBus("tests/fixtures/usb/edge-cases.json");
    // Keeps the first device, the suspended keyboard, so the indexes below are unambiguous.
    bus.devices.resize(1);
    Probe probe(bus, {"BusProbeSuspended"});
    probe.prober->refreshData(true);
    ASSERT_EQ(probe.devices.size(), 1u);
    EXPECT_EQ(probe.devices[0].deviceDescription(),
              "Composite device: \"Sleeping Keyboard\" (Suspended)");
    // Suspended again afterwards: the next probe finds it suspended as before.
    UsbHost::DeviceList devices;
    // Asks the host and not the probed entry, because the question is in which state the probe
    // left the device.
    probe.host.devices(devices);
    std::uint32_t portInfo = 0;
    devices[0]->getUSBDeviceInformation(portInfo);
    EXPECT_TRUE(portInfo & kUSBPortSuspended);

    // A device that refuses to resume keeps the suspended description.
    bus.devices[0].suspendStatus = kIOReturnNotResponding;
    Probe refusing(bus, {"BusProbeSuspended"});
    refusing.prober->refreshData(true);
    EXPECT_EQ(refusing.devices[0].deviceDescription(), "Sleeping Keyboard (Device is suspended)");
}

TEST(BusProber, RefreshRulesAndListenerCalls) {
    RecordedBus dock = loadBus("resources/buses/sample-dock.json");
    {
        // Registration's two refreshes and any non-forced one do nothing without
        // "BusProbeAutoRefresh".
        Probe probe(dock);
        EXPECT_EQ(probe.listener.calls, 0);
        // An empty entry serves as a marker: a refresh would rebuild the list and drop it, so a
        // size of 1 proves that nothing ran.
        probe.devices.push_back(BusProbeDevice());
        probe.prober->refreshData(false);
        EXPECT_EQ(probe.devices.size(), 1u);
        // A device arriving while running triggers nothing either.
        probe.host.addDevice(dock.devices[0]);
        EXPECT_EQ(probe.listener.calls, 0);
    }
    {
        Probe probe(dock, {"BusProbeAutoRefresh"});
        EXPECT_EQ(probe.listener.calls, 2); // the two arming calls
        // Removal reaches the listener before the call returns, without refreshData: the third
        // call, and 8 - 1 = 7 devices.
        probe.host.removeDevice(0x02420000);
        EXPECT_EQ(probe.listener.calls, 3);
        EXPECT_EQ(probe.devices.size(), 7u);
    }
    {
        // An empty bus: empty list, listener still called.
        Probe probe(RecordedBus{});
        // A stale entry, so that an empty list afterwards shows it was really cleared and not just
        // never filled.
        probe.devices.push_back(BusProbeDevice());
        probe.prober->refreshData(true);
        EXPECT_TRUE(probe.devices.empty());
        EXPECT_EQ(probe.listener.calls, 1);
    }
    {
        // A bus that cannot be listed: the list is emptied, no listener call.
        Probe probe(dock);
        probe.host.setEnumerationFailure(kIOReturnNoResources);
        probe.devices.push_back(BusProbeDevice());
        probe.prober->refreshData(true);
        EXPECT_TRUE(probe.devices.empty());
        EXPECT_EQ(probe.listener.calls, 0);
    }
}

// The two failures are reported differently: a null listener throws, a failed registration returns
// a null pointer that the caller must check for.
TEST(BusProber, CreationNeedsAListenerAndARegistration) {
    ReplayUsbHost host;
    BusProbeDeviceList devices;
    EXPECT_THROW(BusProber::initWithListener(nullptr, devices, host, {}), BusProberBadListener);
    // EXPECT_THROW does not hand over the exception, so a second call catches it to read the
    // message. Should nothing be thrown here, the check above has already failed.
    try {
        BusProber::initWithListener(nullptr, devices, host, {});
    } catch (const BusProberBadListener& error) {
        EXPECT_STREQ(error.what(), "Listener must be non-nil");
    }
    // Registration happens inside initWithListener, so the failure has to be set first.
    host.setRegistrationFailure(kIOReturnNoResources);
    RecordingListener listener;
    EXPECT_EQ(BusProber::initWithListener(&listener, devices, host, {}), nullptr);
}

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, which then fails the comparison with a dump.
std::string readFixture(const std::string& relative) {
    std::ifstream in(test::fixturePath(relative), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reviewed dumps, rewritten after an intended change with
// build/bin/moorline-probe --replay BUS.json > BUS.txt (the hubs' dump by hand) and reviewed:
// - the dock's hubs and card reader: every section this library writes (port flags, endpoint
//   totals, device, BOS, configuration, hub, qualifier, other-speed); devices with
//   class-specific descriptors are left out, their decoders shape those texts;
// - devices of today: SuperSpeed companions of a USB 3.2 device, a hub reporting USB 2.10,
//   descriptors no decoder knows inside their interface (UAS pipes, a modem's vendor class).
TEST(BusProber, GoldenDumps) {
    struct Case {
        const char* bus;
        // The dump lists the devices in this order, which must match the order in the text file
        // and not that of the bus.
        std::vector<std::uint32_t> locations;
        const char* dump;
    };
    const Case cases[] = {
        {"resources/buses/sample-dock.json",
         {0x02400000u, 0x02410000u, 0x02411000u, 0x01400000u, 0x01410000u},
         "tests/fixtures/usb/sample-dock-hubs.txt"},
        {"tests/fixtures/usb/modern.json",
         {0x06100000u, 0x06200000u, 0x06300000u},
         "tests/fixtures/usb/modern.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        Probe probe(loadBus(c.bus));
        probe.prober->refreshData(true);
        std::string dump;
        // Each device adds its description and one more newline, so that newline is part of the
        // golden text, also after the last device.
        for (std::uint32_t location : c.locations)
            dump += probe.at(location).description() + "\n";
        EXPECT_EQ(dump, readFixture(c.dump));
    }
}

} // namespace
} // namespace moorline
