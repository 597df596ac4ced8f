#include "common/ConfigReader.h"

#include "common/AtomicFile.h"
#include "common/PropertyList.h"
#include "common/RVLog.h"

#include <sys/stat.h>

namespace moorline {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<Json> unreadable(const std::string& reason) {
    RVLogTagWarn(kRVLogTagMonitor, "NSJSONSerialization Error: %s", reason.c_str());
    return std::nullopt;
}

} // namespace

std::optional<Json> ConfigReader::readPlist() const {
    if (!exists(path_))
        return std::nullopt;
    std::string bytes, error;
    if (!readWholeFile(path_, bytes, &error))
        return unreadable(error);
    auto value = parsePropertyList(bytes, &error);
    if (!value)
        return unreadable(error);
    return value;
}

std::optional<Json> ConfigReader::read() const {
    if (!exists(path_))
        return std::nullopt;
    std::string bytes, error;
    if (!readWholeFile(path_, bytes, &error))
        return unreadable(error);
    try {
        return Json::parse(bytes);
    } catch (const Json::exception& e) {
        return unreadable(e.what());
    }
}

} // namespace moorline
