#include "tools/setupimporter/INISection.h"

namespace moorline {

INISection::INISection(std::string name) : sname_(std::move(name)) {}

void INISection::insert(const std::string& key, const std::string& value) {
    std::string stored = key;
    if (stored.empty())
        stored = "UNNAMED_KEY" + std::to_string(unnamed_++);
    assignments_[stored] = value;
    orderedKeys_.push_back(std::move(stored));
}

std::optional<std::string> INISection::retrieve(const std::string& key) const {
    const auto found = assignments_.find(key);
    if (found == assignments_.end())
        return std::nullopt;
    return found->second;
}

} // namespace moorline
