#include "tools/setupimporter/MLINIParser.h"

#include "tools/setupimporter/INIParser.h"

#include <cinttypes>

namespace moorline {

const std::vector<const char*>& MLINIParser::setupKeys() {
    static const std::vector<const char*> keys{
        "AutoSwitchShowMenu", "PassThroughShowMenu", "ExitShowMenu",
        "AutoSwitchDefault",  "PassThroughDefault",  "LogServerIPAddress",
        "LogServerPort",      "LogEnable",           "UserUpgrade",
    };
    return keys;
}

std::optional<Json> MLINIParser::parseINIFileAtPath(const char* path) const {
    INIParser parser;
    const std::int32_t result = parser.parse(path);
    return collect(parser, result, path);
}

std::optional<Json> MLINIParser::parseINIFile(std::FILE* file, const char* path) const {
    INIParser parser;
    const std::int32_t result = parser.parse(file);
    return collect(parser, result, path);
}

std::optional<Json> MLINIParser::collect(const INIParser& parser, std::int32_t result,
                                         const char* path) const {
    if (result != INIParser::kINISuccess) {
        std::printf("%s: parse failed: %" PRId32 "\n", path, result);
        std::fflush(stdout);
        return std::nullopt;
    }
    Json values = Json::object();
    for (const char* key : setupKeys())
        if (const auto value = parser.get(key, "val"))
            values[key] = *value;
    return values;
}

bool MLINIParser::caseToBool(const Json& object) {
    return object.is_string() && INITextToBool(object.get<std::string>());
}

} // namespace moorline
