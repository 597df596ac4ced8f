#pragma once

#include "common/Json.h"

#include <string>
#include <sys/types.h>

namespace moorline {

// Writes a dictionary or an array as an XML property list or as pretty-printed UTF-8 JSON,
// always by atomic replacement. Anything else is refused (false).
class ConfigWriter {
public:
    explicit ConfigWriter(std::string path, mode_t mode = 0664)
        : path_(std::move(path)), mode_(mode) {}
    bool writeAsPlist(const Json& object) const;
    bool write(const Json& object) const;

private:
    std::string path_;
    mode_t mode_;
};

} // namespace moorline
