/*
 * Turns a snapshot of the kernel's links, the stored aliases and the override names into an
 * ordered list of ports. plan() first reserves names the kernel already uses, then keeps the
 * stored aliases that do not clash, then numbers the listed links that still lack an alias, and
 * last builds the ports. The reserved set runs through all these steps, so no alias is handed out
 * twice. Override lookups compare keys exactly and plan() does not normalize them, so MAC keys
 * must already be spelled like the links' permanent addresses.
 */
#include "platform/linux/HardwarePortPlanner.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace moorline {

namespace {

constexpr int kFirstBuiltInIndex = 0;
constexpr int kFirstUsbIndex = 2;

// The name must have passed isBsdName, which leaves at most 13 digits after "en"; "en12" gives 12.
long indexOf(const std::string& bsdName) {
    return std::stol(bsdName.substr(2));
}

// The result points into the table and lives no longer than its entry. An empty key finds nothing,
// so a link without a permanent address cannot match an entry stored under "".
const std::string* lookup(const HardwarePortPlanner::NameTable& table, const std::string& key) {
    if (key.empty()) {
        return nullptr;
    }
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// An override for the kernel name beats one for the permanent address, and both beat the wireless
// test. A USB adapter whose product string has nothing printable ends up as "Ethernet".
std::string portNameOf(const LinkFacts& link, const HardwarePortPlanner::NameTable& overrides) {
    if (const auto* name = lookup(overrides, link.kernelName)) {
        return *name;
    }
    if (const auto* name = lookup(overrides, link.permanentAddress)) {
        return *name;
    }
    if (link.device.wireless) {
        return "Wi-Fi";
    }
    const std::string product = NetworkToolsText::printableName(link.device.usbProduct);
    if (link.device.usb && !product.empty()) {
        return product;
    }
    return "Ethernet";
}

// An override can bring in a link without a device behind it, but not one that is not Ethernet.
bool isListed(const LinkFacts& link, const HardwarePortPlanner::NameTable& overrides) {
    return link.ethernet && (link.device.hasDevice || lookup(overrides, link.kernelName) ||
                             lookup(overrides, link.permanentAddress));
}

// USB-attached Ethernet (dock adapters) is numbered from en2. Wireless counts as built-in
// whatever its bus, as it is the machine's Wi-Fi. New built-in aliases go first to one wired
// port (so that it gets en0, the machine's own Ethernet port), then to wireless ports (so that
// Wi-Fi lands on en0 or en1), then to the rest.
bool isDockCandidate(const LinkFacts& link) {
    return link.device.usb && !link.device.wireless;
}

int allocationRank(const LinkFacts& link, bool firstWired) {
    if (isDockCandidate(link)) {
        return 3;
    }
    if (firstWired) {
        return 0;
    }
    return link.device.wireless ? 1 : 2;
}

} // namespace

// Linux interface names hold at most 15 characters, hence the upper bound. The lambda takes
// unsigned char because isdigit is undefined for negative values.
bool HardwarePortPlanner::isBsdName(const std::string& name) {
    return name.size() > 2 && name.size() <= 15 && name.compare(0, 2, "en") == 0 &&
           std::all_of(name.begin() + 2, name.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

HardwarePortPlanner::NameTable
HardwarePortPlanner::normalizedOverrides(const NameTable& overrides) {
    NameTable result;
    for (const auto& [key, name] : overrides) {
        std::string hex;
        for (const unsigned char c : key) {
            if (std::isxdigit(c)) {
                hex += static_cast<char>(std::tolower(c));
            }
        }
        // Twelve hex digits in 17 characters leave exactly five separators, so "AA-BB-CC-00-11-22"
        // passes and becomes "aa:bb:cc:00:11:22".
        const bool looksLikeMac = key.size() == 17 && hex.size() == 12 &&
                                  std::all_of(key.begin(), key.end(), [](unsigned char c) {
                                      return std::isxdigit(c) || c == ':' || c == '-';
                                  });
        if (!looksLikeMac) {
            result.emplace(key, name);
            continue;
        }
        std::string colon;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            colon += (i ? ":" : "") + hex.substr(i, 2);
        }
        // When two spellings give the same address, emplace keeps the one that came first in the
        // input map's order.
        result.emplace(colon, name);
    }
    return result;
}

std::string HardwarePortPlanner::aliasKey(const LinkFacts& link) {
    // A kernel name never contains ':', so the two kinds of key cannot collide.
    return link.permanentAddress.empty() ? link.kernelName : link.permanentAddress;
}

HardwarePortPlanner::Plan HardwarePortPlanner::plan(const std::vector<LinkFacts>& links,
                                                    const NameTable& aliases,
                                                    const NameTable& overrides) {
    std::set<std::string> kernelBsdNames;
    for (const auto& link : links) {
        if (isBsdName(link.kernelName)) {
            kernelBsdNames.insert(link.kernelName);
        }
    }

    // Keep the stored aliases that are well formed, unique and not taken by a kernel name.
    Plan plan;
    std::set<std::string> reserved = kernelBsdNames;
    // The insert both tests and claims the name. Aliases of links that are absent now are kept as
    // well, so an unplugged adapter finds its old number again.
    for (const auto& [key, alias] : aliases) {
        if (isBsdName(alias) && reserved.insert(alias).second) {
            plan.aliases.emplace(key, alias);
        }
    }

    // Two links that report the same permanent address are told apart by kernel name.
    std::vector<const LinkFacts*> listed;
    std::map<const LinkFacts*, std::string> keys;
    std::set<std::string> usedKeys;
    for (const auto& link : links) {
        if (isListed(link, overrides)) {
            listed.push_back(&link);
            const std::string key = aliasKey(link);
            keys[&link] = usedKeys.insert(key).second ? key : link.kernelName;
        }
    }

    std::vector<const LinkFacts*> needAlias;
    for (const auto* link : listed) {
        if (!isBsdName(link->kernelName) && !plan.aliases.count(keys[link])) {
            needAlias.push_back(link);
        }
    }
    std::sort(needAlias.begin(), needAlias.end(),
              [](const LinkFacts* a, const LinkFacts* b) { return a->ifindex < b->ifindex; });
    // The list is in ifindex order here, so this picks the wired non-USB port with the lowest
    // ifindex among those that need an alias.
    const auto firstWired = std::find_if(needAlias.begin(), needAlias.end(), [](const auto* l) {
        return !l->device.usb && !l->device.wireless;
    });
    const LinkFacts* firstWiredLink = firstWired == needAlias.end() ? nullptr : *firstWired;
    // Stability matters: links of equal rank stay in ifindex order.
    std::stable_sort(needAlias.begin(), needAlias.end(), [&](const auto* a, const auto* b) {
        return allocationRank(*a, a == firstWiredLink) < allocationRank(*b, b == firstWiredLink);
    });
    for (const auto* link : needAlias) {
        int index = isDockCandidate(*link) ? kFirstUsbIndex : kFirstBuiltInIndex;
        // Takes the lowest free number from the start index up. With en0 reserved, a wired
        // built-in port gets en1 and a dock adapter en2.
        while (reserved.count("en" + std::to_string(index))) {
            ++index;
        }
        const std::string alias = "en" + std::to_string(index);
        reserved.insert(alias);
        plan.aliases.emplace(keys[link], alias);
    }

    // The at() below finds its key because the loop above gave an alias to each listed link that
    // had neither a BSD name nor a stored alias.
    for (const auto* link : listed) {
        const std::string device =
            isBsdName(link->kernelName) ? link->kernelName : plan.aliases.at(keys[link]);
        const std::string& address =
            link->hardwareAddress.empty() ? link->address : link->hardwareAddress;
        plan.ports.push_back(
            {{portNameOf(*link, overrides), device, address, link->device.usbLocation},
             link->kernelName});
    }
    // Compares numbers rather than text, so en10 comes after en2.
    std::stable_sort(plan.ports.begin(), plan.ports.end(), [](const Port& a, const Port& b) {
        return indexOf(a.port.device) < indexOf(b.port.device);
    });
    return plan;
}

} // namespace moorline
