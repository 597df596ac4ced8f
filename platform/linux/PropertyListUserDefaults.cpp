#include "platform/linux/PropertyListUserDefaults.h"

#include "common/DataDirectoryRights.h"
#include "common/DataFile.h"
#include "common/PropertyList.h"
#include "common/RVLog.h"

namespace moorline {

namespace {
// Only the program writes the file, but it lives in the data directory, whose files all have
// the same rights: the directory's repair would otherwise change it back and forth.
constexpr mode_t kFileMode = DataDirectoryRights::kFileMode;
// A handful of booleans; anything larger is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;
} // namespace

PropertyListUserDefaults::PropertyListUserDefaults(std::string path)
    : path_(std::move(path)), values_(Json::object()) {
    std::string bytes;
    if (DataFile::read(path_, bytes, nullptr, kMaxFileBytes, &link_) != DataFile::Status::Done)
        return;
    auto parsed = parsePropertyList(bytes);
    if (parsed && parsed->is_object())
        values_ = std::move(*parsed);
}

bool PropertyListUserDefaults::boolForKey(const std::string& key) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() && it->get<bool>();
}

void PropertyListUserDefaults::setBool(bool value, const std::string& key) {
    values_[key] = value;
    std::string error;
    const auto xml = toXmlPropertyList(values_, &error);
    // A link in the file's place has been reported by the writer.
    const auto status =
        xml ? DataFile::write(path_, *xml, kFileMode, &error, &link_) : DataFile::Status::Failed;
    if (status == DataFile::Status::Failed)
        RVLogTagWarn(kRVLogTagMonitor, "Cannot save user defaults %s: %s", path_.c_str(),
                     error.c_str());
}

} // namespace moorline
