#pragma once

#include "monitor/usbprobe/BusProbeClass.h"
#include "monitor/usbprobe/BusProbeDevice.h"
#include "monitor/usbprobe/DescriptorBytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace moorline::test {

using Bytes = std::vector<std::uint8_t>;

// A device record positioned as the configuration walk leaves it when a class-specific
// descriptor arrives: a configuration node at depth 0 and an interface node at depth 1, with
// the interface's class triple and number recorded.
inline BusProbeDevice deviceInInterface(std::uint8_t classNum, std::uint8_t subclassNum,
                                        std::uint8_t protocolNum, int interfaceNumber = 0) {
    BusProbeDevice device;
    device.addProperty("Configuration", "", 0);
    device.addProperty("Interface", "", 1);
    device.setLastInterfaceClassInfo(BusProbeClass::withClass(classNum, subclassNum, protocolNum));
    device.setCurrentInterfaceNumber(interfaceNumber);
    return device;
}

// Everything below the interface node (the decoders' own output), one line per node:
// two blanks per level, then "[name] [value]" so that trailing blanks stay visible.
inline void appendNodes(std::string& out, const OutlineViewNode& node, int level) {
    for (const OutlineViewNode& child : node.children()) {
        out += std::string(2 * static_cast<std::size_t>(level), ' ') + "[" + child.name() + "] [" +
               child.value() + "]\n";
        appendNodes(out, child, level + 1);
    }
}

inline std::string decodedText(const BusProbeDevice& device) {
    const OutlineViewNode* config = device.rootNode().childAtIndex(0);
    const OutlineViewNode* interface = config ? config->childAtIndex(0) : nullptr;
    std::string out;
    if (interface)
        appendNodes(out, *interface, 0);
    return out;
}

inline std::string treeText(const BusProbeDevice& device) {
    std::string out;
    appendNodes(out, device.rootNode(), 0);
    return out;
}

inline DescriptorBytes view(const Bytes& bytes) {
    return DescriptorBytes(bytes);
}

} // namespace moorline::test
