#include "tools/loghost/PostgresArray.h"

namespace moorline {

void PostgresArray::separate() {
    if (text_.size() > 1)
        text_ += ',';
}

void PostgresArray::add(std::string_view element) {
    separate();
    text_ += '"';
    for (const char c : element) {
        if (c == '"' || c == '\\')
            text_ += '\\';
        text_ += c;
    }
    text_ += '"';
}

void PostgresArray::addNull() {
    separate();
    text_ += "NULL";
}

std::string PostgresArray::take() {
    std::string text = std::move(text_);
    text += '}';
    text_ = "{";
    return text;
}

} // namespace moorline
