// Moorline_Process on a private system bus: it owns its name, a second instance is refused,
// and Quit or SIGTERM end it cleanly. The monitor runs against this machine's USB bus and
// network interfaces, which it only reads while no dock is attached.
#include "common/ChildProcess.h"
#include "common/FileDescriptor.h"
#include "platform/linux/DbusStatusReader.h"
#include "tests/support/PrivateSystemBus.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <utility>

namespace moorline {
namespace {

constexpr const char* kName = "com.varnholt.process.moorline";
const std::string kProgram = std::string(MOORLINE_BIN_DIR) + "/Moorline_Process";

bool nameOwned() {
    return test::busNameOwned(kName);
}

bool waitForName() {
    return test::waitForBusName(kName);
}

class MonitorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.started())
            GTEST_SKIP() << "no private bus: " << bus.error();
    }

    std::optional<ChildProcess>
    start(const std::map<std::string, std::optional<std::string>>& environment = {}) {
        ChildProcess::Options options;
        options.path = kProgram;
        auto changes = environment;
        changes["MOORLINE_ROOT"] = root.path();
        options.environment = test::environmentWith(changes);
        options.captureOutput = options.captureError = true;
        std::string error;
        auto child = ChildProcess::start(options, &error);
        EXPECT_TRUE(child) << error;
        return child;
    }

    // What an ending monitor wrote on its standard output and error, once it has ended; it must
    // end with status 0.
    static std::pair<std::string, std::string> ended(ChildProcess& monitor) {
        std::string output, error;
        monitor.drain(&output, &error);
        EXPECT_EQ(monitor.wait(), 0) << output << error;
        return {output, error};
    }

    // The monitor's Quit method, called on the bus as a script would.
    static test::ProgramResult askToQuit() {
        return test::runProgram("dbus-send",
                                {"--system", "--print-reply", std::string("--dest=") + kName,
                                 "/com/varnholt/Moorline/Application",
                                 "com.varnholt.Moorline.Application.Quit"});
    }

    test::PrivateSystemBus bus;
    test::TempDir root;
};

TEST_F(MonitorProgram, OwnsItsNameAndQuitsOnRequest) {
    auto monitor = start();
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(waitForName());
    EXPECT_TRUE(std::filesystem::exists(root / "var/lib/moorline/MoorlinePatchMAC/info.txt"))
        << "the sample model database is installed at start";

    // The name is taken: a second monitor refuses to run.
    const auto second = test::runProgram(kProgram, {}, {{"MOORLINE_ROOT", root.path()}});
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_NE(second.error.find(kName), std::string::npos) << second.error;

    const auto quit = askToQuit();
    EXPECT_EQ(quit.exitStatus, 0) << quit.error;
    const auto [output, error] = ended(*monitor);
    EXPECT_FALSE(nameOwned());
}

TEST_F(MonitorProgram, EndsCleanlyOnSigterm) {
    auto monitor = start();
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(waitForName());
    monitor->terminate();
    const auto [output, error] = ended(*monitor);
    EXPECT_NE(output.find("Terminating"), std::string::npos) << output;
}

// As systemd runs it (Type=notify): the monitor says READY=1 on the notification socket once it
// owns its name, and only then.
TEST_F(MonitorProgram, TellsSystemdItIsReadyOnceItOwnsItsName) {
    FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ASSERT_TRUE(socket.valid());
    const std::string path = root / "notify";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
              0);

    auto monitor = start({{"NOTIFY_SOCKET", path}});
    ASSERT_TRUE(monitor);
    pollfd ready{socket.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1) << "no notification from the monitor";
    char message[256] = {};
    const ssize_t length = ::recv(socket.get(), message, sizeof(message) - 1, 0);
    ASSERT_GT(length, 0);
    EXPECT_NE(std::string(message, static_cast<size_t>(length)).find("READY=1"), std::string::npos)
        << message;
    EXPECT_TRUE(nameOwned()) << "ready before it owns its name";

    monitor->terminate();
    const auto [output, error] = ended(*monitor);
}

// A run that ended while docked left Wi-Fi down: the next start puts it back before it reads
// the models (or any other file that might stop it), so a model file the monitor cannot read
// cannot keep the network as the crash left it.
TEST_F(MonitorProgram, RestoresTheNetworkBeforeItReadsTheModels) {
    // An interface that does not exist: nothing of this machine's network is touched.
    root.writeFile("var/lib/moorline/config.json",
                   R"({"version": 1, "mlgone0": {"action": "down"}})");
    root.writeFile("var/lib/moorline/MoorlinePatchMAC/info.txt", "2024.01.01\nMissing\n");
    auto monitor = start();
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(waitForName());
    monitor->terminate();
    const auto [output, error] = ended(*monitor);
    const auto restored = output.find("An earlier run ended while docked");
    const auto models = output.find("\"Missing\": there is no file");
    ASSERT_NE(restored, std::string::npos) << output;
    ASSERT_NE(models, std::string::npos) << output;
    EXPECT_LT(restored, models) << output;
}

// dbus-daemon restarted under the running monitor: it carries on without the bus, then owns its
// name again, shows its status again and answers Quit on the new bus.
TEST_F(MonitorProgram, CarriesOnWhileTheBusRestarts) {
    auto monitor = start();
    ASSERT_TRUE(monitor);
    ASSERT_TRUE(waitForName());
    DbusStatusReader reader;
    std::string reason;
    ASSERT_TRUE(reader.read(nullptr, &reason)) << reason;

    bus.stop();
    // Several of its one-second ticks and attempts to connect go by without a bus.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ASSERT_TRUE(bus.restart()) << bus.error();
    ASSERT_TRUE(waitForName()) << "the name is owned again on the new bus";
    std::optional<MonitorStatus> status;
    for (int attempt = 0; attempt < 100 && !status; ++attempt) {
        status = reader.read(nullptr, &reason);
        if (!status)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(status) << "the status is shown again: " << reason;
    EXPECT_FALSE(status->version.empty());

    const auto quit = askToQuit();
    EXPECT_EQ(quit.exitStatus, 0) << quit.error;
    const auto [output, error] = ended(*monitor);
    // One line when the bus went, one when it came back.
    const std::string journal = output + error;
    for (const char* line : {"system bus has gone away", "system bus is back"}) {
        const auto at = journal.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << journal;
        EXPECT_EQ(journal.find(line, at + 1), std::string::npos) << line << "\n" << journal;
    }
}

} // namespace
} // namespace moorline
