#pragma once

#include <string>
#include <string_view>

namespace moorline {

// Text for a terminal. What moorlinectl prints comes partly from devices (USB product and
// manufacturer strings) and files: control characters in it could move the cursor, retitle the
// window or worse, so every C0 and C1 control but the line feed and the tab, and DEL, is shown as
// "?". JSON output needs none of this: the JSON writer escapes them.
std::string printableText(std::string_view text);

} // namespace moorline
