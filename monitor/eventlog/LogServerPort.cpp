#include "monitor/eventlog/LogServerPort.h"

#include <cstdlib>

namespace moorline {

std::uint16_t logServerPort(const std::optional<Json>& value) {
    std::int64_t number = 0;
    if (value && value->is_number_integer())
        number = value->get<std::int64_t>();
    else if (value && value->is_number_float())
        number = static_cast<std::int64_t>(value->get<double>());
    else if (value && value->is_string())
        number = std::strtoll(value->get_ref<const std::string&>().c_str(), nullptr, 10);
    return static_cast<std::uint16_t>(number);
}

} // namespace moorline
