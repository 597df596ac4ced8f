/*
 * Loads a database of USB device trees from an index file and one property list per model, and
 * finds the first model whose tree is present among given bus devices. Loading runs from the index
 * to each model file and flattens its trees into records, which the matching later walks by
 * position. The finished list sits behind a mutex as a shared pointer to constant data; a reload
 * swaps the pointer and leaves lists already handed out untouched. Separate static methods copy a
 * sample database into place, model files before the index.
 */
#include "monitor/dock/MLVarnholtDockManager.h"

#include "common/AtomicFile.h"
#include "common/DataDirectoryRights.h"
#include "common/DataFile.h"
#include "common/MLPaths.h"
#include "common/PropertyList.h"
#include "common/RVLog.h"
#include "common/TextNumbers.h"
#include "monitor/dock/GenericDevices.h"
#include "monitor/dock/MLModelIndex.h"
#include "monitor/dock/MLVarnholtDockStation.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <utility>

namespace moorline {

namespace {

// Gives null for a value that is not an object as well as for an absent key, so callers need one
// check. The pointer is into the object and lives no longer than it.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::uint32_t hexIdentifier(const Json* value) {
    return value && value->is_string() ? hexAfterPrefix(value->get_ref<const std::string&>()) : 0;
}

// The leading decimal integer of a port text; −1 (any port) when there is no text.
std::int64_t portNumber(const Json* value) {
    if (!value || !value->is_string() || value->get_ref<const std::string&>().empty())
        return -1;
    // Device ports come from one nibble (0 to 15), so a text such as "20" gives a port that no
    // device has, and the node never matches.
    return std::clamp<std::int64_t>(leadingInteger(value->get_ref<const std::string&>()), INT_MIN,
                                    INT_MAX);
}

const Json* childrenOf(const Json& node) {
    const Json* children = member(node, "Subdevice");
    // An empty array counts as no children, so flatten() sets firstChild only when a child record
    // really follows.
    return children && children->is_array() && !children->empty() ? children : nullptr;
}

// Whether a forest (its roots at depth 1 on the stack) stays within the depth and size limits,
// walked without recursion so that an absurdly deep tree cannot exhaust the stack here either.
bool withinLimits(std::vector<std::pair<const Json*, size_t>> stack) {
    size_t count = 0;
    while (!stack.empty()) {
        // A copy of the entry, not a reference: it must outlast pop_back() and the growth of the
        // stack below.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        if (++count > MLVarnholtDockManager::kMaxRecordsPerVariant ||
            depth > MLVarnholtDockManager::kMaxTreeDepth)
            return false;
        if (const Json* children = childrenOf(*node)) {
            for (const auto& child : *children)
                stack.emplace_back(&child, depth + 1);
        }
    }
    return true;
}

// Appends the node and everything below it in pre-order. Positions are base plus the index in out:
// with base 0, a root with two children gives records 0, 1 and 2, with firstChild 1 on the root
// and next 2 on the first child. The recursion is as deep as the tree, so callers run
// withinLimits() first.
void flatten(const Json& node, std::int64_t base, std::int64_t parent, bool hasNext,
             std::vector<MLHardwareRecord>& out) {
    const auto position = base + static_cast<std::int64_t>(out.size());
    MLHardwareRecord record;
    record.vendor = hexIdentifier(member(node, "Vid"));
    record.product = hexIdentifier(member(node, "Pid"));
    record.parent = parent;
    record.port = portNumber(member(node, "PortNumber"));
    // The index is kept instead of a reference, since the recursive calls append to out and may
    // move its storage.
    const size_t index = out.size();
    out.push_back(record);
    if (const Json* children = childrenOf(node)) {
        out[index].firstChild = position + 1;
        for (size_t i = 0; i < children->size(); ++i)
            flatten((*children)[i], base, position, i + 1 < children->size(), out);
    }
    // Set last, because the sibling starts right after this whole subtree, and out has that size
    // only now.
    if (hasNext)
        out[index].next = base + static_cast<std::int64_t>(out.size());
}

