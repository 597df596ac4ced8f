#include "menubar/rules/TrustedKeys.h"

#include "common/AtomicFile.h"
#include "common/ErrorOut.h"
#include "common/MLPaths.h"
#include "menubar/rules/UpdateSignature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

namespace fs = std::filesystem;

namespace {

struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A read-only mapping of a whole regular file.
class MappedFile {
public:
    bool open(const std::string& path, std::string* error) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0)
            return fail(error, path + ": " + std::strerror(errno));
        if (!S_ISREG(status.st_mode))
            return fail(error, path + ": not a regular file");
        size_ = static_cast<std::size_t>(status.st_size);
        if (size_ == 0)
            return true;
        void* data = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
        if (data == MAP_FAILED)
            return fail(error, path + ": " + std::strerror(errno));
        data_ = data;
        return true;
    }
    ~MappedFile() {
        if (data_)
            ::munmap(data_, size_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::string_view bytes() const {
        return data_ ? std::string_view(static_cast<const char*>(data_), size_)
                     : std::string_view();
    }

private:
    int fd_ = -1;
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

void TrustedKeys::KeyFree::operator()(EVP_PKEY* key) const {
    EVP_PKEY_free(key);
}

TrustedKeys::TrustedKeys() = default;
TrustedKeys::~TrustedKeys() = default;
TrustedKeys::TrustedKeys(TrustedKeys&&) noexcept = default;
TrustedKeys& TrustedKeys::operator=(TrustedKeys&&) noexcept = default;

TrustedKeys TrustedKeys::installed(const MLPaths& paths, std::vector<std::string>* problems) {
    std::vector<std::string> directories;
    if (const std::string resources = paths.resourceDirectory(); !resources.empty())
        directories.push_back(resources + "/keys");
    directories.push_back(paths.resolve(kSystemDirectory));
    return load(directories, problems);
}

TrustedKeys TrustedKeys::load(const std::vector<std::string>& directories,
                              std::vector<std::string>* problems) {
    TrustedKeys keys;
    for (const std::string& directory : directories) {
        std::vector<fs::path> files;
        std::error_code code;
        for (auto it = fs::directory_iterator(directory, code);
             !code && it != fs::directory_iterator(); it.increment(code))
            if (it->path().extension() == ".pem")
                files.push_back(it->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string pem;
            std::string error;
            if (!readWholeFile(file.string(), pem, &error, kMaxKeyFileBytes) ||
                !keys.addPem(pem, &error)) {
                if (problems)
                    problems->push_back(file.string() + ": " + error);
            }
        }
    }
    return keys;
}

bool TrustedKeys::addPem(std::string_view pem, std::string* error) {
    if (pem.size() > kMaxKeyFileBytes)
        return fail(error, "not an Ed25519 public key");
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio)
        return fail(error, "out of memory");
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return fail(error, "not an Ed25519 public key");
    keys_.push_back(std::move(key));
    return true;
}

bool TrustedKeys::verifies(std::string_view data, std::string_view signature,
                           std::string* error) const {
    const auto bytes = UpdateSignature::read(signature);
    if (!bytes)
        return fail(error, "the signature file is not a 64-byte Ed25519 signature");
    if (keys_.empty())
        return fail(error, "no trusted key is installed");
    for (const auto& key : keys_) {
        std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
        if (context &&
            EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
            EVP_DigestVerify(
                context.get(), bytes->data(), bytes->size(),
                reinterpret_cast<const unsigned char*>(data.empty() ? "" : data.data()),
                data.size()) == 1)
            return true;
    }
    return fail(error, "no trusted key verifies the signature");
}

bool TrustedKeys::verifiesFile(const std::string& path, std::string_view signature,
                               std::string* error) const {
    MappedFile file;
    if (!file.open(path, error))
        return false;
    return verifies(file.bytes(), signature, error);
}

} // namespace moorline
