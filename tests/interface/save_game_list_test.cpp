/*
 * Checks how saved games are found, ordered, marked and deleted in a folder of files made for each
 * test. WriteSave lays out a header with a chosen version and sets the file's time, since the list
 * is sorted by that time and not by slot. ListSavedGames then returns rows whose slot, validity
 * and description are compared; in Save mode it puts one more row on top for a new game.
 */
#include "interface/save_game_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tests/support/file_fixture.h"
#include "world/save_game.h"

namespace {

class SaveGameListTest : public FileTest {
  protected:
    // A saved game's header: the description field, scenario, side and version.
    void WriteSave(const std::string& name, const char* description, int32_t scenario, uint8_t side,
                   uint32_t version, time_t when) const {
        uint8_t header[kSaveDescriptionField];
        BuildSaveHeader(description, header);
        std::vector<uint8_t> bytes(header, header + sizeof header);
        // Lowest byte first, so scenario 5 becomes 5, 0, 0, 0. The cast to unsigned keeps the
        // shift free of sign bits.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(scenario) >> (8 * i)));
        bytes.push_back(side);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(version >> (8 * i)));
        // Some bytes after the version, so the file does not end right at its header.
        bytes.resize(bytes.size() + 32, 0);
        WriteHostFile(name, bytes);
        // Has to come after the write, which would stamp the file with the present time.
        SetTime(name, when);
    }
    void SetTime(const std::string& name, time_t when) const {
        // The access time and the modification time, both in whole seconds.
        struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, HostPath(name).c_str(), times, 0));
    }
    static std::vector<int32_t> Slots(const std::vector<std::unique_ptr<SaveGameEntry>>& rows) {
        std::vector<int32_t> slots;
        for (const auto& row : rows) slots.push_back(row->slot);
        return slots;
    }
};

constexpr time_t kDay = 86400;
constexpr time_t kStart = 1000000000;  // September 2001

// The three names that must be left out carry the latest time, five days on, so they would head
// the list if they were taken. Slot 3 is 60 seconds newer than slot 4, which fixes the order 1, 3,
// 4, 0.
TEST_F(SaveGameListTest, OnlyThreeDigitNamesAreListedNewestFirst) {
    WriteSave("SAVEGAME.000", "oldest", 3, 1, kSavedGameVersion, kStart);
    WriteSave("savegame.001", "newest", 5, 0, kSavedGameVersion, kStart + 3 * kDay);
    WriteSave("SAVEGAME.003", "middle", 7, 1, kSavedGameVersion, kStart + kDay + 60);
    WriteSave("SAVEGAME.004", "other version", 7, 1, kSavedGameVersion + 1, kStart + kDay);
    WriteSave("SAVEGAME.7", "short name", 1, 0, kSavedGameVersion, kStart + 5 * kDay);
    WriteSave("SAVEGAME.BAK", "backup", 1, 0, kSavedGameVersion, kStart + 5 * kDay);
    WriteSave("SAVEGAME.0001", "long name", 1, 0, kSavedGameVersion, kStart + 5 * kDay);

    const auto load = ListSavedGames(SaveDialogMode::Load);
    EXPECT_EQ((std::vector<int32_t>{1, 3, 4, 0}), Slots(load));
    EXPECT_STREQ("newest", load[0]->description);
    EXPECT_EQ(5, load[0]->scenario);
    EXPECT_EQ(0, load[0]->side);
    EXPECT_EQ(1, load[0]->valid);
    // Row 2 is slot 4: a save of another version stays in the list under its description but is
    // marked as not valid.
    EXPECT_EQ(0, load[2]->valid);
    EXPECT_NE(nullptr, std::strstr(load[2]->description, "other version"));
    EXPECT_GT(load[0]->file_time, load[1]->file_time);

    // Save mode: the empty-slot row on top, numbered with the first slot no file uses.
    const auto save = ListSavedGames(SaveDialogMode::Save);
    // Slots 0, 1, 3 and 4 are in use, so the new row gets 2.
    EXPECT_EQ((std::vector<int32_t>{2, 1, 3, 4, 0}), Slots(save));
    EXPECT_EQ(SaveGameEntry::kEmptySlotTime, save[0]->file_time);
}

