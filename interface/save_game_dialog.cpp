/*
 * Runs the modal dialog that loads, saves or deletes a game, with one loop for the three modes and
 * a table for what differs between them. Run builds its widgets on the stack, chains them behind
 * the action button and fills the list from ListSavedGames. Each pass gives the game behind the
 * dialog its turn, repaints when asked, takes one input report and acts on the chosen row. The
 * list rows point into rows_, so the two must change together, and every return goes through the
 * finish lambda.
 */
#include "interface/save_game_dialog.h"

#include <cstdio>
#include <cstring>

#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/list_box.h"
#include "interface/message_box.h"
#include "interface/run_files.h"
#include "interface/text_field.h"
#include "interface/text_print.h"
#include "platform/dos_files.h"
#include "platform/timer_service.h"
#include "world/game_session.h"
#include "world/save_game.h"

namespace {

constexpr uint32_t kButtonStyle = kPrintDialogFont | kPrintCentre;
constexpr uint8_t kFieldFilter = 7;

constexpr int32_t kCancelId = 103;
constexpr int32_t kListId = 104;
constexpr int32_t kFieldId = 105;

constexpr int32_t kTextCancel = 27;
constexpr int32_t kTextOk = 37;
constexpr int32_t kTextPrompt = 217;
constexpr int32_t kTextNoSaves = 648;
constexpr int32_t kTextOtherVersion = 245;
constexpr int32_t kTextLoading = 707;
constexpr int32_t kTextNoDescription = 246;
constexpr int32_t kTextNoRoom = 700;
constexpr int32_t kTextSaved = 699;
constexpr int32_t kTextNotSaved = 247;
constexpr int32_t kTextDeleteQuestion = 248;
constexpr int32_t kTextYes = 18;
constexpr int32_t kTextNo = 19;

// What each mode shows and does.
struct ModeRow {
    int32_t caption;
    int32_t action_id;
    int32_t action_text;
    // In save mode the list ends at y 47 + 74 = 121, clear of the prompt at 128 and the field at
    // 139. The other modes have neither, so theirs runs on to 47 + 104 = 151, just above the
    // buttons at 158.
    int32_t list_height;
};
// Indexed by mode minus 1, so the rows must keep the order of SaveDialogMode: Save = 2 takes
// kModes[1] with action id 101.
constexpr ModeRow kModes[3] = {
    {53, 100, 56, 104},  // load
    {54, 101, 57, 74},   // save
    {55, 102, 58, 104},  // delete
};

int32_t Say(int32_t text, int32_t button = kTextOk) {
    int32_t caption = 0;
    return MessageBoxById(caption, text, button);
}

}  // namespace

SaveGameDialog::SaveGameDialog(SaveDialogMode mode) : mode_(mode) {}

SaveGameDialog::~SaveGameDialog() = default;

