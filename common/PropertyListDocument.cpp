#include "common/PropertyListDocument.h"

#include "common/Nesting.h"
#include "common/Utf8Text.h"

#include <plist/plist.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace moorline {

namespace {

// Deeper nesting than any file of the suite needs is refused rather than recursed into.
constexpr int kMaxDepth = Nesting::kMaxDepth;
// libplist counts dates in seconds since 2001-01-01 00:00:00 UTC.
constexpr std::int64_t kAppleEpochOffset = 978307200;

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

std::string base64(const char* data, uint64_t length) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(((length + 2) / 3) * 4);
    for (uint64_t i = 0; i < length; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        out.push_back(table[(triple >> 18) & 63]);
        out.push_back(table[(triple >> 12) & 63]);
        out.push_back(i + 1 < length ? table[(triple >> 6) & 63] : '=');
        out.push_back(i + 2 < length ? table[triple & 63] : '=');
    }
    return out;
}

std::string isoDate(int32_t seconds) {
    const std::time_t unixTime = static_cast<std::time_t>(seconds + kAppleEpochOffset);
    std::tm utc{};
    if (!::gmtime_r(&unixTime, &utc))
        return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// libplist aborts (an assertion) when it hands out a string or key holding a NUL character,
// which a binary property list can encode. Such lists are refused before they are parsed. Only
// the string objects are looked at; everything else is left to libplist's own checks.
bool binaryHasStringWithNul(std::string_view bytes) {
    constexpr size_t kTrailer = 32;
    if (bytes.size() < 8 + kTrailer || bytes.substr(0, 8) != "bplist00")
        return false;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    auto readBigEndian = [&](size_t at, size_t width, uint64_t& value) {
        if (width == 0 || width > 8 || at > size || size - at < width)
            return false;
        value = 0;
        for (size_t i = 0; i < width; ++i)
            value = (value << 8) | data[at + i];
        return true;
    };
    const unsigned char* trailer = data + size - kTrailer;
    const size_t offsetSize = trailer[6];
    uint64_t count = 0, tableOffset = 0;
    readBigEndian(size - kTrailer + 8, 8, count);
    readBigEndian(size - kTrailer + 24, 8, tableOffset);
    if (offsetSize == 0 || offsetSize > 8 || tableOffset >= size || count > size)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t offset = 0;
        if (!readBigEndian(tableOffset + i * offsetSize, offsetSize, offset) || offset >= size)
            continue;
        const unsigned char marker = data[offset];
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6)
            continue;
        uint64_t length = marker & 0x0F;
        size_t start = offset + 1;
        if (length == 0x0F) {
            if (start >= size || (data[start] >> 4) != 0x1)
                continue;
            const size_t width = size_t{1} << (data[start] & 0x0F);
            if (!readBigEndian(start + 1, width, length))
                continue;
            start += 1 + width;
        }
        const uint64_t unit = kind == 0x5 ? 1 : 2;
        if (start > size || length > (size - start) / unit)
            continue;
        for (uint64_t c = 0; c < length; ++c) {
            const size_t at = start + c * unit;
            if (data[at] == 0 && (unit == 1 || data[at + 1] == 0))
                return true;
        }
    }
    return false;
}

