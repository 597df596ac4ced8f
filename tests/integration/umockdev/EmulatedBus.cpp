/*
 * Builds a umockdev testbed from a recorded bus and keeps one emulated device per sysfs entry, all
 * under the same index. Unplugging empties a slot and plugging fills it again with a new
 * connection. Totals of requests and opens outlive a connection because unplug saves them first.
 */
#include "tests/integration/umockdev/EmulatedBus.h"

#include <umockdev.h>

#include <cstdio>
#include <stdexcept>

namespace moorline::testing {

namespace {

std::string devnodeOf(const UmockdevUsbDevice& device) {
    char node[32];
    // The numbers are padded to three digits, as Linux names these nodes: bus 1, device 5 gives
    // /dev/bus/usb/001/005.
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", unsigned{device.bus},
                  unsigned{device.devnum});
    return node;
}

void add(UMockdevTestbed* testbed, const std::string& text) {
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, text.c_str(), &error)) {
        // The text is copied before the error that owns it is freed.
        const std::string message = error ? error->message : "";
        g_clear_error(&error);
        throw std::runtime_error("umockdev refused the bus: " + message);
    }
}

} // namespace

EmulatedBus::EmulatedBus(const RecordedBus& recording)
    : testbed_(umockdev_testbed_new()), view_(linuxBusView(recording)) {
    add(testbed_, umockdevBusText(view_.sysfs));
    devices_.resize(view_.sysfs.size());
    for (std::size_t i = 0; i < devices_.size(); ++i)
        attach(i, Behaviour::Answer);
}

EmulatedBus::~EmulatedBus() {
    // The devices detach from the testbed in their destructors, so they must go before it is
    // released.
    devices_.clear();
    g_object_unref(testbed_);
}

std::size_t EmulatedBus::requests() const {
    std::size_t count = requestsBefore_;
    // An empty slot adds nothing here. A device with 3 requests before an unplug and 2 after
    // coming back counts 5.
    for (const auto& device : devices_)
        count += device ? device->requests().size() : 0;
    return count;
}

int EmulatedBus::opens() const {
    int count = opensBefore_;
    for (const auto& device : devices_)
        count += device ? device->opens() : 0;
    return count;
}

void EmulatedBus::unplug(std::size_t i) {
    if (!devices_[i])
        return;
    // The counts live in the device, so they are taken before the reset. A second unplug returns
    // above and cannot add them twice.
    requestsBefore_ += devices_[i]->requests().size();
    opensBefore_ += devices_[i]->opens();
    devices_[i].reset();
    const std::string path = "/sys" + umockdevSysfsPath(view_.sysfs[i]);
    umockdev_testbed_uevent(testbed_, path.c_str(), "remove");
    // umockdev removes a device's own links only: its children go first.
    for (const std::string& child : umockdevChildPaths(view_.sysfs[i]))
        umockdev_testbed_remove_device(testbed_, ("/sys" + child).c_str());
    umockdev_testbed_remove_device(testbed_, path.c_str());
}

void EmulatedBus::plug(std::size_t i, std::uint8_t devnum, Behaviour behaviour) {
    // Comes before the new number is stored, so the old connection is removed as it was described.
    unplug(i);
    view_.sysfs[i].devnum = devnum;
    add(testbed_, umockdevDeviceText(view_.sysfs[i]));
    // The node answers before the arrival event goes out, so a listener may open it at once.
    attach(i, behaviour);
    const std::string path = "/sys" + umockdevSysfsPath(view_.sysfs[i]);
    umockdev_testbed_uevent(testbed_, path.c_str(), "add");
}

void EmulatedBus::attach(std::size_t i, Behaviour behaviour) {
    devices_[i] = std::make_unique<EmulatedUsbDevice>(testbed_, devnodeOf(view_.sysfs[i]),
                                                      view_.devices[i], behaviour);
}

} // namespace moorline::testing
