/*
 * Turns sysfs texts and raw descriptor bytes into location IDs, flags, strings and ready answers
 * to control requests. splitUsbDescriptors cuts the kernel's blob into a device descriptor and
 * configuration sets; the lookups for the active configuration, its interfaces and its strings
 * then work on those pieces. answerFromKernelCopy serves requests from the same pieces and reports
 * nothing when it cannot. The functions share no state, and a parse that fails shows as an empty
 * result, a null pointer or nothing, not as an exception.
 */
#include "platform/linux/UsbSysfsDecoding.h"

#include <algorithm>
#include <charconv>

namespace moorline {

namespace {

constexpr std::size_t kDeviceDescriptorLength = 18;
constexpr std::size_t kConfigurationHeaderLength = 4;
constexpr std::uint8_t kGetDescriptor = 6;
constexpr std::uint8_t kGetConfiguration = 8;
constexpr std::uint8_t kStandardDeviceIn = 0x80;
constexpr std::uint8_t kDeviceDescriptorType = 1;
constexpr std::uint8_t kConfigurationDescriptorType = 2;
constexpr std::uint8_t kStringDescriptorType = 3;
constexpr std::uint8_t kInterfaceDescriptorType = 4;
constexpr std::size_t kInterfaceDescriptorLength = 9;
constexpr std::uint16_t kEnglish = 0x0409;
// bLength is one byte: at most 126 UTF-16 code units behind the header.
constexpr std::size_t kMaxStringUnits = (255 - 2) / 2;

std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Calls visit(descriptor) for each descriptor of a configuration set that lies wholly inside
// the bytes and wTotalLength; stops at a zero length.
template <class Visit>
void forEachDescriptor(std::span<const std::uint8_t> configuration, Visit visit) {
    if (configuration.size() < kConfigurationHeaderLength)
        return;
    // wTotalLength is little-endian: bytes 0x29 0x00 mean 41. Taking the smaller of it and the
    // real size keeps the walk inside both.
    const std::size_t total = static_cast<std::size_t>(configuration[2]) |
                              (static_cast<std::size_t>(configuration[3]) << 8);
    const std::size_t end = std::min(total, configuration.size());
    std::size_t offset = 0;
    // offset never passes end, because each step is checked against end - offset first; the
    // unsigned subtraction therefore cannot wrap.
    while (end - offset >= 2) {
        const std::size_t length = configuration[offset];
        // A length of 0 would never advance, and a length of 1 has no type byte. Visitors may read
        // descriptor[1] without a check of their own because of this test.
        if (length < 2 || length > end - offset)
            return;
        visit(configuration.subspan(offset, length));
        offset += length;
    }
}

// Appends one code point as UTF-16LE code units.
void appendUtf16(std::vector<std::uint8_t>& out, char32_t point) {
    auto unit = [&out](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    if (point < 0x10000) {
        unit(point);
        return;
    }
    // Code points above U+FFFF become a surrogate pair. U+1F600 leaves 0xF600: its upper bits 0x3D
    // give 0xD83D and its lower ten bits 0x200 give 0xDE00, written as 3D D8 00 DE.
    point -= 0x10000;
    unit(0xD800 + (point >> 10));
    unit(0xDC00 + (point & 0x3FF));
}

// The next code point of strict UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF); nothing at a malformed sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& offset) {
    // The caller must pass an offset below text.size(). The offset moves only when a whole code
    // point was decoded.
    const auto lead = static_cast<unsigned char>(text[offset]);
    std::size_t extra = 0;
    char32_t point = 0;
    // The smallest code point that needs this many bytes; a lower result is an overlong form. C0
    // 80 decodes to 0, below 0x80, and is refused.
    char32_t least = 0;
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        point = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        point = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) cannot lead a sequence, nor can 0xF8 and above.
        return std::nullopt;
    }
    // The lead byte itself counts in the remainder, so a sequence with two extra bytes needs at
    // least three left.
    if (text.size() - offset <= extra)
        return std::nullopt;
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[offset + i]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        point = (point << 6) | (next & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return std::nullopt;
    offset += extra + 1;
    return point;
}

} // namespace

