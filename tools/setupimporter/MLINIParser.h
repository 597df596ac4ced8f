#pragma once

#include "common/Json.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace moorline {

class INIParser;

// Reads the setup file: the values of the section "val", keyed by setup key as spelled in
// setupKeys(), with "parse failed" on standard output when the file cannot be read.
class MLINIParser {
public:
    // The keys the setup file may set, in the order they are collected.
    static const std::vector<const char*>& setupKeys();

    // A dictionary of the setup keys found (values as text), or none when parsing failed.
    std::optional<Json> parseINIFileAtPath(const char* path) const;
    // Same, over a stream the caller opened (null: it could not be opened); path names it in
    // the failure message.
    std::optional<Json> parseINIFile(std::FILE* file, const char* path) const;

    // True for a string starting with T, t, Y, y or a decimal digit; false for anything else.
    static bool caseToBool(const Json& object);

private:
    std::optional<Json> collect(const INIParser& parser, std::int32_t result,
                                const char* path) const;
};

} // namespace moorline
