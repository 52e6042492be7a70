#include "interface/save_game_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "interface/game_text.h"
#include "platform/dos_files.h"
#include "world/save_game.h"

namespace {

constexpr char kSavePrefix[] = "SAVEGAME.";
constexpr int32_t kSlotLimit = 1000;

const char* TextOrEmpty(int32_t number) {
    const char* text = GameText(number);
    return text != nullptr ? text : "";
}

bool IsPrintable(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) < 0x20 || static_cast<unsigned char>(*text) > 0x7E)
            return false;
    }
    return true;
}

}  // namespace

int32_t SaveSlotOfName(const char* name) {
    if (name == nullptr) return -1;
    const size_t prefix = sizeof kSavePrefix - 1;
    if (std::strlen(name) != prefix + 3) return -1;
    for (size_t i = 0; i < prefix; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != kSavePrefix[i]) return -1;
    }
    int32_t slot = 0;
    for (size_t i = prefix; i < prefix + 3; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        slot = slot * 10 + (name[i] - '0');
    }
    return slot;
}

std::vector<std::unique_ptr<SaveGameEntry>> ListSavedGames(SaveDialogMode mode) {
    std::vector<std::unique_ptr<SaveGameEntry>> rows;
    if (mode == SaveDialogMode::Save) {
        auto empty = std::make_unique<SaveGameEntry>();
        std::snprintf(empty->description, sizeof empty->description, "%s", TextOrEmpty(kTextEmptySlot));
        empty->file_time = SaveGameEntry::kEmptySlotTime;
        rows.push_back(std::move(empty));
    }
    std::vector<bool> used(kSlotLimit, false);
    for (const std::string& name : platform::FindCurrentFiles(kSavePrefix, "")) {
        const int32_t slot = SaveSlotOfName(name.c_str());
        if (slot < 0) continue;
        uint32_t file_time = 0;
        if (!platform::DosFileDateTime(name.c_str(), file_time)) continue;
        char stored[kSaveDescriptionLength + 1] = {};
        int32_t scenario = 0;
        int32_t side = 0;
        const bool valid = ReadSaveDescription(slot, stored, scenario, side);
        // A file the loader refuses is marked; its description is shown only when it is text (a
        // file cut short or of other bytes has none worth showing).
        if (!valid && !IsPrintable(stored)) stored[0] = '\0';
        auto row = std::make_unique<SaveGameEntry>();
        std::snprintf(row->description, sizeof row->description, "%s%s",
                      valid ? "" : TextOrEmpty(kTextInvalidSave), stored);
        row->scenario = scenario;
        row->side = static_cast<uint8_t>(side);
        row->slot = slot;
        row->file_time = file_time;
        row->valid = valid ? 1 : 0;
        used[static_cast<size_t>(slot)] = true;
        rows.push_back(std::move(row));
    }
    if (mode == SaveDialogMode::Save) {
        // With every slot taken the new row has none: a save into it is refused rather than written
        // over the last slot's game.
        int32_t free_slot = 0;
        while (free_slot < kSlotLimit && used[static_cast<size_t>(free_slot)]) ++free_slot;
        rows.front()->slot = free_slot < kSlotLimit ? free_slot : -1;
    }
    // Newest first; the empty-slot row's time keeps it on top. Files of equal time keep the order the
    // search found them in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a->file_time > b->file_time; });
    return rows;
}

bool DeleteSavedGame(int32_t slot) {
    char name[16];
    if (!SavedGameName(slot, name)) return false;
    platform::DosError error = platform::DosError::None;
    return platform::DosRemove(name, error);
}
