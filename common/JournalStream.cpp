#include "common/JournalStream.h"

#include <charconv>
#include <cstdlib>
#include <sys/stat.h>

namespace moorline {

namespace {

template <typename Number> bool parseWhole(std::string_view text, Number& number) {
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool JournalStream::matches(std::string_view value, dev_t device, ino_t inode) {
    const auto colon = value.find(':');
    if (colon == std::string_view::npos)
        return false;
    unsigned long long namedDevice = 0;
    unsigned long long namedInode = 0;
    return parseWhole(value.substr(0, colon), namedDevice) &&
           parseWhole(value.substr(colon + 1), namedInode) &&
           namedDevice == static_cast<unsigned long long>(device) &&
           namedInode == static_cast<unsigned long long>(inode);
}

bool JournalStream::isJournal(int fd) {
    const char* value = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    return value && ::fstat(fd, &status) == 0 && matches(value, status.st_dev, status.st_ino);
}

std::string JournalStream::prefixed(LogPriority priority, std::string_view text) {
    const std::string prefix = "<" + std::to_string(static_cast<int>(priority)) + ">";
    std::string result;
    result.reserve(text.size() + prefix.size());
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        result += prefix;
        result += text.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos)
            break;
        result += '\n';
        start = end + 1;
    }
    return result;
}

} // namespace moorline
