#include "common/MLConfigurationManager.h"

#include "common/ConfigReader.h"
#include "common/ConfigWriter.h"
#include "common/DataDirectoryRights.h"
#include "common/MLPaths.h"
#include "common/ProgramProfile.h"
#include "common/SettingsKeys.h"
#include "common/SettingsLock.h"

#include <cctype>

namespace moorline {

namespace {

Json builtInDefaults() {
    return Json{
        {kShowEnableAutoSwitch, true},
        {kShowEnableMacClone, true},
        {kUserDefaultsKeyShowExit, true},
        {kEnableAutoSwitch, true},
        {kEnableMacClone, true},
        {kLogHost, "127.0.0.1"},
        {kLogServerPort, 9999},
        {kAutoUploadLog, false},
        {kUserDefaultsKeyIsUpgradeEnable, true},
    };
}

// What a fresh file of the reduced store holds.
Json reducedInitialSettings() {
    return Json{{kShowEnableAutoSwitch, true}, {kShowEnableMacClone, true}};
}

// The boolean reading of a stored value: numbers are true when not zero; text is true when it
// starts (after blanks, a sign and leading zeros) with Y, y, T, t or a digit 1 to 9.
bool truthOf(const Json& value) {
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<std::int64_t>() != 0;
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() != 0;
    if (value.is_number_float())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        size_t i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        while (i < text.size() && text[i] == '0')
            ++i;
        if (i == text.size())
            return false;
        const char c = text[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

} // namespace

MLConfigurationManager::MLConfigurationManager(MLPaths& paths, Variant variant)
    : paths_(paths), variant_(variant),
      defaultConfig_(variant == Variant::Full ? builtInDefaults() : Json()) {}

MLConfigurationManager& MLConfigurationManager::sharedInstance() {
    static MLConfigurationManager store(MLPaths::sharedInstance(),
                                        programProfile().reducedSettingsStore ? Variant::Reduced
                                                                              : Variant::Full);
    return store;
}

Json MLConfigurationManager::configuration() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

std::optional<Json> MLConfigurationManager::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (configuration_.is_object()) {
        if (const auto it = configuration_.find(key); it != configuration_.end())
            return *it;
    }
    if (defaultConfig_.is_object()) {
        if (const auto it = defaultConfig_.find(key); it != defaultConfig_.end())
            return *it;
    }
    return std::nullopt;
}

std::optional<Json> MLConfigurationManager::valueForKey(const std::string& key) const {
    return lookup(key);
}

bool MLConfigurationManager::boolForKey(const std::string& key) const {
    const auto value = lookup(key);
    return value && truthOf(*value);
}

std::optional<std::string> MLConfigurationManager::stringForKey(const std::string& key) const {
    const auto value = lookup(key);
    if (value && value->is_string())
        return value->get<std::string>();
    return std::nullopt;
}

void MLConfigurationManager::setValue(const std::optional<Json>& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Until a reload has loaded or created the settings there is nothing to change.
    if (!configuration_.is_object())
        return;
    if (value && !value->is_null())
        configuration_[key] = *value;
    else
        configuration_.erase(key);
    changed_.insert(key);
}

void MLConfigurationManager::setBool(bool value, const std::string& key) {
    setValue(Json(value), key);
}

void MLConfigurationManager::setString(const std::optional<std::string>& value,
                                       const std::string& key) {
    setValue(value ? std::optional<Json>(Json(*value)) : std::nullopt, key);
}

void MLConfigurationManager::reload() {
    std::lock_guard lock(mutex_);
    const auto file = paths_.configurationFile();
    if (!file)
        return;
    // Only a dictionary is a settings file; anything else counts as unreadable.
    if (auto document = ConfigReader(*file, &link_).readPlistDocument();
        document && document->value().is_object()) {
        configuration_ = document->value();
        read_ = std::move(*document);
        changed_.clear();
        return;
    }
    read_ = PropertyListDocument();
    writeDefaultsFile(*file);
}

void MLConfigurationManager::writeDefaultsFile(const std::string& file) {
    configuration_ = variant_ == Variant::Full ? defaultConfig_ : reducedInitialSettings();
    // All of them are this store's to write; a file another program wrote meanwhile keeps its
    // other keys.
    changed_.clear();
    for (const auto& [key, value] : configuration_.items())
        changed_.insert(key);
    // Nothing was written (a link in the file's place, a full disk): no rights to give.
    if (!synchronize())
        return;
    if (variant_ == Variant::Full) {
        if (const auto directory = paths_.configDirectory())
            DataDirectoryRights::apply(*directory);
    } else {
        DataDirectoryRights::applyToFile(file);
    }
}

bool MLConfigurationManager::synchronize() {
    std::lock_guard lock(mutex_);
    if (!configuration_.is_object())
        return false;
    const auto file = paths_.configurationFile();
    const auto directory = paths_.configDirectory();
    if (!file || !directory)
        return false;
    const SettingsLock fileLock(*directory);
    PropertyListDocument current;
    Json merged = mergedWithFile(*file, current);
    if (!ConfigWriter(*file, DataDirectoryRights::kFileMode, &link_).writeAsPlist(merged, current))
        return false;
    configuration_ = std::move(merged);
    read_ = std::move(current);
    changed_.clear();
    return true;
}

Json MLConfigurationManager::mergedWithFile(const std::string& file,
                                            PropertyListDocument& current) {
    // A missing or unreadable file is made again from this store's settings.
    Json merged = configuration_;
    if (auto document = ConfigReader(file, &link_).readPlistDocument();
        document && document->value().is_object()) {
        merged = document->value();
        current = std::move(*document);
    }
    for (const auto& key : changed_) {
        if (const auto it = configuration_.find(key); it != configuration_.end())
            merged[key] = *it;
        else
            merged.erase(key);
    }
    return merged;
}

void MLConfigurationManager::performAndSynchronize(
    const std::function<void(MLConfigurationManager&)>& changes) {
    std::lock_guard lock(mutex_);
    changes(*this);
    synchronize();
}

std::string MLConfigurationManager::description() const {
    std::lock_guard lock(mutex_);
    return configuration_.dump(4, ' ', false, Json::error_handler_t::replace);
}

} // namespace moorline
