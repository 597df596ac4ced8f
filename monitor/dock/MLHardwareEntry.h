#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace moorline {

// One node of a model's USB tree, flattened in pre-order. Positions index the record list of
// the same variant; −1 means none (and, for port, any port).
struct MLHardwareRecord {
    std::uint32_t vendor = 0;
    std::uint32_t product = 0;
    std::int64_t next = -1;
    std::int64_t parent = -1;
    std::int64_t firstChild = -1;
    std::int64_t port = -1;
    bool operator==(const MLHardwareRecord&) const = default;
};

// One variant of one model file: an entry of the manager's hardware list.
struct MLHardwareEntry {
    bool isThunderbolt = false;
    std::string modelName;
    std::vector<MLHardwareRecord> records;
    bool operator==(const MLHardwareEntry&) const = default;
};

using MLHardwareList = std::vector<MLHardwareEntry>;

} // namespace moorline
