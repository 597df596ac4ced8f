// The count of the event log's records that the monitor's status shows, taken by a scan of the
// file: on every text that parses as an array it agrees with the parse, fed whole or in two
// pieces; it never crashes on anything else.
#include "common/Json.h"
#include "common/JsonArrayCounter.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    moorline::JsonArrayCounter whole;
    whole.feed(text);
    moorline::JsonArrayCounter split;
    const std::size_t cut = size / 2;
    split.feed(text.substr(0, cut));
    split.feed(text.substr(cut));
    if (whole.count() != split.count())
        std::abort();
    const moorline::Json parsed = moorline::Json::parse(text, nullptr, false);
    if (parsed.is_array() && whole.count() != parsed.size())
        std::abort();
    return 0;
}
