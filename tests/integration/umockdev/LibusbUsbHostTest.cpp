// The libusb adapter on a bus that umockdev makes up: sysfs, udev and the device nodes come
// from the testbed (this test runs under umockdev-wrapper), libusb itself is the real one.
#include "platform/linux/LibusbUsbHost.h"
#include "tests/integration/umockdev/UmockdevBus.h"
#include "tests/unit/usblinux/UsbDescriptorBytes.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace moorline {
namespace {

using testing::Bytes;
using testing::UmockdevUsbDevice;

// The facts one listed device reports, gathered in one value so that a whole listing, order
// included, is compared in a single EXPECT_EQ.
struct Place {
    std::uint32_t locationID;
    std::uint8_t speed;
    std::uint16_t address;
    std::uint32_t portInfo;
    std::string name;

    bool operator==(const Place&) const = default;
};

// GoogleTest finds this function by argument type and prints a failed comparison with it. std::hex
// stays in force along the line, so speed and address are hexadecimal too: address 16 shows as 10.
void PrintTo(const Place& p, std::ostream* os) {
    *os << std::hex << "{0x" << p.locationID << ", speed " << int{p.speed} << ", address "
        << p.address << ", ports 0x" << p.portInfo << ", \"" << p.name << "\"}";
}

// Uses EXPECT, not ASSERT, because a fatal assertion can only stand in a function that returns
// void. One getter that fails therefore does not keep the others from being checked.
Place placeOf(const UsbDevice& device) {
    Place place{};
    EXPECT_EQ(device.getLocationID(place.locationID), kIOReturnSuccess);
    EXPECT_EQ(device.getDeviceSpeed(place.speed), kIOReturnSuccess);
    EXPECT_EQ(device.getDeviceAddress(place.address), kIOReturnSuccess);
    EXPECT_EQ(device.getUSBDeviceInformation(place.portInfo), kIOReturnSuccess);
    place.name = device.deviceName();
    return place;
}

// Notifications may come from another thread than the test's, so both counters are touched only
// under mutex_, and each change wakes whoever waits on changed_.
class Listener : public UsbDeviceListener {
public:
    void deviceArrived() override { count(arrivals_); }
    void deviceRemoved() override { count(removals_); }

    // Waits (bounded) until at least n arrivals and m removals were told.
    bool waitFor(int arrivals, int removals) {
        std::unique_lock lock(mutex_);
        // The predicate is tested before the first sleep, so notifications that came before this
        // call count. The numbers are totals since construction: after waitFor(1, 0), the next
        // step asks for waitFor(1, 1). False means ten seconds passed.
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return arrivals_ >= arrivals && removals_ >= removals; });
    }

    int told() {
        std::lock_guard lock(mutex_);
        return arrivals_ + removals_;
    }

private:
    // Takes the counter by reference so that arrivals and removals share one locked path.
    void count(int& counter) {
        std::lock_guard lock(mutex_);
        ++counter;
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrivals_ = 0;
    int removals_ = 0;
};

// Gives each test its own testbed. A test's locals, the host among them, are gone before
// TearDown() releases the testbed, so no host outlives the bus it reads.
class LibusbUsbHostTest : public ::testing::Test {
protected:
    void SetUp() override { testbed_ = umockdev_testbed_new(); }
    void TearDown() override { g_object_unref(testbed_); }

    // A failed ASSERT leaves only this helper and not the calling test, which then goes on with a
    // bus that lacks the devices.
    void add(const std::vector<UmockdevUsbDevice>& devices) {
        GError* error = nullptr;
        const bool added = umockdev_testbed_add_from_string(
            testbed_, testing::umockdevBusText(devices).c_str(), &error);
        // error stays null unless umockdev sets it, hence the check before its message is read.
        ASSERT_TRUE(added) << (error ? error->message : "");
    }

