/*
 * Checks that MIX archives are packed, listed and extracted correctly, down to the exact bytes. An
 * archive is a header of 6 bytes, an index of 12-byte rows (id, offset, size), then the bodies,
 * with offsets counted from the start of the body. The last test builds archives whose header or
 * index claims more than the bytes hold, and expects the readers to stop at what is there.
 */
#include "tools/lib/mix_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

TEST(MixWriter, PacksBodiesInOrderAndTheIndexBySignedId) {
    std::vector<uint8_t> archive;
    std::string error;
    // As a signed number 0x80808080 is negative, so its row precedes 0x41 and 0x42, while the
    // bodies keep the argument order at offsets 0, 3 and 6.
    ASSERT_TRUE(PackMixArchive({{"B", Bytes("bee")}, {"\x80\x80\x80\x80", Bytes("top")}, {"A", Bytes("a")}},
                               archive, error));
    // Header, three rows, body; every number little-endian.
    const std::vector<uint8_t> expected = {
        3,    0,    7,    0,    0,   0,                       // count 3, body 7 bytes
        0x80, 0x80, 0x80, 0x80, 3,   0,   0,  0, 3, 0, 0, 0,  // top bit first
        'A',  0,    0,    0,    6,   0,   0,  0, 1, 0, 0, 0,  //
        'B',  0,    0,    0,    0,   0,   0,  0, 3, 0, 0, 0,  //
        'b',  'e',  'e',  't',  'o', 'p', 'a'};
    EXPECT_EQ(archive, expected);

    MixContents contents;
    ASSERT_TRUE(ReadMixContents(archive, contents, error));
    // The header's 6 bytes and 3 rows of 12 put the body at 42.
    EXPECT_EQ(contents.body_start, 42u);
    ASSERT_EQ(contents.rows.size(), 3u);
    std::vector<uint8_t> member;
    // Asking for b finds B, because ids ignore case.
    ASSERT_TRUE(ExtractMixMember(archive, "b", member, error)) << error;
    EXPECT_EQ(member, Bytes("bee"));
    EXPECT_FALSE(ExtractMixMember(archive, "C", member, error));
}

TEST(MixWriter, RefusesTwoNamesWithTheSameIdNamingBoth) {
    std::vector<uint8_t> archive;
    std::string error;
    EXPECT_FALSE(PackMixArchive({{"RULES.INI", {1}}, {"rules.ini", {2}}}, archive, error));
    EXPECT_NE(error.find("\"RULES.INI\""), std::string::npos) << error;
    EXPECT_NE(error.find("\"rules.ini\""), std::string::npos) << error;
}

TEST(MixWriter, ReadsDamagedArchivesNoFurtherThanTheirBytes) {
    std::string error;
    MixContents contents;
    EXPECT_FALSE(ReadMixContents({1, 0, 0}, contents, error));
    // Count 4 but one row in the file; a second row past the body.
    const std::vector<uint8_t> lying = WriteMixArchive(4, 2, {{0x41, 0, 2}}, Bytes("ab"));
    ASSERT_TRUE(ReadMixContents(lying, contents, error));
    EXPECT_EQ(contents.rows.size(), 1u);
    std::vector<uint8_t> member;
    EXPECT_FALSE(
        ExtractMixMember(lying, "A", member, error));  // the body starts after 4 rows: not in the file
    const std::vector<uint8_t> past = WriteMixArchive(2, 2, {{0x41, 0, 2}, {0x42, 1, 5}}, Bytes("ab"));
    ASSERT_TRUE(ReadMixContents(past, contents, error));
    // Row B needs 1 + 5 = 6 body bytes where there are 2, so it is dropped while A stays usable.
    EXPECT_EQ(contents.rows.size(), 1u);
    EXPECT_TRUE(ExtractMixMember(past, "A", member, error));
    EXPECT_FALSE(ExtractMixMember(past, "B", member, error));
    // The count is signed: -2 yields no rows, not a huge number of them.
    const std::vector<uint8_t> negative = WriteMixArchive(-2, 2, {{0x41, 0, 2}}, Bytes("ab"));
    ASSERT_TRUE(ReadMixContents(negative, contents, error));
    EXPECT_TRUE(contents.rows.empty());
}
