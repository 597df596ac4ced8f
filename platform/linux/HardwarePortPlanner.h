#pragma once

#include "platform/NetworkToolsText.h"
#include "platform/linux/LinkFacts.h"

#include <map>
#include <string>
#include <vector>

namespace moorline {

// Turns the kernel's links into BSD-style hardware ports. Links named en<digits> keep their
// name; others get a stable alias (built-in and wireless ones from en0, USB-attached Ethernet
// from en2 on) that is kept in the alias table, keyed by permanent address or, without one, by
// kernel name. Port names come from the override table (kernel name or permanent address),
// else wireless -> "Wi-Fi", USB-attached -> the USB product string, other wired -> "Ethernet".
// Virtual links are listed only when the override table names them. Pure: no I/O.
class HardwarePortPlanner {
public:
    using NameTable = std::map<std::string, std::string>;

    struct Port {
        NetworkToolsText::HardwarePort port;
        std::string kernelName;
        bool operator==(const Port&) const = default;
    };

    struct Plan {
        std::vector<Port> ports; // ordered by device index
        NameTable aliases;       // the alias table to keep from now on
    };

    static Plan plan(const std::vector<LinkFacts>& links, const NameTable& aliases,
                     const NameTable& overrides);

    // en followed by digits only.
    static bool isBsdName(const std::string& name);
    // Keys written as MAC addresses (any case, ':' or '-') become lower-case colon form; other
    // keys (kernel names) stay as they are.
    static NameTable normalizedOverrides(const NameTable& overrides);
    static std::string aliasKey(const LinkFacts& link);
};

} // namespace moorline
