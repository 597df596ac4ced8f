#include "monitor/usbprobe/DecodeAudioInterfaceDescriptor.h"

#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/ClassDescriptorFields.h"
#include "monitor/usbprobe/DescriptorDecoder.h"
#include "monitor/usbprobe/ProbeHelpers.h"

#include <iterator>
#include <string>

namespace moorline {

namespace {

constexpr std::uint8_t kCSInterface = 0x24;
constexpr std::uint8_t kCSEndpoint = 0x25;
constexpr std::uint8_t kAudioControlSubclass = 1;
constexpr std::uint8_t kAudioStreamingSubclass = 2;
// Interfaces with this protocol or above follow Audio 2.0.
constexpr std::uint8_t kAudio20Protocol = 0x20;

struct Named {
    std::uint32_t code;
    const char* name;
};

constexpr Named kTerminalTypes[] = {
    {0x0100, "USB Undefined"},
    {0x0101, "USB Streaming"},
    {0x01FF, "USB Vendor Specific"},
    {0x0200, "Input Undefined"},
    {0x0201, "Microphone"},
    {0x0202, "Desktop Microphone"},
    {0x0203, "Personal Microphone"},
    {0x0204, "Omni-directional Microphone"},
    {0x0205, "Microphone Array"},
    {0x0206, "Processing Microphone Array"},
    {0x0300, "Output Undefined"},
    {0x0301, "Speaker"},
    {0x0302, "Headphones"},
    {0x0303, "Head Mounted Display Audio"},
    {0x0304, "Desktop Speaker"},
    {0x0305, "Room Speaker"},
    {0x0306, "Communication Speaker"},
    {0x0307, "Low Frequency Effects Speaker"},
    {0x0400, "Bi-directional Undefined"},
    {0x0401, "Handset"},
    {0x0402, "Headset"},
    {0x0403, "Speakerphone, no echo reduction"},
    {0x0404, "Echo-suppressing Speakerphone"},
    {0x0405, "Echo-canceling Speakerphone"},
    {0x0500, "Telephony Undefined"},
    {0x0501, "Phone Line"},
    {0x0502, "Telephone"},
    {0x0503, "Down Line Phone"},
    {0x0600, "External Undefined"},
    {0x0601, "Analog Connector"},
    {0x0602, "Digital Audio Interface"},
    {0x0603, "Line Connector"},
    {0x0604, "Legacy Audio Connector"},
    {0x0605, "S/PDIF Interface"},
    {0x0606, "1394 DA Stream"},
    {0x0607, "1394 DV Stream Soundtrack"},
    {0x0700, "Embedded Undefined"},
    {0x0701, "Level Calibration Noise Source"},
    {0x0702, "Equalization Noise"},
    {0x0703, "CD Player"},
    {0x0704, "DAT"},
    {0x0705, "DCC"},
    {0x0706, "MiniDisk"},
    {0x0707, "Analog Tape"},
    {0x0708, "Phonograph"},
    {0x0709, "VCR Audio"},
    {0x070A, "Video Disc Audio"},
    {0x070B, "DVD Audio"},
    {0x070C, "TV Tuner Audio"},
    {0x070D, "Satellite Receiver Audio"},
    {0x070E, "Cable Tuner Audio"},
    {0x070F, "DSS Audio"},
    {0x0710, "Radio Receiver"},
    {0x0711, "Radio Transmitter"},
    {0x0712, "Multi-track Recorder"},
    {0x0713, "Synthesizer"},
};

constexpr Named kFormatTags[] = {
    {0x0000, "TYPE_I_UNDEFINED"},   {0x0001, "PCM"},  {0x0002, "PCM8"},
    {0x0003, "IEEE_FLOAT"},         {0x0004, "ALAW"}, {0x0005, "MULAW"},
    {0x1000, "TYPE_II_UNDEFINED"},  {0x1001, "MPEG"}, {0x1002, "AC-3"},
    {0x2000, "TYPE_III_UNDEFINED"},
};

constexpr Named kFunctionCategories[] = {
    {0x01, "Desktop Speaker"},
    {0x02, "Home Theater"},
    {0x03, "Microphone"},
    {0x04, "Headset"},
    {0x05, "Telephone"},
    {0x06, "Converter"},
    {0x07, "Voice/Sound Recorder"},
    {0x08, "I/O Box"},
    {0x09, "Musical Instrument"},
    {0x0A, "Pro-Audio"},
    {0x0B, "Audio/Video"},
    {0x0C, "Control Panel"},
    {0xFF, "Other"},
};

const char* findName(std::span<const Named> table, std::uint32_t code, const char* otherwise) {
    for (const Named& entry : table) {
        if (entry.code == code)
            return entry.name;
    }
    return otherwise;
}

// Feature unit controls, in bit order (Audio 1.0: one bit each; Audio 2.0: two bits each).
constexpr const char* kFeatureControls[] = {
    "Mute",           "Volume",    "Bass",       "Mid",      "Treble",     "Graphic Equalizer",
    "Automatic Gain", "Delay",     "Bass Boost", "Loudness", "Input Gain", "Input Gain Pad",
    "Phase Inverter", "Underflow", "Overflow",
};

constexpr const char* kAudio20Formats[] = {"PCM", "PCM8", "IEEE_FLOAT", "ALAW", "MULAW"};

// A 2-bit control field of Audio 2.0.
const char* controlAccess(unsigned bits) {
    switch (bits & 3) {
    case 1:
        return "read-only";
    case 3:
        return "read/write";
    default:
        return "invalid";
    }
}

// The named 2-bit controls of an Audio 2.0 bmControls field that are present, as
// " (Name (access), ...)", or "" when none is.
std::string controlPairs(std::uint32_t controls, std::span<const char* const> names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
        unsigned bits = (controls >> (2 * i)) & 3;
        if (bits)
            text +=
                ProbeFormat("%s%s (%s)", text.empty() ? "" : ", ", names[i], controlAccess(bits));
    }
    return text.empty() ? text : " (" + text + ")";
}

std::string terminalType(std::uint16_t type) {
    return ProbeFormat("0x%04X (%s)", type, findName(kTerminalTypes, type, "Unknown"));
}

std::uint32_t u24(DescriptorBytes desc, std::size_t offset) {
    return desc.u8(offset) | (desc.u8(offset + 1) << 8) | (desc.u8(offset + 2) << 16);
}

// Source pin IDs, as far as the descriptor holds them; returns the offset after the pins.
std::size_t sourcePins(ClassDescriptorFields& f, std::size_t pinsOffset, unsigned count,
                       const char* name) {
    for (unsigned i = 0; i < count && pinsOffset + i < f.size(); ++i)
        f.u8(name, pinsOffset + i);
    return pinsOffset + count;
}

// Audio 1.0 and 2.0 share the heading texts, but not the numbering of the later units.
class AudioControlDecoder {
public:
    AudioControlDecoder(ClassDescriptorFields& f, bool audio20) : f_(f), audio20_(audio20) {}