    // Can return null after a recorded failure, since an ASSERT is not possible here; callers
    // check the pointer with ASSERT_TRUE before they use it.
    std::unique_ptr<LibusbUsbHost> makeHost() {
        std::string error;
        auto host = LibusbUsbHost::create(&error);
        EXPECT_TRUE(host) << error;
        return host;
    }

    UMockdevTestbed* testbed_ = nullptr;
};

// A small dock: a SuperSpeed hub on bus 2 with an Ethernet adapter that has a vendor-specific
// and a communications configuration, and on bus 1 a USB 2 hub with an idle HID device.
const Bytes kEthernet =
    testing::concat({testing::deviceDescriptor(0x045E, 0x07C6, 2, 0x0300),
                     testing::configuration(1, 0xFF), testing::configuration(2, 0x02)});

// Sets what differs between most devices. Fields without a parameter, such as connectType or
// configurationValue, keep the defaults of the struct until the caller changes them.
UmockdevUsbDevice usbDevice(std::uint8_t bus, std::vector<std::uint8_t> ports, std::uint8_t devnum,
                            std::string speed, std::string product, Bytes descriptors,
                            std::string removable = "unknown") {
    UmockdevUsbDevice device;
    device.bus = bus;
    device.ports = std::move(ports);
    device.devnum = devnum;
    device.speed = std::move(speed);
    device.product = std::move(product);
    device.descriptors = std::move(descriptors);
    device.removable = std::move(removable);
    return device;
}

// libusb drops a device whose sysfs copy lacks an announced configuration, as the kernel never
// lists one: every device here has its configuration.
Bytes withConfiguration(const Bytes& device, std::uint8_t interfaceClass) {
    // Adds one configuration with value 1, so it fits device descriptors that announce exactly
    // one. kEthernet has two and is put together by itself.
    return testing::concat({device, testing::configuration(1, interfaceClass)});
}

// The entries stand in bus and port order, which is also the order of the listing. Tests rely on
// these positions: the Ethernet adapter is index 5 here and in the listed devices.
std::vector<UmockdevUsbDevice> smallDock() {
    std::vector<UmockdevUsbDevice> dock = {
        usbDevice(1, {}, 1, "480", "xHCI Host Controller",
                  withConfiguration(testing::deviceDescriptor(0x1D6B, 2, 1), 9)),
        usbDevice(1, {3}, 4, "480", "USB2 Hub",
                  withConfiguration(testing::deviceDescriptor(0x045E, 0x0610, 1, 0x0210, 9), 9),
                  "removable"),
        usbDevice(1, {3, 2}, 7, "12", "",
                  withConfiguration(testing::deviceDescriptor(0x045E, 0x0904, 1), 3)),
        usbDevice(2, {}, 1, "5000", "xHCI Host Controller",
                  withConfiguration(testing::deviceDescriptor(0x1D6B, 3, 1), 9)),
        usbDevice(2, {3}, 2, "5000", "USB3 Hub",
                  withConfiguration(testing::deviceDescriptor(0x045E, 0x0611, 1, 0x0320, 9), 9),
                  "removable"),
        usbDevice(2, {3, 4}, 3, "5000", "Surface Ethernet Adapter", kEthernet, "fixed"),
    };
    // Facts that usbDevice() takes no parameter for, set by position: 1 is the USB 2 hub, 2 the
    // HID device, 5 the Ethernet adapter.
    dock[1].connectType = "hotplug";
    dock[2].runtimeStatus = "suspended";
    dock[5].connectType = "hardwired";
    // Makes the second configuration the active one, so that a reader which just assumes the value
    // 1 is noticed.
    dock[5].configurationValue = 2;
    return dock;
}

