#pragma once

#include <string>

namespace moorline::test {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes a file below the directory (creating parents); the path written.
    std::string writeFile(const std::string& relative, const std::string& content) const;
    // The bytes of a file below the directory; empty when it cannot be read.
    std::string readFile(const std::string& relative) const;

private:
    std::string path_;
};

} // namespace moorline::test
