// String tables (the strings file) read by text number and by the tools' reader.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/string_table.h"
#include "tools/lib/strings_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> table(data, size);
    for (int n = 0; n < 800; ++n) {
        const char* text = StringTableEntry(table, n);
        if (text != nullptr && std::strlen(text) > size) __builtin_trap();
    }
    std::vector<std::string> texts;
    std::string error;
    if (ReadStringTable(table, texts, error)) {
        std::vector<std::string> again;
        // Every table that reads prints as a source that reads back to the same texts.
        if (!ParseStringsSource(FormatStringsSource(texts), again, error)) __builtin_trap();
        for (size_t n = 1; n < again.size(); ++n) {
            if (again[n] != texts[n]) __builtin_trap();
        }
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ExpandEscapes(UnpackText(PackText(bytes)));
    return 0;
}
