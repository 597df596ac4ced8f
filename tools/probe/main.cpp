// moorline-probe: prints the device trees of the live USB bus or of a recorded bus, and
// records a bus for replay. For people who add dock models, and for support.
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/MLPaths.h"
#include "common/ProgramCommandLine.h"
#include "platform/linux/LinuxStandardDirectories.h"
#include "platform/replay/RecordedBusWriter.h"
#include "platform/replay/RecordingUsbHost.h"
#include "platform/replay/ReplayUsbHost.h"
#include "tools/probe/LiveUsbHost.h"
#include "tools/probe/ProbeRun.h"
#include "tools/probe/RecognizeCommand.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

namespace {

using namespace moorline;

constexpr const char* kUsage =
    "usage: moorline-probe [--replay FILE] [--json] [--record FILE]\n"
    "                      [--recognize | --export-model NAME --at LOCATION...]\n"
    "       moorline-probe --help | --version\n"
    "Prints the device trees of the live USB bus, or of a recorded one.\n"
    "  --replay FILE          a recorded bus instead of the live one\n"
    "  --json                 the trees as JSON\n"
    "  --record FILE          also record the bus as it was read, for --replay\n"
    "  --recognize            the dock the installed model database recognises, if any\n"
    "  --export-model NAME    a model file of the devices below each --at LOCATION (hex\n"
    "  --at LOCATION          location ID, repeatable), for the model database\n";

int fail(const std::string& message) {
    std::fprintf(stderr, "moorline-probe: %s\n", message.c_str());
    return 1;
}

struct Options {
    std::optional<std::string> replay;
    std::optional<std::string> record;
    bool json = false;
};

// The options, or none with the argument that is wrong in bad.
std::optional<Options> parse(int argc, char** argv, std::string& bad) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0) {
            options.json = true;
        } else if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc && !options.replay) {
            options.replay = argv[++i];
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc && !options.record) {
            options.record = argv[++i];
        } else {
            bad = argv[i];
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    const ProgramCommandLine commandLine("moorline-probe", kUsage);
    if (const auto status = commandLine.answerHelpOrVersion(argc, argv, std::cout))
        return *status;
    const auto directories = LinuxStandardDirectories::fromEnvironment();
    MLPaths::setSharedDirectories(directories);
    RecognizeCommand dockCommand;
    if (std::string dockError; !RecognizeCommand::take(argc, argv, dockCommand, &dockError))
        return commandLine.usageError(dockError, std::cerr);
    std::string bad;
    auto options = parse(argc, argv, bad);
    if (!options)
        return commandLine.usageError("unknown, repeated or incomplete option " + bad, std::cerr);

    std::string error;
    std::unique_ptr<UsbHost> source;
    if (options->replay)
        source = ReplayUsbHost::fromFile(*options->replay, &error);
    else
        source = makeLiveUsbHost(&error);
    if (!source)
        return fail(error);

    // Recording wraps the source, so the file holds exactly the answers this probe received.
    std::optional<RecordingUsbHost> recorder;
    UsbHost* host = source.get();
    if (options->record) {
        recorder.emplace(*source);
        host = &*recorder;
    }

    bool listed = false;
    std::vector<BusProbeDevice> devices = probeBus(*host, &listed);
    if (!listed)
        return fail("the USB bus could not be listed");

    // Written beside the target and renamed over it: a failed write never leaves a partial
    // recording (nor spoils one already there).
    if (options->record &&
        !writeFileAtomically(*options->record, RecordedBusWriter::write(recorder->recording()),
                             0644, &error))
        return fail("cannot write " + *options->record + ": " + error);
    if (dockCommand.any())
        return dockCommand.run(devices, std::cout, std::cerr);

    if (options->json) {
        Json array = Json::array();
        for (const auto& device : devices)
            array.push_back(device.dictionaryVersionOfMe());
        std::cout << array.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    } else {
        for (const auto& device : devices)
            std::cout << device.description() << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
