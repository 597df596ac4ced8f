#pragma once

#include "common/ChildProcess.h"
#include "common/Json.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// A temporary install root and a private system bus, on which the simulator (or the monitor
// program) shows the monitor's status and moorlinectl reads it.
class StatusProgramFixture : public ::testing::Test {
public:
    // On a bus that lets everyone do anything.
    StatusProgramFixture() { bus.emplace(); }
    // On a bus with the system bus's default policy and these policy files.
    explicit StatusProgramFixture(const std::vector<std::string>& policyFiles) {
        bus.emplace(policyFiles);
    }

    // As systemd connects a service to the journal: arguments for /bin/sh that run the program
    // with both standard streams on file, and the JOURNAL_STREAM value that names that file.
    static std::vector<std::string> onFile(const std::string& name,
                                           const std::vector<std::string>& arguments,
                                           const std::string& file);
    static std::string journalStream(const std::string& file);
    static std::string contentOf(const std::string& file);

protected:
    static std::string program(const std::string& name);

    void SetUp() override;

    // Starts a program of build/bin (or at an absolute path) under the root; its output is
    // captured.
    std::optional<ChildProcess>
    start(const std::string& name, const std::vector<std::string>& arguments,
          const std::map<std::string, std::optional<std::string>>& environment = {});
    // moorline-sim --serve-status on the scenario (JSON text) under the root, once the scenario
    // has run and the status stays on the bus. Its output so far goes to output.
    std::optional<ChildProcess> startSimulator(const std::string& scenario,
                                               const std::vector<std::string>& options,
                                               std::string& output);
    // Asks the monitor on the bus to quit and checks that it ended well; its remaining
    // output is appended to output.
    void quit(ChildProcess& monitor, std::string& output);

    ProgramResult ctl(const std::vector<std::string>& arguments);
    // moorlinectl COMMAND --json, parsed.
    Json ctlJson(const std::string& command);

    TempDir root;
    std::optional<PrivateSystemBus> bus;
};

} // namespace moorline::test
