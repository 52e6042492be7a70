#pragma once

#include <strings.h>

#include <cstdint>
#include <string>
#include <vector>

// The lines of a scenario section in the section's order: each key, the key read as a decimal number
// (0 when it does not read), and its value (at most 127 characters) cut at the first of the given
// delimiter characters.
struct SectionLine {
    std::string key;
    int32_t keyNumber;
    std::string value;
};

std::vector<SectionLine> ReadSectionLines(const char* section, const char* text, const char* cutAt);

// The index of the first row of a type table whose name equals the text ignoring case; -1 when none
// (or for a null name).
template <typename Table>
int32_t IndexOfName(const Table& table, const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < table.size(); ++i) {
        if (strcasecmp(table[i].name, name) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}
