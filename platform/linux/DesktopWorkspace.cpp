#include "platform/linux/DesktopWorkspace.h"

#include "common/ChildProcess.h"

namespace moorline {

bool DesktopWorkspace::openFile(const std::string& path, std::string* error) {
    ChildProcess::Options options;
    options.path = "xdg-open";
    options.searchPath = true;
    // A path that starts with "-" would read as an option: pass it as a path.
    options.arguments = {path.rfind('-', 0) == 0 ? "./" + path : path};
    std::string reason;
    auto child = ChildProcess::start(options, &reason);
    if (!child) {
        if (error)
            *error = reason;
        return false;
    }
    child->detach();
    return true;
}

} // namespace moorline
