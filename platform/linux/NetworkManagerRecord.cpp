#include "platform/linux/NetworkManagerRecord.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/RVLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

namespace {

std::optional<std::string> textAt(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// The directory exists, is no link, belongs to this process's user and nobody else may write
// into it; it is created so when missing.
bool privateDirectory(const std::string& directory, bool create) {
    if (create) {
        std::error_code ignored; // a missing parent shows in mkdir's answer
        std::filesystem::create_directories(std::filesystem::path(directory).parent_path(),
                                            ignored);
    }
    if (create && ::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        RVLogTagAlert(kRVLogTagMonitor, "%s cannot be created: %s", directory.c_str(),
                      std::strerror(errno));
        return false;
    }
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
        RVLogTagAlert(kRVLogTagMonitor,
                      "%s is not a directory of this user alone; NetworkManager changes are not "
                      "recorded there",
                      directory.c_str());
        return false;
    }
    return true;
}

} // namespace

Json NetworkManagerRecord::toJson() const {
    Json profilesJson = Json::array();
    for (const auto& profile : profiles) {
        Json entry = {
            {"device", profile.device}, {"uuid", profile.uuid}, {"filename", profile.filename}};
        entry["address"] = profile.address ? Json(*profile.address) : Json(nullptr);
        profilesJson.push_back(std::move(entry));
    }
    return {{"unmanaged", unmanaged}, {"profiles", profilesJson}};
}

NetworkManagerRecord NetworkManagerRecord::fromJson(const Json& json) {
    NetworkManagerRecord record;
    if (!json.is_object())
        return record;
    if (const auto it = json.find("unmanaged"); it != json.end() && it->is_array()) {
        for (const Json& name : *it)
            if (name.is_string() && !name.get<std::string>().empty())
                record.unmanaged.push_back(name.get<std::string>());
    }
    if (const auto it = json.find("profiles"); it != json.end() && it->is_array()) {
        for (const Json& entry : *it) {
            if (!entry.is_object())
                continue;
            const auto device = textAt(entry, "device");
            const auto uuid = textAt(entry, "uuid");
            if (!device || !uuid || device->empty() || uuid->empty())
                continue;
            record.profiles.push_back(
                {*device, *uuid, textAt(entry, "filename").value_or(""), textAt(entry, "address")});
        }
    }
    return record;
}

NetworkManagerRecord NetworkManagerRecord::load(const std::string& directory) {
    if (!privateDirectory(directory, false))
        return {};
    const auto json = ConfigReader(directory + "/" + kFileName).read();
    return json ? fromJson(*json) : NetworkManagerRecord{};
}

bool NetworkManagerRecord::save(const std::string& directory, const NetworkManagerRecord& record) {
    const std::string path = directory + "/" + kFileName;
    if (record.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            RVLogTagAlert(kRVLogTagMonitor, "%s cannot be removed: %s", path.c_str(),
                          std::strerror(errno));
            return false;
        }
        return true;
    }
    return privateDirectory(directory, true) && ConfigWriter(path, 0600).write(record.toJson());
}

} // namespace moorline
