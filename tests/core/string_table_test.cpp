#include "core/string_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Offsets 6, 8 and 12, then "A", "BCD" and "" (the last string shares the table's final zero).
const std::vector<uint8_t> kTable = {6, 0, 8, 0, 12, 0, 'A', 0, 'B', 'C', 'D', 0, 0};

}  // namespace

TEST(StringTableEntry, FindsTextsByTheirOffsets) {
    EXPECT_EQ(StringTableEntry(kTable, 1), reinterpret_cast<const char*>(kTable.data() + 8));
    EXPECT_STREQ(StringTableEntry(kTable, 0), "A");
    EXPECT_STREQ(StringTableEntry(kTable, 1), "BCD");
    EXPECT_STREQ(StringTableEntry(kTable, 2), "");
}

TEST(StringTableEntry, NullTableOrNegativeNumberGivesNull) {
    EXPECT_EQ(StringTableEntry({}, 0), nullptr);
    EXPECT_EQ(StringTableEntry(kTable, -1), nullptr);
}

TEST(StringTableEntry, NumbersAndOffsetsOutsideTheTableGiveTheEmptyText) {
    // Number 3 lies behind the offset list (its slot holds string bytes, not an offset).
    EXPECT_STREQ(StringTableEntry(kTable, 3), "");
    EXPECT_STREQ(StringTableEntry(kTable, 40000), "");

    // An offset past the end, and a string without its terminating zero.
    const std::vector<uint8_t> bad_offset = {4, 0, 200, 0, 'x', 0};
    EXPECT_STREQ(StringTableEntry(bad_offset, 1), "");
    const std::vector<uint8_t> unterminated = {4, 0, 5, 0, 0, 'x', 'y'};
    EXPECT_STREQ(StringTableEntry(unterminated, 0), "");
    EXPECT_STREQ(StringTableEntry(unterminated, 1), "");

    const std::vector<uint8_t> one_byte = {4};
    EXPECT_STREQ(StringTableEntry(one_byte, 0), "");
}

TEST(Digrams, PackGoldenValues) {
    struct Case {
        std::string text;
        std::string packed;
    };
    const Case cases[] = {
        {"the",
         "\x90"
         "e"},
        {" t", "\x80"},
        {"mm", "\xFF"},
        {"\xE9", "\x1B\x6A"},
        {"\xFF", "\x1B\x80"},
        {"q", "q"},        // no lead character
        {"e", "e"},        // a lead with nothing behind it
        {"ex", "ex"},      // x follows no lead
        {"ees", "e\x8B"},  // "ee" is no pair, "es" is (row 1, column 3)
        {"d.", "\xE5"},    // row 12, column 5
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackText(c.text), c.packed) << c.text;
        EXPECT_EQ(ExpandEscapes(UnpackText(c.packed)), c.text) << c.text;
    }
}

TEST(Digrams, UnpackEveryPackedByte) {
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 8; ++j) {
            const std::string packed(1, static_cast<char>(0x80 + 8 * i + j));
            const std::string expected{kDigramLeads[i], kDigramFollowers[i][j]};
            EXPECT_EQ(UnpackText(packed), expected) << i << "," << j;
        }
    }
}

TEST(Digrams, ExpandEscapes) {
    EXPECT_EQ(ExpandEscapes("a\x1B\x6A"
                            "b"),
              "a\xE9"
              "b");
    // An escape with nothing behind it stays as it is.
    EXPECT_EQ(ExpandEscapes("a\x1B"), "a\x1B");
    EXPECT_EQ(UnpackText("\x1B"), "\x1B");
}

TEST(Digrams, PackThenUnpackGivesTheTextBack) {
    std::mt19937 random(1234);
    const std::string alphabet = " etaoinshrdlucmpfwygbvkxjqz.,ETAONI!?0123456789";
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i) {
            if (random() % 10 == 0) {
                text += static_cast<char>(0x80 + random() % 128);  // 8-bit characters, 0xFF included
            } else {
                text += alphabet[random() % alphabet.size()];
            }
        }
        const std::string packed = PackText(text);
        EXPECT_LE(packed.size(), text.size() * 2);
        EXPECT_EQ(ExpandEscapes(UnpackText(packed)), text);
    }
    const std::string sentence = "the most interesting parts of the mission are described in the report.";
    EXPECT_LT(PackText(sentence).size(), sentence.size() * 2 / 3);
}
