#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace moorline {

class MLPaths;

// The Ed25519 public keys whose signatures make a file from the update server trustworthy.
// Each key is a PEM file ("-----BEGIN PUBLIC KEY-----", as `openssl pkey -pubout` writes it)
// ending in ".pem" in one of the key directories: the suite's own (share/moorline/keys beside
// the programs) and the fleet's (/etc/moorline/keys under the install root). Several keys may be
// trusted at once, so that a server can move to a new key before the old one is withdrawn.
class TrustedKeys {
public:
    static constexpr const char* kSystemDirectory = "/etc/moorline/keys";
    // A key file is a few hundred bytes; anything far larger is not one.
    static constexpr std::size_t kMaxKeyFileBytes = 16 * 1024;

    TrustedKeys();
    ~TrustedKeys();
    TrustedKeys(TrustedKeys&&) noexcept;
    TrustedKeys& operator=(TrustedKeys&&) noexcept;

    // The keys of both directories. A file that is not an Ed25519 public key is skipped and
    // named in problems.
    static TrustedKeys installed(const MLPaths& paths, std::vector<std::string>* problems);
    // Every "*.pem" of the directories, in name order; missing directories are no problem.
    static TrustedKeys load(const std::vector<std::string>& directories,
                            std::vector<std::string>* problems);

    // Adds the key of one PEM text; false (with the reason) when it holds no Ed25519 public key.
    bool addPem(std::string_view pem, std::string* error);
    std::size_t size() const { return keys_.size(); }

    // Whether signature (the bytes of a ".sig" file) is the Ed25519 signature of data by one of
    // the keys. error says why not: a malformed signature file, no key, or no key that verifies.
    bool verifies(std::string_view data, std::string_view signature, std::string* error) const;
    // The same over a file's bytes (mapped, not read into memory: packages are large).
    bool verifiesFile(const std::string& path, std::string_view signature,
                      std::string* error) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const;
    };
    std::vector<std::unique_ptr<EVP_PKEY, KeyFree>> keys_;
};

} // namespace moorline
