#pragma once

#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace moorline {

class BusProbeDevice;
class UsbDevice;

// Writes the section of one audio or video class descriptor: a heading at depth 2 and its
// fields at depth 3. Reads go through DescriptorBytes, so fields past the descriptor read as 0.
class ClassDescriptorFields {
public:
    ClassDescriptorFields(BusProbeDevice& device, DescriptorBytes desc)
        : device_(device), desc_(desc) {}

    DescriptorBytes bytes() const { return desc_; }
    // The descriptor's own length (bLength, bounded by what was delivered).
    std::size_t size() const { return desc_.size(); }

    void heading(const char* name);
    void field(const char* name, const std::string& value);
    // "%u" of a byte, a 16-bit or a 32-bit field.
    void u8(const char* name, std::size_t offset);
    void u16(const char* name, std::size_t offset);
    void u32(const char* name, std::size_t offset);
    // "0x" and upper-case hex with `digits` digits.
    void hex(const char* name, std::uint32_t value, int digits);
    // A BCD release number (bcdCDC, bcdMSC, ...) as "%1x%1x.%1x%1x".
    void bcd(const char* name, std::size_t offset);
    // The string index at `offset` with the string's text, as the device gives it:
    // "%d \"text\"" or "%d (none)".
    void string(const char* name, std::size_t offset, UsbDevice& deviceIntf);
    // "%u" of each byte from `offset` up to `offset + count`, as far as the descriptor holds
    // them: one node per byte, named "name(i):" for the byte's position i from 0.
    void u8List(const char* name, std::size_t offset, std::size_t count);
    // One "" = "Bit %u:  name" line per set bit that has a name.
    void bitNames(std::uint64_t bits, std::span<const char* const> names);
    // The bytes from `offset` to the end as "Dump Contents (hex):" lines of 16 bytes.
    void dumpContents(std::size_t offset);

    // A little-endian unsigned field of 1 to 4 bytes (a control bitmap of declared size).
    std::uint32_t uN(std::size_t offset, std::size_t size) const;
    // The 16 bytes at offset in the usual GUID text form (first three groups little-endian).
    std::string guid(std::size_t offset) const;
    static std::string bcdText(std::uint16_t bcd);

private:
    BusProbeDevice& device_;
    DescriptorBytes desc_;
};

} // namespace moorline
