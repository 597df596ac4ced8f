#include "menubar/rules/ModelDatabaseInstaller.h"

#include "common/DataDirectoryRights.h"
#include "common/ErrorOut.h"
#include "common/MLPaths.h"
#include "menubar/rules/PatchDate.h"
#include "menubar/rules/ZipExtractor.h"
#include "monitor/dock/MLVarnholtDockManager.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <vector>

namespace moorline {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Removes a staging directory and whatever is in it.
struct Staging {
    std::string path;
    ~Staging() {
        std::error_code ignored;
        if (!path.empty())
            fs::remove_all(path, ignored);
    }
};

// Whether the monitor could use the database in directory: its own loader, with its own limits,
// loads at least one model and refuses no line of the index. Otherwise reason says why.
bool monitorCanUse(const std::string& directory, std::string& reason) {
    std::vector<std::string> refusals;
    const MLVarnholtDockManager loader(
        MLVarnholtDockManager::locatorForDirectory(directory),
        [&refusals](const std::string& line) { refusals.push_back(line); });
    if (refusals.empty() && !loader.VarnholtHardwareList()->empty())
        return true;
    reason = refusals.empty() ? "it holds no model" : refusals.front();
    return false;
}

} // namespace

bool ModelDatabaseInstaller::install(const std::string& archivePath, std::string* error) {
    if (!endsWith(archivePath, ".zip"))
        return true;
    std::error_code code;
    if (!fs::is_regular_file(archivePath, code))
        return fail(error, "unzip failed.");

    const auto installed = paths_.modelDirectory();
    if (!installed)
        return fail(error, "the data directory cannot be had");
    const fs::path target(*installed);
    const std::string folder = target.filename().string();

    Staging staging{(target.parent_path() / ("." + folder + ".XXXXXX")).string()};
    if (!::mkdtemp(staging.path.data())) {
        const std::string reason = std::strerror(errno);
        staging.path.clear();
        return fail(error, target.parent_path().string() + ": " + reason);
    }
    const ZipExtractor::Limits limits{kMaxBytes, kMaxEntries, DataDirectoryRights::kFileMode,
                                      DataDirectoryRights::kDirectoryMode};
    if (!ZipExtractor::extract(archivePath, staging.path, limits, error))
        return false;

    const fs::path staged = fs::path(staging.path) / folder;
    struct stat status {};
    if (::lstat(staged.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        fs::remove(archivePath, code);
        return fail(error, "the archive holds no folder \"" + folder + "\"");
    }
    // A database the monitor cannot use would leave every dock unrecognised, and its date
    // would make every later update look older: the installed one stays.
    std::string reason;
    if (!monitorCanUse(staged.string(), reason)) {
        fs::remove(archivePath, code);
        return fail(error, "the archive's database cannot be used by the monitor: " + reason);
    }
    // No rollback: a database older than the installed one stays out, even when signed.
    const auto date = PatchDate::ofInformationFile((staged / "info.txt").string());
    const auto installedDate = PatchDate::ofInformationFile((target / "info.txt").string());
    if (installedDate && (!date || *date < *installedDate))
        return fail(error, "the archive's database is older than the installed one (" +
                               (date ? PatchDate::format(*date) : "no date") + " before " +
                               PatchDate::format(*installedDate) + ")");
    // Readable by the monitor and replaceable by the next update, like the rest of the data.
    DataDirectoryRights::apply(staged.string());

    // Swap the new database in; the old one ends in the staging directory and goes with it.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != ENOENT || ::rename(staged.c_str(), target.c_str()) != 0)
            return fail(error, target.string() + ": " + std::strerror(errno));
    }

    if (!fs::remove(archivePath, code) && code)
        return fail(error, archivePath + ": " + code.message());
    return true;
}

} // namespace moorline