bool SaveGameDialog::Run() {
    const ModeRow& row = kModes[static_cast<int>(mode_) - 1];
    const bool saving = mode_ == SaveDialogMode::Save;
    // The field works on this buffer and the save branch reads the typed text back from it. It is
    // as large as an entry's description, so a row's text fits uncut.
    char description[SaveGameEntry::kDescriptionSize] = {};

    TextButton action(row.action_id, row.action_text, kButtonStyle, 113, 158, 40, kSizeFromLabel);
    TextButton cancel(kCancelId, kTextCancel, kButtonStyle, 167, 158, 40, kSizeFromLabel);
    ListBox list(kListId, 42, 47, 236, row.list_height, kPrintDialogFont, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP"));
    TextField field(kFieldId, description, sizeof description, kPrintDialogFont, 42, 139, 236, kSizeFromFont,
                    kFieldFilter);
    PixelView* const previous = SelectDrawSurface(&VisiblePage);

    // The list box keeps pointers to the rows' texts: it is refilled whenever the rows change.
    auto fill = [&] {
        while (list.RowCount() > 0) list.RemoveRow(list.RowText(0));
        // The assignment frees the old entries and the texts in them, so the list has to be
        // emptied first.
        rows_ = ListSavedGames(mode_);
        for (const auto& entry : rows_) list.AddRow(entry->description);
    };
    // Undoes what Run set up: the list lets go of its texts before rows_ frees them, and the draw
    // surface selected above is put back. A return that bypassed this would leave the caller
    // drawing on the visible page.
    auto finish = [&](bool result) {
        while (list.RowCount() > 0) list.RemoveRow(list.RowText(0));
        rows_.clear();
        Widget::ForgetList();
        RestoreDrawSurface(previous);
        return result;
    };

    fill();
    // In save mode the rows are never empty, as the empty-slot row is among them.
    if (!saving && rows_.empty()) {
        Say(kTextNoSaves);
        return finish(false);
    }
    // The action button heads the chain, and input for all the widgets is dispatched through it.
    // The field joins only in save mode.
    cancel.AddTail(action);
    list.AddTail(action);
    if (saving) {
        field.AddTail(action);
        field.SetFocus();
    }

    bool redraw = true;
    // No row has this index, so the first report of row 0 already counts as a change.
    int32_t last_row = -1;
    for (;;) {
        if (DialogGamePass()) return finish(false);
        // Remembered because the flag is cleared before the input is dispatched, while the field
        // is refocused after it.
        const bool redrawn = redraw;
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(35, 22, 250, 156);
            DrawDialogCaption(row.caption, 35, 22, 250);
            if (saving) PrintTextId(kTextPrompt, 160, 128, 3, 0, kPrintDialogCentred);
            Widget::ForgetList();
            MouseShow();
        }
        const uint16_t key = action.DispatchInput();
        if (saving && redrawn) {
            field.SetFocus();
            field.FlagToRedraw();
        }
        // The index is checked against rows_, and no selection gives null. The pointer is borrowed
        // from rows_ and dies at the next fill().
        const int32_t current = list.CurrentRow();
        const SaveGameEntry* chosen =
            current >= 0 && current < static_cast<int32_t>(rows_.size()) ? rows_[current].get() : nullptr;

        if (key == kKeyEscape || key == (kWidgetReport | kCancelId)) return finish(false);
        if (key == kKeyEnter || key == (kWidgetReport | row.action_id)) {
            if (mode_ == SaveDialogMode::Load) {
                if (chosen == nullptr) continue;
                // Refused before ReadSavedGame is called, so the running game is untouched and the
                // dialog can stay open.
                if (chosen->valid == 0) {
                    Say(kTextOtherVersion);
                    redraw = true;
                    continue;
                }
                Say(kTextLoading, 0);
                const LoadOutcome outcome = ReadSavedGame(chosen->slot);
                if (outcome != LoadOutcome::Loaded) {
                    Say(kSaveRefusedText);
                    // A refusal after the reset has left an empty world: the dialog cannot stay over it.
                    if (outcome == LoadOutcome::RefusedAfterReset) {
                        // Lets the caller tell this false from a plain cancel.
                        world_lost_ = true;
                        return finish(false);
                    }
                    redraw = true;
                    continue;
                }
                DrawRoutineTable.clear(ScreenSurface, 0);
                SetDisplayPalette(CurrentPalette);
                return finish(true);
            }
            if (saving) {
                if (description[0] == '\0') {
                    Say(kTextNoDescription);
                    redraw = true;
                    continue;
                }
                if (chosen == nullptr) continue;
                // Only a new file needs the free space (0x400000 bytes, 4 MiB); saving over an
                // existing game skips the check.
                if (chosen->file_time == SaveGameEntry::kEmptySlotTime &&
                    platform::DiskFreeBytes(platform::kCurrentDrive) < kSaveFreeSpaceNeeded) {
                    Say(kTextNoRoom);
                    redraw = true;
                    continue;
                }
                // The empty row has slot -1 when all 1000 slots are used; the test then skips the
                // write and reports a failed save.
                if (chosen->slot >= 0 && WriteSavedGame(chosen->slot, description)) {
                    Say(kTextSaved, 0);
                } else {
                    Say(kTextNotSaved);
                }
                return finish(true);
            }
            // Delete.
            if (chosen != nullptr) {
                int32_t caption = 0;
                if (MessageBoxById(caption, kTextDeleteQuestion, kTextYes, kTextNo) == 0) {
                    DeleteSavedGame(chosen->slot);
                    // Reads the directory again, so a file that could not be removed is listed
                    // once more. `chosen` dangles from here on.
                    fill();
                    if (rows_.empty()) return finish(true);
                }
            }
            redraw = true;
            continue;
        }
        // The description is copied only when another row is picked, so a further click on the
        // same row keeps what the player has typed. The empty slot gives a blank field instead of
        // its label.
        if (key == (kWidgetReport | kListId) && saving && chosen != nullptr && current != last_row) {
            last_row = current;
            const bool empty_slot = chosen->file_time == SaveGameEntry::kEmptySlotTime;
            std::snprintf(description, sizeof description, "%s", empty_slot ? "" : chosen->description);
            field.SetText(description, sizeof description);
            field.FlagToRedraw();
        }
        // Idles only when nothing was reported, so waiting input is handled without delay.
        if (key == 0) platform::IdleWait();
    }
}
