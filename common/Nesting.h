#pragma once

#include "common/Json.h"

#include <cstdint>
#include <string_view>

namespace moorline {

// How deeply a text nests, measured before it reaches a parser or a tree that recurses once
// per level: libplist parses and frees recursively, and nlohmann's dump, copy and comparison
// recurse too, so a file a few megabytes long could otherwise exhaust the stack of whoever
// reads it. Every reader of JSON and property lists passes through here; the measurement is a
// single pass with no recursion, and stops as soon as the limit is passed.
class Nesting {
public:
    // Deeper nesting of arrays and dictionaries than any file of the suite needs.
    static constexpr int kMaxDepth = 256;

    // Whether the JSON text nests arrays and objects no deeper than limit (strings skipped).
    static bool jsonWithin(std::string_view text, int limit = kMaxDepth);
    // Objects of a binary property list as libplist builds them: it makes an object anew for
    // every reference to it, so a few hundred bytes of shared references can stand for
    // billions of nodes. A model file holds a few hundred; at a million, a file of under a
    // kilobyte took half a gigabyte and a second to read and write back.
    static constexpr std::uint64_t kMaxBinaryNodes = 1u << 16;

    // Whether a property list (binary, or else XML) nests arrays and dictionaries no deeper
    // than limit, and a binary one builds no more than kMaxBinaryNodes nodes. A binary list
    // whose containers refer in a circle, or that cannot be read, is not within any limit.
    static bool propertyListWithin(std::string_view bytes, int limit = kMaxDepth);

    // The JSON value of text, or a discarded value when it is not JSON or nests too deeply.
    static Json parseJson(std::string_view text, int limit = kMaxDepth);

private:
    static bool xmlWithin(std::string_view text, int limit);
    static bool binaryWithin(std::string_view bytes, int limit);
};

} // namespace moorline
