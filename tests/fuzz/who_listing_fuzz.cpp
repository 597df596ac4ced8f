// Any bytes as the output of `who`: the console user is read without failure and is always the
// first field of some line of the input.
#include "monitor/core/MLUserManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string user = moorline::MLUserManager::consoleUserFromWho(text);
    if (!user.empty() && text.rfind(user + " ", 0) != 0 &&
        text.find("\n" + user + " ") == std::string::npos) {
        std::abort();
    }
    return 0;
}