// A text from the index as the report shows it: in quotes, control characters as "?", and
// cut short, so that a line of the file cannot flood or garble the log.
std::string quoted(const std::string& text) {
    constexpr size_t kShown = 80;
    std::string shown = text.substr(0, kShown);
    for (char& c : shown) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and
        // turning into "?".
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return "\"" + shown + (text.size() > kShown ? "...\"" : "\"");
}

// An absolute name would replace the directory, so a name taken from an index has to pass
// isModelBaseName() first.
std::string joinPath(const std::string& directory, const std::string& name) {
    return (std::filesystem::path(directory) / name).string();
}

} // namespace

// The list starts empty rather than null, and reloadModels() replaces it with another list, so
// readers can dereference what they get.
MLVarnholtDockManager::MLVarnholtDockManager(Locator locator, Reporter reporter)
    : locator_(std::move(locator)), reporter_(std::move(reporter)),
      list_(std::make_shared<const MLHardwareList>()) {
    reloadModels();
}

MLVarnholtDockManager& MLVarnholtDockManager::sharedInstance() {
    static MLVarnholtDockManager manager(locatorForPaths(MLPaths::sharedInstance()));
    return manager;
}

MLVarnholtDockManager::Locator MLVarnholtDockManager::locatorForPaths(MLPaths& paths) {
    // The paths object is held by reference and asked anew on each reload; it must outlive every
    // manager that uses this locator.
    return [&paths] { return Location{paths.modelInfoPath(), paths.modelDirectory()}; };
}

MLVarnholtDockManager::Locator
MLVarnholtDockManager::locatorForDirectory(const std::string& modelDirectory) {
    return [modelDirectory] {
        return Location{joinPath(modelDirectory, "info.txt"), modelDirectory};
    };
}

// File reading happens without the lock; only the pointer swap takes it, so readers do not wait
// for the disk. A load that yields nothing also swaps in its empty list, so the earlier models are
// gone after it.
void MLVarnholtDockManager::reloadModels() {
    auto list = std::make_shared<MLHardwareList>();
    const Location location = locator_ ? locator_() : Location{};
    if (location.infoPath && location.modelDirectory)
        loadIndex(*location.infoPath, *location.modelDirectory, *list);
    else
        report("Model database: the model directory cannot be had; no model loaded");
    std::lock_guard lock(mutex_);
    list_ = std::move(list);
}

void MLVarnholtDockManager::report(const std::string& line) const {
    // The fixed "%s" format keeps a percent sign in a file name or index line from being read as a
    // conversion.
    if (reporter_)
        reporter_(line);
    else
        RVLogTagAlert(kRVLogTagMonitor, "%s", line.c_str());
}