    void decode(unsigned subtype) {
        switch (subtype) {
        case 1:
            f_.heading("Audio Control Class Specific Header");
            header();
            return;
        case 2:
            f_.heading("Audio Class Specific Input Terminal");
            inputTerminal();
            return;
        case 3:
            f_.heading("Audio Class Specific Output Terminal");
            outputTerminal();
            return;
        case 4:
            f_.heading("Audio Class Specific Mixer Unit");
            mixerUnit();
            return;
        case 5:
            f_.heading("Audio Class Specific Selector Unit");
            selectorUnit();
            return;
        case 6:
            f_.heading("Audio Class Specific Feature");
            audio20_ ? featureUnit20() : featureUnit10();
            return;
        default:
            break;
        }
        if (audio20_)
            decode20(subtype);
        else
            decode10(subtype);
    }

private:
    void decode10(unsigned subtype) {
        switch (subtype) {
        case 7:
            f_.heading("Audio Class Specific Processing Unit");
            processingUnit(true);
            return;
        case 8:
            f_.heading("Audio Class Specific Extension");
            processingUnit(false);
            return;
        default:
            unknown();
        }
    }

    void decode20(unsigned subtype) {
        switch (subtype) {
        case 7:
            f_.heading("Audio Class Specific Effect Unit");
            f_.u8("Unit ID:", 3);
            f_.hex("Effect Type:", f_.bytes().u16(4), 4);
            f_.u8("Source ID:", 6);
            f_.dumpContents(7);
            return;
        case 8:
            f_.heading("Audio Class Specific Processing Unit");
            processingUnit(true);
            return;
        case 9:
            f_.heading("Audio Class Specific Extension");
            processingUnit(false);
            return;
        case 10:
            f_.heading("Audio Class Specific Clock Source");
            clockSource();
            return;
        case 11:
            f_.heading("Audio Class Specific Clock Selector");
            clockSelector();
            return;
        case 12:
            f_.heading("Audio Class Specific Clock Multiplier");
            f_.u8("Clock ID:", 3);
            f_.u8("Clock Source ID:", 4);
            static const char* const names[] = {"Clock Numerator", "Clock Denominator"};
            f_.field("Controls:", ProbeFormat("0x%02X", f_.bytes().u8(5)) +
                                      controlPairs(f_.bytes().u8(5), names));
            f_.u8("Clock Multiplier String Index:", 6);
            return;
        case 13:
            f_.heading("Audio Class Specific Sample Rate Converter");
            f_.u8("Unit ID:", 3);
            f_.u8("Source ID:", 4);
            f_.u8("Clock Source In ID:", 5);
            f_.u8("Clock Source Out ID:", 6);
            f_.u8("SRC String Index:", 7);
            return;
        default:
            unknown();
        }
    }

