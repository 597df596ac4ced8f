/*
 * Turns a received record frame into a database row. fromReceived() streams the payload through
 * RecordFields, which gathers the fields or refuses the record, then fills the columns and works
 * out the key from the sender name and the lasting fields. Only a payload of the wrong form
 * rejects a record; a missing field, an unusable time stamp or an unusable address just leaves its
 * column empty, and the payload is kept whole in any case.
 */
#include "tools/loghost/FleetRecord.h"

#include "common/Json.h"
#include "common/Utf8Text.h"
#include "monitor/eventlog/SocketData.h"
#include "tools/loghost/LogHost.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <map>

namespace moorline {

namespace {

// Version of the key's make-up, hashed with it: a later change of the make-up cannot produce
// the keys of this one.
constexpr const char* kKeyVersion = "moorline-record-key-1";

// Reads a record without building a document: only a flat object of texts gets through, so
// nesting depth and odd values are refused before they cost anything.
class RecordFields : public nlohmann::json_sax<Json> {
public:
    // Complete only when the parse succeeded; after a refusal it holds the fields read up to that
    // point.
    std::map<std::string, std::string> fields;
    // Keeps the first reason only, as later ones could be mere consequences of it.
    std::string problem;

    bool null() override { return refuseValue(); }
    bool boolean(bool) override { return refuseValue(); }
    bool number_integer(number_integer_t) override { return refuseValue(); }
    bool number_unsigned(number_unsigned_t) override { return refuseValue(); }
    bool number_float(number_float_t, const string_t&) override { return refuseValue(); }
    bool binary(binary_t&) override { return refuseValue(); }
    bool start_object(std::size_t) override {
        // Lets in the outermost object only: {"a":{}} is refused at the second brace, when the
        // depth is already 1.
        if (depth_ > 0)
            return refuseValue();
        ++depth_;
        return true;
    }
    bool end_object() override {
        --depth_;
        return true;
    }
    bool start_array(std::size_t) override { return refuseValue(); }
    bool end_array() override { return true; }
    bool key(string_t& text) override {
        // PostgreSQL can store a NUL neither in text nor in jsonb, so it is refused here with a
        // clear reason instead of failing at the insertion.
        if (text.find('\0') != std::string::npos)
            return refuse("a key holds a NUL character");
        key_ = text;
        return true;
    }
    bool string(string_t& text) override {
        // A text outside an object, as in a payload of just "abc", has no key to be stored under.
        if (depth_ == 0)
            return refuseValue();
        if (text.find('\0') != std::string::npos)
            return refuse("the value of \"" + key_ + "\" holds a NUL character");
        fields[key_] = text; // a repeated key keeps its last value, as jsonb does
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        if (problem.empty())
            problem = std::string("not JSON: ") + error.what();
        return false;
    }

private:
    bool refuseValue() {
        // Depth 0 means that the payload itself is the wrong kind of value; deeper, it is the
        // value of a field.
        return refuse(depth_ == 0 ? "not a JSON object" : "a value is not a text");
    }
    bool refuse(std::string reason) {
        if (problem.empty())
            problem = std::move(reason);
        return false;
    }

