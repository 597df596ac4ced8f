#include "monitor/usbprobe/ProbeHelpers.h"

#include "common/RVLog.h"
#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdarg>
#include <cstdio>

namespace moorline {

namespace {

IOReturn getDescriptor(UsbDevice& deviceIntf, std::uint8_t requestType, std::uint8_t descType,
                       std::uint8_t descIndex, std::uint16_t wIndex, std::span<std::uint8_t> buffer,
                       std::uint16_t length, std::uint32_t& transferred) {
    UsbSetup setup;
    setup.bmRequestType = requestType;
    setup.bRequest = 6;
    setup.wValue = static_cast<std::uint16_t>((descType << 8) | descIndex);
    setup.wIndex = wIndex;
    setup.wLength = length;
    transferred = 0;
    auto target = buffer.first(length < buffer.size() ? length : buffer.size());
    IOReturn result = deviceIntf.deviceRequest(setup, target, transferred);
    if (transferred > target.size())
        transferred = static_cast<std::uint32_t>(target.size());
    return result;
}

// One UTF-16 code unit as 8-bit text: ASCII as itself (backslash doubled), anything else as
// a \uXXXX escape, so the text stays ASCII and loses nothing.
void appendNonLossy(std::string& out, std::uint16_t unit) {
    if (unit == '\\') {
        out += "\\\\";
    } else if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", unit);
        out += escape;
    }
}

} // namespace

