#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// One section of an INI file: its keys (upper-cased by the reader) with their value texts, and
// the keys in the order of their lines.
class INISection {
public:
    explicit INISection(std::string name);

    const std::string& sname() const { return sname_; }
    const std::map<std::string, std::string>& assignments() const { return assignments_; }
    void setAssignments(std::map<std::string, std::string> assignments) {
        assignments_ = std::move(assignments);
    }
    std::int32_t unnamed() const { return unnamed_; }
    // Every key in line order; a key given twice appears twice.
    const std::vector<std::string>& allKeys() const { return orderedKeys_; }

    // An empty key is stored as "UNNAMED_KEY<n>", n counting the empty keys seen so far.
    void insert(const std::string& key, const std::string& value);
    std::optional<std::string> retrieve(const std::string& key) const;

private:
    std::string sname_;
    std::map<std::string, std::string> assignments_;
    std::int32_t unnamed_ = 0;
    std::vector<std::string> orderedKeys_;
};

} // namespace moorline
