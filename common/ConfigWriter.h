#pragma once

#include "common/DataFile.h"
#include "common/Json.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace moorline {

class PropertyListDocument;

// Writes a dictionary or an array as an XML property list or as pretty-printed UTF-8 JSON,
// always by atomic replacement. Anything else is refused (false), and so is a path that is a
// symbolic link (one line, see DataFile).
class ConfigWriter {
public:
    // notice: what the caller already reported about a link at path (may be null).
    explicit ConfigWriter(std::string path, mode_t mode = 0664,
                          DataFile::LinkNotice* notice = nullptr)
        : path_(std::move(path)), mode_(mode), notice_(notice) {}
    bool writeAsPlist(const Json& object) const;
    // The same, taking from original the nodes of every part object has unchanged, so that
    // values JSON cannot hold keep their property-list type.
    bool writeAsPlist(const Json& object, const PropertyListDocument& original) const;
    bool write(const Json& object) const;
    // The same, leaving the file alone when it already holds exactly these bytes: a file
    // rewritten every second with unchanged content costs a durable write each time. A file
    // removed or changed by someone else is written again.
    bool writeIfChanged(const Json& object) const;

    // Appends element as write() puts it into a top-level array: pretty-printed, indented one
    // level, without the separator. For writers that produce a large array piece by piece.
    // Throws Json::exception for text that is not UTF-8, as dump does.
    static void appendArrayElement(std::string& out, const Json& element);

private:
    // The pretty-printed text of object; none (and a Warn line) when it cannot be written.
    std::optional<std::string> jsonText(const Json& object) const;
    bool writeText(const std::string& text) const;

    std::string path_;
    mode_t mode_;
    DataFile::LinkNotice* notice_;
};

} // namespace moorline