    void unknown() {
        f_.heading("Uknown AC_CONTROL_SUBCLASS SubClass");
        f_.dumpContents(2);
    }

    void header() {
        DescriptorBytes d = f_.bytes();
        f_.field("Descriptor Version Number:", ClassDescriptorFields::bcdText(d.u16(3)));
        if (audio20_) {
            unsigned category = d.u8(5);
            f_.field("Function Category:",
                     ProbeFormat("0x%02X (%s)", category,
                                 findName(kFunctionCategories, category, "Undefined")));
            f_.u16("Class Specific Size:", 6);
            f_.hex("Controls:", d.u8(8), 2);
            return;
        }
        f_.u16("Class Specific Size:", 5);
        unsigned count = d.u8(7);
        f_.field("Number of Audio Interfaces:", ProbeFormat("%u", count));
        sourcePins(f_, 8, count, "Audio Interface Number:");
    }

    void inputTerminal() {
        DescriptorBytes d = f_.bytes();
        f_.u8("Terminal ID:", 3);
        f_.field("Terminal Type:", terminalType(d.u16(4)));
        f_.u8("Associated Terminal:", 6);
        if (audio20_) {
            f_.u8("Clock Source ID:", 7);
            f_.u8("Number Of Channels:", 8);
            f_.hex("Channel Config:", d.u32(9), 8);
            f_.u8("Channel Names String Index:", 13);
            f_.hex("Controls:", d.u16(14), 4);
            f_.u8("Terminal String Index:", 16);
            return;
        }
        f_.u8("Number Of Channels:", 7);
        f_.hex("Channel Config:", d.u16(8), 4);
        f_.u8("Channel Names String Index:", 10);
        f_.u8("Terminal String Index:", 11);
    }

    void outputTerminal() {
        DescriptorBytes d = f_.bytes();
        f_.u8("Terminal ID:", 3);
        f_.field("Terminal Type:", terminalType(d.u16(4)));
        f_.u8("Associated Terminal:", 6);
        f_.u8("Source ID:", 7);
        if (audio20_) {
            f_.u8("Clock Source ID:", 8);
            f_.hex("Controls:", d.u16(9), 4);
            f_.u8("Terminal String Index:", 11);
            return;
        }
        f_.u8("Terminal String Index:", 8);
    }

