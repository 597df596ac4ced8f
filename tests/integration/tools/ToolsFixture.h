#pragma once

#include "common/Json.h"
#include "common/Notification.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace moorline::test {

// A temporary install root and a private system bus with a listener on it, for running the
// command-line tools as they run on a real machine.
class ToolsFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs a program of build/bin under the root, optionally through setpriv as another user.
    ProgramResult run(const std::string& program, const std::vector<std::string>& arguments = {},
                      std::optional<unsigned> asUid = std::nullopt);

    // Every post that reached the bus up to now, since the previous call.
    std::vector<Notification> posts();

    std::string settingsPath() const;
    std::optional<Json> settings() const;
    std::string settingsBytes() const; // empty when there is no file
    void writeSettings(const Json& settings) const;
    // The setup file under the root, owned by us with the given mode.
    std::string writeSetup(const std::string& text, unsigned mode = 0644) const;

    static std::string usageText();
    static Notification changed();

    TempDir root_;
    PrivateSystemBus bus_;
    // Added to the programs' environment (DBUS_SYSTEM_BUS_ADDRESS to take the bus away).
    std::map<std::string, std::optional<std::string>> environment_;
    std::unique_ptr<DbusNotificationCenter> listener_;
    std::vector<Notification> received_;
};

} // namespace moorline::test