TEST_F(LibusbUsbHostTest, ListsTheBusInPortOrderWithSysfsFacts) {
    add(smallDock());
    auto host = makeHost();
    ASSERT_TRUE(host);
    UsbHost::DeviceList devices;
    ASSERT_EQ(host->devices(devices), kIOReturnSuccess);

    // Each device is expected to be connected and enabled, whatever its runtime status; the other
    // flags depend on its place and its sysfs texts.
    constexpr std::uint32_t present = kUSBPortConnected | kUSBPortEnabled;
    constexpr std::uint32_t rootHub = present | kUSBPortRootHub | kUSBPortRootHubBuiltIn;
    // The location holds the bus in the top byte and one port per hex digit below it: bus 1, ports
    // 3 and 2 give 0x01320000. One port in the path means attached to the root hub; two ports do
    // not. "fixed" shows as Captive and "hardwired" as Internal.
    const std::vector<Place> expected = {
        {0x01000000, kUSBDeviceSpeedHigh, 1, rootHub, "xHCI Host Controller"},
        {0x01300000, kUSBDeviceSpeedHigh, 4, present | kUSBPortAttachedToRootHub, "USB2 Hub"},
        {0x01320000, kUSBDeviceSpeedFull, 7, present, ""}, // runtime-suspended: not Suspended
        {0x02000000, kUSBDeviceSpeedSuper, 1, rootHub, "xHCI Host Controller"},
        {0x02300000, kUSBDeviceSpeedSuper, 2, present | kUSBPortAttachedToRootHub, "USB3 Hub"},
        {0x02340000, kUSBDeviceSpeedSuper, 3, present | kUSBPortCaptive | kUSBPortInternal,
         "Surface Ethernet Adapter"},
    };
    std::vector<Place> listed;
    for (const auto& device : devices)
        listed.push_back(placeOf(*device));
    EXPECT_EQ(listed, expected);
}