    void mixerUnit() {
        DescriptorBytes d = f_.bytes();
        unsigned pins = d.u8(4);
        f_.u8("Unit ID:", 3);
        f_.field("Number Of Input Pins:", ProbeFormat("%u", pins));
        std::size_t q = sourcePins(f_, 5, pins, "Source ID:");
        // The output cluster, then the programmable-mixing bitmap (one bit per input and
        // output channel pair, as many bytes as the descriptor leaves before its last fields).
        f_.u8("Number Of Channels:", q);
        std::size_t bitmap;
        std::size_t trailer;
        if (audio20_) {
            f_.hex("Channel Config:", d.u32(q + 1), 8);
            f_.u8("Channel Names String Index:", q + 5);
            bitmap = q + 6;
            trailer = 2;
        } else {
            f_.hex("Channel Config:", d.u16(q + 1), 4);
            f_.u8("Channel Names String Index:", q + 3);
            bitmap = q + 4;
            trailer = 1;
        }
        std::size_t end = f_.size() >= bitmap + trailer ? f_.size() - trailer : bitmap;
        std::string controls;
        for (std::size_t i = bitmap; i < end; ++i)
            controls += ProbeFormat("%02X ", d.u8(i));
        f_.field("Mixer Controls (hex):", controls);
        if (audio20_) {
            static const char* const names[] = {"Cluster", "Underflow", "Overflow"};
            f_.field("Controls:",
                     ProbeFormat("0x%02X", d.u8(end)) + controlPairs(d.u8(end), names));
            ++end;
        }
        f_.u8("Mixer String Index:", end);
    }

    void selectorUnit() {
        unsigned pins = f_.bytes().u8(4);
        f_.u8("Unit ID:", 3);
        f_.field("Number Of Input Pins:", ProbeFormat("%u", pins));
        std::size_t next = sourcePins(f_, 5, pins, "Source ID:");
        if (audio20_)
            f_.hex("Controls:", f_.bytes().u8(next++), 2);
        f_.u8("Selector String Index:", next);
    }

    void featureUnit10() {
        DescriptorBytes d = f_.bytes();
        f_.u8("Unit ID:", 3);
        f_.u8("Source ID:", 4);
        unsigned controlSize = d.u8(5);
        f_.field("Control Size:", ProbeFormat("%u", controlSize));
        std::size_t offset = 6;
        // Master channel first, then each logical channel; the last byte is the string.
        for (unsigned channel = 0; controlSize > 0 && offset + controlSize < f_.size();
             ++channel, offset += controlSize) {
            std::uint32_t controls = f_.uN(offset, controlSize);
            std::string names;
            for (std::size_t bit = 0; bit < 10; ++bit) {
                if ((controls >> bit) & 1)
                    names += (names.empty() ? "" : ", ") + std::string(kFeatureControls[bit]);
            }
            f_.field(channel == 0 ? "Master Channel Controls:"
                                  : ProbeFormat("Channel %u Controls:", channel).c_str(),
                     ProbeFormat("0x%0*X", static_cast<int>(controlSize > 4 ? 8 : controlSize * 2),
                                 controls) +
                         (names.empty() ? "" : " (" + names + ")"));
        }
        f_.u8("Feature String Index:", offset);
    }

    void featureUnit20() {
        DescriptorBytes d = f_.bytes();
        f_.u8("Unit ID:", 3);
        f_.u8("Source ID:", 4);
        std::size_t offset = 5;
        for (unsigned channel = 0; offset + 4 < f_.size(); ++channel, offset += 4) {
            std::uint32_t controls = d.u32(offset);
            f_.field(channel == 0 ? "Master Channel Controls:"
                                  : ProbeFormat("Channel %u Controls:", channel).c_str(),
                     ProbeFormat("0x%08X", controls) + controlPairs(controls, kFeatureControls));
        }
        f_.u8("Feature String Index:", offset);
    }

    // Processing and extension units share their layout after the type code.
    void processingUnit(bool processing) {
        DescriptorBytes d = f_.bytes();
        f_.u8("Unit ID:", 3);
        f_.hex(processing ? "Process Type:" : "Extension Code:", d.u16(4), 4);
        unsigned pins = d.u8(6);
        f_.field("Number Of Input Pins:", ProbeFormat("%u", pins));
        std::size_t q = sourcePins(f_, 7, pins, "Source ID:");
        f_.u8("Number Of Channels:", q);
        const char* stringName =
            processing ? "Processing String Index:" : "Extension String Index:";
        std::size_t next;
        if (audio20_) {
            f_.hex("Channel Config:", d.u32(q + 1), 8);
            f_.u8("Channel Names String Index:", q + 5);
            if (processing) {
                f_.hex("Controls:", d.u16(q + 6), 4);
                f_.u8(stringName, q + 8);
                next = q + 9;
            } else {
                f_.hex("Controls:", d.u8(q + 6), 2);
                f_.u8(stringName, q + 7);
                next = q + 8;
            }
        } else {
            f_.hex("Channel Config:", d.u16(q + 1), 4);
            f_.u8("Channel Names String Index:", q + 3);
            unsigned controlSize = d.u8(q + 4);
            f_.field("Control Size:", ProbeFormat("%u", controlSize));
            f_.hex("Controls:", f_.uN(q + 5, controlSize),
                   static_cast<int>(controlSize > 4 ? 8 : controlSize * 2));
            f_.u8(stringName, q + 5 + controlSize);
            next = q + 6 + controlSize;
        }
        // Process-specific parameters are shown as bytes.
        f_.dumpContents(next);
    }

