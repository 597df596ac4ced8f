#include "common/ConfigWriter.h"

#include "common/PropertyListDocument.h"
#include "common/RVLog.h"

namespace moorline {

namespace {

bool isContainer(const Json& object) {
    return object.is_object() || object.is_array();
}

} // namespace

bool ConfigWriter::writeAsPlist(const Json& object) const {
    return writeAsPlist(object, PropertyListDocument());
}

bool ConfigWriter::writeAsPlist(const Json& object, const PropertyListDocument& original) const {
    if (!isContainer(object))
        return false;
    const auto xml = original.toXml(object);
    return xml && DataFile::write(path_, *xml, mode_, nullptr, notice_) == DataFile::Status::Done;
}

std::optional<std::string> ConfigWriter::jsonText(const Json& object) const {
    if (!isContainer(object))
        return std::nullopt;
    std::string text;
    try {
        // Strict: text that is not UTF-8 is a failure, not silently altered.
        text = object.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization fail: %s", e.what());
        return std::nullopt;
    }
    text.push_back('\n');
    return text;
}

bool ConfigWriter::writeText(const std::string& text) const {
    std::string error;
    switch (DataFile::write(path_, text, mode_, &error, notice_)) {
    case DataFile::Status::Done:
        return true;
    case DataFile::Status::Failed:
        RVLogTagWarn(kRVLogTagMonitor, "writeToFile fail: %s", error.c_str());
        return false;
    default:
        return false; // the link was reported
    }
}

void ConfigWriter::appendArrayElement(std::string& out, const Json& element) {
    const std::string text = element.dump(2, ' ', false, Json::error_handler_t::strict);
    out += "  ";
    for (const char c : text) {
        out.push_back(c);
        if (c == '\n') // JSON text holds line breaks only between its tokens
            out += "  ";
    }
}

bool ConfigWriter::write(const Json& object) const {
    const auto text = jsonText(object);
    return text && writeText(*text);
}

bool ConfigWriter::writeIfChanged(const Json& object) const {
    const auto text = jsonText(object);
    if (!text)
        return false;
    // One byte more than the new text is enough to tell a longer file apart.
    std::string onDisk;
    switch (DataFile::read(path_, onDisk, nullptr, text->size() + 1, notice_)) {
    case DataFile::Status::Done:
        if (onDisk == *text)
            return true;
        break;
    case DataFile::Status::Link:
        return false; // reported by the read; the write would refuse it as well
    default:
        break;
    }
    return writeText(*text);
}

} // namespace moorline