void MLVarnholtDockManager::loadIndex(const std::string& infoPath, const std::string& directory,
                                      MLHardwareList& list) const {
    const std::string file = "Model index " + infoPath + ": ";
    std::string text, error;
    // A refused link is said once, here, through the manager's reporter.
    DataFile::LinkNotice saidHere{true};
    switch (DataFile::read(infoPath, text, &error, kMaxIndexBytes, &saidHere)) {
    case DataFile::Status::Done:
        break;
    case DataFile::Status::Missing:
        report(file + "does not exist; no model loaded");
        return;
    case DataFile::Status::Link:
        report(error + "; no model loaded");
        return;
    case DataFile::Status::Failed:
        report(file + "cannot be read (" + error + "); no model loaded");
        return;
    }
    const MLModelIndex index(text);
    // Old Mac line ends make the whole file one date line; the summary below says so.
    if (!index.hasDate() && !index.hasBareCarriageReturns())
        report(file + "line 1 " + quoted(index.dateLine()) +
               " is not a date (yyyy.MM.dd): the first line holds the database's date, so it "
               "names no model (is the date line missing?)");
    // files is raised by readModel() for each file it goes on to open, so lines that name no file
    // do not use up the limit, while files that fail to parse do.
    size_t files = 0;
    size_t records = 0;
    size_t named = 0;
    for (const auto& line : index.modelLines()) {
        if (line.text.empty())
            continue;
        ++named;
        const std::string where =
            file + "line " + std::to_string(line.number) + " " + quoted(line.text) + ": ";
        if (files == kMaxModelFiles) {
            report(where + "more than " + std::to_string(kMaxModelFiles) +
                   " models; this line and the later ones are skipped");
            break;
        }
        std::string reason;
        const auto entries = readModel(directory, line.text, files, reason);
        if (!entries) {
            report(where + reason);
            continue;
        }
        for (size_t variant = 0; variant < entries->size(); ++variant) {
            const auto& entry = (*entries)[variant];
            // Loaded all the same: the line tells the author why the model misleads.
            if (GenericDevices::holdsOnlyGenericDevices(entry))
                report(where + "variant " + std::to_string(variant + 1) +
                       " holds only generic chips (" + GenericDevices::devicesText(entry) +
                       "), which ordinary hubs and dongles carry too: it may name a dock "
                       "where there is none");
            records += entry.records.size();
            // The sum is never lowered, so once it passes the limit the variants of later models
            // are refused as well, each model with a report of its own.
            if (records > kMaxRecordsTotal) {
                report(where + "the database holds more than " + std::to_string(kMaxRecordsTotal) +
                       " nodes; the rest of this model is skipped");
                break;
            }
            list.push_back(entry);
        }
    }
    if (!list.empty())
        return;
    // Tested first, because names that ran together into the date line also leave named at 0, and
    // that message would mislead.
    if (index.hasBareCarriageReturns())
        report(file + "no model loaded: its lines end in \"\\r\" alone; lines must end in \"\\n\"");
    else if (named == 0)
        report(file + "no model loaded: it names no model after the date line");
    else
        report(file + "no model loaded: none of its lines names a readable model");
}

// Every failure sets reason and returns nothing; a returned list has at least one variant.
std::optional<MLHardwareList> MLVarnholtDockManager::readModel(const std::string& directory,
                                                               const std::string& name,
                                                               size_t& files, std::string& reason) {
    if (!MLModelIndex::isModelBaseName(name)) {
        reason = "not a model name (a name cannot leave the model directory)";
        return std::nullopt;
    }
    const std::string fileName = name + ".plist";
    const std::string path = joinPath(directory, fileName);
    const std::string shown = quoted(fileName);
    // A link is not followed: the reader refuses it and the reason names it.
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status)) {
        reason = std::filesystem::exists(status) ? shown + " is not a regular file"
                                                 : "there is no file " + shown;
        // A line "x.plist" becomes the file name "x.plist.plist", which is the mark of this slip.
        if (fileName.ends_with(".plist.plist"))
            reason += "; names are written without \".plist\"";
        return std::nullopt;
    }
    ++files;
    std::string bytes, error;
    DataFile::LinkNotice saidByCaller{true}; // the reason below names a refused link
    if (DataFile::read(path, bytes, &error, kMaxModelFileBytes, &saidByCaller) !=
        DataFile::Status::Done) {
        reason = error;
        return std::nullopt;
    }
    const auto model = parsePropertyList(bytes, &error);
    if (!model) {
        reason = shown + " is not a property list (" + error + ")";
        return std::nullopt;
    }
    auto entries = reconstructHardwareList(*model);
    if (!entries || entries->empty()) {
        reason = shown + (entries ? " has no variant with a \"UsbTree\" array"
                                  : " has no \"UsbTree\" array");
        return std::nullopt;
    }
    return entries;
}

std::shared_ptr<const MLHardwareList> MLVarnholtDockManager::VarnholtHardwareList() const {
    std::lock_guard lock(mutex_);
    return list_;
}