// libusb can list a device before its sysfs directory is there (udev is still creating it):
// the facts missing then are read at the next listing, not kept missing for the connection.
TEST_F(LibusbUsbHostTest, ADeviceListedBeforeItsSysfsDirectoryGetsItsFactsNextTime) {
    add(smallDock());
    // The host's own sysfs reader looks below a directory that appears only after the first
    // listing; libusb reads the testbed as before.
    const std::filesystem::path late = std::filesystem::temp_directory_path() /
                                       ("moorline-late-sysfs-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, as the link made below must
    // not exist yet.
    std::filesystem::remove_all(late);
    std::filesystem::create_directories(late);
    std::string error;
    // The second argument is the directory the host reads its facts from. It is missing at this
    // point, while its parent exists.
    auto host = LibusbUsbHost::create(&error, (late / "devices").string());
    ASSERT_TRUE(host) << error;
    // Takes a new listing from the same host on each call, so what the host remembers between
    // listings is part of the test.
    const auto names = [&host] {
        UsbHost::DeviceList devices;
        EXPECT_EQ(host->devices(devices), kIOReturnSuccess);
        std::vector<std::string> listed;
        for (const auto& device : devices)
            listed.push_back(device->deviceName());
        return listed;
    };
    // All six devices are listed, because libusb finds them in the testbed; just the names, which
    // come from the host's own reader, are empty.
    EXPECT_EQ(names(), std::vector<std::string>(6, "")) << "no facts yet";

    // umockdev hands over an allocated string, which g_free releases even if a later step throws.
    const std::unique_ptr<gchar, decltype(&g_free)> sys(umockdev_testbed_get_sys_dir(testbed_),
                                                        &g_free);
    // From here on the path given to the host leads to the testbed's real device directory.
    std::filesystem::create_directory_symlink(std::string(sys.get()) + "/bus/usb/devices",
                                              late / "devices");
    // The third name stays empty because the HID device has no product text, not because its facts
    // are missing.
    EXPECT_EQ(names(), (std::vector<std::string>{"xHCI Host Controller", "USB2 Hub", "",
                                                 "xHCI Host Controller", "USB3 Hub",
                                                 "Surface Ethernet Adapter"}));
    // Removes the link itself and does not follow it, so the testbed's files stay.
    std::filesystem::remove_all(late);
}

TEST_F(LibusbUsbHostTest, AnswersFromTheKernelCopyAndFailsTheRestCleanly) {
    add(smallDock());
    auto host = makeHost();
    ASSERT_TRUE(host);
    UsbHost::DeviceList devices;
    ASSERT_EQ(host->devices(devices), kIOReturnSuccess);
    ASSERT_EQ(devices.size(), 6u);
    // The size check above makes this index valid; position 5 is the last entry of smallDock().
    UsbDevice& ethernet = *devices[5];

    std::uint8_t count = 0;
    ASSERT_EQ(ethernet.getNumberOfConfigurations(count), kIOReturnSuccess);
    EXPECT_EQ(count, 2);
    std::vector<std::uint8_t> second;
    // The argument is an index from 0, not a configuration value: index 1 gives the configuration
    // whose value is 2, and index 2 is past the end.
    ASSERT_EQ(ethernet.getConfigurationDescriptor(1, second), kIOReturnSuccess);
    EXPECT_EQ(second, testing::configuration(2, 0x02));
    EXPECT_EQ(ethernet.getConfigurationDescriptor(2, second), kIOUSBConfigNotFound);
    std::uint8_t current = 0;
    ASSERT_EQ(ethernet.getConfiguration(current), kIOReturnSuccess);
    EXPECT_EQ(current, 2);

    Bytes buffer(255, 0);
    std::uint32_t transferred = 0;
    // Request 6 with wValue 0x0100 asks for descriptor type 1, index 0. The buffer is larger than
    // the 18 bytes asked for, so transferred decides how much of it is compared.
    ASSERT_EQ(ethernet.deviceRequest({0x80, 6, 0x0100, 0, 18}, buffer, transferred),
              kIOReturnSuccess);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + transferred),
              Bytes(kEthernet.begin(), kEthernet.begin() + 18));

    // The testbed's device node takes no USB requests: a string or a BOS descriptor fails
    // with a code (and nothing hangs or crashes).
    transferred = 99;
    // wValue 0x0302 is string 2 and wIndex 0x0409 its language. The count was set to 99
    // beforehand, so the 0 checked next can only come from the call.
    EXPECT_NE(ethernet.deviceRequest({0x80, 6, 0x0302, 0x0409, 2}, buffer, transferred),
              kIOReturnSuccess);
    EXPECT_EQ(transferred, 0u);
    // Type 0x0F is the BOS descriptor; the first 5 bytes are its header.
    EXPECT_NE(ethernet.deviceRequest({0x80, 6, 0x0F00, 0, 5}, buffer, transferred),
              kIOReturnSuccess);

    EXPECT_EQ(ethernet.open(), kIOReturnSuccess);
    // Suspending and resuming are both refused with the same code, even while the device is open.
    EXPECT_EQ(ethernet.suspend(true), kIOReturnUnsupported);
    EXPECT_EQ(ethernet.suspend(false), kIOReturnUnsupported);
    EXPECT_EQ(ethernet.close(), kIOReturnSuccess);

    std::string error;
    EXPECT_TRUE(host->checkAccess(&error)) << error;
}

