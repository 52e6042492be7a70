/*
 * Checks the path from the text form of the string table to its binary form and back.
 * ParseStringsSource turns NUMBER<TAB>TEXT lines into texts indexed by number, and
 * BuildStringTable lays them out behind a list of 16-bit offsets; ReadStringTable and
 * FormatStringsSource go the other way. Texts hold game character codes in memory and UTF-8 in the
 * source, so the code conversion is tested here too.
 */
#include "tools/lib/strings_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/string_table.h"
#include "tools/lib/character_codes.h"

namespace {

// Uses EXPECT, so a failed step is reported but the caller still gets whatever table there is.
std::vector<uint8_t> Encode(const std::string& source) {
    std::vector<std::string> texts;
    std::vector<uint8_t> table;
    std::string error;
    EXPECT_TRUE(ParseStringsSource(source, texts, error)) << error;
    EXPECT_TRUE(BuildStringTable(texts, table, error)) << error;
    return table;
}

// Returns the message of a source that must fail; one that parses fails the test here.
std::string ParseError(const std::string& source) {
    std::vector<std::string> texts;
    std::string error;
    EXPECT_FALSE(ParseStringsSource(source, texts, error)) << source;
    return error;
}

}  // namespace

TEST(StringsWriter, TableLayoutIsOffsetsThenStringsWithEntryZeroEmpty) {
    // Offsets are low byte first and count from the start of the table. Three of them take 6
    // bytes, so entry 0 is at 6, entry 1 at 7 and entry 2 at 9, although the source gives 2 first.
    const std::vector<uint8_t> table = Encode("2\tHi\n1\tA\n");
    // Offsets of 0, 1, 2; entry 0's empty string right behind them, then 1 and 2 in number order.
    const std::vector<uint8_t> expected = {6, 0, 7, 0, 9, 0, 0, 'A', 0, 'H', 'i', 0};
    EXPECT_EQ(table, expected);
    EXPECT_STREQ(StringTableEntry(table, 0), "");
    EXPECT_STREQ(StringTableEntry(table, 2), "Hi");
    EXPECT_STREQ(StringTableEntry(table, 3), "");  // beyond the highest number
}

TEST(StringsWriter, NumbersNotGivenAreEmpty) {
    // Comment and blank lines give no entry, and the carriage return before the line feed is not
    // part of the text.
    const std::vector<uint8_t> table = Encode("# a comment\n\n5\tFive\r\n");
    // The first offset is also the size of the offset list, so halving it gives the number of
    // entries.
    EXPECT_EQ(table[0], 12);  // six offsets, 0 to 5
    for (int n = 0; n < 5; ++n) EXPECT_STREQ(StringTableEntry(table, n), "") << n;
    EXPECT_STREQ(StringTableEntry(table, 5), "Five");
}

TEST(StringsWriter, EscapesAndCharacterCodes) {
    const std::vector<uint8_t> table = Encode(
        "1\ta\\nb\\rc\\td\\\\e\\x1B\\x7F\n2\t\xC3\xA9t\xC3\xA9 \xE2\x96\x88\n3\t100%% "
        "\"done\"\n4\traw\ttab\n");
    EXPECT_STREQ(StringTableEntry(table, 1), "a\nb\rc\td\\e\x1B\x7F");
    EXPECT_STREQ(StringTableEntry(table, 2), "\x82t\x82 \xDB");  // é and the full block of code page 437
    EXPECT_STREQ(StringTableEntry(table, 3), "100%% \"done\"");
    // Only the first tab separates number from text; later ones belong to the text.
    EXPECT_STREQ(StringTableEntry(table, 4), "raw\ttab");
}

