#pragma once

#include "common/Json.h"

#include <string>

namespace moorline {

class Interface;
class MLPaths;

// The desired state of the interfaces (up, down, which address), written as "config.json".
class Configuration {
public:
    Configuration() : config_(Json::object()) {}
    explicit Configuration(const Json& dictionary);

    void setInterface(const Interface* interface, bool up);
    void setSpecifyMacForInterface(const Interface& interface);
    void setOriginMacForInterface(const Interface& interface);

    const Json& configDictionary() const { return config_; }
    bool operator==(const Configuration& other) const { return config_ == other.config_; }

    // Writes the entries to the interface configuration file, unless it already holds them
    // byte for byte (the monitor asks for this on every docked tick).
    bool write(MLPaths& paths) const;
    bool write() const;

private:
    Json config_;
};

} // namespace moorline
