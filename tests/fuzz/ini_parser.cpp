// Feeds arbitrary bytes to the INI reader as a file and reads back every key it stored.
#include "tools/setupimporter/INIParser.h"

#include <cstdint>
#include <cstdio>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    if (!file)
        return 0;
    if (size > 0 && std::fwrite(data, 1, size, file.get()) != size)
        return 0;
    std::rewind(file.get());
    moorline::INIParser parser;
    parser.parse(file.get());
    for (const auto& [name, section] : parser.sections())
        for (const auto& key : section->allKeys()) {
            parser.get(key, section->sname());
            parser.getInt(key, section->sname());
            parser.getBool(key, section->sname());
        }
    return 0;
}
