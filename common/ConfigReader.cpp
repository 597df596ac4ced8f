#include "common/ConfigReader.h"

#include "common/Nesting.h"
#include "common/RVLog.h"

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

} // namespace moorline
