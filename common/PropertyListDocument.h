#pragma once

#include "common/Json.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moorline {

// A property list as read: its JSON form, which the suite works with, and the nodes it came
// from. JSON cannot hold every property-list type (dates become their ISO 8601 text, data its
// base64 text, integers above the signed 64-bit range negative numbers), so a rewrite takes
// every part whose JSON form is still what was read from the original nodes: values the suite
// does not touch keep their type and value.
//
// What is written is always well-formed XML: bytes that are not UTF-8 become U+FFFD, and
// characters XML 1.0 cannot carry at all (control characters other than tab, line feed and
// carriage return; U+FFFE, U+FFFF) are dropped, in strings and in keys. A carriage return is
// written as a character reference, which XML readers keep (a raw one reads as a line feed).
//
// Input is untrusted: any bytes give a document or an error, never a crash.
class PropertyListDocument {
public:
    // Nothing read: everything is written from its JSON form.
    PropertyListDocument();
    ~PropertyListDocument();
    PropertyListDocument(PropertyListDocument&&) noexcept;
    PropertyListDocument& operator=(PropertyListDocument&&) noexcept;

    // XML or binary property list.
    static std::optional<PropertyListDocument> parse(std::string_view bytes,
                                                     std::string* error = nullptr);

    const Json& value() const { return value_; }

    // XML property list of value (null values are left out of dictionaries and arrays).
    std::optional<std::string> toXml(const Json& value, std::string* error = nullptr) const;

private:
    struct NodeFree {
        void operator()(void* node) const;
    };

    std::unique_ptr<void, NodeFree> root_;
    Json value_;
};

} // namespace moorline
