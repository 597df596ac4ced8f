// A record frame's payload and the sender's name, as the log host turns them into a database
// row: whatever the bytes, a row holds only storable texts and a valid record.
#include "common/Json.h"
#include "common/Utf8Text.h"
#include "monitor/eventlog/SocketData.h"
#include "tools/loghost/FleetRecord.h"
#include "tools/loghost/LogHost.h"
#include "tools/loghost/PostgresArray.h"

#include <cstdint>
#include <cstdlib>

using namespace moorline;

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

bool storable(const std::string& text) {
    return text.find('\0') == std::string::npos && Utf8Text::valid(text) == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte tells how many of the next bytes are the sender's name.
    const std::size_t nameLength = std::min<std::size_t>(data[0] % 16, size - 1);
    const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    const std::string payload(reinterpret_cast<const char*>(data + 1 + nameLength),
                              size - 1 - nameLength);
    const auto row = FleetRecord::fromReceived(LogHostRecord{payload, name, "192.0.2.1", 1, {}});
    if (!row)
        return 0;
    const Json record = Json::parse(row->record, nullptr, false);
    require(record.is_object());
    for (const auto& [key, value] : record.items())
        require(value.is_string() && storable(key) && storable(value.get<std::string>()));
    require(row->key.has_value() == record.contains(kUploadRecordIDKey));
    require(!row->key || row->key->size() == 32);
    require(storable(row->senderName));
    for (const auto* field : {&row->type, &row->uniqueDockName, &row->computerName, &row->userName})
        require(!*field || storable(**field));
    require(!row->timeStamp || row->timeStamp->size() == 23);
    PostgresArray array;
    array.add(row->record);
    const std::string text = array.take();
    require(text.front() == '{' && text.back() == '}');
    return 0;
}
