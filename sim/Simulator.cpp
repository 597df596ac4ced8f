#include "sim/Simulator.h"

#include "common/MLConfigurationManager.h"
#include "common/MLPaths.h"
#include "common/NotificationNames.h"
#include "common/SettingsKeys.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/eventlog/MLLogRecorder.h"
#include "monitor/status/MonitorStatusCollector.h"
#include "platform/fake/FakeClock.h"
#include "platform/fake/FakeConsoleUsers.h"
#include "platform/fake/FakeDisplayRegistry.h"
#include "platform/fake/FakeDistributedNotificationCenter.h"
#include "platform/fake/FakeServiceManager.h"
#include "platform/fake/FakeSystemInfo.h"
#include "platform/fake/FakeUserDefaults.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/DbusNotificationCenter.h"
#include "platform/replay/RecordedBusReader.h"
#include "platform/replay/ReplayUsbHost.h"
#include "sim/FakeSimNetwork.h"
#include "sim/NetnsSimNetwork.h"
#include "sim/RecordingNetworkTools.h"
#include "sim/SimNetworkManager.h"
#include "sim/StatusService.h"
#include "sim/Timeline.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace moorline {

namespace {

namespace fs = std::filesystem;

// Real time per tick when uploading to a log host and no pace was asked for.
constexpr int kLogHostPaceMilliseconds = 100;

std::optional<std::string> textField(const Json& fields, const char* key) {
    const auto it = fields.find(key);
    if (it == fields.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

bool boolField(const Json& fields, const char* key, bool fallback) {
    const auto it = fields.find(key);
    return it != fields.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

std::int64_t numberField(const Json& fields, const char* key, std::int64_t fallback) {
    const auto it = fields.find(key);
    if (it == fields.end())
        return fallback;
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>(), nullptr, 0); // "0x…" or decimal
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

// The three EDID letters of a manufacturer ("DEL") packed as EDID packs them.
std::int32_t packedVendor(const std::string& letters) {
    if (letters.size() != 3)
        return 0;
    std::int32_t value = 0;
    for (char c : letters)
        value = (value << 5) | ((std::toupper(static_cast<unsigned char>(c)) - 'A' + 1) & 0x1F);
    return value;
}

std::optional<std::string> resourceFile(const std::string& relative) {
    std::error_code error;
    const auto executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::nullopt;
    return (executable.parent_path().parent_path() / "share" / "moorline" / relative).string();
}

std::string resolved(const std::string& name, const std::string& directory) {
    if (name.empty() || name[0] == '/' || directory.empty())
        return name;
    return (fs::path(directory) / name).string();
}

} // namespace

Simulator::Simulator(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

bool Simulator::prepareRoot() {
    if (options_.root) {
        std::error_code error;
        fs::create_directories(*options_.root, error);
        root_ = fs::absolute(*options_.root).string();
    } else {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/moorline-sim-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            err_ << "moorline-sim: cannot create a temporary install root\n";
            return false;
        }
        root_ = pattern;
    }
    // The programs this run starts find the same root.
    ::setenv("MOORLINE_ROOT", root_.c_str(), 1);
    directories_.emplace(LinuxStandardDirectories::fromEnvironment());
    MLPaths::setSharedDirectories(*directories_);
    return true;
}

int Simulator::run(const Scenario& scenario) {
    std::string error;
    // First, before any other thread: it takes over SIGTERM and SIGINT.
    std::unique_ptr<StatusService> statusService;
    if (options_.serveStatus && !(statusService = StatusService::create(&error))) {
        err_ << "moorline-sim: --serve-status: " << error << "\n";
        return 1;
    }
    if (options_.netns && !NetnsSimNetwork::enterPrivateNamespace(&error)) {
        err_ << "moorline-sim: --netns: " << error << "\n";
        return 1;
    }
    if (!prepareRoot())
        return 1;

    MLPaths& paths = MLPaths::sharedInstance();
    const auto models = options_.models   ? options_.models
                        : scenario.models ? resolved(*scenario.models, options_.scenarioDirectory)
                                          : resourceFile("sample-models");
    if (!models || !MonitorAssembly::installSampleModels(paths, *models)) {
        err_ << "moorline-sim: no dock model database could be installed from "
             << models.value_or("(unknown)") << "\n";
        return 1;
    }
    const auto dataDirectory = paths.configDirectory();
    if (!dataDirectory) {
        err_ << "moorline-sim: the data directory cannot be made under " << root_ << "\n";
        return 1;
    }

    const std::string busPath =
        options_.bus   ? *options_.bus
        : scenario.bus ? resolved(*scenario.bus, options_.scenarioDirectory)
                       : resourceFile("buses/sample-dock.json").value_or("sample-dock.json");
    const auto dock = RecordedBusReader::readFile(busPath, &error);
    if (!dock) {
        err_ << "moorline-sim: " << busPath << ": " << error << "\n";
        return 1;
    }

    MLConfigurationManager& settings = MLConfigurationManager::sharedInstance();
    settings.reload();
    for (const auto& [key, value] : scenario.settings.items())
        settings.setValue(value, key);
    if (options_.logHost) {
        settings.setBool(true, kAutoUploadLog);
        settings.setString(options_.logHost->host, kLogHost);
        settings.setValue(Json(options_.logHost->port), kLogServerPort);
    }
    settings.synchronize();

    // Declared first: the network port uses its bus until it goes.
    std::unique_ptr<SimNetworkManager> networkManager;
    std::unique_ptr<SimNetwork> network;
    if (options_.netns) {
        auto links =
            NetnsSimNetwork::create(scenario.wifi, scenario.adapter, *dataDirectory, &error);
        if (!links) {
            err_ << "moorline-sim: --netns: " << error << "\n";
            return 1;
        }
        if (options_.networkManager) {
            networkManager = SimNetworkManager::start(scenario.wifi, scenario.adapter, &error);
            if (!networkManager) {
                err_ << "moorline-sim: --networkmanager: " << error << "\n";
                return 1;
            }
            links->useNetworkManager(networkManager->bus(), root_ + "/run/moorline");
        }
        network = std::move(links);
    } else {
        network = std::make_unique<FakeSimNetwork>(scenario.wifi, scenario.adapter);
    }
    RecordingNetworkTools tools(network->tools(),
                                [&network] { return network->lastChangeThroughNetworkManager(); });

    ReplayUsbHost usbHost;
    FakeDisplayRegistry displays;
    FakeWorkspace workspace;
    FakeUserDefaults userDefaults;
    FakeConsoleUsers consoleUsers("simuser  console      2026-01-01 09:00\n");
    FakeSystemInfo systemInfo("moorline-sim", "Debian GNU/Linux 12 (bookworm)");
    FakeServiceManager serviceManager;
    FakeClock clock(std::chrono::system_clock::now());
    // Notifications between programs: in-process, or on the system bus where the tray program
    // and the settings tool of the same install root reach the simulated monitor.
    FakeDistributedNotificationCenter inProcessCenter;
    std::unique_ptr<DbusNotificationCenter> busCenter;
    if (options_.systemBus) {
        busCenter = DbusNotificationCenter::connectSystemBus(&error);
        if (!busCenter) {
            err_ << "moorline-sim: --system-bus: " << error << "\n";
            return 1;
        }
    }
    DistributedNotificationCenter& distributedCenter =
        busCenter ? static_cast<DistributedNotificationCenter&>(*busCenter) : inProcessCenter;

    Timeline timeline(out_, settings, paths, tools, *network, scenario.wifi, scenario.adapter);
    out_ << "moorline-sim: " << (scenario.description.empty() ? "scenario" : scenario.description)
         << " (" << scenario.ticks << " ticks, install root " << root_
         << (options_.netns ? ", real links in a private network namespace" : "")
         << (networkManager ? " managed by NetworkManager" : "") << ")\n";

    MonitorAssembly::ComponentFactory uploadClient = options_.socketManager;
    std::unique_ptr<MonitorAssembly> monitor;
    // As the service manager starts the program: from what the files and the machine hold.
    auto startMonitor = [&]() -> bool {
        MonitorAssembly::recoverNetwork(tools, paths);
        monitor = std::make_unique<MonitorAssembly>(
            MonitorAssembly::Ports{settings, paths, distributedCenter, serviceManager, usbHost,
                                   tools, displays, workspace, userDefaults, consoleUsers,
                                   systemInfo, clock},
            [&]() -> std::unique_ptr<MonitorComponent> {
                if (options_.logHost)
                    return monitor->logUploadClient()();
                return uploadClient ? uploadClient() : nullptr;
            });
        // The timeline tells each change once; the monitor's own account of them is asked for.
        monitor->status().setJournal(options_.journal);
        if (statusService && !statusService->attach(*monitor, &error))
            return false;
        monitor->start();
        if (busCenter)
            monitor->process().mainLoop().addSource(*busCenter);
        // NetworkManager's signals reach the monitor between ticks, as in Moorline_Process.
        if (networkManager)
            monitor->process().mainLoop().addSource(networkManager->bus());
        return true;
    };
    // Killed (SIGKILL, an abort, a power loss): nothing is restored on the way out, and what
    // lived only in the process is gone. The service manager starts the program again.
    auto crashAndRestart = [&] {
        monitor.reset();
        MLLogRecorder& recorder = MLLogRecorder::sharedInstance();
        recorder.setDockStation(nullptr);
        recorder.setLogEventQueue({});
        network->restartTools();
        startMonitor();
    };
    if (!startMonitor()) {
        err_ << "moorline-sim: --serve-status: " << error << "\n";
        return 1;
    }
    const auto polling = [&monitor] { return monitor->process().keepDoing(); };

    std::map<std::string, std::uint32_t> pluggedDisplays;
    auto postMenuOption = [&](const std::optional<std::string>& object) {
        distributedCenter.post(kMLNotificationNameDidChangedMainMenuOption, object);
    };
    // Applies one event; false when it could not be (the reason goes to the timeline).
    auto apply = [&](const Scenario::Event& event) -> bool {
        const Json& f = event.fields;
        const std::string& kind = event.kind;
        std::string reason;
        if (kind == "dock-plug") {
            for (const auto& device : dock->devices)
                usbHost.addDevice(device);
            // Without the adapter, its driver is still loading: "adapter-plug" brings it.
            if (!boolField(f, "adapter", true))
                return true;
            return network->plugAdapter(&reason) || (timeline.event(event.tick, reason), false);
        }
        if (kind == "adapter-plug")
            return network->plugAdapter(&reason) || (timeline.event(event.tick, reason), false);
        if (kind == "adapter-replug")
            return network->replugAdapter(&reason) || (timeline.event(event.tick, reason), false);
        if (kind == "dock-unplug") {
            for (const auto& device : dock->devices)
                usbHost.removeDevice(device.locationID.value);
            return network->unplugAdapter(&reason) || (timeline.event(event.tick, reason), false);
        }
        if (kind == "link-up" || kind == "link-down") {
            if (!network->setLink(kind == "link-up", &reason))
                return timeline.event(event.tick, reason), false;
            // NetworkManager activates the adapter's profile once it has link.
            if (networkManager && kind == "link-up" && !networkManager->settleAdapter(&reason))
                timeline.event(event.tick, reason);
            return true;
        }
        if (kind == "usb-plug") {
            const std::string like = textField(f, "like").value_or("SD Card");
            const auto location = numberField(f, "location", 0);
            for (const auto& device : dock->devices) {
                if (device.name != like)
                    continue;
                RecordedDevice copy = device;
                copy.name = textField(f, "name").value_or("USB Stick");
                copy.locationID.value = static_cast<std::uint32_t>(location);
                usbHost.addDevice(copy);
                return true;
            }
            timeline.event(event.tick, "no device named \"" + like + "\" in the recording");
            return false;
        }
        if (kind == "usb-unplug")
            return usbHost.removeDevice(static_cast<std::uint32_t>(numberField(f, "location", 0)));
        if (kind == "display-plug") {
            DisplayConnection connection;
            connection.name = textField(f, "name").value_or("External Display");
            connection.vendorID = packedVendor(textField(f, "vendor").value_or("DEL"));
            connection.manufacturer = textField(f, "vendor").value_or("DEL");
            connection.productID = static_cast<std::int32_t>(numberField(f, "product", 0xA0C4));
            connection.serialID = static_cast<std::int32_t>(numberField(f, "serial", 1));
            connection.signalType = static_cast<std::int32_t>(numberField(f, "signal", 16));
            connection.path =
                "/sys/class/drm/card0-DP-" + std::to_string(pluggedDisplays.size() + 1);
            pluggedDisplays[connection.name] = displays.plug(connection);
            monitor->screensChanged();
            return true;
        }
        if (kind == "display-unplug") {
            const auto it = pluggedDisplays.find(textField(f, "name").value_or("External Display"));
            if (it == pluggedDisplays.end())
                return false;
            displays.unplug(it->second);
            pluggedDisplays.erase(it);
            monitor->screensChanged();
            return true;
        }
        if (kind == "setting") {
            const auto key = textField(f, "key");
            const auto value = f.find("value");
            if (!key || value == f.end())
                return false;
            settings.setValue(*value, *key);
            settings.synchronize();
            if (boolField(f, "notify", true))
                postMenuOption(textField(f, "object"));
            return true;
        }
        if (kind == "notify") {
            distributedCenter.post(
                textField(f, "name").value_or(kMLNotificationNameDidChangedMainMenuOption),
                textField(f, "object"));
            return true;
        }
        if (kind == "app-launch" || kind == "app-quit") {
            settings.setBool(kind == "app-launch", kUserDefaultsKeyIsAppLaunched);
            settings.synchronize();
            postMenuOption(std::nullopt);
            return true;
        }
        if (kind == "sleep") {
            workspace.sleep();
            return true;
        }
        if (kind == "wake") {
            workspace.wake();
            return true;
        }
        if (kind == "terminate") {
            monitor->terminate();
            return true;
        }
        if (kind == "crash") {
            crashAndRestart();
            return true;
        }
        if (kind == "wifi-external-up")
            return network->bringWifiUpBehindTheBack(&reason) ||
                   (timeline.event(event.tick, reason), false);
        if (kind == "nm-restart" || kind == "nm-reconnect") {
            if (!networkManager) {
                timeline.event(event.tick, "no NetworkManager runs (--netns --networkmanager)");
                return false;
            }
            std::string outcome = "NetworkManager stopped and started again";
            const bool done = kind == "nm-restart"
                                  ? networkManager->restart(&reason)
                                  : networkManager->reconnectAdapter(&reason, &outcome);
            timeline.event(event.tick, done ? outcome : reason);
            // The monitor hears of it from NetworkManager's signals, before the next tick.
            if (done)
                networkManager->bus().process();
            return done;
        }
        if (kind == "patch") {
            // As the menu-bar application does: the database extracted over the installed one,
            // then announced (also when the extraction failed).
            const auto source = textField(f, "models");
            const auto directory =
                source ? std::optional(resolved(*source, options_.scenarioDirectory))
                       : resourceFile("sample-models");
            const bool installed =
                directory && MLVarnholtDockManager::installDatabase(
                                 *directory, MLVarnholtDockManager::locatorForPaths(paths)());
            if (!installed)
                timeline.event(event.tick, "no model database could be installed from " +
                                               directory.value_or("(unknown)"));
            distributedCenter.post(kMLNotificationNameDidUpdatePatch, std::nullopt);
            return installed;
        }
        return false;
    };

    timeline.observe(0, "start", polling());
    auto next = scenario.events.begin();
    for (int tick = 1; tick <= scenario.ticks && !monitor->terminated(); ++tick) {
        for (; next != scenario.events.end() && next->tick == tick; ++next) {
            std::string text = next->kind;
            const Json& f = next->fields;
            for (const char* key : {"name", "key", "location", "object", "models"}) {
                if (f.contains(key))
                    text += std::string(" ") + key + "=" + f[key].dump();
            }
            if (f.contains("value"))
                text += " value=" + f["value"].dump();
            timeline.event(tick, text);
            if (!apply(*next))
                timeline.event(tick, "(event could not be applied)");
            timeline.observe(tick, "event", polling());
            if (monitor->terminated())
                break;
        }
        if (monitor->terminated())
            break;
        monitor->process().mainLoop().runUntil(clock.now() + std::chrono::seconds(1));
        timeline.observe(tick, "tick", polling());
        // Uploading runs on real sockets: give the client real time between ticks.
        const int pace = options_.paceMilliseconds > 0 ? options_.paceMilliseconds
                         : options_.logHost            ? kLogHostPaceMilliseconds
                                                       : 0;
        if (pace > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pace));
    }

    if (busCenter) {
        monitor->process().mainLoop().removeSource(*busCenter);
        busCenter->flush();
    }
    {
        std::ofstream states(root_ + "/simulation.json");
        states << timeline.states().dump(2) << "\n";
    }
    const SimNetwork::State state = network->state();
    out_ << "moorline-sim: finished. Wi-Fi " << (state.wifiUp ? "up" : "down") << ", adapter "
         << (state.adapterAddress ? "carries " + *state.adapterAddress : std::string("absent"))
         << ", " << kUserDefaultsKeyIsDockExists << " "
         << (settings.boolForKey(kUserDefaultsKeyIsDockExists) ? "true" : "false") << "\n";
    out_ << "moorline-sim: install root left for inspection: " << root_ << "\n"
         << "  settings:  " << paths.configurationFile().value_or("") << "\n"
         << "  event log: " << paths.logFile().value_or("") << "\n"
         << "  config:    " << paths.configFile().value_or("") << "\n"
         << "  per tick:  " << root_ << "/simulation.json\n";
    if (statusService)
        statusService->serve(out_);
    return 0;
}

} // namespace moorline
