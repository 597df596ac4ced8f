/*
 * Splits an index text once, in the constructor, into a date line and numbered model lines; the
 * other methods check the date's form and whether a name can serve as a file name in the model
 * directory.
 */
#include "monitor/dock/MLModelIndex.h"

#include <cctype>

namespace moorline {

namespace {

// Digits from position, at least min and at most max of them; the position after them.
bool digits(const std::string& text, std::size_t& position, std::size_t min, std::size_t max) {
    std::size_t count = 0;
    while (position < text.size() && count < max &&
           std::isdigit(static_cast<unsigned char>(text[position]))) {
        ++position;
        ++count;
    }
    return count >= min;
}

} // namespace

MLModelIndex::MLModelIndex(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] != '\n') {
            bareCarriageReturns_ = true;
            break;
        }
    }
    std::size_t number = 1;
    // The end is tested after the line is stored, so an empty text still gives an empty date line,
    // and a final "\n" gives one more, empty, model line.
    for (std::size_t start = 0;; ++number) {
        const std::size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::erase(line, '\r');
        if (number == 1)
            dateLine_ = std::move(line);
        else
            modelLines_.push_back({number, std::move(line)});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

bool MLModelIndex::hasDate() const {
    // The updater reads the date with the pattern yyyy.MM.dd, which also takes one-digit
    // months and days.
    std::size_t position = 0;
    // Only digit counts are checked, so 9999.99.99 passes; digits() moves position, which makes
    // the order of these tests matter.
    return digits(dateLine_, position, 4, 4) && position < dateLine_.size() &&
           dateLine_[position++] == '.' && digits(dateLine_, position, 1, 2) &&
           position < dateLine_.size() && dateLine_[position++] == '.' &&
           digits(dateLine_, position, 1, 2) && position == dateLine_.size();
}

bool MLModelIndex::isModelBaseName(const std::string& name) {
    // The length 2 keeps the NUL in the searched set; without it the literal would end at "/".
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

} // namespace moorline
