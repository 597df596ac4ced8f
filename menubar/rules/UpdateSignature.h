#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace moorline {

// A detached signature file "NAME.sig" beside each file NAME of the update server: exactly the
// 64 bytes of the Ed25519 signature of NAME's bytes, nothing before or after (no encoding,
// no line end), as `openssl pkeyutl -sign -rawin` writes it and `-verify -rawin` reads it.
class UpdateSignature {
public:
    static constexpr std::size_t kSize = 64;
    static constexpr const char* kSuffix = ".sig";
    using Bytes = std::array<unsigned char, kSize>;

    // The signature in a signature file's bytes; none when they are not one.
    static std::optional<Bytes> read(std::string_view file);
};

} // namespace moorline
