#include "platform/NetworkToolsText.h"

#include <cstdio>

namespace moorline {

std::string NetworkToolsText::hardwarePorts(const std::vector<HardwarePort>& ports) {
    std::string text;
    for (const auto& port : ports) {
        text += "Hardware Port: " + printableName(port.portName) + "\n";
        text += "Device: " + port.device + "\n";
        text += "Ethernet Address: " + port.ethernetAddress + "\n";
        if (port.usbLocation != 0) {
            char line[40];
            std::snprintf(line, sizeof line, "USB Location: 0x%08x\n", port.usbLocation);
            text += line;
        }
        text += "\n";
    }
    return text;
}

std::string NetworkToolsText::interfaceStatus(const LinkStatus& status) {
    std::string flags = status.up ? "UP,BROADCAST" : "BROADCAST";
    if (status.up && status.carrier) {
        flags += ",RUNNING";
    }
    flags += ",MULTICAST";
    std::string text =
        status.device + ": flags=<" + flags + "> mtu " + std::to_string(status.mtu) + "\n";
    if (!status.address.empty()) {
        text += "\tether " + status.address + "\n";
    }
    text += std::string("\tstatus: ") + (status.carrier ? "active" : "inactive") + "\n";
    return text;
}

std::optional<std::string> NetworkToolsText::etherAddress(const std::string& statusText) {
    static const std::string marker = "\tether ";
    const auto at = statusText.find(marker);
    if (at == std::string::npos || statusText.size() - (at + marker.size()) < 17) {
        return std::nullopt;
    }
    return statusText.substr(at + marker.size(), 17);
}

std::optional<bool> NetworkToolsText::isUp(const std::string& statusText) {
    static const std::string marker = "flags=<";
    const auto line = statusText.substr(0, statusText.find('\n'));
    const auto at = line.find(marker);
    const auto end = at == std::string::npos ? at : line.find('>', at);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    const std::string flags = "," + line.substr(at + marker.size(), end - at - marker.size()) + ",";
    return flags.find(",UP,") != std::string::npos;
}

std::string NetworkToolsText::colonAddress(const unsigned char* bytes, std::size_t length) {
    std::string text;
    char part[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(part, sizeof part, i ? ":%02x" : "%02x", bytes[i]);
        text += part;
    }
    return text;
}

std::string NetworkToolsText::printableName(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        text += (u < 0x20 || u == 0x7f) ? ' ' : c;
    }
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace moorline