TEST_F(SaveGameListTest, AnEmptyFolderSavesIntoSlotZeroAndListsNothingToLoad) {
    EXPECT_TRUE(ListSavedGames(SaveDialogMode::Load).empty());
    EXPECT_TRUE(ListSavedGames(SaveDialogMode::Delete).empty());
    const auto save = ListSavedGames(SaveDialogMode::Save);
    ASSERT_EQ(1u, save.size());
    EXPECT_EQ(0, save[0]->slot);
}

// With all thousand slots taken the new row has no slot to write into: the last save stays.
TEST_F(SaveGameListTest, AFullListOffersNoSlotToWriteOver) {
    for (int slot = 0; slot < 1000; ++slot) {
        char name[16];
        std::snprintf(name, sizeof name, "SAVEGAME.%03d", slot);
        WriteSave(name, "kept", 1, 0, kSavedGameVersion, kStart + slot);
    }
    const auto save = ListSavedGames(SaveDialogMode::Save);
    // The thousand saves and the row for a new one, which is still shown but has slot -1.
    ASSERT_EQ(1001u, save.size());
    EXPECT_EQ(SaveGameEntry::kEmptySlotTime, save[0]->file_time);
    EXPECT_EQ(-1, save[0]->slot);
}

// Files the loader refuses are marked and show no bytes that are not a description: a file cut
// inside its header, a file of other bytes.
TEST_F(SaveGameListTest, UnreadableFilesAreMarkedWithoutTheirBytes) {
    WriteHostFile("SAVEGAME.001", std::vector<uint8_t>{'c', 'u', 't', 0});
    std::vector<uint8_t> noise(200);
    // The step 151 is odd, so the 200 bytes, taken modulo 256, are all different and many fall
    // outside printable ASCII.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 151 + 7);
    WriteHostFile("SAVEGAME.002", noise);
    for (const auto& row : ListSavedGames(SaveDialogMode::Load)) {
        EXPECT_EQ(0, row->valid) << row->slot;
        for (const char* c = row->description; *c != '\0'; ++c) {
            // Plain char may be signed; without the cast a byte above 0x7F would compare as
            // negative.
            EXPECT_GE(static_cast<unsigned char>(*c), 0x20) << row->slot;
            EXPECT_LE(static_cast<unsigned char>(*c), 0x7E) << row->slot;
        }
    }
}

TEST_F(SaveGameListTest, SlotNamesAndDeletion) {
    const struct {
        const char* name;
        int32_t slot;
    } cases[] = {{"SAVEGAME.000", 0},   {"savegame.042", 42}, {"SaveGame.999", 999},
                 {"SAVEGAME.7", -1},    {"SAVEGAME.BAK", -1}, {"SAVEGAME.12A", -1},
                 {"SAVEGAME.1234", -1}, {"SAVEGAMX.001", -1}, {nullptr, -1}};
    // The last case has a null name, which must not be streamed into the message.
    for (const auto& c : cases) EXPECT_EQ(c.slot, SaveSlotOfName(c.name)) << (c.name ? c.name : "null");

    WriteSave("SAVEGAME.002", "two", 1, 0, kSavedGameVersion, kStart);
    WriteSave("SAVEGAME.BAK", "backup", 1, 0, kSavedGameVersion, kStart);
    EXPECT_TRUE(DeleteSavedGame(2));
    // The first call removed the file, so the second finds nothing to delete and reports it.
    EXPECT_FALSE(DeleteSavedGame(2));
    EXPECT_TRUE(ListSavedGames(SaveDialogMode::Load).empty());
    // The backup is not listed, yet still on disk: deleting slot 2 touched only that slot's file.
    EXPECT_FALSE(ReadHostFile("SAVEGAME.BAK").empty());
}

}  // namespace