TEST_F(LibusbUsbHostTest, NodeThisProcessMayNotOpenIsNamed) {
    // Only root can hand over the directory and change to another user below.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to take another user's rights";
    add(smallDock());
    // Other users may read the testbed, but its device nodes stay root's alone, as
    // /dev/bus/usb is on a desktop.
    namespace fs = std::filesystem;
    // The path keeps its own copy of the text, so the allocated string can be freed at once.
    gchar* root = umockdev_testbed_get_root_dir(testbed_);
    const fs::path testbed(root);
    g_free(root);
    // Directories need the execute bit to be entered, files only the read bit. The walk starts
    // below the top directory, whose rights are dealt with by the change of owner that follows.
    for (const auto& entry : fs::recursive_directory_iterator(testbed)) {
        if (entry.is_directory() && !entry.is_symlink())
            fs::permissions(entry.path(), fs::perms(0755));
        else if (entry.is_regular_file())
            fs::permissions(entry.path(), fs::perms(0644));
    }
    // umockdev's uevent sockets are made in the testbed's top directory.
    ASSERT_EQ(::chown(testbed.c_str(), 65534, 65534), 0);

    // The child becomes nobody and reports through its exit status.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it runs neither the parent's exit handlers
    // nor the rest of the test program. Its checks are plain ifs, as a GoogleTest failure recorded
    // here would not reach the parent.
    if (child == 0) {
        // The group goes first, since a process that has given up root may no longer change it.
        // Setting the real, effective and saved ids together leaves no way back to root.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(10);
        std::string error;
        auto host = LibusbUsbHost::create(&error);
        if (!host) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ::_exit(11);
        }
        UsbHost::DeviceList devices;
        // Listing must work without access to the nodes, since it needs only readable sysfs files.
        if (host->devices(devices) != kIOReturnSuccess || devices.size() != 6)
            ::_exit(12);
        // Access must be refused, and the text must name the first node of the listing, device 1
        // on bus 1.
        if (host->checkAccess(&error))
            ::_exit(13);
        ::_exit(error == "no permission to open /dev/bus/usb/001/001 (the live bus needs root)"
                    ? 0
                    : 14);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "10 no user change, 11 no libusb, 12 bus not listed, 13 access granted, 14 other text";
}

// A testbed without devices is a success with an empty list, not an error.
TEST_F(LibusbUsbHostTest, EmptyBusListsNothing) {
    auto host = makeHost();
    ASSERT_TRUE(host);
    UsbHost::DeviceList devices;
    ASSERT_EQ(host->devices(devices), kIOReturnSuccess);
    EXPECT_TRUE(devices.empty());
}

TEST_F(LibusbUsbHostTest, HotplugArrivalsAndRemovalsReachTheListeners) {
    // Starts with the root hub of bus 1 alone, so the stick has a parent to hang on.
    add({smallDock()[0]});
    auto host = makeHost();
    ASSERT_TRUE(host);
    Listener listener;
    Listener removedBeforeAnyEvent;
    ASSERT_EQ(host->addListener(listener), kIOReturnSuccess);
    ASSERT_EQ(host->addListener(removedBeforeAnyEvent), kIOReturnSuccess);
    // Taken off before the first event is sent, so its count must still be 0 at the end.
    host->removeListener(removedBeforeAnyEvent);

    const UmockdevUsbDevice stick = usbDevice(
        1, {1}, 5, "480", "Stick", withConfiguration(testing::deviceDescriptor(1, 2, 1), 8));
    GError* error = nullptr;
    // The device's files are put in place before the uevent announces it, because libusb reads
    // sysfs when the event arrives.
    ASSERT_TRUE(umockdev_testbed_add_from_string(
        testbed_, testing::umockdevDeviceText(stick).c_str(), &error));
    const std::string path = "/sys" + testing::umockdevSysfsPath(stick);
    umockdev_testbed_uevent(testbed_, path.c_str(), "add");
    ASSERT_TRUE(listener.waitFor(1, 0)) << "no arrival";

    UsbHost::DeviceList devices;
    ASSERT_EQ(host->devices(devices), kIOReturnSuccess);
    // The root hub and the stick.
    EXPECT_EQ(devices.size(), 2u);

    // The event is sent while the device's directory still exists; the directory goes afterwards.
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    umockdev_testbed_remove_device(testbed_, path.c_str());
    ASSERT_TRUE(listener.waitFor(1, 1)) << "no removal";
    // The other listener has been told of both events by now, so a notification sent to this one
    // would most likely have shown.
    EXPECT_EQ(removedBeforeAnyEvent.told(), 0);

    host->removeListener(listener);
    host.reset(); // stops the event thread; must not hang
}

} // namespace
} // namespace moorline
