#pragma once

#include "platform/ConsoleUsers.h"

namespace moorline {

// Canned `who` text; counts how often it was asked.
class FakeConsoleUsers : public ConsoleUsers {
public:
    explicit FakeConsoleUsers(std::optional<std::string> text = {}) : text_(std::move(text)) {}

    std::optional<std::string> who() override {
        ++calls_;
        return text_;
    }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    int calls() const { return calls_; }

private:
    std::optional<std::string> text_;
    int calls_ = 0;
};

} // namespace moorline
