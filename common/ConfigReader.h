#pragma once

#include "common/DataFile.h"
#include "common/Json.h"
#include "common/PropertyListDocument.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace moorline {

// Reads one data file as a property list or as JSON. Missing file: none. A symbolic link: one
// line (see DataFile) and none, as for a missing file. Unparsable: a Warn line (tag 4) and none.
class ConfigReader {
public:
    // notice: what the caller already reported about a link at path (may be null).
    explicit ConfigReader(std::string path, DataFile::LinkNotice* notice = nullptr)
        : path_(std::move(path)), notice_(notice) {}
    std::optional<Json> readPlist() const;
    // The same, with the nodes it came from, for a rewrite that keeps their types.
    std::optional<PropertyListDocument> readPlistDocument() const;
    std::optional<Json> read() const;
    // The same for a file whose top level is an array, read one element at a time: element
    // receives each in order and none is kept, so a large file never stands in memory whole.
    // False (after read's diagnostics) when the file is missing, a link, unparsable or not an
    // array; elements before a parse error have been handed over by then.
    bool readArrayElements(const std::function<void(Json&& element)>& element) const;
    // The number of elements of a top-level array, found without parsing them: a scan of the
    // structure (brackets, braces, commas, strings) that skips over the values. It agrees with
    // readArrayElements on every file that parses; a file that is missing, a link or not
    // structured as an array gives none (without diagnostics).
    std::optional<std::size_t> countArrayElements() const;

private:
    std::optional<std::string> bytes() const;

    std::string path_;
    DataFile::LinkNotice* notice_;
};

} // namespace moorline
