#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace moorline {

// Read-only view of descriptor bytes as delivered by a device. Reads beyond what was
// delivered yield 0, so fixed-layout decoders never read past the data they were given.
class DescriptorBytes {
public:
    DescriptorBytes() = default;
    explicit DescriptorBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t size() const { return bytes_.size(); }
    std::span<const std::uint8_t> span() const { return bytes_; }
    const std::uint8_t* data() const { return bytes_.data(); }

    std::uint8_t u8(std::size_t offset) const {
        return offset < bytes_.size() ? bytes_[offset] : 0;
    }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(u8(offset) | (u8(offset + 1) << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) |
               (static_cast<std::uint32_t>(u16(offset + 2)) << 16);
    }

    // The first `count` delivered bytes (fewer when fewer were delivered).
    DescriptorBytes prefix(std::size_t count) const {
        return DescriptorBytes(bytes_.first(count < bytes_.size() ? count : bytes_.size()));
    }
    // The delivered bytes from `offset` on (empty beyond the end).
    DescriptorBytes from(std::size_t offset) const {
        return offset < bytes_.size() ? DescriptorBytes(bytes_.subspan(offset)) : DescriptorBytes();
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace moorline
