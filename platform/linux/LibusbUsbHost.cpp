/*
 * Lists the USB bus through libusb and tells listeners when devices come or go. Each listing
 * builds new device objects but carries over the connection records of devices that are still
 * there, so their facts and answers survive a refresh. The first listener registers the hotplug
 * callback and starts one event thread, which runs until the host is destroyed. registrationMutex_
 * guards that start and stop, listenersMutex_ guards the list, and where both are held the
 * registration lock is taken first.
 */
#include "platform/linux/LibusbUsbHost.h"

#include "platform/linux/LibusbUsbDevice.h"

#include <libusb.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>
#include <unistd.h>

namespace moorline {

namespace {

// Holds the sort keys beside the device while a listing is put in order.
struct ListedDevice {
    std::uint8_t bus;
    std::vector<std::uint8_t> ports;
    std::shared_ptr<LibusbUsbDevice> device;
};

} // namespace

// Returns null when libusb cannot start, with the reason in error unless that is null.
std::unique_ptr<LibusbUsbHost> LibusbUsbHost::create(std::string* error, std::string sysfsRoot) {
    libusb_context* raw = nullptr;
    const int result = libusb_init(&raw);
    if (result != LIBUSB_SUCCESS) {
        if (error)
            *error = std::string("cannot start libusb: ") + libusb_strerror(result);
        return nullptr;
    }
    // Devices share ownership of the context, so libusb_exit runs only after the host and the last
    // of its devices have let go of it.
    std::shared_ptr<libusb_context> context(raw, [](libusb_context* c) { libusb_exit(c); });
    return std::unique_ptr<LibusbUsbHost>(
        new LibusbUsbHost(std::move(context), std::move(sysfsRoot)));
}

LibusbUsbHost::LibusbUsbHost(std::shared_ptr<libusb_context> context, std::string sysfsRoot)
    : context_(std::move(context)), sysfs_(std::move(sysfsRoot)),
      requestTimeoutMs_(LibusbUsbDevice::kRequestTimeoutMs) {}

// The event thread uses this object's members, so it has to end before they are destroyed.
LibusbUsbHost::~LibusbUsbHost() {
    stopEvents();
}

IOReturn LibusbUsbHost::devices(DeviceList& devices) {
    devices.clear();
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_.get(), &list);
    if (count < 0)
        return LibusbUsbDevice::ioReturnFromLibusb(static_cast<int>(count));

    std::vector<ListedDevice> listed;
    listed.reserve(static_cast<std::size_t>(count));
    decltype(connections_) present;
    for (ssize_t i = 0; i < count; ++i) {
        const std::uint8_t bus = libusb_get_bus_number(list[i]);
        std::uint8_t ports[8] = {};
        const int depth = libusb_get_port_numbers(list[i], ports, sizeof ports);
        // A negative depth is an error and is treated as an empty path.
        std::vector<std::uint8_t> path(ports, ports + std::max(depth, 0));
        // The address is part of the key because a device plugged in again normally gets a new
        // one. If port 2 goes from address 5 to 6, the newcomer does not inherit the old answers.
        ConnectionKey key{bus, path, libusb_get_device_address(list[i])};
        // A device's enumeration facts are read once per connection; a directory that was
        // not there yet is looked for again next time.
        auto known = connections_.find(key);
        // Reusing the record also carries over a remembered failure, so a device that timed out
        // stays unasked after a refresh.
        auto connection = known != connections_.end() && known->second->facts().present
                              ? known->second
                              : std::make_shared<UsbConnectionCache>(sysfs_.read(bus, path));
        auto device = std::make_shared<LibusbUsbDevice>(context_, list[i], connection,
                                                        sysfs_.configurationValue(bus, path),
                                                        sysfs_, requestTimeoutMs_);
        present.emplace(std::move(key), std::move(connection));
        listed.push_back({bus, std::move(path), std::move(device)});
    }
    // The 1 drops the list's own references. The devices stay valid because each LibusbUsbDevice
    // took its own.
    libusb_free_device_list(list, 1);
    // Whatever a device that left had answered goes with it.
    connections_ = std::move(present);

