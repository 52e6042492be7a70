#pragma once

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
