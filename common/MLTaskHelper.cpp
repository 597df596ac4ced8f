#include "common/MLTaskHelper.h"

#include "common/ChildProcess.h"

namespace moorline {

namespace {

// Text is 7-bit ASCII: bytes above 127 are dropped.
std::string ascii(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 128)
            text.push_back(c);
    return text;
}

} // namespace

void MLTaskHelper::runTaskAtPath(const std::string& path, const Arguments& arguments) {
    runTaskAtPath(path, arguments, true);
}

void MLTaskHelper::runTaskAtPath(const std::string& path, const Arguments& arguments,
                                 bool waitUntilExit) {
    runTaskAtPath(path, arguments, nullptr, nullptr, waitUntilExit);
}

std::optional<std::string> MLTaskHelper::runTaskWithOutputAtPath(const std::string& path,
                                                                 const Arguments& arguments,
                                                                 bool waitUntilExit) {
    std::optional<std::string> output;
    runTaskAtPath(path, arguments, &output, nullptr, waitUntilExit);
    return output;
}

void MLTaskHelper::runTaskAtPath(const std::string& path, const Arguments& arguments,
                                 std::optional<std::string>* output,
                                 std::optional<std::string>* error, bool waitUntilExit) {
    if (output)
        output->reset();
    if (error)
        error->reset();
    ChildProcess::Options options;
    options.path = path;
    if (arguments)
        options.arguments = *arguments;
    options.captureOutput = output != nullptr;
    options.captureError = error != nullptr;
    auto child = ChildProcess::start(options);
    if (!child)
        return;

    std::string out, err;
    child->drain(&out, &err); // both streams at once, up to their end
    if (waitUntilExit) {
        child->wait();
    } else {
        // Not waiting: a child that is still running is asked to stop and reaped in the
        // background.
        child->terminate();
        child->detach();
    }
    if (output)
        *output = ascii(out);
    if (error)
        *error = ascii(err);
}

} // namespace moorline