// Returns nothing if the model has no variant array, but an empty list if the array holds no
// usable variant; readModel() words its reason by that difference.
std::optional<MLHardwareList> MLVarnholtDockManager::reconstructHardwareList(const Json& model) {
    const Json* variants = member(model, "UsbTree");
    if (!variants || !variants->is_array())
        return std::nullopt;
    const Json* nameValue = member(model, "ModelName");
    const Json* thunderbolt = member(model, "IsThunderbolt");
    MLHardwareEntry prototype;
    prototype.modelName = nameValue && nameValue->is_string() ? nameValue->get<std::string>() : "";
    if (thunderbolt && thunderbolt->is_boolean())
        prototype.isThunderbolt = thunderbolt->get<bool>();
    else if (thunderbolt && thunderbolt->is_number())
        prototype.isThunderbolt = thunderbolt->get<double>() != 0;

    MLHardwareList entries;
    for (const auto& variant : *variants) {
        const Json* roots = member(variant, "UsbTree");
        if (!roots || !roots->is_array())
            continue;
        std::vector<std::pair<const Json*, size_t>> start;
        for (const auto& root : *roots)
            start.emplace_back(&root, 1);
        if (!withinLimits(std::move(start))) {
            RVLogTagWarn(kRVLogTagMonitor,
                         "Model %s: a variant's tree is too deep or too large; skipped",
                         prototype.modelName.c_str());
            continue;
        }
        MLHardwareEntry entry = prototype;
        // All the roots go into one record list with base 0; next links each root to the one after
        // it, past the subtree between them.
        for (size_t i = 0; i < roots->size(); ++i)
            flatten((*roots)[i], 0, -1, i + 1 < roots->size(), entry.records);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Flattens one tree whose first record is to stand at the given position; the links to children
// and siblings are offset by it. A tree beyond the limits gives an empty result, which a valid
// tree never does.
std::vector<MLHardwareRecord> MLVarnholtDockManager::deviceWithSubdevices(std::int64_t position,
                                                                          std::int64_t parent,
                                                                          bool hasNext,
                                                                          const Json& treeObject) {
    std::vector<MLHardwareRecord> records;
    if (!withinLimits({{&treeObject, 1}}))
        return records;
    flatten(treeObject, position, parent, hasNext, records);
    return records;
}

std::shared_ptr<MLVarnholtDockStation>
MLVarnholtDockManager::dockContainsInDevices(const MLBusDeviceList& devices,
                                             const MLVarnholtDockManager& manager) {
    // The shared pointer keeps this list alive for the whole search even if another thread reloads
    // the models meanwhile.
    const auto list = manager.VarnholtHardwareList();
    return dockContainsInDevices(devices, *list);
}

std::shared_ptr<MLVarnholtDockStation>
MLVarnholtDockManager::dockContainsInDevices(const MLBusDeviceList& devices,
                                             const MLHardwareList& list) {
    // The first full match in list order wins, so where two models fit the same devices, the one
    // that stands earlier is returned.
    for (const auto& entry : list) {
        const size_t start = entry.isThunderbolt ? 1 : 0;
        if (entry.records.size() <= start)
            continue;
        MLBusDeviceList matched =
            isDevice(devices, nullptr, static_cast<std::int64_t>(start), entry.records);
        // The count shows whether the walk reached every record. Take a Thunderbolt variant whose
        // first node has children at 1 and 2 and whose second root is at 3: the walk from 1 finds
        // two devices, three are required, so it does not match.
        if (!matched.empty() && matched.size() == entry.records.size() - start)
            return MLVarnholtDockStation::initWithInfo(entry, matched);
    }
    return nullptr;
}

// Matches the sibling chain from currentIndex, and each sibling's subtree by recursion, against
// the devices. The result is all or nothing: the devices in record order, or an empty list as soon
// as one record finds no device.
MLBusDeviceList MLVarnholtDockManager::isDevice(const MLBusDeviceList& devices,
                                                const MLBusDevice* parent,
                                                std::int64_t currentIndex,
                                                const std::vector<MLHardwareRecord>& deviceTree) {
    MLBusDeviceList result;
    const auto size = static_cast<std::int64_t>(deviceTree.size());
    // The identifiers are compared first: they rule out most devices at the least cost. A root
    // may hang at any depth: a dock behind a monitor's hub, a KVM switch or a desktop's internal
    // hub sits one tier or more below a root port, and its own tree is the same.
    auto isCandidate = [parent](const MLBusDevice& device, const MLHardwareRecord& record) {
        if (device.vendor() != record.vendor || device.product() != record.product)
            return false;
        if (parent && !parent->hasChild(device))
            return false;
        return record.port == -1 || static_cast<std::int64_t>(device.port()) == record.port;
    };
    for (std::int64_t index = currentIndex; index != -1;) {
        if (index < 0 || index >= size)
            return {};
        const MLHardwareRecord& record = deviceTree[static_cast<size_t>(index)];
        // Positions only ever point forward; anything else is not a tree of ours.
        if ((record.next != -1 && record.next <= index) ||
            (record.firstChild != -1 && record.firstChild <= index))
            return {};
        bool found = false;
        // Several devices may share the same identifiers, so a hub whose subtree does not match is
        // passed over and the next candidate is tried.
        for (const auto& device : devices) {
            if (!device || !isCandidate(*device, record))
                continue;
            if (record.firstChild == -1) {
                result.push_back(device);
                found = true;
                break;
            }
            MLBusDeviceList below = isDevice(devices, device.get(), record.firstChild, deviceTree);
            // Empty can only mean failure here, as the record has at least one child to match.
            if (!below.empty()) {
                result.push_back(device);
                result.insert(result.end(), below.begin(), below.end());
                found = true;
                break;
            }
        }
        if (!found)
            return {};
        index = record.next;
    }
    return result;
}

bool MLVarnholtDockManager::installSampleDatabaseIfMissing(const std::string& sourceDirectory,
                                                           const Location& destination) {
    if (!destination.infoPath || !destination.modelDirectory)
        return false;
    std::error_code ec;
    // A link in the index's place counts as a database: it is neither followed nor replaced.
    if (std::filesystem::exists(std::filesystem::symlink_status(*destination.infoPath, ec)))
        return true;
    return installDatabase(sourceDirectory, destination);
}

// Copies the models named by the source index, then the index itself, without asking whether a
// database is already there. A model that cannot be read is passed over, but a failed write ends
// the copy with false and leaves the files already written.
bool MLVarnholtDockManager::installDatabase(const std::string& sourceDirectory,
                                            const Location& destination) {
    if (!destination.infoPath || !destination.modelDirectory)
        return false;
    std::string index;
    if (!readWholeFile(joinPath(sourceDirectory, "info.txt"), index, nullptr, kMaxIndexBytes))
        return false;
    const MLModelIndex lines(index);
    for (const auto& line : lines.modelLines()) {
        const std::string& name = line.text;
        std::string bytes;
        // The name is checked before any path is built from it; this also passes over blank lines
        // in the index.
        if (!MLModelIndex::isModelBaseName(name) ||
            !readWholeFile(joinPath(sourceDirectory, name + ".plist"), bytes, nullptr,
                           kMaxModelFileBytes))
            continue;
        std::string error;
        if (DataFile::write(joinPath(*destination.modelDirectory, name + ".plist"), bytes,
                            DataDirectoryRights::kFileMode, &error) != DataFile::Status::Done) {
            RVLogTagWarn(kRVLogTagMonitor, "Model %s not installed: %s", name.c_str(),
                         error.c_str());
            return false;
        }
    }
    // The index goes last, so an interrupted copy leaves no database that names missing files.
    return DataFile::write(*destination.infoPath, index, DataDirectoryRights::kFileMode) ==
           DataFile::Status::Done;
}

bool MLVarnholtDockManager::installSampleDatabaseIfMissing(const std::string& sourceDirectory) {
    return installSampleDatabaseIfMissing(sourceDirectory,
                                          locatorForPaths(MLPaths::sharedInstance())());
}

// Gives the path only; whether the directory exists shows when installDatabase() reads its index.
std::optional<std::string> MLVarnholtDockManager::sampleDatabaseDirectory() {
    const std::string resources = MLPaths::sharedInstance().resourceDirectory();
    if (resources.empty())
        return std::nullopt;
    return resources + "/models";
}

} // namespace moorline
