/*
 * Queues batches of records in numbered files on disk and gives them back one file at a time,
 * oldest first. append() encodes a batch with entry() and adds it to the current segment; take()
 * closes that segment when no older one waits, and decodes a file with parseEntry(). The caller
 * ends the cycle with remove() or giveBack() for the same number. mutex_ guards the queue, the
 * open file and the byte counts. It is not held while take() reads or remove() deletes a file,
 * because a number out of waiting_ belongs to its taker.
 */
#include "tools/loghost/RecordSpool.h"

#include "common/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace moorline {

namespace {

// A segment is closed for appending beyond this, so that storing one holds a bounded number of
// records in memory.
constexpr std::uint64_t kSegmentBytes = 4 * 1024 * 1024;
// A segment is closed after the append that passes kSegmentBytes: one batch of the largest
// frames beyond it.
constexpr std::size_t kLargestSegment = 256 * 1024 * 1024;
// An entry's parts: magic, body length, CRC-32 of the body.
constexpr std::uint32_t kEntryMagic = 0x4D4C5350; // "MLSP"
constexpr std::size_t kEntryHeader = 12;
// A body: receivedAt (microseconds), port, then three texts each led by its length.
constexpr std::size_t kBodyFixed = 8 + 2 + 3 * 4;
// pathOf() builds file names from these two and segmentNumber() recognises them by the same two;
// changing either leaves segments already on disk unnoticed at the next start.
constexpr const char* kPrefix = "spool-";
constexpr const char* kSuffix = ".records";

// The common reflected CRC-32, with the register inverted at the start and the end; "123456789"
// gives 0xCBF43926. Stored entries depend on it, so another variant would make them unreadable.
std::uint32_t crc32(std::string_view bytes) {
    // Built once, at the first call. C++ makes this initialisation thread-safe, which matters
    // because append() encodes its entries before it takes the lock.
    static const auto table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the lowest byte first whatever the machine's own order: put(out, 0x1234, 2) appends 0x34,
// then 0x12. Bits beyond the given width are dropped.
void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Reverses put(), from the highest byte down. It checks no bounds: callers make sure that at +
// count lies within bytes.
std::uint64_t get(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void putText(std::string& out, const std::string& text) {
    put(out, text.size(), 4);
    out += text;
}

// The text at the front of body, moved past; none when body is too short.
std::optional<std::string> takeText(std::string_view& body) {
    if (body.size() < 4)
        return std::nullopt;
    const std::size_t length = get(body, 0, 4);
    // Subtracting the 4 already known to be there keeps a huge length from overflowing a sum. On
    // failure body is left as it was.
    if (body.size() - 4 < length)
        return std::nullopt;
    std::string text(body.substr(4, length));
    body.remove_prefix(4 + length);
    return text;
}

// The number of a segment's file name; none for any other name.
std::optional<std::uint64_t> segmentNumber(const std::string& name) {
    const std::string prefix = kPrefix, suffix = kSuffix;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return std::nullopt;
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most 19 digits, so the largest number, 9999999999999999999, still fits 64 bits and stoull
    // cannot throw.
    if (digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoull(digits);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A short write just goes round again with the rest. A write of 0 bytes counts as a
        // failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string RecordSpool::entry(const LogHostRecord& record) {
    std::string body;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(record.receivedAt.time_since_epoch())
            .count();
    put(body, static_cast<std::uint64_t>(micros), 8);
    put(body, record.peerPort, 2);
    putText(body, record.payload);
    putText(body, record.computerName);
    putText(body, record.peerAddress);
    std::string out;
    put(out, kEntryMagic, 4);
    put(out, body.size(), 4);
    // The checksum covers the body but not the header. With three empty texts the body is 22 bytes
    // and the whole entry 34.
    put(out, crc32(body), 4);
    return out + body;
}

std::optional<LogHostRecord> RecordSpool::parseEntry(std::string_view& bytes) {
    if (bytes.size() < kEntryHeader || get(bytes, 0, 4) != kEntryMagic)
        return std::nullopt;
    const std::size_t length = get(bytes, 4, 4);
    // The length is checked against what is really there before the body is cut out. Below
    // kBodyFixed the fixed fields and the three text lengths could not all be present.
    if (length < kBodyFixed || bytes.size() - kEntryHeader < length)
        return std::nullopt;
    std::string_view body = bytes.substr(kEntryHeader, length);
    if (crc32(body) != get(bytes, 8, 4))
        return std::nullopt;
    LogHostRecord record;
    record.receivedAt = std::chrono::system_clock::time_point(
        std::chrono::microseconds(static_cast<std::int64_t>(get(body, 0, 8))));
    record.peerPort = static_cast<std::uint16_t>(get(body, 8, 2));
    body.remove_prefix(10);
    auto payload = takeText(body);
    auto name = payload ? takeText(body) : std::nullopt;
    auto address = name ? takeText(body) : std::nullopt;
    // The three texts must use up the body exactly; bytes left over mean that the layout is not
    // the one entry() writes.
    if (!address || !body.empty())
        return std::nullopt;
    record.payload = std::move(*payload);
    record.computerName = std::move(*name);
    record.peerAddress = std::move(*address);
    // The view moves only once the whole entry has proved good. After a failure it still starts at
    // the bad entry, which lets take() report how many bytes it ignored.
    bytes.remove_prefix(kEntryHeader + length);
    return record;
}

std::unique_ptr<RecordSpool> RecordSpool::open(const std::string& directory,
                                               std::uint64_t limitBytes, std::string* error) {
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    std::unique_ptr<RecordSpool> spool(new RecordSpool(directory, limitBytes));
    std::vector<std::uint64_t> found;
    for (const auto& item : std::filesystem::directory_iterator(directory, code)) {
        if (const auto number = segmentNumber(item.path().filename().string());
            number && item.is_regular_file()) {
            found.push_back(*number);
            const std::uint64_t size = item.file_size(code);
            // Segments left from an earlier run count towards the limit from the start.
            spool->sizes_[*number] = code ? 0 : size;
            spool->totalBytes_ += code ? 0 : size;
        }
    }
    if (code) {
        if (error)
            *error = "cannot read the spool directory " + directory + ": " + code.message();
        return nullptr;
    }
    // A directory the host cannot write to would only show at the first outage.
    if (::access(directory.c_str(), W_OK) != 0) {
        if (error)
            *error =
                "cannot write to the spool directory " + directory + ": " + std::strerror(errno);
        return nullptr;
    }
    // A directory lists its files in no particular order, while waiting_ must be sorted, oldest
    // first.
    std::sort(found.begin(), found.end());
    spool->waiting_.assign(found.begin(), found.end());
    // Numbering goes on after the highest found: with segments 3 and 7 on disk the next is 8. Old
    // segments are not appended to again.
    if (!found.empty())
        spool->nextNumber_ = found.back() + 1;
    return spool;
}

RecordSpool::RecordSpool(std::string directory, std::uint64_t limitBytes)
    : directory_(std::move(directory)), limitBytes_(limitBytes) {}

std::string RecordSpool::pathOf(std::uint64_t number) const {
    char name[48];
    // Padding to 19 digits makes the names sort by number: 7 becomes
    // "spool-0000000000000000007.records".
    std::snprintf(name, sizeof name, "%s%019llu%s", kPrefix,
                  static_cast<unsigned long long>(number), kSuffix);
    return directory_ + "/" + name;
}

bool RecordSpool::syncDirectory(std::string* error) const {
    const FileDescriptor directory(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid() && ::fsync(directory.get()) == 0)
        return true;
    if (error)
        *error = "cannot sync " + directory_ + ": " + std::strerror(errno);
    return false;
}

bool RecordSpool::append(std::span<const LogHostRecord> records, std::string* error) {
    std::string bytes;
    for (const auto& record : records)
        bytes += entry(record);
    std::lock_guard lock(mutex_);
    // A batch is taken whole or not at all: with a limit of 100 bytes and 90 in use, one of 20 is
    // refused. Segments handed out but not yet removed still count.
    if (totalBytes_ + bytes.size() > limitBytes_) {
        if (error)
            *error = "the spool holds its limit of " + std::to_string(limitBytes_) + " bytes";
        return false;
    }
    if (!current_.valid()) {
        const std::string path = pathOf(nextNumber_);
        // O_EXCL refuses a file that exists already, so a new segment cannot mix with older data.
        // O_APPEND puts each write at the file's end, also after the truncation below.
        FileDescriptor file(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
        if (!file.valid()) {
            if (error)
                *error = "cannot create " + path + ": " + std::strerror(errno);
            return false;
        }
        // The new name must survive a crash as well as the bytes in it.
        if (!syncDirectory(error)) {
            ::unlink(path.c_str());
            return false;
        }
        current_ = std::move(file);
        // The number is used up only here; after a failed creation or directory sync the next
        // append tries the same one.
        currentNumber_ = nextNumber_++;
        currentBytes_ = 0;
    }
    if (!writeAll(current_.get(), bytes) || ::fdatasync(current_.get()) != 0) {
        if (error)
            *error = "cannot write " + pathOf(currentNumber_) + ": " + std::strerror(errno);
        // What part of it reached the file is ignored when read back: cut it off, and start
        // a new segment after a segment whose end is uncertain.
        if (::ftruncate(current_.get(), static_cast<off_t>(currentBytes_)) != 0 ||
            ::fdatasync(current_.get()) != 0) {
            current_ = FileDescriptor();
            waiting_.push_back(currentNumber_);
        }
        return false;
    }
    // The counts move only after the sync has succeeded, so currentBytes_ is also the length a
    // failed append cuts the file back to.
    currentBytes_ += bytes.size();
    totalBytes_ += bytes.size();
    sizes_[currentNumber_] = currentBytes_;
    // Checked after the write, so a batch is not split over two files: 1,000 bytes added to
    // 4,194,000 pass the 4,194,304 limit and close the segment.
    if (currentBytes_ >= kSegmentBytes) {
        current_ = FileDescriptor();
        waiting_.push_back(currentNumber_);
    }
    return true;
}

std::optional<RecordSpool::Segment> RecordSpool::take(std::string* error) {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        // The open segment is closed only when nothing older waits, and not while it is empty. The
        // next append() then starts a new file, so the one being read no longer grows.
        if (waiting_.empty() && current_.valid() && currentBytes_ > 0) {
            current_ = FileDescriptor();
            waiting_.push_back(currentNumber_);
        }
        if (waiting_.empty())
            return std::nullopt;
        number = waiting_.front();
        waiting_.pop_front();
    }
    Segment segment;
    segment.number = number;
    std::string bytes;
    if (!readWholeFile(pathOf(number), bytes, error, kLargestSegment)) {
        // giveBack() locks mutex_ itself, so the lock must already be released here. The segment
        // stays queued for a later try.
        giveBack(number);
        return std::nullopt;
    }
    std::string_view rest(bytes);
    // Stops at the first entry that does not parse; the records before it are still handed out.
    while (auto record = parseEntry(rest))
        segment.records.push_back(std::move(*record));
    if (!rest.empty())
        segment.damage =
            pathOf(number) + ": " + std::to_string(rest.size()) +
            " byte(s) at its end are no whole record (a write cut short) and are ignored";
    return segment;
}

void RecordSpool::remove(std::uint64_t number) {
    ::unlink(pathOf(number).c_str());
    // A failure is ignored: should the deletion not survive a crash, the segment is found at the
    // next start and handed out again.
    syncDirectory(nullptr);
    std::lock_guard lock(mutex_);
    // A segment whose only append failed has no entry in sizes_; the lookup then gives 0 and the
    // total stays as it is.
    totalBytes_ -= sizes_[number];
    sizes_.erase(number);
}

void RecordSpool::giveBack(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    // Inserting by number keeps waiting_ sorted: 4 given back to 5, 6 goes first again. Closed
    // segments can simply be pushed at the back, since the current number is the highest so far.
    waiting_.insert(std::upper_bound(waiting_.begin(), waiting_.end(), number), number);
}

bool RecordSpool::hasWaiting() const {
    std::lock_guard lock(mutex_);
    // The same test as in take(): an open segment with data counts, as take() would close it.
    // Segments already handed out do not.
    return !waiting_.empty() || (current_.valid() && currentBytes_ > 0);
}

std::uint64_t RecordSpool::bytes() const {
    std::lock_guard lock(mutex_);
    return totalBytes_;
}

} // namespace moorline
