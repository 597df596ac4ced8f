#pragma once

#include "common/Json.h"

#include <optional>
#include <string>

namespace moorline {

// Reads one file as a property list or as JSON. Missing file: none. Unparsable: a Warn line
// (tag 4) and none.
class ConfigReader {
public:
    explicit ConfigReader(std::string path) : path_(std::move(path)) {}
    std::optional<Json> readPlist() const;
    std::optional<Json> read() const;

private:
    std::string path_;
};

} // namespace moorline
