/*
 * Answers the usbfs ioctls of a device node from a recording. A submitted control URB is replayed
 * at once and queued as completed, or held as pending when the device is to hang; reaping hands
 * completed URBs back in order, and discarding moves a pending one into that queue. The state sits
 * apart from the public object under shared ownership, because umockdev's worker thread may still
 * use it while the object goes away. A mutex guards the queues and counters that the worker and
 * the test both touch.
 */
#include "tests/integration/umockdev/EmulatedUsbDevice.h"

#include "platform/replay/ReplayUsbDevice.h"

#include <umockdev.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <mutex>
#include <stdexcept>

namespace moorline::testing {

namespace {

// A control URB's buffer begins with the eight-byte USB setup packet; the data stage follows it.
constexpr std::size_t kSetupLength = 8;

// The URB status that makes libusb report the recorded status again.
int urbStatus(IOReturn status) {
    switch (status) {
    case kIOReturnSuccess:
        return 0;
    case kIOUSBPipeStalled:
        return -EPIPE;
    case kIOReturnOverrun:
        return -EOVERFLOW;
    case kIOReturnNoDevice:
        return -ENODEV;
    default:
        return -EPROTO; // a transaction error: libusb's I/O error, "not responding"
    }
}

} // namespace

// Holds the replay and the URBs in flight for one connection. A URB's reference is in one of the
// two lists from submission until it is reaped, or until the destructor releases it.
class EmulatedUsbDeviceState {
public:
    using Behaviour = EmulatedUsbDevice::Behaviour;

    EmulatedUsbDeviceState(RecordedDevice recording, Behaviour behaviour)
        : device(std::move(recording)), behaviour(behaviour) {}

    ~EmulatedUsbDeviceState() {
        for (UMockdevIoctlData* urb : completed)
            g_object_unref(urb);
        for (UMockdevIoctlData* urb : pending)
            g_object_unref(urb);
    }

    void submit(UMockdevIoctlClient* client) {
        GError* error = nullptr;
        // Fetches the URB structure from the client's memory, where the ioctl argument points. An
        // address that cannot be read is answered with EFAULT.
        UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(
            umockdev_ioctl_client_get_arg(client), 0, sizeof(usbdevfs_urb), &error);
        if (!urbData) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        auto* urb = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        // The length is a signed field set by the client. A negative one becomes 0 and then fails
        // the check for a full setup packet, instead of turning into a huge size.
        const auto length = static_cast<std::size_t>(std::max(urb->buffer_length, 0));
        UMockdevIoctlData* bufferData =
            length >= kSetupLength ? umockdev_ioctl_data_resolve(
                                         urbData, offsetof(usbdevfs_urb, buffer), length, &error)
                                   : nullptr;
        g_clear_error(&error);
        // Just control transfers on endpoint 0 are emulated. A buffer that is too short or
        // unreadable arrives here as null and is refused in the same way.
        if (urb->type != USBDEVFS_URB_TYPE_CONTROL || urb->endpoint != 0 || !bufferData) {
            if (bufferData)
                g_object_unref(bufferData);
            g_object_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        const std::uint8_t* setupBytes = bufferData->data;
        // The 16-bit fields are little-endian on the wire. The bytes 80 06 00 01 00 00 12 00 give
        // value 0x0100, index 0 and length 18.
        const UsbSetup setup{setupBytes[0], setupBytes[1],
                             static_cast<std::uint16_t>(setupBytes[2] | setupBytes[3] << 8),
                             static_cast<std::uint16_t>(setupBytes[4] | setupBytes[5] << 8),
                             static_cast<std::uint16_t>(setupBytes[6] | setupBytes[7] << 8)};
        std::lock_guard lock(mutex);
        // Recorded before the behaviour is looked at, so requests that are left hanging count as
        // well.
        requests.push_back(setup);
        if (behaviour == Behaviour::Hang) {
            pending.push_back(urbData);
        } else {
            // The replay works directly on the part behind the setup packet, so data it returns is
            // already in place for the client. A length of exactly 8 gives an empty span.
            std::span<std::uint8_t> data(bufferData->data + kSetupLength, length - kSetupLength);
            std::uint32_t transferred = 0;
            const IOReturn status = device.deviceRequest(setup, data, transferred);
            // A failed transfer is reported in the URB and not by the ioctl: submission still
            // succeeds below, and the client learns of the failure when it reaps.
            urb->status = urbStatus(status);
            urb->actual_length = status == kIOReturnSuccess ? static_cast<int>(transferred) : 0;
            // The reference passes to the list, so it is not released here as on the error paths
            // above.
            completed.push_back(urbData);
        }
        g_object_unref(bufferData);
        umockdev_ioctl_client_complete(client, 0, 0);
    }

    void reap(UMockdevIoctlClient* client) {
        std::unique_lock lock(mutex);
        // Both forms of reaping come here, and neither waits: with nothing completed the client
        // gets EAGAIN.
        if (completed.empty()) {
            lock.unlock();
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return;
        }
        // The oldest URB goes first. Once it is off the list this method owns the reference and
        // has to release it on both ways out.
        UMockdevIoctlData* urbData = completed.front();
        completed.erase(completed.begin());
        lock.unlock();
        GError* error = nullptr;
        UMockdevIoctlData* slot = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client),
                                                              0, sizeof(void*), &error);
        g_clear_error(&error);
        if (!slot) {
            g_object_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        // The client's pointer now names its own URB, whose status and data go back with it.
        umockdev_ioctl_data_set_ptr(slot, 0, urbData);
        umockdev_ioctl_client_complete(client, 0, 0);
        g_object_unref(slot);
        g_object_unref(urbData);
    }

