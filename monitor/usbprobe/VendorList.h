#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace moorline {

// Vendor names by vendor ID (decimal text), from the "USBVendors.txt" resource:
// "decimal id|name" lines; a later line for the same ID wins; other fields are ignored.
class VendorList {
public:
    // The process's table, read once on first use from resourcePath(). It exists (empty)
    // even when the file cannot be read, so the file is read at most once per process.
    static VendorList& sharedInstance();

    static VendorList fromText(const std::string& text);
    // Reads the file; an unreadable or missing file gives an empty table and a log line.
    static VendorList fromFile(const std::string& path);

    // Where the program's resource lives: "USBVendors.txt" in the suite's resource directory.
    static std::optional<std::string> resourcePath();

    // The name, or "unknown vendor".
    std::string nameForVendor(const std::string& vendorIdDecimal) const;
    std::size_t size() const { return names_.size(); }

private:
    std::unordered_map<std::string, std::string> names_;
};

} // namespace moorline
