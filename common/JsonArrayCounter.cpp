#include "common/JsonArrayCounter.h"

namespace moorline {

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

void JsonArrayCounter::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (broken_ || stopped_)
            return;
        step(c);
    }
}

std::optional<std::size_t> JsonArrayCounter::count() const {
    if (broken_ || !ended_ || inString_)
        return std::nullopt;
    return count_;
}

void JsonArrayCounter::step(char c) {
    if (inString_) {
        if (escaped_)
            escaped_ = false;
        else if (c == '\\')
            escaped_ = true;
        else if (c == '"')
            inString_ = false;
        return;
    }
    if (blank(c))
        return;
    if (c == '\0') {
        stopped_ = true; // where the JSON reader, too, takes the text to end
        return;
    }
    if (ended_ || (depth_ == 0 && c != '[')) {
        broken_ = true; // text after the array, or not an array at all
        return;
    }
    if (depth_ == 1 && c != ',' && c != ']' && valueStart_) {
        ++count_;
        valueStart_ = false;
    }
    switch (c) {
    case '"':
        inString_ = true;
        break;
    case '[':
    case '{':
        if (++depth_ == 1)
            valueStart_ = true;
        break;
    case ']':
    case '}':
        ended_ = --depth_ == 0;
        break;
    case ',':
        if (depth_ == 1)
            valueStart_ = true;
        break;
    default:
        break;
    }
}

} // namespace moorline
