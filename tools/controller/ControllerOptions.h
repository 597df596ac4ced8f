#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moorline {

// The command line of the settings tool: option names with their values, and the options it
// knows with the settings they write.
class ControllerOptions {
public:
    enum class Kind { Host, OnOff, TrueFalse };

    struct Option {
        const char* name;
        Kind kind;
        const char* settingsKey;
    };

    // The known options, in the order their settings are written.
    static const std::vector<Option>& known();

    // Option name → value from the arguments after the program name. Two forms, mixed freely:
    // "--name=value" (every "--" is removed from the name) and "-name value" (every "-" is
    // removed); a later option of the same name wins. An argument of neither form is skipped,
    // which is how separate values are passed over. None when "-name" is the last argument.
    static std::optional<std::map<std::string, std::string>>
    parse(const std::vector<std::string>& arguments);

    // The first option in the arguments, as written, whose name is none of the known ones.
    static std::optional<std::string> firstUnknown(const std::vector<std::string>& arguments);

    // Whether value is acceptable for an option of this kind; words are matched exactly.
    static bool accepts(Kind kind, const std::string& value);

    // Four dot-separated groups of one to three decimal digits, each at most 255.
    static bool isDottedQuad(const std::string& text);

private:
    struct Given {
        std::string argument; // as written
        std::string name;
        std::optional<std::string> value; // none for "-name" as the last argument
    };
    // The options in the order given, in either form.
    static std::vector<Given> given(const std::vector<std::string>& arguments);
};

} // namespace moorline
