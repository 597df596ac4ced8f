#pragma once

#include "platform/ScriptRunner.h"

#include <deque>
#include <string>
#include <vector>

namespace moorline {

// Records every script source and answers with canned results, in order; when none is left it
// answers with the default result (success with empty output unless changed).
class FakeScriptRunner : public ScriptRunner {
public:
    Result run(const std::string& scriptSource) override {
        sources.push_back(scriptSource);
        if (results.empty())
            return defaultResult;
        Result result = results.front();
        results.pop_front();
        return result;
    }

    static Result success(std::string output) {
        Result result;
        result.success = true;
        result.output = std::move(output);
        return result;
    }
    static Result failure(std::string brief, std::string full, Failure why = Failure::CommandFailed,
                          std::string program = {}) {
        return Result{false, {}, std::move(brief), std::move(full), why, std::move(program)};
    }

    std::vector<std::string> sources;
    std::deque<Result> results;
    Result defaultResult = success({});
};

} // namespace moorline
