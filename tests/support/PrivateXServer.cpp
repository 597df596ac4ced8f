/*
 * Starts Xvfb and learns its display from the number it prints, with an empty display_ marking
 * failure.
 */
#include "tests/support/PrivateXServer.h"

#include "tests/support/OutputWatcher.h"

#include <chrono>

namespace moorline::test {

PrivateXServer::PrivateXServer() {
    ChildProcess::Options options;
    options.path = "Xvfb";
    options.searchPath = true;
    // -displayfd picks a free display and prints its number once the server accepts clients.
    options.arguments = {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"};
    // The option -displayfd 1 writes to standard output, so that has to be captured for the wait
    // below.
    options.captureOutput = true;
    server_ = ChildProcess::start(options, &error_);
    if (!server_)
        return;
    OutputWatcher output(server_->outputFd());
    if (output.waitFor("\n", std::chrono::seconds(20)) != OutputWatcher::Result::Found) {
        error_ = "Xvfb did not print its display in time";
        server_.reset();
        return;
    }
    // The number is printed without a colon: "99" becomes ":99".
    display_ = ":" + output.text().substr(0, output.text().find('\n'));
}

PrivateXServer::~PrivateXServer() {
    if (server_) {
        server_->terminate();
        server_->wait();
    }
}

} // namespace moorline::test
