/*
 * Moves the calling thread into private mount and network namespaces and serves update files there
 * over HTTPS. enter() makes the namespaces, and start() then builds the network, the certificates,
 * the trust store and the server, stopping at the first step that fails. Only a sandbox that
 * started completely is stored, and instance() hands it out from then on. Programs started later
 * inherit the namespaces and so meet the same network and certificates, but threads that already
 * exist do not.
 */
#include "tests/integration/updates/UpdateSandbox.h"

#include "tests/support/RunProgram.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace moorline::test {

namespace {

std::unique_ptr<UpdateSandbox>& theSandbox() {
    static std::unique_ptr<UpdateSandbox> sandbox;
    return sandbox;
}

// Writes reason only on failure and output only on success, so calls can be chained with || and
// the first failure keeps its message.
bool run(const std::string& program, const std::vector<std::string>& arguments, std::string* reason,
         std::string* output = nullptr) {
    const auto result = runProgram(program, arguments);
    if (result.exitStatus != 0) {
        *reason = program + " failed: " + result.error;
        return false;
    }
    if (output)
        *output = result.output;
    return true;
}

} // namespace

// Null until enter() has succeeded; the caller does not own the object.
UpdateSandbox* UpdateSandbox::instance() {
    return theSandbox().get();
}

std::string UpdateSandbox::updateDirectory() const {
    return served_ + "/software/version/moorline/mac";
}

bool UpdateSandbox::enter(std::string* reason) {
    if (::geteuid() != 0) {
        *reason = "needs root (private mount and network namespaces)";
        return false;
    }
    // Making every mount private keeps the later bind mount from spreading to the host where its
    // root mount is shared.
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *reason = std::string("namespaces: ") + std::strerror(errno);
        return false;
    }
    std::unique_ptr<UpdateSandbox> sandbox(new UpdateSandbox());
    if (!sandbox->start(reason))
        return false;
    // If start() fails the sandbox is destroyed, but the thread stays in its new namespaces.
    theSandbox() = std::move(sandbox);
    return true;
}

bool UpdateSandbox::start(std::string* reason) {
    // The network: loopback, and a default route through a veth link whose peer is up too.
    if (!run("ip", {"link", "set", "lo", "up"}, reason) ||
        !run("ip", {"link", "add", "upd0", "type", "veth", "peer", "name", "upd1"}, reason) ||
        !run("ip", {"link", "set", "upd0", "up"}, reason) ||
        !run("ip", {"link", "set", "upd1", "up"}, reason) ||
        !run("ip", {"address", "add", "10.213.0.1/24", "dev", "upd0"}, reason) ||
        !run("ip", {"route", "add", "default", "via", "10.213.0.2", "dev", "upd0"}, reason))
        return false;

    // A certificate authority and the server's certificate for "localhost" only.
    const std::string d = dir_.path();
    // The -nodes option leaves the keys unencrypted, so no passphrase is asked for.
    if (!run("openssl",
             {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
              "-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-days", "2", "-subj",
              "/CN=Moorline test authority"},
             reason) ||
        !run("openssl",
             {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
              d + "/server.key", "-out", d + "/server.csr", "-subj", "/CN=localhost"},
             reason))
        return false;
    // TLS clients match the host name against this extension, which the signing step adds from the
    // file.
    dir_.writeFile("san.cnf", "subjectAltName=DNS:localhost\n");
    std::string hash;
    if (!run("openssl",
             {"x509", "-req", "-in", d + "/server.csr", "-CA", d + "/ca.pem", "-CAkey",
              d + "/ca.key", "-CAcreateserial", "-out", d + "/server.pem", "-days", "2", "-extfile",
              d + "/san.cnf"},
             reason) ||
        !run("openssl", {"x509", "-hash", "-noout", "-in", d + "/ca.pem"}, reason, &hash))
        return false;
    // The hash becomes part of a file name, so the line end printed after it has to go.
    while (!hash.empty() && (hash.back() == '\n' || hash.back() == '\r'))
        hash.pop_back();

    // The system trust store of this namespace: the test authority alone.
    const std::string store = d + "/certs";
    std::filesystem::create_directory(store);
    // OpenSSL finds an authority in a directory by its subject hash, with .0 for the first of that
    // hash. The second copy serves programs that read a single bundle file.
    std::filesystem::copy_file(d + "/ca.pem", store + "/" + hash + ".0");
    std::filesystem::copy_file(d + "/ca.pem", store + "/ca-certificates.crt");
    if (::mount(store.c_str(), "/etc/ssl/certs", nullptr, MS_BIND, nullptr) != 0) {
        *reason = std::string("/etc/ssl/certs: ") + std::strerror(errno);
        return false;
    }

    served_ = d + "/served";
    std::filesystem::create_directories(updateDirectory());
    ChildProcess::Options options;
    options.path = "python3";
    options.searchPath = true;
    options.arguments = {std::string(MOORLINE_SOURCE_DIR) +
                             "/tests/integration/updates/update_server.py",
                         served_, d + "/server.pem", d + "/server.key"};
    options.captureOutput = true;
    server_ = ChildProcess::start(options, reason);
    if (!server_)
        return false;
    std::string port;
    // The server's first line of output is its port, so reading it also waits until the server is
    // running.
    if (!readOutputUntil(*server_, "\n", port)) {
        *reason = "the update server did not start";
        return false;
    }
    port_ = std::atoi(port.c_str());
    return port_ > 0;
}

} // namespace moorline::test