std::uint32_t usbLocationID(std::uint8_t bus, std::span<const std::uint8_t> ports) {
    std::uint32_t location = static_cast<std::uint32_t>(bus) << 24;
    int shift = 20;
    for (std::uint8_t port : ports) {
        // After six ports the shift is -4, and shifting by a negative count is undefined. Bus 1
        // with ports 2 and 3 gives 0x01230000.
        if (shift < 0)
            break;
        location |= static_cast<std::uint32_t>(std::min<std::uint8_t>(port, 15)) << shift;
        shift -= 4;
    }
    return location;
}

std::string usbSysfsName(std::uint8_t bus, std::span<const std::uint8_t> ports) {
    if (ports.empty())
        return "usb" + std::to_string(bus);
    std::string name = std::to_string(bus) + "-";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (i > 0)
            name += '.';
        name += std::to_string(ports[i]);
    }
    return name;
}

std::optional<std::uint8_t> usbSpeedCodeFromSysfs(std::string_view mbps) {
    mbps = trimmed(mbps);
    if (mbps == "1.5")
        return kUSBDeviceSpeedLow;
    if (mbps == "12")
        return kUSBDeviceSpeedFull;
    if (mbps == "480")
        return kUSBDeviceSpeedHigh;
    unsigned value = 0;
    // from_chars stops at the first character that is not a digit, so the end check below is what
    // refuses a text such as "5000x".
    const auto [end, error] = std::from_chars(mbps.data(), mbps.data() + mbps.size(), value);
    // 5000 and every faster SuperSpeed rate share the one "super" code.
    if (error == std::errc() && end == mbps.data() + mbps.size() && value >= 5000)
        return kUSBDeviceSpeedSuper;
    return std::nullopt;
}

std::uint32_t usbPortInformation(const UsbPortFacts& facts) {
    // A device that Linux lists has been addressed on its port: connected and enabled.
    std::uint32_t flags = kUSBPortConnected | kUSBPortEnabled;
    const std::string_view removable = trimmed(facts.removable);
    const std::string_view connectType = trimmed(facts.connectType);
    if (facts.rootHub) {
        flags |= kUSBPortRootHub;
        // A root hub is built in unless its controller itself sits behind a removable link
        // (a controller inside a Thunderbolt dock).
        if (removable != "removable")
            flags |= kUSBPortRootHubBuiltIn;
    }
    if (removable == "fixed")
        flags |= kUSBPortCaptive;
    if (facts.attachedToRootHub)
        flags |= kUSBPortAttachedToRootHub;
    if (connectType == "hardwired")
        flags |= kUSBPortInternal;
    // The runtime power state (power/runtime_status) sets no flag and is not read. A
    // runtime-suspended device is still connected and enabled: its descriptors and strings come
    // from the kernel's copy without waking it, and any request to it resumes it on the way, so
    // it must be probed like an awake one (Suspended would make the prober pass it by).
    return flags;
}

UsbCachedDescriptors splitUsbDescriptors(std::span<const std::uint8_t> blob) {
    UsbCachedDescriptors result;
    if (blob.size() < kDeviceDescriptorLength)
        return result;
    result.device.assign(blob.begin(), blob.begin() + kDeviceDescriptorLength);
    // bNumConfigurations caps the walk, so bytes behind the last announced configuration are not
    // taken for another one.
    const std::uint8_t announced = blob[17];
    std::size_t offset = kDeviceDescriptorLength;
    while (result.configurations.size() < announced &&
           blob.size() - offset >= kConfigurationHeaderLength) {
        const std::size_t total = static_cast<std::size_t>(blob[offset + 2]) |
                                  (static_cast<std::size_t>(blob[offset + 3]) << 8);
        // A total below 4 could stall the walk or cut off the header. Stopping here, rather than
        // skipping the set, keeps each set's position equal to its descriptor index, which
        // answerFromKernelCopy relies on.
        if (total < kConfigurationHeaderLength || total > blob.size() - offset)
            break;
        result.configurations.emplace_back(blob.begin() + static_cast<std::ptrdiff_t>(offset),
                                           blob.begin() +
                                               static_cast<std::ptrdiff_t>(offset + total));
        offset += total;
    }
    return result;
}

