#pragma once

#include <string>
#include <string_view>

namespace moorline {

// The text form of a one-dimensional SQL array ("{"a","b",NULL}"), to pass many values of a
// column as one statement parameter. Every element is quoted with its quotes and backslashes
// escaped, so no element can end early or change the array's shape.
class PostgresArray {
public:
    void add(std::string_view element);
    void addNull();
    // The array's text; the builder is empty afterwards.
    std::string take();

private:
    void separate();
    std::string text_ = "{";
};

} // namespace moorline
