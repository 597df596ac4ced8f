// The event log file as arbitrary JSON text: every element read back as a record, exported
// again in all its forms, and numbered as the recorder would number the next batch.
#include "common/Nesting.h"
#include "monitor/eventlog/MLLogItem.h"

#include <cstdint>

using namespace moorline;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the event log file's reader takes it: too deep a text is no event log.
    const Json content =
        Nesting::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (content.is_discarded())
        return 0;
    const Json records = content.is_array() ? content : Json::array({content});
    for (const auto& element : records) {
        MLLogItem item = MLLogItem::initWithDictionaty(element);
        item.setPk(MLLogItem::pkOfDictionary(element));
        (void)item.exportToDictionary();
        (void)item.exportToJsonString();
        (void)item.exportToString();
    }
    return 0;
}
