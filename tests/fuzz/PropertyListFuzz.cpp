// Property lists come from files anyone could have edited (settings, models): any bytes must
// give a value or an error, and a value must convert back to XML, also when a rewrite keeps
// the nodes it read (unchanged) or mixes them with changed values. Whatever the nesting
// measurement lets through, libplist must not build deeper than the measurement allows for.
#include "common/Nesting.h"
#include "common/PropertyList.h"
#include "common/PropertyListDocument.h"

#include <plist/plist.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The deepest chain of arrays and dictionaries in libplist's tree, walked with a stack of its
// own.
int containerDepth(plist_t root) {
    int deepest = 0;
    std::vector<std::pair<plist_t, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT)
            continue;
        deepest = std::max(deepest, above + 1);
        if (type == PLIST_ARRAY) {
            for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
                pending.emplace_back(plist_array_get_item(node, i), above + 1);
            continue;
        }
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (plist_t value = nullptr; iter;) {
            plist_dict_next_item(node, iter, nullptr, &value);
            if (!value)
                break;
            pending.emplace_back(value, above + 1);
        }
        std::free(iter);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The XML count allows for the <plist> element and a leaf around the containers.
    if (!bytes.empty() && moorline::Nesting::propertyListWithin(bytes)) {
        plist_t root = nullptr;
        plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
        if (root && containerDepth(root) > moorline::Nesting::kMaxDepth + 2)
            std::abort();
        plist_free(root);
    }
    if (const auto value = moorline::parsePropertyList(bytes)) {
        if (value->is_object() || value->is_array())
            moorline::toXmlPropertyList(*value);
    }
    if (const auto document = moorline::PropertyListDocument::parse(bytes)) {
        moorline::Json changed = document->value();
        if (changed.is_object())
            changed["EnableAutoSwitch"] = false;
        else if (changed.is_array())
            changed.push_back("\x01\xff");
        document->toXml(document->value());
        document->toXml(changed);
    }
    return 0;
}
