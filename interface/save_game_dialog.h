#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "interface/save_game_list.h"

// The one dialog that loads, saves and deletes saved games: the saved games of the current directory,
// newest first, in a list box, and in save mode an empty-slot row on top and a field for the
// description.
class SaveGameDialog {
  public:
    explicit SaveGameDialog(SaveDialogMode mode);
    ~SaveGameDialog();
    SaveGameDialog(const SaveGameDialog&) = delete;
    SaveGameDialog& operator=(const SaveGameDialog&) = delete;

    // Shows the dialog until it closes: true when it closed by its action (a game loaded, a save
    // attempted, the last saved game deleted); false when it was cancelled, a multiplayer game ended
    // behind it, a load or delete found no saved game, or a load failed after the world was reset.
    bool Run();

    // True when a load failed after the world had been reset: the game that ran is gone and the
    // world is empty, so the caller goes back to game selection.
    bool WorldLost() const { return world_lost_; }

    // The rows as the dialog lists them.
    const std::vector<std::unique_ptr<SaveGameEntry>>& Rows() const { return rows_; }

  private:
    SaveDialogMode mode_;
    std::vector<std::unique_ptr<SaveGameEntry>> rows_;
    bool world_lost_ = false;
};

// Saves are refused into a new slot when the current drive has less free than this.
constexpr uint64_t kSaveFreeSpaceNeeded = 0x400000;
