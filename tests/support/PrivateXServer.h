#pragma once

#include "common/ChildProcess.h"

#include <optional>
#include <string>

namespace moorline::test {

// An X server of the test's own (Xvfb on the first free display, no TCP), without a window or
// compositing manager; it stops with this object.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool started() const { return !display_.empty(); }
    // ":N", for xcb_connect or DISPLAY.
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    std::optional<ChildProcess> server_;
    std::string display_;
    std::string error_;
};

} // namespace moorline::test