bool toJson(plist_t node, int depth, Json& out, std::string* error) {
    if (depth > kMaxDepth) {
        if (error)
            *error = "property list nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = value != 0;
        return true;
    }
    case PLIST_UINT: {
        // libplist keeps every integer as 64 bits; the upper half of the range holds negative
        // numbers (two's complement), which is what property lists written by people mean.
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        if (value > static_cast<uint64_t>(INT64_MAX))
            out = static_cast<int64_t>(value);
        else
            out = value;
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out = value;
        return true;
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        out = value ? std::string(value, length) : std::string();
        return true;
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        out = isoDate(seconds);
        return true;
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        out = base64(value, value ? length : 0);
        std::free(value);
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out = value;
        return true;
    }
    case PLIST_ARRAY: {
        out = Json::array();
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            Json item;
            plist_t child = plist_array_get_item(node, i);
            if (!child || !toJson(child, depth + 1, item, error))
                return false;
            out.push_back(std::move(item));
        }
        return true;
    }
    case PLIST_DICT: {
        out = Json::object();
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        if (!iter)
            return true;
        bool ok = true;
        for (;;) {
            // The key is fetched from its own node: a damaged binary list can hold a key node
            // of another type, which libplist's key accessor would abort on.
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            plist_t keyNode = plist_dict_item_get_key(value);
            if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                if (error)
                    *error = "dictionary key is not a string";
                ok = false;
                break;
            }
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            Json item;
            ok = key && toJson(value, depth + 1, item, error);
            if (ok)
                out[std::string(key)] = std::move(item);
            std::free(key);
            if (!ok)
                break;
        }
        std::free(iter);
        return ok;
    }
    default:
        if (error)
            *error = "unsupported property-list value";
        return false;
    }
}

PlistPtr fromJson(const Json& value, int depth, std::string* error) {
    if (depth > kMaxDepth) {
        if (error)
            *error = "value nested too deeply";
        return nullptr;
    }
    switch (value.type()) {
    case Json::value_t::boolean:
        return PlistPtr(plist_new_bool(value.get<bool>() ? 1 : 0));
    case Json::value_t::number_unsigned:
        return PlistPtr(plist_new_uint(value.get<uint64_t>()));
    case Json::value_t::number_integer:
        return PlistPtr(plist_new_uint(static_cast<uint64_t>(value.get<int64_t>())));
    case Json::value_t::number_float:
        return PlistPtr(plist_new_real(value.get<double>()));
    case Json::value_t::string:
        return PlistPtr(
            plist_new_string(Utf8Text::forXml(value.get_ref<const std::string&>()).c_str()));
    case Json::value_t::binary: {
        const auto& bytes = value.get_binary();
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case Json::value_t::array: {
        PlistPtr array(plist_new_array());
        for (const auto& item : value) {
            if (item.is_null())
                continue;
            PlistPtr child = fromJson(item, depth + 1, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case Json::value_t::object: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.items()) {
            if (item.is_null())
                continue;
            PlistPtr child = fromJson(item, depth + 1, error);
            if (!child)
                return nullptr;
            plist_dict_set_item(dict.get(), Utf8Text::forXml(key).c_str(), child.release());
        }
        return dict;
    }
    default:
        if (error)
            *error = "a null value has no property-list form";
        return nullptr;
    }
}

// A copy of a node read from a file, its strings and keys made fit for XML.
PlistPtr copyForXml(plist_t node, int depth, std::string* error) {
    if (depth > kMaxDepth) {
        if (error)
            *error = "property list nested too deeply";
        return nullptr;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        return PlistPtr(plist_new_string(
            Utf8Text::forXml(std::string_view(value ? value : "", value ? length : 0)).c_str()));
    }
    case PLIST_ARRAY: {
        PlistPtr array(plist_new_array());
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i) {
            PlistPtr child = copyForXml(plist_array_get_item(node, i), depth + 1, error);
            if (!child)
                return nullptr;
            plist_array_append_item(array.get(), child.release());
        }
        return array;
    }
    case PLIST_DICT: {
        // The document passed toJson, so every key node is a key.
        PlistPtr dict(plist_new_dict());
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool ok = true;
        while (iter && ok) {
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            char* key = nullptr;
            plist_get_key_val(plist_dict_item_get_key(value), &key);
            PlistPtr child = copyForXml(value, depth + 1, error);
            ok = key && child;
            if (ok)
                plist_dict_set_item(dict.get(), Utf8Text::forXml(key).c_str(), child.release());
            std::free(key);
        }
        std::free(iter);
        if (!ok)
            return nullptr;
        return dict;
    }
    default:
        return PlistPtr(plist_copy(node));
    }
}