    int depth_ = 0;
    std::string key_;
};

// Keeps a missing field (none) apart from one that is present but empty (an empty text).
std::optional<std::string> field(const std::map<std::string, std::string>& fields,
                                 const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return std::nullopt;
    return it->second;
}

std::string sha256(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
    // Raw bytes and not hex digits: the digest can contain zero bytes, so the length has to be
    // passed.
    return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

// The name frame's text as a database text: valid UTF-8 without NUL characters.
std::string storableName(const std::string& name) {
    std::string text = Utf8Text::valid(name);
    // NUL is valid UTF-8 and so needs its own step. Each one becomes the three bytes of U+FFFD,
    // which contain no NUL, so searching on from the same position ends.
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at))
        text.replace(at, 1, "\xEF\xBF\xBD");
    return text;
}

// The connection's address as the database's inet type reads it: an IPv6 zone ("%eth0") is
// dropped, anything that is not an address gives none.
std::optional<std::string> storableAddress(const std::string& address) {
    // "fe80::1%eth0" becomes "fe80::1"; without a zone, find() gives npos and substr() keeps the
    // whole text.
    const std::string plain = address.substr(0, address.find('%'));
    in6_addr parsed{};
    if (inet_pton(AF_INET, plain.c_str(), &parsed) == 1 ||
        inet_pton(AF_INET6, plain.c_str(), &parsed) == 1)
        return plain;
    return std::nullopt;
}

// Does no bounds check: from + count must lie within the text, which databaseTimeStamp() ensures
// by comparing the length first.
bool isDigits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Expects digits that were already checked; with at most four of them, as used here, the value
// cannot overflow.
int number(const std::string& text, std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

std::optional<std::string> FleetRecord::databaseTimeStamp(const std::string& text) {
    // yyyy/MM/dd-HH:mm:ss.SSS
    static constexpr std::string_view kShape = "dddd/dd/dd-dd:dd:dd.ddd";
    if (text.size() != kShape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // A "d" in the shape stands for a digit; any other character must match exactly. After
        // this loop the fixed positions used below are known to hold digits.
        if (kShape[i] == 'd' ? !isDigits(text, i, 1) : text[i] != kShape[i])
            return std::nullopt;
    }
    const int year = number(text, 0, 4);
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(number(text, 5, 2)),
                                           std::chrono::day(number(text, 8, 2))};
    // ok() knows month lengths and leap years, so 2023/02/29 is refused. It accepts year 0, which
    // PostgreSQL does not have, hence the separate test. A leap second, 60, is refused too.
    if (year < 1 || !date.ok() || number(text, 11, 2) > 23 || number(text, 14, 2) > 59 ||
        number(text, 17, 2) > 59)
        return std::nullopt;
    char out[32];
    // The precisions cut each part out of the text: "2024/03/05-14:07:09.250" becomes "2024-03-05
    // 14:07:09.250".
    std::snprintf(out, sizeof out, "%.4s-%.2s-%.2s %.2s:%.2s:%.2s.%.3s", text.c_str(),
                  text.c_str() + 5, text.c_str() + 8, text.c_str() + 11, text.c_str() + 14,
                  text.c_str() + 17, text.c_str() + 20);
    return std::string(out);
}

std::optional<FleetRecord> FleetRecord::fromReceived(const LogHostRecord& received,
                                                     std::string* error) {
    RecordFields reader;
    if (!Json::sax_parse(received.payload, &reader) || !reader.problem.empty()) {
        if (error)
            *error = reader.problem.empty() ? "not a JSON object" : reader.problem;
        return std::nullopt;
    }
    FleetRecord row;
    row.receivedAt = received.receivedAt;
    row.senderAddress = storableAddress(received.peerAddress);
    row.senderName = storableName(received.computerName);
    const auto& fields = reader.fields;
    row.type = field(fields, "Type");
    // A stamp that is not a real time leaves the column empty; the original text survives in the
    // stored payload.
    if (const auto stamp = field(fields, "Time_Stamp"))
        row.timeStamp = databaseTimeStamp(*stamp);
    row.uniqueDockName = field(fields, "Unique_Dock_Name");
    row.computerName = field(fields, "Computer_Name");
    row.userName = field(fields, "User_Name");
    if (fields.contains(kUploadRecordIDKey)) {
        // Built from a sorted map, so the order of the fields in the payload does not change the
        // key. It is a copy, and the erased fields remain in the columns.
        Json lasting(fields);
        lasting.erase("Time_Stamp");
        lasting.erase("User_Name");
        lasting.erase("Computer_Name");
        // Dumping one array keeps the version, name and fields apart by JSON quoting, so no shift
        // of characters between them gives the same input. dump() throws on invalid UTF-8, so the
        // name used must be the one cleaned by storableName(). Changing anything here gives
        // re-sent records new keys and stores them twice.
        row.key = sha256(Json::array({kKeyVersion, row.senderName, std::move(lasting)}).dump());
    }
    row.record = received.payload;
    row.recordId = field(fields, kUploadRecordIDKey);
    return row;
}

} // namespace moorline
