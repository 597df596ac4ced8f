#pragma once

#include "platform/UsbHost.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace moorline {

// Request helpers shared by the prober and every decoder. All of them bound what they write
// by the buffer they are given.

inline constexpr std::uint8_t kUSBDeviceDesc = 1;
inline constexpr std::uint8_t kUSBConfDesc = 2;
inline constexpr std::uint8_t kUSBStringDesc = 3;
inline constexpr std::uint8_t kUSBInterfaceDesc = 4;
inline constexpr std::uint8_t kUSBEndpointDesc = 5;
inline constexpr std::uint8_t kUSBQualifierDesc = 6;
inline constexpr std::uint8_t kUSBOtherSpeedConfDesc = 7;
inline constexpr std::uint8_t kUSBInterfaceAssociationDesc = 11;
inline constexpr std::uint8_t kUSBBOSDesc = 15;
inline constexpr std::uint8_t kUSBHIDDesc = 0x21;
inline constexpr std::uint8_t kUSBHubDesc = 0x29;
inline constexpr std::uint8_t kUSBSuperSpeedHubDesc = 0x2A;
inline constexpr std::uint8_t kUSBSuperSpeedEndpointCompanion = 0x30;

// A string descriptor buffer: 256 bytes, enough for any descriptor length byte.
using ProbeStringBuffer = std::array<std::uint8_t, 256>;

// GET_DESCRIPTOR (0x80, 6, type<<8|index, 0, length) into buffer. With outError: a failed
// request that still delivered exactly `length` bytes stores its code there and counts as
// success. bytesTransferred (optional) receives the count delivered.
IOReturn ProbeReadDescriptor(UsbDevice& deviceIntf, std::uint8_t descType, std::uint8_t descIndex,
                             std::span<std::uint8_t> buffer, std::uint16_t length,
                             IOReturn* outError = nullptr,
                             std::uint32_t* bytesTransferred = nullptr);

// Reads string descriptor `index` (language 0 = 0x0409) into buffer: the byte count, or -1.
int ProbeReadStringDescriptor(UsbDevice& deviceIntf, std::uint8_t index, ProbeStringBuffer& buffer,
                              std::uint16_t language);

// The text of string descriptor `index` converted to 8-bit text (non-ASCII as \uXXXX escapes,
// at most 255 characters); nullopt when the index is 0 or the read gave 2 bytes or fewer.
std::optional<std::string> ProbeStringText(UsbDevice& deviceIntf, std::uint8_t index);

// Class GET_DESCRIPTOR (0xA0, 6, ...): bytes transferred, or -1.
int ProbeReadClassDescriptor(UsbDevice& deviceIntf, std::uint8_t descType, std::uint8_t descIndex,
                             std::span<std::uint8_t> buffer, std::uint16_t length);

// GET_CONFIGURATION: 0..255, or -1.
int ProbeReadConfigurationValue(UsbDevice& deviceIntf);

// Opens the device, sets its suspend state, closes it. The first failing step is logged and
// its code returned; a device that was opened is closed again either way.
IOReturn ProbeSetSuspended(UsbDevice& deviceIntf, bool suspend);

// Style 0: "%d"; style 1: "0x" + upper-case hex with 2*size digits; other styles: "".
std::string ProbeFormatNumber(std::uint32_t value, int size, int style);

// The platform constant's name for a return code, or "Unknown".
const char* ProbeErrorName(IOReturn code);

// Finds the interface descriptor after `current` (an offset into config; none: start at the
// configuration descriptor itself). kIOReturnBadArgument when config is not a configuration
// descriptor or current is not an interface descriptor inside it; kIOUSBInterfaceNotFound
// when the walk hits a zero length or reaches wTotalLength (or the end of the bytes).
IOReturn ProbeNextInterface(std::span<const std::uint8_t> config,
                            std::optional<std::size_t> current, std::size_t& next);

// printf into a std::string.
std::string ProbeFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace moorline
