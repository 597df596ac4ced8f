#include "common/ConfigWriter.h"

#include "common/AtomicFile.h"
#include "common/PropertyList.h"
#include "common/RVLog.h"

namespace moorline {

namespace {

bool isContainer(const Json& object) {
    return object.is_object() || object.is_array();
}

} // namespace

bool ConfigWriter::writeAsPlist(const Json& object) const {
    if (!isContainer(object))
        return false;
    const auto xml = toXmlPropertyList(object);
    return xml && writeFileAtomically(path_, *xml, mode_);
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
    if (!writeFileAtomically(path_, text, mode_, &error)) {
        RVLogTagWarn(kRVLogTagMonitor, "writeToFile fail: %s", error.c_str());
        return false;
    }
    return true;
}

} // namespace moorline
