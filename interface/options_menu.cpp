/*
 * Runs a modal menu over the game screen and carries out what the player picks. LayOutOptionsMenu
 * turns the button table into placed entries; OptionsMenu builds widgets from them, links them
 * into one list and loops: a game pass, a redraw if one is due, then one input. An input moves the
 * highlight or picks an id, and the switch on that id decides through stays whether the menu is
 * drawn again or left. Sub-dialogs draw over the menu, so coming back from one asks for a full
 * redraw.
 */
#include "interface/options_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/computer_taunts.h"
#include "interface/confirm_dialog.h"
#include "interface/dialog_caption.h"
#include "interface/display_steps.h"
#include "interface/game_controls.h"
#include "interface/game_text.h"
#include "interface/message_box.h"
#include "interface/movie_calls.h"
#include "interface/run_files.h"
#include "interface/save_game_dialog.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "platform/timer_service.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr uint32_t kVersionStyle = kPrint6Point | kPrintEdgeFull | kPrintRight;
// The box covers x 48 to 271 and y 50 to 149. LayOutOptionsMenu repeats 48, 224 and the right edge
// 272 as plain numbers, so moving the box means changing those and the y values of the button
// table too.
constexpr int32_t kBoxX = 48, kBoxY = 50, kBoxWidth = 224, kBoxHeight = 100;
constexpr int32_t kMenuWindow = 5;
constexpr int32_t kCaptionText = 65;
constexpr int32_t kResumeId = 6;
constexpr int32_t kSideButtonWidth = 90;

// The abort question and its answers.
constexpr int32_t kAbortQuestion = 216;
constexpr int32_t kAbortToMenu = 704;
constexpr int32_t kAbortCancel = 27;
constexpr int32_t kAbortRestart = 705;
// The briefing box's buttons.
constexpr int32_t kBriefingMovie = 642;
constexpr int32_t kBriefingDone = 65;

// Clears the hidden page, asks for a display redraw and renders at once, so that a box drawn
// afterwards lies on a fresh game picture.
void RedrawGameScreen() {
    DrawRoutineTable.clear(HiddenPage, 0);
    FlagDisplayRedraw(true);
    DisplayRender();
}

// Every colour register written black, whatever the palette before it.
void ForceBlackPalette() {
    // The palette of ones goes first so that the black one differs from it in each byte.
    // BlackPalette is shared and has to end as zeros again.
    std::memset(BlackPalette, 1, kPaletteBytes);
    SetDisplayPalette(BlackPalette);
    std::memset(BlackPalette, 0, kPaletteBytes);
    SetDisplayPalette(BlackPalette);
}

// The briefing movie when its file is there, else the action movie; the builds before 1.20 always
// take the briefing movie.
const char* BriefingMovieName() {
    if (!GameBuild::AtLeast(GameVersion::V120)) return ScenarioMovies.brief;
    // The 8 spare bytes leave room for the ".VQA" ending and the terminator.
    char file[kMovieNameSize + 8];
    std::snprintf(file, sizeof file, "%s.VQA", ScenarioMovies.brief);
    return FileExists(file) ? ScenarioMovies.brief : ScenarioMovies.action;
}

}  // namespace

// Fills places in table order without gaps. A text number of 0 leaves a row out, so a multiplayer
// game gets four entries, ids 3 to 6, and a single-player game all seven.
int LayOutOptionsMenu(bool multiplayer, OptionsButtonPlace (&places)[kOptionsButtonCount]) {
    int count = 0;
    // Prints no text, but names the dialog font before FontTextWidth, which is given no font,
    // measures the labels.
    PrintText(nullptr, 0, 0, 0, 0, kPrintDialogFont);
    int32_t widest = 0;
    for (const OptionsButtonRow& row : kOptionsButtons) {
        const int32_t text = multiplayer ? row.multiplayer_text : row.text;
        if (text == 0) continue;
        const char* label = GameText(text);
        const int32_t width = FontTextWidth(label != nullptr ? label : "") + 8;
        widest = std::max(widest, width);
        places[count++] = {row.id, text, 0, row.y, width};
    }
    // A second pass is needed because the common width is known only after all labels have been
    // measured.
    for (int i = 0; i < count; ++i) {
        OptionsButtonPlace& place = places[i];
        place.width = widest;
        // Centred in the box: a widest button of 100 gives (224 - 100) / 2 + 48 = 110.
        place.x = (224 - widest) / 2 + 48;
        // Resume and the briefing share the row at y 135. Resume starts 5 pixels in from the left
        // edge of the box, at 53; the briefing starts at 272 - 95 = 177 and ends 5 pixels before
        // the right edge.
        if (place.id == kResumeId) {
            place.width = kSideButtonWidth;
            place.x = 53;
        } else if (place.id == 7) {
            place.width = kSideButtonWidth;
            place.x = 272 - (kSideButtonWidth + 5);
        }
    }
    return count;
}