std::vector<std::uint8_t> usbInterfaceNumbers(std::span<const std::uint8_t> configuration) {
    std::vector<std::uint8_t> numbers;
    forEachDescriptor(configuration, [&](std::span<const std::uint8_t> descriptor) {
        // Each alternate setting has its own interface descriptor with the same number, so an
        // interface with settings 0 and 1 appears twice in the set but is listed once.
        if (descriptor[1] == kInterfaceDescriptorType &&
            descriptor.size() >= kInterfaceDescriptorLength &&
            std::find(numbers.begin(), numbers.end(), descriptor[2]) == numbers.end())
            numbers.push_back(descriptor[2]);
    });
    return numbers;
}

std::optional<std::uint8_t> usbInterfaceStringIndex(std::span<const std::uint8_t> configuration,
                                                    std::uint8_t number, std::uint8_t alternate) {
    std::optional<std::uint8_t> index;
    forEachDescriptor(configuration, [&](std::span<const std::uint8_t> descriptor) {
        // The walk cannot be ended early, so the test of index makes the first match win. A result
        // of 0 means that the descriptor was found but names no string.
        if (!index && descriptor[1] == kInterfaceDescriptorType &&
            descriptor.size() >= kInterfaceDescriptorLength && descriptor[2] == number &&
            descriptor[3] == alternate)
            index = descriptor[8];
    });
    return index;
}

const std::vector<std::uint8_t>* usbActiveConfiguration(const UsbCachedDescriptors& descriptors,
                                                        std::optional<std::uint8_t> value) {
    // Value 0 means unconfigured, so even a set that carries the value 0 is never active. The
    // pointer returned below points into descriptors and is valid only as long as that vector is
    // left alone.
    if (!value || *value == 0)
        return nullptr;
    for (const auto& configuration : descriptors.configurations) {
        // splitUsbDescriptors keeps only sets at least as long as their 4-byte header.
        if (configuration.size() > 5 && configuration[5] == *value)
            return &configuration;
    }
    return nullptr;
}

