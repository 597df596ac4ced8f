#include "menubar/rules/MLPackageLauncher.h"

#include "common/ErrorOut.h"
#include "menubar/rules/MLInstallPaths.h"
#include "menubar/rules/ZipExtractor.h"
#include "platform/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace moorline {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

bool MLPackageLauncher::unzipAndThenLaunchTheZipAtPath(const std::string& path,
                                                       std::string* error) {
    if (!endsWith(path, ".zip"))
        return true;
    std::error_code code;
    if (!fs::is_regular_file(path, code))
        return fail(error, "unzip failed.");
    const auto destination = installPaths_.makeUnzipDirectory(error);
    if (!destination)
        return false;
    const ZipExtractor::Limits limits{kMaxBytes, kMaxEntries, 0644, 0755};
    if (!ZipExtractor::extract(path, *destination, limits, error)) {
        fs::remove_all(*destination, code);
        return false;
    }
    if (!fs::remove(path, code) && code)
        return fail(error, path + ": " + code.message());

    // Sorted, so that several packages open in a stable order.
    std::vector<std::string> packages;
    for (auto it = fs::recursive_directory_iterator(*destination, code);
         !code && it != fs::recursive_directory_iterator(); it.increment(code))
        if (it->is_regular_file(code) && endsWith(it->path().string(), kPackageSuffix))
            packages.push_back(it->path().string());
    std::sort(packages.begin(), packages.end());
    bool launched = true;
    for (const std::string& package : packages)
        launched = launchThePKGAtPath(package, error) && launched;
    return launched;
}

bool MLPackageLauncher::launchThePKGAtPath(const std::string& path, std::string* error) {
    if (!endsWith(path, kPackageSuffix))
        return true;
    return workspace_.openFile(path, error);
}

} // namespace moorline
