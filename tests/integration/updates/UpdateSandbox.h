#pragma once

#include "common/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace moorline::test {

// The world of the update tests, made once per test program (needs root): a private mount
// namespace whose system trust store (/etc/ssl/certs) holds only a test certificate authority,
// so the programs trust the test server the way they trust any server, and a private network
// namespace with a default route through a link that is up (reachable) and the loopback. An
// HTTPS server on 127.0.0.1 serves a directory with a certificate for "localhost" signed by
// that authority.
class UpdateSandbox {
public:
    // Enters the namespaces; call before any thread exists. False (with the reason) where
    // namespaces cannot be had (no root).
    static bool enter(std::string* reason);
    // The sandbox of this process, once entered; null otherwise.
    static UpdateSandbox* instance();

    const std::string& servedDirectory() const { return served_; }
    // "https://localhost:PORT", and the same server under a name its certificate lacks.
    std::string origin() const { return "https://localhost:" + std::to_string(port_); }
    std::string originWithWrongName() const { return "https://127.0.0.1:" + std::to_string(port_); }
    // The directory the server's files live in: base URL path included.
    std::string updateDirectory() const;

private:
    UpdateSandbox() = default;
    bool start(std::string* reason);

    TempDir dir_;
    std::string served_;
    std::optional<ChildProcess> server_;
    int port_ = 0;
};

} // namespace moorline::test
