// Recognition on every polling tick: 50 models against a 30-device bus (target: at most 1 ms
// per recognition). The dock is the last model tried, and every other model shares its hubs,
// so each one is matched deep before it fails. Loading the same database is measured apart:
// it happens only at start and when a new database arrives, never during recognition.
#include "common/PropertyList.h"
#include "monitor/dock/MLVarnholtDockManager.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace moorline;

Json node(std::uint32_t vid, std::uint32_t pid, Json children = Json::array()) {
    char v[8], p[8];
    std::snprintf(v, sizeof v, "0x%04x", vid);
    std::snprintf(p, sizeof p, "0x%04x", pid);
    Json n = {{"Vid", v}, {"Pid", p}};
    if (!children.empty())
        n["Subdevice"] = std::move(children);
    return n;
}

// Bus 2: a dock hub with two hubs below, each with four functions; bus 1: the same in USB 2;
// bus 3: the laptop's own devices. 30 devices in all.
MLBusDeviceList bus() {
    MLBusDeviceList devices;
    auto add = [&](std::uint32_t vid, std::uint32_t pid, std::uint32_t location) {
        devices.push_back(std::make_shared<MLBusDevice>(vid, pid, location));
    };
    for (std::uint32_t busNumber : {1u, 2u}) {
        const std::uint32_t base = busNumber << 24;
        add(0x1d6b, busNumber + 1, base);
        add(0x045e, 0x0900 + busNumber, base | 0x400000);
        for (std::uint32_t hub = 1; hub <= 2; ++hub) {
            add(0x045e, 0x0910 + hub, base | 0x400000 | hub << 16);
            for (std::uint32_t port = 1; port <= 4; ++port)
                add(0x045e, 0x0a00 + hub * 16 + port, base | 0x400000 | hub << 16 | port << 12);
        }
    }
    for (std::uint32_t port = 1; port <= 6; ++port)
        add(0x8087, 0x0020 + port, 0x03000000 | port << 20);
    if (devices.size() != 30)
        std::abort();
    return devices;
}

Json dockModel(const std::string& name, std::uint32_t lastLeaf) {
    Json roots = Json::array();
    for (std::uint32_t busNumber : {1u, 2u}) {
        Json hubs = Json::array();
        for (std::uint32_t hub = 1; hub <= 2; ++hub) {
            Json leaves = Json::array();
            for (std::uint32_t port = 1; port <= 4; ++port) {
                const bool last = busNumber == 2 && hub == 2 && port == 4;
                leaves.push_back(node(0x045e, last ? lastLeaf : 0x0a00 + hub * 16 + port));
            }
            hubs.push_back(node(0x045e, 0x0910 + hub, leaves));
        }
        roots.push_back(node(0x045e, 0x0900 + busNumber, hubs));
    }
    return {{"ModelName", name}, {"UsbTree", Json::array({{{"UsbTree", roots}}})}};
}

MLHardwareList fiftyModels() {
    MLHardwareList list;
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t leaf = i == 49 ? 0x0a24 : 0x0b00 + static_cast<std::uint32_t>(i);
        const auto entries = MLVarnholtDockManager::reconstructHardwareList(
            dockModel("Model " + std::to_string(i), leaf));
        list.insert(list.end(), entries->begin(), entries->end());
    }
    return list;
}

void BM_Recognition(benchmark::State& state) {
    const MLHardwareList list = fiftyModels();
    const MLBusDeviceList devices = bus();
    for (auto _ : state) {
        auto station = MLVarnholtDockManager::dockContainsInDevices(devices, list);
        if (!station || station->modelName() != "Model 49")
            state.SkipWithError("the dock was not recognised");
        benchmark::DoNotOptimize(station);
    }
}
BENCHMARK(BM_Recognition)->Unit(benchmark::kMicrosecond);

void BM_LoadDatabase(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("moorline-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream index(dir / "info.txt");
    index << "2024.06.01\n";
    for (int i = 0; i < 50; ++i) {
        const std::string name = "Model" + std::to_string(i);
        std::ofstream(dir / (name + ".plist"))
            << *toXmlPropertyList(dockModel(name, 0x0b00 + static_cast<std::uint32_t>(i)));
        index << name << '\n';
    }
    index.close();
    MLVarnholtDockManager manager(MLVarnholtDockManager::locatorForDirectory(dir.string()));
    for (auto _ : state) {
        manager.reloadModels();
        if (manager.VarnholtHardwareList()->size() != 50)
            state.SkipWithError("models missing");
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

} // namespace
