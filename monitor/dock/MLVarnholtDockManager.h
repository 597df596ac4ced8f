#pragma once

#include "common/Json.h"
#include "monitor/dock/MLBusDevice.h"
#include "monitor/dock/MLHardwareEntry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace moorline {

class MLPaths;
class MLVarnholtDockStation;

// The dock model database and recognition. The database (an index file naming one property
// list per model) is parsed only by reloadModels(), which replaces the hardware list as a
// whole; recognition reads the list it finds at that moment.
//
// Model files come from an update server and are not trusted: files, variants and trees
// beyond the limits below are skipped (and logged), so they can only reduce what is
// recognised.
//
// Loading reports what it could not use, one line each: an index that cannot be read, an
// index line that names no readable model (with the reason), and an index that yields no
// model at all. The lines go to the diagnostic log unless the owner takes them.
class MLVarnholtDockManager {
public:
    struct Location {
        std::optional<std::string> infoPath;       // the index file
        std::optional<std::string> modelDirectory; // where "<name>.plist" files live
    };
    using Locator = std::function<Location()>;
    // Takes one line about the database that could not be used.
    using Reporter = std::function<void(const std::string& line)>;

    static constexpr size_t kMaxIndexBytes = 256 * 1024;
    static constexpr std::uintmax_t kMaxModelFileBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxModelFiles = 256;
    static constexpr size_t kMaxTreeDepth = 32; // deeper than any USB tree can be
    static constexpr size_t kMaxRecordsPerVariant = 4096;
    static constexpr size_t kMaxRecordsTotal = 65536;

    // Loads the database at once; the locator is asked again on every reload. Without a
    // reporter, the load's lines go to the diagnostic log (Alert, tag 4).
    explicit MLVarnholtDockManager(Locator locator, Reporter reporter = {});

    // The process's manager, over the model directory of MLPaths::sharedInstance().
    static MLVarnholtDockManager& sharedInstance();
    static Locator locatorForPaths(MLPaths& paths);
    static Locator locatorForDirectory(const std::string& modelDirectory); // index "info.txt"

    void reloadModels();
    std::shared_ptr<const MLHardwareList> VarnholtHardwareList() const;

    // The entries of one model file, or none when its "UsbTree" is not an array.
    static std::optional<MLHardwareList> reconstructHardwareList(const Json& model);
    // The records of one node's subtree, the node at position, its parent at parent.
    static std::vector<MLHardwareRecord> deviceWithSubdevices(std::int64_t position,
                                                              std::int64_t parent, bool hasNext,
                                                              const Json& treeObject);

    // The first entry whose tree is present among the devices, as a new station; or none.
    static std::shared_ptr<MLVarnholtDockStation>
    dockContainsInDevices(const MLBusDeviceList& devices,
                          const MLVarnholtDockManager& manager = sharedInstance());
    static std::shared_ptr<MLVarnholtDockStation>
    dockContainsInDevices(const MLBusDeviceList& devices, const MLHardwareList& list);
    // Matches the chain of sibling records from currentIndex below parent (none: roots, which
    // may hang at any depth); the matched devices in order, or empty when the chain fails.
    static MLBusDeviceList isDevice(const MLBusDeviceList& devices, const MLBusDevice* parent,
                                    std::int64_t currentIndex,
                                    const std::vector<MLHardwareRecord>& deviceTree);

    // Copies the index file and the model files it names from sourceDirectory into the model
    // directory when that has no index file yet. True when a database is in place afterwards.
    static bool installSampleDatabaseIfMissing(const std::string& sourceDirectory,
                                               const Location& destination);
    // Copies them whether or not a database is there, replacing the files of the same names,
    // as an extracted update does. True when the index and the model files it names that the
    // source holds were all copied.
    static bool installDatabase(const std::string& sourceDirectory, const Location& destination);
    // The sample database into the model directory of MLPaths::sharedInstance(); the monitor
    // calls it at start, before the first recognition.
    static bool installSampleDatabaseIfMissing(const std::string& sourceDirectory);
    // Where the database shipped with the suite (the models of real docks) is: models/ in the
    // suite's resource directory. None when that is unknown.
    static std::optional<std::string> sampleDatabaseDirectory();

private:
    void report(const std::string& line) const;
    void loadIndex(const std::string& infoPath, const std::string& directory,
                   MLHardwareList& list) const;
    // The entries of one model file, or none with the reason; files counts the model files
    // that exist.
    static std::optional<MLHardwareList> readModel(const std::string& directory,
                                                   const std::string& name, size_t& files,
                                                   std::string& reason);

    Locator locator_;
    Reporter reporter_;
    mutable std::mutex mutex_;
    std::shared_ptr<const MLHardwareList> list_;
};

} // namespace moorline
