/*
 * Splits command line arguments into names and values and judges them against a table of known
 * options. One scan, given(), feeds both parse() and firstUnknown(), so the two agree on what
 * counts as an option. parse() checks neither names nor value words; callers use firstUnknown()
 * and accepts() for that.
 */
#include "tools/controller/ControllerOptions.h"

#include "common/DottedQuad.h"
#include "common/SettingsKeys.h"

#include <algorithm>

namespace moorline {

namespace {

// The search resumes where the last piece was cut out. The piece must not be empty: an empty one
// is found at every position and the loop would not end.
std::string removeAll(std::string text, const std::string& piece) {
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
    return text;
}

bool contains(const std::string& text, const char* piece) {
    return text.find(piece) != std::string::npos;
}

} // namespace

// Built on the first call and kept until the program ends, so references to it stay valid. Names
// stand without dashes because given() strips them before they are compared.
const std::vector<ControllerOptions::Option>& ControllerOptions::known() {
    static const std::vector<Option> options{
        {"h", Kind::Host, kLogHost},
        {"l", Kind::OnOff, kAutoUploadLog},
        {"s", Kind::OnOff, kShowEnableAutoSwitch},
        {"c", Kind::OnOff, kShowEnableMacClone},
        {"IsAutoSwitchEnabled", Kind::TrueFalse, kEnableAutoSwitch},
        {"IsMacCloneEnabled", Kind::TrueFalse, kEnableMacClone},
    };
    return options;
}

std::vector<ControllerOptions::Given>
ControllerOptions::given(const std::vector<std::string>& arguments) {
    std::vector<Given> options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // This form is tested first, since its arguments also contain "-". For "-l on" the other
        // branch yields l with value "on", and "on" itself then matches neither form.
        if (contains(argument, "=") && contains(argument, "--")) {
            // The value is the piece between the first "=" and the next one, if any.
            const size_t equals = argument.find('=');
            // "--h=1=2" gives "1", and "--h=" gives an empty value, which still counts as a value.
            const size_t next = argument.find('=', equals + 1);
            const std::string value = argument.substr(
                equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1);
            // Dashes are removed only from the part before the "=", so those in the value survive.
            options.push_back({argument, removeAll(argument.substr(0, equals), "--"), value});
        } else if (contains(argument, "-")) {
            // The value is the argument right after this one, so a repeated option takes its
            // own value rather than that of its first occurrence.
            options.push_back(
                {argument, removeAll(argument, "-"),
                 i + 1 < arguments.size() ? std::optional(arguments[i + 1]) : std::nullopt});
        }
    }
    return options;
}

std::optional<std::map<std::string, std::string>>
ControllerOptions::parse(const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> options;
    for (const auto& option : given(arguments)) {
        // Only a dashed last argument can lack a value; it rejects the whole command line,
        // including the good options before it.
        if (!option.value)
            return std::nullopt;
        options[option.name] = *option.value;
    }
    return options;
}

std::optional<std::string>
ControllerOptions::firstUnknown(const std::vector<std::string>& arguments) {
    const auto& table = known();
    for (const auto& option : given(arguments)) {
        if (std::none_of(table.begin(), table.end(),
                         [&](const Option& known) { return option.name == known.name; }))
            return option.argument;
    }
    return std::nullopt;
}

// The word pairs do not mix: "true" is refused for an OnOff option and "on" for a TrueFalse one.
bool ControllerOptions::accepts(Kind kind, const std::string& value) {
    switch (kind) {
    case Kind::Host:
        return isDottedQuad(value);
    case Kind::OnOff:
        return value == "on" || value == "off";
    case Kind::TrueFalse:
        return value == "true" || value == "false";
    }
    return false;
}

bool ControllerOptions::isDottedQuad(const std::string& text) {
    // Only the success of the normalisation counts. Its result is dropped, so MLController stores
    // the host as it was typed.
    return DottedQuad::normalized(text, 3).has_value();
}

} // namespace moorline