// The node tree for value: where value still equals read (the JSON form of node), the node
// itself; inside dictionaries and arrays part by part; everything else from value.
PlistPtr merge(plist_t node, const Json* read, const Json& value, int depth, std::string* error) {
    if (!node || !read)
        return fromJson(value, depth, error);
    if (*read == value)
        return copyForXml(node, depth, error);
    if (depth > kMaxDepth) {
        if (error)
            *error = "value nested too deeply";
        return nullptr;
    }
    const plist_type type = plist_get_node_type(node);
    if (value.is_object() && read->is_object() && type == PLIST_DICT) {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : value.items()) {
            if (item.is_null())
                continue;
            const auto before = read->find(key);
            plist_t child =
                before != read->end() ? plist_dict_get_item(node, key.c_str()) : nullptr;
            PlistPtr merged = merge(child, child ? &*before : nullptr, item, depth + 1, error);
            if (!merged)
                return nullptr;
            plist_dict_set_item(dict.get(), Utf8Text::forXml(key).c_str(), merged.release());
        }
        return dict;
    }
    if (value.is_array() && read->is_array() && type == PLIST_ARRAY) {
        PlistPtr array(plist_new_array());
        const uint32_t size = plist_array_get_size(node);
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i].is_null())
                continue;
            plist_t child = i < size && i < read->size()
                                ? plist_array_get_item(node, static_cast<uint32_t>(i))
                                : nullptr;
            PlistPtr merged =
                merge(child, child ? &(*read)[i] : nullptr, value[i], depth + 1, error);
            if (!merged)
                return nullptr;
            plist_array_append_item(array.get(), merged.release());
        }
        return array;
    }
    return fromJson(value, depth, error);
}

} // namespace

void PropertyListDocument::NodeFree::operator()(void* node) const {
    plist_free(static_cast<plist_t>(node));
}

PropertyListDocument::PropertyListDocument() = default;
PropertyListDocument::~PropertyListDocument() = default;
PropertyListDocument::PropertyListDocument(PropertyListDocument&&) noexcept = default;
PropertyListDocument& PropertyListDocument::operator=(PropertyListDocument&&) noexcept = default;

std::optional<PropertyListDocument> PropertyListDocument::parse(std::string_view bytes,
                                                                std::string* error) {
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        if (error)
            *error = bytes.empty() ? "empty property list" : "property list too large";
        return std::nullopt;
    }
    if (binaryHasStringWithNul(bytes)) {
        if (error)
            *error = "property list holds a string with a NUL character";
        return std::nullopt;
    }
    // libplist builds and frees its tree recursively: the nesting is measured before it sees
    // the bytes.
    if (!Nesting::propertyListWithin(bytes)) {
        if (error)
            *error = "property list nested too deeply or damaged";
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    PropertyListDocument document;
    document.root_.reset(root);
    if (!root) {
        if (error)
            *error = "not a property list";
        return std::nullopt;
    }
    if (!toJson(root, 0, document.value_, error))
        return std::nullopt;
    return document;
}

std::optional<std::string> PropertyListDocument::toXml(const Json& value,
                                                       std::string* error) const {
    if (value.is_null()) {
        if (error)
            *error = "a null value has no property-list form";
        return std::nullopt;
    }
    PlistPtr root =
        merge(static_cast<plist_t>(root_.get()), root_ ? &value_ : nullptr, value, 0, error);
    if (!root)
        return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) {
        if (error)
            *error = "property list could not be serialised";
        return std::nullopt;
    }
    // XML readers turn a raw carriage return into a line feed; as a character reference it
    // survives. libplist only writes one inside text (strings and keys), never in markup.
    std::string text;
    text.reserve(length);
    for (const char c : std::string_view(xml, length)) {
        if (c == '\r')
            text += "&#13;";
        else
            text += c;
    }
    plist_to_xml_free(xml);
    return text;
}

} // namespace moorline