std::string ProbeFormat(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (needed < 0)
        return {};
    if (static_cast<std::size_t>(needed) < sizeof small)
        return std::string(small, static_cast<std::size_t>(needed));
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

IOReturn ProbeReadDescriptor(UsbDevice& deviceIntf, std::uint8_t descType, std::uint8_t descIndex,
                             std::span<std::uint8_t> buffer, std::uint16_t length,
                             IOReturn* outError, std::uint32_t* bytesTransferred) {
    std::uint32_t transferred = 0;
    IOReturn result =
        getDescriptor(deviceIntf, 0x80, descType, descIndex, 0, buffer, length, transferred);
    if (bytesTransferred)
        *bytesTransferred = transferred;
    if (!outError)
        return result;
    *outError = kIOReturnSuccess;
    if (result != kIOReturnSuccess && transferred == length) {
        *outError = result;
        return kIOReturnSuccess;
    }
    return result;
}

int ProbeReadStringDescriptor(UsbDevice& deviceIntf, std::uint8_t index, ProbeStringBuffer& buffer,
                              std::uint16_t language) {
    if (language == 0)
        language = 0x0409;
    buffer.fill(0);
    std::uint32_t transferred = 0;
    IOReturn result =
        getDescriptor(deviceIntf, 0x80, kUSBStringDesc, index, language, buffer, 2, transferred);
    if (result != kIOReturnSuccess && result != kIOReturnOverrun)
        return -1;
    std::uint8_t length = buffer[0];
    if (length == 0)
        return 0;
    result = getDescriptor(deviceIntf, 0x80, kUSBStringDesc, index, language, buffer, length,
                           transferred);
    if (result != kIOReturnSuccess)
        return -1;
    return static_cast<int>(transferred);
}

std::optional<std::string> ProbeStringText(UsbDevice& deviceIntf, std::uint8_t index) {
    if (index == 0)
        return std::nullopt;
    ProbeStringBuffer buffer;
    int count = ProbeReadStringDescriptor(deviceIntf, index, buffer, 0);
    if (count <= 2)
        return std::nullopt;
    // Characters are the code units after the 2-byte header; the descriptor's own length byte
    // bounds them as well as the count delivered. The text stops at a NUL, like a C string.
    std::size_t end = static_cast<std::size_t>(count);
    if (buffer[0] < end)
        end = buffer[0];
    DescriptorBytes bytes(std::span<const std::uint8_t>(buffer.data(), end));
    std::string text;
    for (std::size_t offset = 2; offset + 1 < end; offset += 2) {
        std::uint16_t unit = bytes.u16(offset);
        if (unit == 0)
            break;
        std::string piece;
        appendNonLossy(piece, unit);
        // The converted text must fit a 256-byte C string: keep only whole characters.
        if (text.size() + piece.size() > 255)
            break;
        text += piece;
    }
    return text;
}

int ProbeReadClassDescriptor(UsbDevice& deviceIntf, std::uint8_t descType, std::uint8_t descIndex,
                             std::span<std::uint8_t> buffer, std::uint16_t length) {
    std::uint32_t transferred = 0;
    IOReturn result =
        getDescriptor(deviceIntf, 0xA0, descType, descIndex, 0, buffer, length, transferred);
    if (result != kIOReturnSuccess)
        return -1;
    return static_cast<int>(transferred);
}

int ProbeReadConfigurationValue(UsbDevice& deviceIntf) {
    UsbSetup setup;
    setup.bmRequestType = 0x80;
    setup.bRequest = 8;
    setup.wLength = 1;
    std::uint8_t value = 0;
    std::uint32_t transferred = 0;
    IOReturn result =
        deviceIntf.deviceRequest(setup, std::span<std::uint8_t>(&value, 1), transferred);
    if (result != kIOReturnSuccess || transferred < 1)
        return -1;
    return value;
}

IOReturn ProbeSetSuspended(UsbDevice& deviceIntf, bool suspend) {
    IOReturn result = deviceIntf.open();
    if (result != kIOReturnSuccess) {
        RVLogTagWarn(kRVLogTagUsbProbe, "Bus Probe: USBDeviceOpen() failed");
        return result;
    }
    result = deviceIntf.suspend(suspend);
    if (result != kIOReturnSuccess)
        RVLogTagWarn(kRVLogTagUsbProbe, "Bus Probe: USBDeviceSuspend() failed");
    // Close even after a failed suspend: an open device would stay claimed by the monitor.
    IOReturn closed = deviceIntf.close();
    if (closed != kIOReturnSuccess) {
        RVLogTagWarn(kRVLogTagUsbProbe, "Bus Probe: USBDeviceClose() failed");
        if (result == kIOReturnSuccess)
            result = closed;
    }
    return result;
}

std::string ProbeFormatNumber(std::uint32_t value, int size, int style) {
    switch (style) {
    case 0:
        return ProbeFormat("%d", static_cast<int>(value));
    case 1: {
        int digits = size * 2;
        if (digits < 0)
            digits = 0;
        if (digits > 16)
            digits = 16;
        return ProbeFormat("0x%0*X", digits, value);
    }
    default:
        return {};
    }
}

const char* ProbeErrorName(IOReturn code) {
    switch (code) {
    case kIOReturnSuccess:
        return "kIOReturnSuccess";
    case kIOReturnError:
        return "kIOReturnError";
    case kIOReturnNoMemory:
        return "kIOReturnNoMemory";
    case kIOReturnNoResources:
        return "kIOReturnNoResources";
    case kIOReturnIPCError:
        return "kIOReturnIPCError";
    case kIOReturnNoDevice:
        return "kIOReturnNoDevice";
    case kIOReturnBadArgument:
        return "kIOReturnBadArgument";
    case kIOReturnExclusiveAccess:
        return "kIOReturnExclusiveAccess";
    case kIOReturnUnsupported:
        return "kIOReturnUnsupported";
    case kIOReturnInternalError:
        return "kIOReturnInternalError";
    case kIOReturnBusy:
        return "kIOReturnBusy";
    case kIOReturnTimeout:
        return "kIOReturnTimeout";
    case kIOReturnUnderrun:
        return "kIOReturnUnderrun";
    case kIOReturnOverrun:
        return "kIOReturnOverrun";
    case kIOReturnAborted:
        return "kIOReturnAborted";
    case kIOReturnNoBandwidth:
        return "kIOReturnNoBandwidth";
    case kIOReturnNotResponding:
        return "kIOReturnNotResponding";
    case kIOReturnIsoTooOld:
        return "kIOReturnIsoTooOld";
    case kIOReturnIsoTooNew:
        return "kIOReturnIsoTooNew";
    case kIOUSBCRCErr:
        return "kIOUSBCRCErr";
    case kIOUSBBitstufErr:
        return "kIOUSBBitstufErr";
    case kIOUSBDataToggleErr:
        return "kIOUSBDataToggleErr";
    case kIOUSBPIDCheckErr:
        return "kIOUSBPIDCheckErr";
    case kIOUSBWrongPIDErr:
        return "kIOUSBWrongPIDErr";
    case kIOUSBReserved1Err:
        return "kIOUSBReserved1Err";
    case kIOUSBReserved2Err:
        return "kIOUSBReserved2Err";
    case kIOUSBBufferOverrunErr:
        return "kIOUSBBufferOverrunErr";
    case kIOUSBBufferUnderrunErr:
        return "kIOUSBBufferUnderrunErr";
    case kIOUSBNotSent1Err:
        return "kIOUSBNotSent1Err";
    case kIOUSBNotSent2Err:
        return "kIOUSBNotSent2Err";
    case kIOUSBLinkErr:
        return "kIOUSBLinkErr";
    case kIOUSBSyncRequestOnWLThread:
        return "kIOUSBSyncRequestOnWLThread";
    case kIOUSBHighSpeedSplitError:
        return "kIOUSBHighSpeedSplitError";
    case kIOUSBLowLatencyFrameListNotPreviouslyAllocated:
        return "kIOUSBLowLatencyFrameListNotPreviouslyAllocated";
    case kIOUSBLowLatencyBufferNotPreviouslyAllocated:
        return "kIOUSBLowLatencyBufferNotPreviouslyAllocated";
    case kIOUSBPipeStalled:
        return "kIOUSBPipeStalled";
    case kIOUSBTransactionReturned:
        return "kIOUSBTransactionReturned";
    case kIOUSBTransactionTimeout:
        return "kIOUSBTransactionTimeout";
    case kIOUSBConfigNotFound:
        return "kIOUSBConfigNotFound";
    case kIOUSBEndpointNotFound:
        return "kIOUSBEndpointNotFound";
    case kIOUSBNotEnoughPowerErr:
        return "kIOUSBNotEnoughPowerErr";
    case kIOUSBNotEnoughPipesErr:
        return "kIOUSBNotEnoughPipesErr";
    case kIOUSBNoAsyncPortErr:
        return "kIOUSBNoAsyncPortErr";
    case kIOUSBTooManyPipesErr:
        return "kIOUSBTooManyPipesErr";
    case kIOUSBUnknownPipeErr:
        return "kIOUSBUnknownPipeErr";
    default:
        return "Unknown";
    }
}

IOReturn ProbeNextInterface(std::span<const std::uint8_t> config,
                            std::optional<std::size_t> current, std::size_t& next) {
    DescriptorBytes bytes(config);
    if (bytes.u8(1) != kUSBConfDesc)
        return kIOReturnBadArgument;
    std::size_t end = bytes.u16(2);
    if (end > bytes.size())
        end = bytes.size();
    std::size_t position = 0;
    if (current) {
        if (*current >= bytes.size() || bytes.u8(*current + 1) != kUSBInterfaceDesc)
            return kIOReturnBadArgument;
        position = *current;
    }
    for (;;) {
        std::uint8_t length = bytes.u8(position);
        if (length == 0)
            return kIOUSBInterfaceNotFound;
        position += length;
        if (position >= end)
            return kIOUSBInterfaceNotFound;
        if (bytes.u8(position + 1) == kUSBInterfaceDesc) {
            next = position;
            return kIOReturnSuccess;
        }
    }
}

} // namespace moorline
