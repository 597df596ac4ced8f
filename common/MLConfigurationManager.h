#pragma once

#include "common/DataFile.h"
#include "common/Json.h"
#include "common/PropertyListDocument.h"

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace moorline {

class MLPaths;

// The settings store: built-in defaults and the current settings of the settings file.
// One lock serialises every operation; performAndSynchronize runs a group of changes and the
// write as one unit under it.
//
// Several programs write the file. A write applies only the keys this store changed since it
// last read or wrote the file to the file as it is at that moment, under the suite's settings
// lock (SettingsLock), and replaces it atomically; what the others wrote meanwhile stays, and
// the store then holds the file's settings as written.
//
// The file is rewritten from the nodes it was read from wherever the settings still hold what
// was read, so keys the suite does not know keep their property-list type and value. A settings
// file that is a symbolic link is neither followed nor replaced: the store works with the
// defaults and says so once.
//
// The reduced variant (settings controller tool) has no defaults: lookups read the file's
// values only, and a missing file becomes one holding just the two "Show…" switches.
class MLConfigurationManager {
public:
    enum class Variant { Full, Reduced };

    MLConfigurationManager(MLPaths& paths, Variant variant);

    // The process's store; its variant is fixed when the program is linked.
    static MLConfigurationManager& sharedInstance();

    const Json& defaultConfig() const { return defaultConfig_; }
    Json configuration() const; // a copy of the current settings (null before the first reload)

    std::optional<Json> valueForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<std::string> stringForKey(const std::string& key) const;

    // Change the in-memory settings only, marking the key changed; no value removes the key.
    void setValue(const std::optional<Json>& value, const std::string& key);
    void setBool(bool value, const std::string& key);
    void setString(const std::optional<std::string>& value, const std::string& key);

    void reload();
    // Writes the changed keys to the settings file; whether it was written.
    bool synchronize();
    void performAndSynchronize(const std::function<void(MLConfigurationManager&)>& changes);

    std::string description() const;

private:
    std::optional<Json> lookup(const std::string& key) const;
    void writeDefaultsFile(const std::string& file);
    // The file's settings now with this store's changes applied, and the document read.
    Json mergedWithFile(const std::string& file, PropertyListDocument& current);

    MLPaths& paths_;
    Variant variant_;
    Json defaultConfig_;
    Json configuration_;            // null until a reload loaded or created a dictionary
    PropertyListDocument read_;     // what the last reload read (empty after defaults were made)
    std::set<std::string> changed_; // keys set or removed since the file was last read or written
    DataFile::LinkNotice link_;
    mutable std::recursive_mutex mutex_;
};

} // namespace moorline
