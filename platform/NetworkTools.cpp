#include "platform/NetworkTools.h"

namespace moorline {

bool NetworkTools::applyAddress(const std::string& name, const std::string& address,
                                std::string* error) {
    return addressThenRestart(
        [&](std::string* reason) { return setAddress(name, address, reason); },
        [&](bool up, std::string* reason) { return setInterfaceUp(name, up, reason); }, error);
}

bool NetworkTools::addressThenRestart(const std::function<bool(std::string*)>& setAddress,
                                      const std::function<bool(bool up, std::string*)>& setUp,
                                      std::string* error) {
    std::string first;
    const auto note = [&](bool ok, const std::string& reason) {
        if (!ok && first.empty()) {
            first = reason.empty() ? "failed" : reason;
        }
    };
    std::string reason;
    note(setAddress(&reason), reason);
    note(setUp(false, &reason), reason);
    note(setUp(true, &reason), reason);
    if (!first.empty() && error) {
        *error = first;
    }
    return first.empty();
}

} // namespace moorline
