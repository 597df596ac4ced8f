#pragma once

#include "platform/fake/FakeNetworkTools.h"
#include "sim/SimNetwork.h"

namespace moorline {

// The network as scripted interfaces in memory: no root, no kernel.
class FakeSimNetwork : public SimNetwork {
public:
    FakeSimNetwork(Scenario::Link wifi, Scenario::Link adapter);

    NetworkTools& tools() override { return tools_; }
    bool plugAdapter(std::string* error) override;
    bool unplugAdapter(std::string* error) override;
    bool replugAdapter(std::string* error) override;
    bool setLink(bool up, std::string* error) override;
    // Seen at the next tick: no network manager tells of it.
    bool bringWifiUpBehindTheBack(std::string* error) override;
    State state() override;

private:
    Scenario::Link wifi_;
    Scenario::Link adapter_;
    FakeNetworkTools tools_;
};

} // namespace moorline