std::optional<std::string> usbKernelStringText(const UsbKernelStrings& strings,
                                               const UsbCachedDescriptors& descriptors,
                                               std::optional<std::uint8_t> configurationValue,
                                               std::uint8_t index) {
    // Index 0 in a descriptor field means "no string", and as a request it names the language
    // table, so no text belongs to it.
    if (index == 0)
        return std::nullopt;
    if (descriptors.device.size() == kDeviceDescriptorLength) {
        const std::pair<std::uint8_t, const std::optional<std::string>*> fields[] = {
            {descriptors.device[14], &strings.manufacturer},
            {descriptors.device[15], &strings.product},
            {descriptors.device[16], &strings.serial},
        };
        for (const auto& [field, text] : fields) {
            // Several fields may name the same index. One whose text is absent is passed over, so
            // that a later field or the active configuration can still supply it.
            if (field == index && *text)
                return **text;
        }
    }
    const auto* active = usbActiveConfiguration(descriptors, configurationValue);
    if (!active)
        return std::nullopt;
    if (active->size() > 6 && (*active)[6] == index && strings.configuration)
        return strings.configuration;
    for (const auto& interface : strings.interfaces) {
        // The lookup gives nothing when the set lacks this interface and setting, and an empty
        // optional never equals index.
        if (usbInterfaceStringIndex(*active, interface.number, interface.alternate) == index)
            return interface.text;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> usbKernelStringLanguage(IOReturn status,
                                                     std::span<const std::uint8_t> answer) {
    if (status != kIOReturnSuccess || answer.size() < 2)
        return std::nullopt;
    // The kernel takes an answer of another descriptor type as a table it cannot read.
    if (answer[1] != kStringDescriptorType)
        return kEnglish;
    // It believes bLength where it is shorter than the answer, and reads whole code units.
    std::size_t length = std::min<std::size_t>(answer[0], answer.size());
    // An odd last byte is half a code unit: bLength 5 counts as 4, which still holds one language
    // ID.
    length -= length % 2;
    if (length < 2)
        return std::nullopt;
    // Only the header is left, so the table is readable but lists no language; a bLength of 0 or 1
    // has already returned nothing above.
    if (length < 4)
        return kEnglish;
    return static_cast<std::uint16_t>(answer[2] | (answer[3] << 8));
}

std::optional<std::vector<std::uint8_t>> usbStringDescriptor(std::string_view utf8) {
    if (utf8.empty())
        return std::nullopt;
    // The first byte is a placeholder for bLength, which is known only after the whole text is
    // converted.
    std::vector<std::uint8_t> descriptor = {0, kStringDescriptorType};
    std::size_t offset = 0;
    while (offset < utf8.size()) {
        // The kernel's conversion ends at a NUL character, so its texts hold none.
        const auto point = nextCodePoint(utf8, offset);
        if (!point || *point == 0)
            return std::nullopt;
        appendUtf16(descriptor, *point);
        // Checked after each code point, so a long text stops early. The largest descriptor is 2 +
        // 252 = 254 bytes, which fits the one-byte bLength set below.
        if (descriptor.size() - 2 > 2 * kMaxStringUnits)
            return std::nullopt;
    }
    descriptor[0] = static_cast<std::uint8_t>(descriptor.size());
    return descriptor;
}

std::optional<std::uint8_t> usbConfigurationValue(std::string_view text) {
    // Blank text has to be caught here, since usbAttributeByte finds no digits in it and would
    // report it as unreadable instead of unconfigured.
    if (trimmed(text).empty())
        return 0;
    return usbAttributeByte(text);
}

std::optional<std::uint8_t> usbAttributeByte(std::string_view text) {
    text = trimmed(text);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, a minus sign and a number too large for unsigned all set error; trailing
    // characters fail the end check, and 256 fails the range check.
    if (error != std::errc() || end != text.data() + text.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

IOReturn usbDeliverAnswer(IOReturn status, std::span<const std::uint8_t> answer,
                          const UsbSetup& setup, std::span<std::uint8_t> buffer,
                          std::uint32_t& bytesTransferred) {
    // With an 18-byte answer, wLength 8 and a 64-byte buffer, 8 bytes are copied. The status plays
    // no part, so a failed request still delivers the bytes that came with it.
    const std::size_t count =
        std::min({answer.size(), buffer.size(), static_cast<std::size_t>(setup.wLength)});
    std::copy_n(answer.begin(), count, buffer.begin());
    bytesTransferred = static_cast<std::uint32_t>(count);
    return status;
}

std::optional<IOReturn> answerFromKernelCopy(const UsbCachedDescriptors& descriptors,
                                             std::optional<std::uint8_t> configurationValue,
                                             const UsbSetup& setup, std::span<std::uint8_t> buffer,
                                             std::uint32_t& bytesTransferred) {
    // Only a standard request to the device itself matches. One to an interface (0x81), such as
    // for a HID report descriptor, is not among the copies held here.
    if (setup.bmRequestType != kStandardDeviceIn)
        return std::nullopt;
    // With an unknown value this falls through to the next test, which returns nothing because the
    // request is not GET_DESCRIPTOR.
    if (setup.bRequest == kGetConfiguration && setup.wValue == 0 && setup.wIndex == 0 &&
        configurationValue) {
        const std::uint8_t value = *configurationValue;
        return usbDeliverAnswer(kIOReturnSuccess, std::span<const std::uint8_t>(&value, 1), setup,
                                buffer, bytesTransferred);
    }
    if (setup.bRequest != kGetDescriptor || setup.wIndex != 0)
        return std::nullopt;
    // The descriptor type is in the high byte and the index in the low one: 0x0201 asks for the
    // second configuration.
    const std::uint8_t type = static_cast<std::uint8_t>(setup.wValue >> 8);
    const std::uint8_t index = static_cast<std::uint8_t>(setup.wValue & 0xFF);
    if (type == kDeviceDescriptorType && index == 0 && !descriptors.device.empty())
        return usbDeliverAnswer(kIOReturnSuccess, descriptors.device, setup, buffer,
                                bytesTransferred);
    // The index counts configurations from 0 and is not bConfigurationValue. An index beyond the
    // sets that were split off gets no answer here.
    if (type == kConfigurationDescriptorType && index < descriptors.configurations.size())
        return usbDeliverAnswer(kIOReturnSuccess, descriptors.configurations[index], setup, buffer,
                                bytesTransferred);
    return std::nullopt;
}

} // namespace moorline
