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

bool ConfigWriter::write(const Json& object) const {
    if (!isContainer(object))
        return false;
    std::string text;
    try {
        // Strict: text that is not UTF-8 is a failure, not silently altered.
        text = object.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& e) {
        RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization fail: %s", e.what());
        return false;
    }
    text.push_back('\n');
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

} // namespace moorline
