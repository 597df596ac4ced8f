#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace moorline {

// Counts the elements of a JSON array, fed piece by piece, without parsing them: a scan of the
// structure (brackets, braces, commas and strings) that skips over the values. On text that
// parses as an array it gives that array's size; text that is not structured as one array
// gives none. For a count of a large file that must cost far less than its parse.
class JsonArrayCounter {
public:
    void feed(std::string_view bytes);
    // The count, once the whole text was fed.
    std::optional<std::size_t> count() const;

private:
    void step(char c);

    std::size_t count_ = 0;
    std::size_t depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool valueStart_ = false;
    bool ended_ = false;
    bool broken_ = false;
    bool stopped_ = false;
};

} // namespace moorline