void OptionsMenu() {
    const bool multiplayer = IsMultiplayer();
    SelectDrawSurface(&VisiblePage);
    OptionsButtonPlace places[kOptionsButtonCount];
    const int count = LayOutOptionsMenu(multiplayer, places);
    // Slot 0 stays empty, as do the slots of buttons that are not shown, so a slot must be known
    // to be filled before it is used.
    std::unique_ptr<TextButton> buttons[kOptionsButtonCount + 1];  // by id
    TextButton* head = nullptr;
    for (int i = 0; i < count; ++i) {
        const OptionsButtonPlace& place = places[i];
        buttons[place.id] = std::make_unique<TextButton>(place.id, place.text, kPrintDialogFont, place.x,
                                                         place.y, place.width, kSizeFromLabel);
        if (head == nullptr) {
            head = buttons[place.id].get();
        } else {
            buttons[place.id]->AddTail(*head);
        }
    }
    // A press in the box off the buttons does nothing; one anywhere else resumes.
    Widget inside(kBoxX, kBoxY, kBoxWidth, kBoxHeight, kInputLeftPress, Sticky::kNo);
    // Reports the same id as the resume button. It covers the whole screen, so it joins the list
    // after the buttons and the box widget.
    ControlWidget outside(kResumeId, 0, 0, kScreenPixelWidth, kScreenPixelHeight,
                          kInputLeftPress | kInputRightPress, Sticky::kNo);
    inside.AddTail(*head);
    outside.AddTail(*head);

    // The shown ids run without a gap between these two, so stepping by one never lands on an
    // empty slot.
    const int32_t first = multiplayer ? 3 : 1;
    const int32_t last = multiplayer ? 6 : 7;
    int32_t current = kResumeId;
    buttons[current]->TurnOn();
    KeyQueueClear();
    PrintTextId(0, 0, 0, 0, 0, kPrintDialogCentred);

    bool redraw = true;
    bool close = false;
    while (!close) {
        // A true result ends the loop after this pass; input that arrives in the same pass is
        // still handled.
        if (DialogGamePass()) close = true;
        if (redraw) {
            redraw = false;
            RedrawGameScreen();
            SetTextWindowRect(kMenuWindow, kBoxX, kBoxY, kBoxWidth, kBoxHeight);
            MouseHide();
            DrawWindowFrame(kMenuWindow, kBoxInsetFrame);
            DrawDialogCaption(kCaptionText, kBoxX, kBoxY, kBoxWidth);
            char suffix[kVersionSuffixSize];
            const int major = VersionSuffix(suffix, sizeof suffix);
            PrintFormatted("%s\rV.%d%s", kBoxX + kBoxWidth - 3, kBoxY + kBoxHeight - (multiplayer ? 24 : 32),
                           13, 0, kVersionStyle, ScenarioName, major, suffix);
            Widget::ForgetList();
            head->DrawAll(true);
            MouseShow();
        }
        const uint16_t key = head->DispatchInput();
        int32_t chosen = 0;
        if (key == kKeyEnter) {
            chosen = current;
        } else if (key == kKeyKeypadUp || key == kKeyKeypadDown) {
            // The highlight wraps round: up from 1 goes to 7 in a single-player game, down from 6
            // goes to 3 in a multiplayer game.
            buttons[current]->TurnOff();
            if (key == kKeyKeypadUp) {
                current = current == first ? last : current - 1;
            } else {
                current = current == last ? first : current + 1;
            }
            buttons[current]->TurnOn();
        } else if (key == kKeyEscape) {
            chosen = kResumeId;
        } else if (key > kWidgetReport && key <= (kWidgetReport | 7) && buttons[key & 7] != nullptr) {
            // The low three bits of a widget report are the button's id, so kWidgetReport | 4
            // gives 4. The null check drops ids that have no button in this game.
            chosen = key & 7;
        }
        if (chosen == 0) {
            // Waits only when nothing came in; after an arrow key the loop goes round at once.
            if (key == 0) platform::IdleWait();
            continue;
        }

        buttons[current]->TurnOff();
        current = chosen;
        buttons[current]->TurnOn();
        bool stays = true;
        switch (chosen) {
            case 1: {
                SaveGameDialog dialog(SaveDialogMode::Load);
                if (dialog.Run()) stays = false;
                // A load that failed after the reset has left nothing to play: back to game selection.
                if (dialog.WorldLost()) {
                    GameRunning = false;
                    stays = false;
                }
                break;
            }
            case 2: SaveGameDialog(SaveDialogMode::Save).Run(); break;
            case 3:
                if (multiplayer) {
                    // The menu closes whatever the answer; the answer decides whether a surrender
                    // is queued.
                    if (SurrenderDialog()) QueueSurrender();
                    stays = false;
                } else {
                    SaveGameDialog(SaveDialogMode::Delete).Run();
                }
                break;
            case 4: GameControlsDialog(); break;
            case 5:
                if (multiplayer) {
                    if (ConfirmDialogById(kAbortQuestion)) {
                        QueueExitEvent();
                        stays = false;
                    }
                } else {
                    int32_t caption = 0;
                    // The result is the position of the button, not its text number: 0 quits, 1
                    // cancels and stays in the menu, 2 restarts.
                    switch (
                        MessageBoxById(caption, kAbortQuestion, kAbortToMenu, kAbortCancel, kAbortRestart)) {
                        case 0:
                            QueueExitEvent();
                            stays = false;
                            break;
                        case 2:
                            RestartRequested = true;
                            stays = false;
                            break;
                        default: break;
                    }
                }
                break;
            case 6: stays = false; break;
            case 7:
                if (ShowBriefingDialog(ScenarioName, kBriefingMovie, kBriefingDone)) {
                    MovieEscapeAllowed = 1;
                    PlayMovie(BriefingMovieName(), kMovieNoTheme);
                    ForceBlackPalette();
                    FlagDisplayRedraw(true);
                    // The movie was started without a theme, so the next one is queued here.
                    TheThemePlayer.QueueTheme(kNextTheme);
                    stays = false;
                }
                break;
            default: break;
        }
        if (stays) {
            // The button that acted is drawn plain again; the keys go on from it.
            buttons[current]->TurnOff();
            redraw = true;
        } else {
            close = true;
        }
    }
    // The list is dropped before the buttons linked in it are destroyed.
    Widget::ForgetList();
    for (auto& button : buttons) button.reset();
    // Keys still queued from the menu must not reach the game.
    KeyQueueClear();
    RedrawGameScreen();
}