    // Cancels a pending URB: it is reaped next, with the status of a cancelled transfer.
    void discard(UMockdevIoctlClient* client) {
        // The argument of a discard is the URB's address in the client, not a pointer to be
        // followed. It is compared with the address the pending URB was fetched from.
        const auto address =
            *reinterpret_cast<const unsigned long*>(umockdev_ioctl_client_get_arg(client)->data);
        std::unique_lock lock(mutex);
        const auto found = std::find_if(pending.begin(), pending.end(), [&](auto* urbData) {
            return urbData->client_addr == address;
        });
        // A URB that has already completed is no longer pending, so discarding it gives EINVAL,
        // and the client can still reap it.
        if (found == pending.end()) {
            lock.unlock();
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return;
        }
        auto* urb = reinterpret_cast<usbdevfs_urb*>((*found)->data);
        urb->status = -ENOENT;
        urb->actual_length = 0;
        // The reference moves from one list to the other with its count unchanged. The push comes
        // first because erasing invalidates the iterator.
        completed.push_back(*found);
        pending.erase(found);
        lock.unlock();
        umockdev_ioctl_client_complete(client, 0, 0);
    }

    void connected() {
        std::lock_guard lock(mutex);
        ++opens;
    }

    ReplayUsbDevice device; // used on the worker thread only
    // Constant after construction, so it may be read without the lock.
    const Behaviour behaviour;

    // Guards the four members below.
    mutable std::mutex mutex;
    int opens = 0;
    std::vector<UsbSetup> requests;
    std::vector<UMockdevIoctlData*> completed; // owned references, reaped in order
    std::vector<UMockdevIoctlData*> pending;   // owned references, never answered
};

namespace {

using SharedState = std::shared_ptr<EmulatedUsbDeviceState>;

// The signal data is a heap-allocated shared pointer, hence the two dereferences. It keeps the
// state alive for as long as the signal is connected.
EmulatedUsbDeviceState& stateOf(gpointer data) {
    return **static_cast<SharedState*>(data);
}

void onConnected(UMockdevIoctlBase*, UMockdevIoctlClient*, gpointer data) {
    stateOf(data).connected();
}

gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& state = stateOf(data);
    switch (umockdev_ioctl_client_get_request(client)) {
    case USBDEVFS_SUBMITURB:
        state.submit(client);
        break;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
        state.reap(client);
        break;
    case USBDEVFS_DISCARDURB:
        state.discard(client);
        break;
    default: // capabilities and the rest: an old kernel's answer
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        break;
    }
    // TRUE tells umockdev that the ioctl was handled, which holds for the refused ones too since
    // they were completed with an error.
    return TRUE;
}

} // namespace

EmulatedUsbDevice::EmulatedUsbDevice(UMockdevTestbed* testbed, const std::string& devnode,
                                     RecordedDevice recording, Behaviour behaviour)
    : testbed_(testbed), devnode_(devnode),
      state_(std::make_shared<EmulatedUsbDeviceState>(std::move(recording), behaviour)) {
    UMockdevIoctlBase* handler = umockdev_ioctl_base_new();
    handler_ = handler;
    // Each signal holds the state until the handler is finalized, which may be after this
    // object: the worker thread can still be finishing a call when it detaches.
    auto hold = [this] { return new SharedState(state_); };
    // Runs when GLib drops the signal's closure, and frees the shared pointer that hold() made.
    // The two connections get one each, so neither frees the other's.
    auto release = [](gpointer data, GClosure*) { delete static_cast<SharedState*>(data); };
    g_signal_connect_data(handler, "client-connected", G_CALLBACK(onConnected), hold(), release,
                          GConnectFlags(0));
    g_signal_connect_data(handler, "handle-ioctl", G_CALLBACK(onIoctl), hold(), release,
                          GConnectFlags(0));
    GError* error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed, devnode.c_str(), handler, &error)) {
        const std::string message = error ? error->message : "attach failed";
        g_clear_error(&error);
        // The destructor does not run after a throwing constructor, so the handler is released
        // here, and with it the signals' hold on the state.
        g_object_unref(handler);
        throw std::runtime_error("cannot emulate " + devnode + ": " + message);
    }
}

EmulatedUsbDevice::~EmulatedUsbDevice() {
    // Detaching comes first so that the node stops using the handler before this object's
    // reference to it is dropped.
    umockdev_testbed_detach_ioctl(testbed_, devnode_.c_str(), nullptr);
    g_object_unref(static_cast<UMockdevIoctlBase*>(handler_));
}

int EmulatedUsbDevice::opens() const {
    std::lock_guard lock(state_->mutex);
    return state_->opens;
}

std::vector<UsbSetup> EmulatedUsbDevice::requests() const {
    std::lock_guard lock(state_->mutex);
    // Returns a copy made under the lock, as the worker thread may append to the list at any
    // moment.
    return state_->requests;
}

} // namespace moorline::testing
