/*
 * Keeps a view of the strings table, not a copy, and looks texts up in it.
 */
#include "interface/game_text.h"

#include "core/string_table.h"

namespace {

std::span<const uint8_t> GameStrings;

}  // namespace

void SetGameStrings(std::span<const uint8_t> table) { GameStrings = table; }

const char* GameText(int32_t n) {
    if (GameStrings.empty()) return nullptr;
    return StringTableEntry(GameStrings, n);
}
