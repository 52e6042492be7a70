#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The rows of the saved-game dialog: every file "SAVEGAME.nnn" of the current directory (exactly three
// digits after the dot, letter case ignored) with the description stored in it, newest first, and in
// save mode an empty-slot row on top.

enum class SaveDialogMode : uint8_t { Load = 1, Save = 2, Delete = 3 };

// Texts of the rows.
constexpr int32_t kTextEmptySlot = 249;
constexpr int32_t kTextInvalidSave = 692;

struct SaveGameEntry {
    static constexpr int kDescriptionSize = 40;
    static constexpr uint32_t kEmptySlotTime = 0xFFFFFFFFu;

    char description[kDescriptionSize];  // zero-terminated, at most 39 characters
    int32_t scenario;
    uint8_t side;
    int32_t slot;  // the number of the file name "SAVEGAME.%03d"
    uint32_t
        file_time;  // DOS date in the high 16 bits, DOS time in the low; kEmptySlotTime for the empty row
    int32_t valid;  // non-zero when the file's version is ours
};

// The slot a file name stands for, or -1 for any name not of the form SAVEGAME.nnn.
int32_t SaveSlotOfName(const char* name);

// The rows in the dialog's order. In save mode the first row is the empty slot, numbered with the
// lowest slot no file uses.
std::vector<std::unique_ptr<SaveGameEntry>> ListSavedGames(SaveDialogMode mode);

// Removes the slot's file; false when it could not be removed.
bool DeleteSavedGame(int32_t slot);
