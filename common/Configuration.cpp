#include "common/Configuration.h"

#include "common/ConfigWriter.h"
#include "common/DataDirectoryRights.h"
#include "common/Interface.h"
#include "common/MLPaths.h"

namespace moorline {

namespace {

// The top-level key "version" is reserved and never names an interface.
constexpr const char* kReservedKey = "version";

} // namespace

Configuration::Configuration(const Json& dictionary)
    : config_(dictionary.is_object() ? dictionary : Json::object()) {}

void Configuration::setInterface(const Interface* interface, bool up) {
    if (!interface || interface->interfaceName() == kReservedKey)
        return;
    config_[interface->interfaceName()] = Json{{"action", up ? "up" : "down"}};
}

void Configuration::setSpecifyMacForInterface(const Interface& interface) {
    if (interface.interfaceName() == kReservedKey)
        return;
    config_[interface.interfaceName()] = Json{{"action", "specify"},
                                              {"hardMac", interface.hardMac().commaFormat()},
                                              {"softMac", interface.softMac().commaFormat()}};
}

void Configuration::setOriginMacForInterface(const Interface& interface) {
    if (interface.interfaceName() == kReservedKey)
        return;
    config_[interface.interfaceName()] = Json{{"action", "original"},
                                              {"hardMac", interface.hardMac().commaFormat()},
                                              {"softMac", interface.softMac().commaFormat()}};
}

bool Configuration::write(MLPaths& paths) const {
    const auto file = paths.configFile();
    return file && ConfigWriter(*file, DataDirectoryRights::kFileMode).writeIfChanged(config_);
}

bool Configuration::write() const {
    return write(MLPaths::sharedInstance());
}

} // namespace moorline