TEST(StringsWriter, RefusesSourcesThatDoNotRead) {
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"0\tzero\n", "line 1: entry 0 is always empty"},
        {"1\tx\n\n1\ty\n", "line 3: entry 1 is given twice"},
        {"one\tx\n", "line 1: the number"},
        {"-1\tx\n", "line 1: the number"},
        {"40000\tx\n", "line 1: the number"},
        {"1 x\n", "line 1: expected NUMBER<TAB>TEXT"},
        {"1\tend\\\n", "line 1: a backslash ends"},
        {"1\t\\q\n", "line 1: unknown escape \\q"},
        {"1\t\\x4\n", "line 1: \\x needs two"},
        {"1\t\\x00\n", "line 1: \\x00 would end"},
        {"1\tbell\x07\n", "line 1: a raw control character"},
        {"1\t\xE2\x82\xAC\n", "line 1: the character U+20AC has no game code"},
        {"1\t\xC3\n", "line 1: malformed UTF-8"},
        {"1\t\xC0\x80\n", "line 1: malformed UTF-8"},  // overlong form of zero
    };
    for (const Case& c : cases) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(ParseError(c.source).rfind(c.message, 0), 0u) << c.source << " -> " << ParseError(c.source);
    }
}

TEST(StringsWriter, RefusesTextsBeyondSixteenBitOffsets) {
    std::vector<std::string> texts(3);
    // The long text itself starts at 7 and is fine; it is entry 2, starting at 7 + 70001 = 70008,
    // that no longer fits in 16 bits and is named in the error.
    texts[1] = std::string(70000, 'x');
    texts[2] = "late";
    std::vector<uint8_t> table;
    std::string error;
    EXPECT_FALSE(BuildStringTable(texts, table, error));
    EXPECT_NE(error.find("entry 2"), std::string::npos) << error;

    texts[0] = "not empty";
    EXPECT_FALSE(BuildStringTable(texts, table, error));
}

TEST(StringsWriter, DecodePrintsTheSourceBack) {
    // Already in the form the formatter prints: numbers ascending, no comments, tabs and control
    // codes escaped. The literal is broken after \x9C because the compiler would take the
    // following "be" as more hex digits.
    const std::string source =
        "1\tSell\n3\tLine one\\rline two\n7\t\xC3\x9C"
        "ber \\x01 \\\\ \\t \\n\n12\t\xC2\xA0nbsp\n";
    const std::vector<uint8_t> table = Encode(source);
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(ReadStringTable(table, texts, error)) << error;
    // Highest number 12, so entries 0 to 12; the ones not given come back empty and must print no
    // line.
    ASSERT_EQ(texts.size(), 13u);
    EXPECT_EQ(FormatStringsSource(texts), source);

    // Every game code from 1 to 255 survives the way through the source form.
    std::vector<std::string> all(2);
    // Zero is left out because it ends a string.
    for (int code = 1; code < 256; ++code) all[1] += static_cast<char>(code);
    std::vector<std::string> again;
    ASSERT_TRUE(ParseStringsSource(FormatStringsSource(all), again, error)) << error;
    EXPECT_EQ(again, all);
}

TEST(StringsWriter, ReadRefusesDamagedTables) {
    std::vector<std::string> texts;
    std::string error;
    // The first offset sets the length of the list: 8 claims four entries and 8 bytes of offsets,
    // but that file has only 4 bytes. In the last table entry 1 starts inside the file, yet its
    // text runs off the end.
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {4},
        {0, 0, 0},          // no entries
        {8, 0, 0, 0},       // offset list longer than the file
        {4, 0, 9, 0, 0},    // entry 1 outside the file
        {4, 0, 4, 0, 'x'},  // no terminating zero
    };
    for (const auto& table : bad) EXPECT_FALSE(ReadStringTable(table, texts, error)) << table.size();
}

TEST(CharacterCodes, UpperCodesMapBothWays) {
    for (int code = 0; code < 256; ++code) {
        // Holds for all 256 codes only if no two share a character. The result is wider than a
        // byte, so -1 for "no code" cannot be confused with 255.
        EXPECT_EQ(GameCodeFromUnicode(UnicodeFromGameCode(static_cast<uint8_t>(code))), code);
    }
    EXPECT_EQ(GameCodeFromUnicode(0x00E9), 0x82);  // é
    EXPECT_EQ(GameCodeFromUnicode(0x00DF), 0xE1);  // ß
    EXPECT_EQ(GameCodeFromUnicode(0x00A9), -1);    // © is not among them
}