    void clockSource() {
        DescriptorBytes d = f_.bytes();
        static const char* const kinds[] = {"External clock", "Internal fixed clock",
                                            "Internal variable clock",
                                            "Internal programmable clock"};
        unsigned attributes = d.u8(4);
        unsigned controls = d.u8(5);
        f_.u8("Clock ID:", 3);
        f_.field("Attributes:", ProbeFormat("0x%02X (%s%s)", attributes, kinds[attributes & 3],
                                            (attributes & 4) ? ", synchronized to SOF" : ""));
        static const char* const names[] = {"Clock Frequency", "Clock Validity"};
        f_.field("Controls:", ProbeFormat("0x%02X", controls) + controlPairs(controls, names));
        f_.u8("Associated Terminal:", 6);
        f_.u8("Clock Source String Index:", 7);
    }

    void clockSelector() {
        DescriptorBytes d = f_.bytes();
        unsigned pins = d.u8(4);
        f_.u8("Clock ID:", 3);
        f_.field("Number Of Input Pins:", ProbeFormat("%u", pins));
        std::size_t next = sourcePins(f_, 5, pins, "Clock Source ID:");
        static const char* const names[] = {"Clock Selector"};
        f_.field("Controls:", ProbeFormat("0x%02X", d.u8(next)) + controlPairs(d.u8(next), names));
        f_.u8("Clock Selector String Index:", next + 1);
    }

