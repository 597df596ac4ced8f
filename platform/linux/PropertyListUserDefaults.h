#pragma once

#include "common/DataFile.h"
#include "common/Json.h"
#include "platform/UserDefaults.h"

#include <string>

namespace moorline {

// User defaults kept in one property list file of the program: read once when made, written
// back (atomically) on every change. A missing or unreadable file, or one that is not a
// dictionary, starts empty; values that are not booleans read as false. A symbolic link in the
// file's place is neither followed nor replaced (the values then hold for this process only).
class PropertyListUserDefaults : public UserDefaults {
public:
    explicit PropertyListUserDefaults(std::string path);

    bool boolForKey(const std::string& key) const override;
    // A failed write is logged; the value still holds for this process.
    void setBool(bool value, const std::string& key) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    Json values_;
    DataFile::LinkNotice link_;
};

} // namespace moorline
