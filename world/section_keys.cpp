/*
 * Lists the keys of one INI section, then looks up each key's value and cuts it at a delimiter.
 */
#include "world/section_keys.h"

#include <cstdlib>
#include <cstring>

#include "core/ini_profile.h"

std::vector<SectionLine> ReadSectionLines(const char* section, const char* text, const char* cutAt) {
    std::vector<SectionLine> lines;
    if (text == nullptr) return lines;
    // The two extra bytes leave room for the last key's NUL and the empty name that ends the list.
    std::vector<char> keys(std::strlen(text) + 2, '\0');
    if (ProfileGetString(section, nullptr, nullptr, keys.data(), static_cast<int>(keys.size()), text) ==
        nullptr)
        return lines;
    for (const char* key = keys.data(); *key != '\0'; key += std::strlen(key) + 1) {
        char value[128];
        ProfileGetString(section, key, nullptr, value, sizeof value, text);
        value[std::strcspn(value, cutAt)] = '\0';
        lines.push_back({key, static_cast<int32_t>(std::atol(key)), value});
    }
    return lines;
}
