#include "common/ConfigReader.h"

#include "common/JsonArrayCounter.h"
#include "common/Nesting.h"
#include "common/RVLog.h"

#include <cerrno>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <unistd.h>

namespace moorline {

namespace {

void unreadable(const std::string& reason) {
    RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization Error: %s", reason.c_str());
}

} // namespace

std::optional<std::string> ConfigReader::bytes() const {
    std::string bytes, error;
    switch (DataFile::read(path_, bytes, &error, DataFile::kMaxBytes, notice_)) {
    case DataFile::Status::Done:
        return bytes;
    case DataFile::Status::Failed:
        unreadable(error);
        return std::nullopt;
    case DataFile::Status::Missing:
    case DataFile::Status::Link:
        break;
    }
    return std::nullopt;
}

std::optional<PropertyListDocument> ConfigReader::readPlistDocument() const {
    const auto content = bytes();
    if (!content)
        return std::nullopt;
    std::string error;
    auto document = PropertyListDocument::parse(*content, &error);
    if (!document)
        unreadable(error);
    return document;
}

std::optional<Json> ConfigReader::readPlist() const {
    auto document = readPlistDocument();
    if (!document)
        return std::nullopt;
    return document->value();
}

std::optional<Json> ConfigReader::read() const {
    const auto content = bytes();
    if (!content)
        return std::nullopt;
    // A value nested this deeply would overflow the stack of whoever writes it out again.
    if (!Nesting::jsonWithin(*content)) {
        unreadable("JSON text nested more than " + std::to_string(Nesting::kMaxDepth) +
                   " levels deep");
        return std::nullopt;
    }
    try {
        return Json::parse(*content);
    } catch (const Json::exception& e) {
        unreadable(e.what());
        return std::nullopt;
    }
}

bool ConfigReader::readArrayElements(const std::function<void(Json&& element)>& element) const {
    FileDescriptor fd;
    std::string error;
    switch (DataFile::open(path_, fd, &error, DataFile::kMaxBytes, notice_)) {
    case DataFile::Status::Done:
        break;
    case DataFile::Status::Failed:
        unreadable(error);
        return false;
    case DataFile::Status::Missing:
    case DataFile::Status::Link:
        return false;
    }
    // The buffer owns the descriptor from here on and closes it.
    __gnu_cxx::stdio_filebuf<char> buffer(fd.release(), std::ios::in);
    std::istream in(&buffer);
    bool array = false;
    // Thrown out of the parse when the text nests deeper than any reader may follow: the
    // parser itself keeps its own stack, but whoever writes such an element out again recurses.
    struct TooDeep {};
    const Json::parser_callback_t take = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > Nesting::kMaxDepth)
            throw TooDeep{};
        if (depth == 0) {
            array = array || event == Json::parse_event_t::array_start;
            return true;
        }
        if (!array || depth != 1)
            return true;
        // The end of an element: an object, an array or a single value.
        if (event != Json::parse_event_t::object_end && event != Json::parse_event_t::array_end &&
            event != Json::parse_event_t::value)
            return true;
        element(std::move(parsed));
        return false; // not kept in the result
    };
    try {
        const Json rest = Json::parse(in, take); // an empty array once the elements left
    } catch (const Json::exception& e) {
        unreadable(e.what());
        return false;
    } catch (const TooDeep&) {
        unreadable("JSON text nested more than " + std::to_string(Nesting::kMaxDepth) +
                   " levels deep");
        return false;
    }
    return array;
}

std::optional<std::size_t> ConfigReader::countArrayElements() const {
    FileDescriptor fd;
    if (DataFile::open(path_, fd, nullptr, DataFile::kMaxBytes, notice_) != DataFile::Status::Done)
        return std::nullopt;
    JsonArrayCounter counter;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        counter.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return counter.count();
}

} // namespace moorline
