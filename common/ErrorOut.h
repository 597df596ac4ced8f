#pragma once

#include <string>

namespace moorline {

// For functions that report a failure through an optional "std::string* error": sets the text
// when the caller asked for it and returns false.
inline bool fail(std::string* error, const std::string& text) {
    if (error)
        *error = text;
    return false;
}

} // namespace moorline
