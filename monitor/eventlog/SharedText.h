#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace moorline {

// Immutable text shared without copying, its bytes and their owners' count in one allocation:
// the event log keeps one per record, of a few hundred bytes, and a backlog may hold a hundred
// thousand of them.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::string_view text)
        : bytes_(std::make_shared_for_overwrite<char[]>(text.size())), size_(text.size()) {
        if (size_ > 0)
            std::memcpy(bytes_.get(), text.data(), size_);
    }

    std::string_view operator*() const { return {bytes_.get(), size_}; }
    std::size_t size() const { return size_; }

private:
    std::shared_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

} // namespace moorline
