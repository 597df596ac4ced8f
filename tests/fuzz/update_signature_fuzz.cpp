// Arbitrary bytes as a trusted key file, a signature file and the signed data: a PEM text up to
// its "-----END PUBLIC KEY-----" line, then one byte with the signature file's length, that
// many bytes of it, and the data. Each signature is checked against the key read, and against
// a fixed Ed25519 key, so that the verification runs whatever the key part holds.
#include "menubar/rules/TrustedKeys.h"
#include "menubar/rules/UpdateSignature.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kEnd = "-----END PUBLIC KEY-----\n";
constexpr std::string_view kFixedKey =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEA5AUtLxBLu7GqIxjb5SCO+C21mME0q/1Anr3T5Hr5rGA=\n"
    "-----END PUBLIC KEY-----\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view pem;
    if (const size_t end = input.find(kEnd); end != std::string_view::npos) {
        pem = input.substr(0, end + kEnd.size());
        input.remove_prefix(pem.size());
    }
    if (input.empty())
        return 0;
    const size_t length = std::min<size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    const std::string_view signature = input.substr(1, length);
    const std::string_view signedData = input.substr(1 + length);

    moorline::TrustedKeys keys;
    std::string error;
    keys.addPem(pem, &error);
    volatile bool sink = moorline::UpdateSignature::read(signature).has_value();
    sink = sink || keys.verifies(signedData, signature, &error);
    moorline::TrustedKeys fixed;
    fixed.addPem(kFixedKey, &error);
    sink = sink || fixed.verifies(signedData, signature, &error);
    (void)sink;
    return 0;
}
