// moorline-loghost: a log host for monitors that upload their event records. Prints each record
// as one JSON line (or appends it to a file) and sends command lines to the monitors.

#include "tools/loghost/LogHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: moorline-loghost [--listen ADDRESS:PORT] [--output FILE] [--send LINE]...\n"
    "                        [--ready-file FILE]\n"
    "  --listen      address and port to listen on (default 127.0.0.1:9999; port 0 picks one)\n"
    "  --output      append the records to FILE instead of printing them\n"
    "  --send        a command line (e.g. IsAutoSwitchEnabled=false) sent to every monitor when\n"
    "                it connects; lines typed on standard input go to every connected monitor\n"
    "  --ready-file  write the port to FILE once listening\n";

// "host:port", "[v6]:port"; false when malformed.
bool parseListen(const std::string& text, moorline::LogHost::Options& options) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    char* end = nullptr;
    const unsigned long port = std::strtoul(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port > 65535 || host.empty())
        return false;
    options.address = host;
    options.port = static_cast<std::uint16_t>(port);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    moorline::LogHost::Options options;
    std::string output;
    std::string readyFile;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (arg == "--listen" && hasValue) {
            if (!parseListen(args[++i], options)) {
                std::cerr << "moorline-loghost: bad --listen value " << args[i] << "\n";
                return 2;
            }
        } else if (arg == "--output" && hasValue) {
            output = args[++i];
        } else if (arg == "--send" && hasValue) {
            options.initialCommands.push_back(args[++i]);
        } else if (arg == "--ready-file" && hasValue) {
            readyFile = args[++i];
        } else {
            std::cerr << "moorline-loghost: unknown or incomplete option " << arg << "\n" << kUsage;
            return 2;
        }
    }

    std::ofstream file;
    if (!output.empty()) {
        file.open(output, std::ios::app);
        if (!file) {
            std::cerr << "moorline-loghost: cannot open " << output << "\n";
            return 1;
        }
    }
    std::ostream& out = output.empty() ? std::cout : file;

    moorline::LogHost host(
        options, [&out](const std::string& line) { out << line << std::endl; },
        [](const std::string& text) { std::cerr << "moorline-loghost: " << text << std::endl; });
    std::string error;
    if (!host.listen(&error)) {
        std::cerr << "moorline-loghost: " << error << "\n";
        return 1;
    }
    std::cerr << "moorline-loghost: listening on " << options.address << ":" << host.port()
              << std::endl;
    if (!readyFile.empty()) {
        // Written to a side file and renamed, so a reader never sees a partial number.
        const std::string temporary = readyFile + ".tmp";
        std::ofstream(temporary) << host.port() << "\n";
        if (std::rename(temporary.c_str(), readyFile.c_str()) != 0) {
            std::cerr << "moorline-loghost: cannot write " << readyFile << "\n";
            return 1;
        }
    }
    host.run();
    return 0;
}