    ClassDescriptorFields& f_;
    bool audio20_;
};

void streamGeneral(ClassDescriptorFields& f, bool audio20) {
    DescriptorBytes d = f.bytes();
    f.heading("Audio Control Class Specific Header");
    f.field("Audio Stream General", "");
    f.u8("Endpoint Terminal ID:", 3);
    if (audio20) {
        f.hex("Controls:", d.u8(4), 2);
        f.u8("Format Type:", 5);
        std::uint32_t formats = d.u32(6);
        std::string names;
        for (std::size_t bit = 0; bit < std::size(kAudio20Formats); ++bit) {
            if ((formats >> bit) & 1)
                names += (names.empty() ? "" : ", ") + std::string(kAudio20Formats[bit]);
        }
        if (formats & 0x80000000u)
            names += names.empty() ? "TYPE_I_RAW_DATA" : ", TYPE_I_RAW_DATA";
        f.field("Formats:",
                ProbeFormat("0x%08X", formats) + (names.empty() ? "" : " (" + names + ")"));
        f.u8("Number Of Channels:", 10);
        f.hex("Channel Config:", d.u32(11), 8);
        f.u8("Channel Names String Index:", 15);
        return;
    }
    f.field("Delay:", ProbeFormat("%u frames", d.u8(4)));
    std::uint16_t tag = d.u16(5);
    f.field("Format Tag:", ProbeFormat("0x%04X (%s)", tag, findName(kFormatTags, tag, "Unknown")));
}

// Discrete sample rates, or a continuous range when the count is 0.
void sampleFrequencies(ClassDescriptorFields& f, std::size_t typeOffset) {
    DescriptorBytes d = f.bytes();
    unsigned count = d.u8(typeOffset);
    f.field("Sample Frequency Type:",
            ProbeFormat("%u (%s)", count, count == 0 ? "Continuous" : "Discrete"));
    std::size_t offset = typeOffset + 1;
    if (count == 0) {
        f.field("Lower Sample Frequency:", ProbeFormat("%u Hz", u24(d, offset)));
        f.field("Upper Sample Frequency:", ProbeFormat("%u Hz", u24(d, offset + 3)));
        return;
    }
    for (unsigned i = 0; i < count && offset + 3 <= f.size(); ++i, offset += 3)
        f.field("Sample Frequency:", ProbeFormat("%u Hz", u24(d, offset)));
}

void formatType(ClassDescriptorFields& f, bool audio20) {
    DescriptorBytes d = f.bytes();
    unsigned type = d.u8(3);
    static const char* const typeNames[] = {"Undefined", "Type I", "Type II", "Type III"};
    f.heading("Audio Class Specific Audio Data Format");
    f.field("Audio Stream Format Type Desc.", "");
    f.field("Format Type:", ProbeFormat("%u (%s)", type, type <= 3 ? typeNames[type] : "Unknown"));
    if (type == 2) {
        f.field("Max Bit Rate:", ProbeFormat("%u kbits/s", d.u16(4)));
        f.u16(audio20 ? "Slots Per Frame:" : "Samples Per Frame:", 6);
        if (!audio20)
            sampleFrequencies(f, 8);
        return;
    }
    if (type != 1 && type != 3) {
        f.dumpContents(4);
        return;
    }
    if (audio20) {
        f.u8("Sub Slot Size:", 4);
        f.u8("Bit Resolution:", 5);
        return;
    }
    f.u8("Number Of Channels:", 4);
    f.u8("Sub Frame Size:", 5);
    f.u8("Bit Resolution:", 6);
    sampleFrequencies(f, 7);
}

void streamingInterface(ClassDescriptorFields& f, bool audio20, unsigned subtype) {
    switch (subtype) {
    case 1:
        streamGeneral(f, audio20);
        return;
    case 2:
        formatType(f, audio20);
        return;
    default:
        f.heading("Uknown AC_STREAM_SUBCLASS Type");
        f.dumpContents(2);
    }
}

void audioEndpoint(ClassDescriptorFields& f, bool audio20) {
    DescriptorBytes d = f.bytes();
    f.heading("Class-Specific AS Audio EndPoint");
    unsigned attributes = d.u8(3);
    std::string names;
    auto addName = [&names](const char* name) {
        names += (names.empty() ? "" : ", ") + std::string(name);
    };
    if (!audio20 && (attributes & 1))
        addName("Sampling Frequency");
    if (!audio20 && (attributes & 2))
        addName("Pitch");
    if (attributes & 0x80)
        addName("MaxPacketsOnly");
    f.field("Attributes:",
            ProbeFormat("0x%02X", attributes) + (names.empty() ? "" : " (" + names + ")"));
    std::size_t unitsOffset = 4;
    if (audio20) {
        f.hex("Controls:", d.u8(4), 2);
        unitsOffset = 5;
    }
    unsigned units = d.u8(unitsOffset);
    const char* unitName = units == 0   ? "(UNDEFINED)"
                           : units == 1 ? "(Milliseconds)"
                           : units == 2 ? "(Decoded PCM Samples)"
                                        : "(RESERVED)";
    f.field("bLockDelayUnits:", ProbeFormat("%u %s", units, unitName));
    f.u16("wLockDelay:", unitsOffset + 1);
}

} // namespace

void DecodeAudioInterfaceDescriptor::decodeBytes(DescriptorBytes bytes,
                                                 BusProbeDevice& thisDevice) {
    DescriptorBytes desc = bytes.prefix(bytes.u8(0));
    const BusProbeClass& interfaceClass = thisDevice.lastInterfaceClassInfo();
    bool audio20 = interfaceClass.protocolNum() >= kAudio20Protocol;
    ClassDescriptorFields fields(thisDevice, desc);

    switch (desc.u8(1)) {
    case kCSEndpoint:
        audioEndpoint(fields, audio20);
        return;
    case kCSInterface:
        break;
    default:
        // Not an audio class descriptor: its bytes are all we can show.
        DescriptorDecoder::dumpRawDescriptor(desc, thisDevice, 2);
        return;
    }

    unsigned subtype = desc.u8(2);
    switch (interfaceClass.subclassNum()) {
    case kAudioControlSubclass: {
        AudioControlDecoder control(fields, audio20);
        control.decode(subtype);
        return;
    }
    case kAudioStreamingSubclass:
        streamingInterface(fields, audio20, subtype);
        return;
    default:
        fields.heading("Uknown Interface SubClass Type");
        fields.dumpContents(2);
    }
}

} // namespace moorline
