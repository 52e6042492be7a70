/*
 * Looks up zero-terminated strings through a table of offsets and converts text to and from a
 * one-byte code for letter pairs. PackText and UnpackText share the lead and follower tables of
 * the header, so changing a row there changes the meaning of text already packed. UnpackText
 * leaves escape pairs alone; ExpandEscapes is the separate step that turns them into 8-bit
 * characters.
 */
#include "core/string_table.h"

#include <cstring>

namespace {

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Index of a lead character, or -1.
int LeadIndex(uint8_t ch) {
    for (int i = 0; i < 16; ++i) {
        if (static_cast<uint8_t>(kDigramLeads[i]) == ch) return i;
    }
    return -1;
}

// Column of ch among the followers of lead i, or -1.
int FollowerIndex(int lead, uint8_t ch) {
    for (int j = 0; j < 8; ++j) {
        if (static_cast<uint8_t>(kDigramFollowers[lead][j]) == ch) return j;
    }
    return -1;
}

}  // namespace

const char* StringTableEntry(std::span<const uint8_t> table, int n) {
    if (table.data() == nullptr || n < 0) return nullptr;
    static const char kEmpty[] = "";
    if (table.size() < 2) return kEmpty;
    const size_t count = ReadU16(table, 0) / 2;
    const size_t slot = static_cast<size_t>(n) * 2;
    // A first offset of 6 means three entries, 0 to 2. The second test covers a table cut off
    // inside its own offset list.
    if (static_cast<size_t>(n) >= count || slot + 2 > table.size()) return kEmpty;
    const size_t offset = ReadU16(table, slot);
    if (offset >= table.size()) return kEmpty;
    // Callers read up to the zero, so one must exist before the table ends. The pointer returned
    // below is valid only as long as the table's memory.
    if (std::memchr(table.data() + offset, 0, table.size() - offset) == nullptr) return kEmpty;
    return reinterpret_cast<const char*>(table.data() + offset);
}

std::string PackText(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b >= 0x80) {
            packed += static_cast<char>(kDigramEscape);
            // The operand runs from 1 (for 0x80) to 128 (for 0xFF), so it is never the zero that
            // ends a packed text.
            packed += static_cast<char>(b - 127);
            continue;
        }
        const int lead = LeadIndex(b);
        if (lead >= 0 && i + 1 < text.size()) {
            const int follower = FollowerIndex(lead, static_cast<uint8_t>(text[i + 1]));
            if (follower >= 0) {
                // For "th", t is lead 2 and h its follower 0: 0x80 + 16 + 0 = 0x90. The follower
                // is used up too, so pairs never overlap.
                packed += static_cast<char>(0x80 + 8 * lead + follower);
                ++i;
                continue;
            }
        }
        packed += static_cast<char>(b);
    }
    return packed;
}

std::string UnpackText(std::string_view packed) {
    std::string text;
    text.reserve(packed.size() * 2);
    for (size_t i = 0; i < packed.size(); ++i) {
        const uint8_t a = static_cast<uint8_t>(packed[i]);
        if (a == kDigramEscape && i + 1 < packed.size()) {
            // The escaped byte may itself be 0x80 (the escape of 0xFF); it is not a digram.
            text += packed[i];
            text += packed[++i];
        } else if (a >= 0x80) {
            text += DigramLead(a);
            text += DigramFollower(a);
        } else {
            text += static_cast<char>(a);
        }
    }
    return text;
}

std::string ExpandEscapes(std::string_view text) {
    std::string expanded;
    expanded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        if (b == kDigramEscape && i + 1 < text.size()) {
            expanded += static_cast<char>(static_cast<uint8_t>(text[++i]) + 127);
        } else {
            expanded += static_cast<char>(b);
        }
    }
    return expanded;
}
