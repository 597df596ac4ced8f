#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace moorline {

// The index file of the dock model database: the database's date on the first line, then the
// base name of one model file per line. Lines end in "\n"; a "\r" anywhere in a line is
// removed. Besides the lines, it tells the slips that make an index load less than its author
// meant, so that they can be reported.
class MLModelIndex {
public:
    struct Line {
        std::size_t number = 0; // in the file, from 1 (the date line)
        std::string text;
    };

    explicit MLModelIndex(const std::string& text);

    const std::string& dateLine() const { return dateLine_; }
    // The lines after the date line, in order, empty ones included.
    const std::vector<Line>& modelLines() const { return modelLines_; }

    // Whether the date line reads as a date of the form yyyy.MM.dd.
    bool hasDate() const;
    // Whether some "\r" is not followed by "\n": old Mac line ends, which do not end a line
    // here, so the names they were meant to separate run together.
    bool hasBareCarriageReturns() const { return bareCarriageReturns_; }

    // A name that stays inside the model directory: not empty, ".", ".." and without "/".
    static bool isModelBaseName(const std::string& name);

private:
    std::string dateLine_;
    std::vector<Line> modelLines_;
    bool bareCarriageReturns_ = false;
};

} // namespace moorline