    // libusb lists in discovery order, which differs between runs; bus and port path do not.
    std::sort(listed.begin(), listed.end(), [](const ListedDevice& a, const ListedDevice& b) {
        // Paths compare element by element and a shorter prefix sorts first, so a hub precedes
        // what hangs on it: {1}, {1,4}, {2}.
        return std::tie(a.bus, a.ports) < std::tie(b.bus, b.ports);
    });
    for (auto& entry : listed)
        devices.push_back(std::move(entry.device));
    return kIOReturnSuccess;
}

// The listener is added only once hotplug works, so on an error it is not registered. Adding the
// same listener twice still gives one call per event.
IOReturn LibusbUsbHost::addListener(UsbDeviceListener& listener) {
    std::lock_guard registration(registrationMutex_);
    if (!hotplugRegistered_) {
        if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
            return kIOReturnUnsupported;
        // A member's lambda may reach the private notifyListeners.
        auto callback = [](libusb_context*, libusb_device*, libusb_hotplug_event event,
                           void* self) -> int {
            static_cast<LibusbUsbHost*>(self)->notifyListeners(event ==
                                                               LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
            return 0; // stay registered
        };
        libusb_hotplug_callback_handle handle = 0;
        // Without the enumerate flag, devices that are already connected raise no event; a
        // listener learns of them by calling devices().
        const int result = libusb_hotplug_register_callback(
            context_.get(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_NO_FLAGS, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, callback, this, &handle);
        if (result != LIBUSB_SUCCESS)
            return LibusbUsbDevice::ioReturnFromLibusb(result);
        hotplugHandle_ = handle;
        hotplugRegistered_ = true;
        if (!eventThread_.joinable())
            eventThread_ = std::thread([this] { runEvents(); });
    }
    std::lock_guard lock(listenersMutex_);
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
        listeners_.push_back(&listener);
    return kIOReturnSuccess;
}

void LibusbUsbHost::removeListener(UsbDeviceListener& listener) {
    // Taking the lock waits for a notification in progress, so the listener is not called
    // once this returns.
    std::lock_guard lock(listenersMutex_);
    std::erase(listeners_, &listener);
}

// Runs on the thread that handles libusb events, with the lock held throughout. A listener must
// not add or remove listeners from inside its callback, because the list is being walked.
void LibusbUsbHost::notifyListeners(bool arrived) {
    std::lock_guard lock(listenersMutex_);
    for (UsbDeviceListener* listener : listeners_) {
        if (arrived)
            listener->deviceArrived();
        else
            listener->deviceRemoved();
    }
}

void LibusbUsbHost::runEvents() {
    // The one-second limit makes the loop look at stopping_ regularly even when the bus is quiet.
    while (!stopping_.load()) {
        timeval timeout{1, 0};
        libusb_handle_events_timeout_completed(context_.get(), &timeout, nullptr);
    }
}

// The order matters: the callback is withdrawn first, then the flag is set, then the wait is
// interrupted. Without the interrupt, join() could wait for the rest of the one-second timeout.
void LibusbUsbHost::stopEvents() {
    std::lock_guard registration(registrationMutex_);
    if (hotplugRegistered_) {
        libusb_hotplug_deregister_callback(context_.get(), hotplugHandle_);
        hotplugRegistered_ = false;
    }
    if (eventThread_.joinable()) {
        stopping_.store(true);
        libusb_interrupt_event_handler(context_.get());
        eventThread_.join();
    }
}

// Stops at the first node that may not be opened for reading and writing, and names it in error.
// An empty bus counts as accessible.
bool LibusbUsbHost::checkAccess(std::string* error) {
    DeviceList list;
    if (IOReturn result = devices(list); result != kIOReturnSuccess) {
        if (error)
            *error = "cannot list the USB devices";
        return false;
    }
    for (const auto& device : list) {
        // The cast holds because devices() fills the list with LibusbUsbDevice objects only.
        const std::string node = static_cast<LibusbUsbDevice&>(*device).deviceNode();
        // A node that vanished belongs to a device that left meanwhile; only refusal counts.
        if (::access(node.c_str(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
            if (error)
                *error = "no permission to open " + node + " (the live bus needs root)";
            return false;
        }
    }
    return true;
}

} // namespace moorline
