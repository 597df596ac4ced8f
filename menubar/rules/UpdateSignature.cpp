#include "menubar/rules/UpdateSignature.h"

#include <algorithm>

namespace moorline {

std::optional<UpdateSignature::Bytes> UpdateSignature::read(std::string_view file) {
    // Only the exact raw form: a signature with anything around it is not accepted as one, so
    // that what the client checks is what `openssl pkeyutl -verify` checks.
    if (file.size() != kSize)
        return std::nullopt;
    Bytes bytes{};
    std::transform(file.begin(), file.end(), bytes.begin(),
                   [](char c) { return static_cast<unsigned char>(c); });
    return bytes;
}

} // namespace moorline
