#pragma once

#include "monitor/main/MonitorAssembly.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "sim/Scenario.h"

#include <optional>
#include <ostream>
#include <string>

namespace moorline {

// Runs the monitor library on simulated hardware through a scenario: a recorded USB bus that
// the scenario plugs and unplugs, simulated (or, with netns, real namespaced) network links,
// fake displays, an in-process notification center (or the system bus), a virtual clock and a
// temporary install root with the sample model database. Prints the timeline and leaves the
// install root.
class Simulator {
public:
    struct LogHost {
        std::string host;
        int port = 0;
    };
    struct Options {
        std::optional<std::string> root;   // install root to use; none: a fresh one
        std::optional<std::string> bus;    // dock recording; none: the scenario's or sample
        std::optional<std::string> models; // model database source; none: the sample one
        bool netns = false;                // real links in a private network namespace
        bool networkManager = false;       // with netns: a NetworkManager manages the links
        bool systemBus = false;            // notifications between programs on the system bus
        bool serveStatus = false;          // the monitor's name and status object on the system bus
        bool journal = false;              // the monitor's journal lines beside the timeline
        int paceMilliseconds = 0;          // real time per tick (0: as fast as possible)
        std::string scenarioDirectory;     // where relative names in the scenario start
        MonitorAssembly::ComponentFactory socketManager; // the log upload client, if any
        std::optional<LogHost> logHost;                  // upload to this host with the real client
    };

    Simulator(Options options, std::ostream& out, std::ostream& err);

    // Exit status: 0 when the scenario ran to its end, 1 when the setup failed.
    int run(const Scenario& scenario);

    const std::string& root() const { return root_; }

private:
    bool prepareRoot();

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    std::string root_;
    std::optional<LinuxStandardDirectories> directories_; // the layout under root_
};

} // namespace moorline
