/*
 * Shows the dialogs that set up a multiplayer game (kind of game, joining, hosting) and switches
 * the program into and out of a network game. NetworkGameSetup starts the network and hands
 * NetSetupDriver a SetupScreens, through which the driver opens JoinScreen or HostScreen;
 * EndNetworkGame takes the game down again. Both screens run the same kind of loop: redraw what
 * the level asks for, dispatch input, handle the key, step the setup object, then let the
 * background work run. The setup objects and the shared MultiplayerState hold the facts; the
 * screens copy them into widgets and pass the player's choices back.
 */
#include "multiplayer/network_setup_screens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/check_log.h"
#include "interface/dialog_caption.h"
#include "interface/display_steps.h"
#include "interface/front_end_state.h"
#include "interface/game_text.h"
#include "interface/gauge.h"
#include "interface/key_wait.h"
#include "interface/list_box.h"
#include "interface/multiplayer_settings.h"
#include "interface/program_messages.h"
#include "interface/run_files.h"
#include "interface/text_field.h"
#include "interface/text_print.h"
#include "multiplayer/multiplayer_type.h"
#include "multiplayer/net_dialog_layout.h"
#include "multiplayer/net_host.h"
#include "multiplayer/net_join.h"
#include "multiplayer/net_setup_driver.h"
#include "multiplayer/network_transport.h"
#include "multiplayer/serial_setup_screens.h"
#include "multiplayer/setup_chat.h"
#include "platform/timer_service.h"
#include "world/game_state.h"
#include "world/lockstep_transport.h"
#include "world/world_text.h"

namespace {

// Both text fields use this filter, the name when joining and the credits when hosting, so a
// change reaches both.
constexpr uint8_t kNameFilter = 7;
constexpr uint8_t kLabelColor = 3;
constexpr uint8_t kAreaColor = 12;
// The bit that marks a value from DispatchInput as a widget's report; the low byte is then the
// widget's id, otherwise it is a key.
constexpr uint16_t kClick = kWidgetReport;

namespace text {
// Numbers of the strings file, as GameText and the text buttons take them. Some buttons below give
// the number directly: their 27 is kCancel.
constexpr int32_t kTypeCaption = 250, kSerialGame = 251, kNetworkGame = 252, kCancel = 27;
constexpr int32_t kJoinCaption = 254, kName = 258, kSide = 259, kColor = 260, kGames = 261, kPlayers = 262;
constexpr int32_t kRefused = 270, kChatPrefix = 294;
constexpr int32_t kHostCaption = 279, kScenarios = 289, kUnits = 638, kTechLevel = 639, kCredits = 265;
constexpr int32_t kBasesOn = 283, kBasesOff = 284, kMineralOn = 67, kMineralOff = 68, kCratesOn = 285,
                  kCratesOff = 286, kComputerOn = 287, kNoOpponents = 288, kCaptureFlag = 644;
}  // namespace text

// The title picture with its palette, the background of every set-up screen.
void DrawTitlePicture() {
    MouseHide();
    MemoryBlock work(64000);
    // A block over the hidden page's own storage, so the picture is unpacked out of sight and
    // appears in one copy.
    MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
    PictureLoad("TITLE.CPS", work, page, PicturePalette);
    // Kept equal to what the display is given below, so that later code reading CurrentPalette
    // finds the colours on screen.
    std::memcpy(CurrentPalette, PicturePalette, kPaletteBytes);
    CopyHiddenPageToScreen();
    SetDisplayPalette(PicturePalette);
    MouseShow();
}

// The window was closed, or a headless run's input has ended: nobody can answer the dialog any more.
bool QuitRequestedOrNoInput() { return QuitRequested || NoInputCanCome(); }

// Keeps a list box's rows equal to `rows`: rebuilt only when they changed. The box does not own its
// rows' texts, so they live in `kept`.
void SyncRows(ListBox& box, std::vector<PlayerRow>& kept, const std::vector<PlayerRow>& rows,
              ColorListBox* colored) {
    // The sizes are compared first, so every index the loop reaches exists in both lists; the loop
    // stops at the first difference.
    bool same = kept.size() == rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = kept[i].text == rows[i].text && kept[i].color == rows[i].color;
    // The dialog loops come here every round, so unchanged rows must leave the box untouched.
    if (same) return;
    while (box.RowCount() > 0) box.RemoveRow(box.RowText(0));
    // Only now, with the box empty: its rows point into the old texts of `kept`, and the removal
    // above still reads them.
    kept = rows;
    // Rows are added from `kept`, not from `rows`, which is a local of the caller and gone before
    // the next draw.
    for (const PlayerRow& row : kept) {
        if (colored) {
            colored->AddColoredRow(row.text.c_str(), row.color);
        } else {
            box.AddRow(row.text.c_str());
        }
    }
    box.FlagToRedraw();
}
// The same box goes in twice: as the plain list that is emptied, and as the coloured list whose
// rows take a colour.
void SyncRows(ColorListBox& box, std::vector<PlayerRow>& kept, const std::vector<PlayerRow>& rows) {
    SyncRows(box, kept, rows, &box);
}
// A plain box has nowhere to show a row's colour; the colour still counts in the comparison.
void SyncRows(ListBox& box, std::vector<PlayerRow>& kept, const std::vector<PlayerRow>& rows) {
    SyncRows(box, kept, rows, nullptr);
}

// Unlinks every widget and links again, behind the list's anchor, those that are shown.
void LinkShown(Widget& anchor, const std::vector<std::pair<Widget*, bool>>& widgets) {
    // All are taken out before any goes back, so the order in the list follows the table and not
    // what was linked before. On a screen's first call the widgets are not linked yet.
    for (const auto& [widget, shown] : widgets) widget->Remove();
    for (const auto& [widget, shown] : widgets) {
        if (shown) widget->AddTail(anchor);
    }
}

// The caller may give 0 for the text of a state it does not ask for, as ShowOptions does with the
// opponents button. The button keeps its size whatever the length of the text.
void SetToggle(TextButton& button, bool on, int32_t on_text, int32_t off_text) {
    button.SetTextById(on ? on_text : off_text, TextButton::Resize::kNo);
    if (on) {
        button.TurnOn();
    } else {
        button.TurnOff();
    }
    button.FlagToRedraw();
}

// ---------------------------------------------------------------------------------------------------

int32_t ChooseTypeOnce() {
    // The dialog draws straight onto the visible page; the surface selected before is put back at
    // the end.
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    DrawTitlePicture();
    TextButton serial(kSerialGameButton, text::kSerialGame, kPrintDialogCentred, 120, 50, 80, 9);
    TextButton network(kNetworkGameButton, text::kNetworkGame, kPrintDialogCentred, 120, 61, 80, 9);
    TextButton cancel(kCancelTypeButton, text::kCancel, kPrintDialogCentred, 130, 77, 60, 9);
    // The serial button heads the list, so its DrawAll and DispatchInput calls below serve all
    // three buttons.
    network.AddTail(serial);
    cancel.AddTail(serial);
    TextButton* const buttons[] = {&serial, &network, &cancel};
    MultiplayerTypeMenu menu;
    // Keys pressed before the dialog appeared must not choose from it.
    KeyQueueClear();
    bool redraw = true;
    int32_t chosen = 0;
    while (chosen == 0) {
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(65, 29, 190, 78);
            DrawDialogCaption(text::kTypeCaption, 65, 29, 190);
            MouseShow();
        }
        // The menu decides which button is highlighted. A button is switched only when it differs
        // from that, and before the draw, so the change shows in the same round.
        for (TextButton* button : buttons) {
            const bool lit = button->Id() == menu.Highlighted();
            if (lit != button->IsOn()) {
                if (lit) {
                    button->TurnOn();
                } else {
                    button->TurnOff();
                }
            }
        }
        serial.DrawAll(false);
        const uint16_t key = serial.DispatchInput();
        // The menu is called even without a key. A button's report goes in whole; a keyboard key
        // loses its high byte, so held modifiers do not hide it.
        chosen = menu.Input(key == 0 ? 0 : (key & kClick ? key : key & 0xFF));
        // With nobody left to answer, the dialog counts as cancelled, unless this round's input
        // has already chosen.
        if (chosen == 0 && (QuitRequestedOrNoInput())) chosen = kCancelTypeButton;
        BackgroundCallback();
        // Waits only when nothing came in, so keys already queued are taken without a pause.
        if (key == 0) platform::IdleWait();
    }
    // The buttons are locals and die on return, so the widget code must not go on remembering
    // their list.
    Widget::ForgetList();
    RestoreDrawSurface(previous);
    return chosen;
}

// ---------------------------------------------------------------------------------------------------

class JoinScreen {
  public:
    // The ids 100 to 108 tie the controls to the cases of Handle and to JoinControlShown in
    // Rebuild. The name field edits this object's own buffer and the chat callback captures
    // `this`, so a JoinScreen must stay where it was built.
    explicit JoinScreen(NetworkGame& game)
        : game_(game),
          state_(game.State()),
          setup_(game),
          name_field_(100, name_, kNetNameSize, kPrintDialogText, 149, 20, 70, 9, kNameFilter),
          first_side_(101, 241, kPrintDialogCentred, 149, 31, 30, 9),
          second_side_(102, 242, kPrintDialogCentred, 179, 31, 30, 9),
          games_box_(103, 21, 63, 160, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                     RetrieveMixData("BTN-DN.SHP")),
          players_box_(104, 192, 63, 106, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                       RetrieveMixData("BTN-DN.SHP")),
          join_(105, 256, kPrintDialogCentred, 43, 135, 40, 9),
          cancel_(106, 27, kPrintDialogCentred, 139, 135, 40, 9),
          new_game_(107, 255, kPrintDialogCentred, 235, 135, 40, 9),
          chat_(108, 257, kPrintDialogCentred, 119, 185, 80, 9),
          messages_(23, 151, text::kChatPrefix, [this](const char* typed) { setup_.SendChat(typed); }) {
        players_box_.SetTabStops(kTabStops);
        players_box_.SetSelectionStyle(0, -1);
    }

    // Runs the dialog from opening to closing. 1 (host a game) and -1 (cancelled) from the loop
    // are returned as they are; a 0 means the game starts, and then Finish gives the result.
    // Finish has to come before Close.
    int Run() {
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        messages_.Reset();
        setup_.Open();
        std::snprintf(name_, sizeof name_, "%s", setup_.EditedName());
        // The field was built over the empty buffer: it learns the name it edits.
        name_field_.SetText(name_, sizeof name_);
        DrawTitlePicture();
        int result = Loop();
        if (result == 0) result = setup_.Finish();
        setup_.Close();
        Widget::ForgetList();
        // Wipes the dialog off the screen for whatever is shown next.
        DrawTitlePicture();
        RestoreDrawSurface(previous);
        return result;
    }

  private:
    static constexpr int32_t kTabStops[1] = {77};

    // The dialog's loop: 0 the game starts, 1 this player hosts, -1 cancelled.
    int Loop() {
        level_ = 4;
        for (;;) {
            // Without input a player looking for a game can do nothing more; one who has asked to
            // join waits for the host's answer and start.
            if (QuitRequested || (NoInputCanCome() && BeforeRequest())) {
                // Cancel may answer false, after which the dialog normally goes on in another
                // state. Here nobody can press again, so it is called until it agrees to leave.
                while (!setup_.Cancel()) {
                }
                return -1;
            }
            // Drawn before the dispatch, because a redraw at level 4 also relinks the widgets that
            // the dispatch then serves.
            Redraw();
            const uint16_t key = anchor_.DispatchInput();
            if (focus_name_) {
                name_field_.SetFocus();
                focus_name_ = false;
            }
            // Handed over every round, after the dispatch that may have changed it, so the key
            // handling and the step below work with the name as it stands in the field.
            setup_.SetEditedName(name_);
            if (key != 0) {
                const int ended = Handle(key);
                if (ended != kGoOn) return ended;
            }
            const JoinResult result = setup_.Step();
            if (AfterStep(result)) return 0;
            // The message area is repainted as a whole, so an expired line disappears only through
            // a redraw.
            if (messages_.Expire()) Raise(1);
            game_.Screen().Background();
        }
    }

    // Apart from the dialog's results 0, 1 and -1, so a handler can say that the loop continues.
    static constexpr int kGoOn = 2;

    // Asks for a redraw at the next round; the highest request wins, so a chat line (1) after a
    // colour choice (2) leaves 2. Level 1 repaints the message and option areas, 2 also the colour
    // boxes, 3 forces all linked widgets, and 4 also relinks them and draws the frame and labels.
    void Raise(int level) {
        if (level > level_) level_ = level;
    }

    bool Accepted() const { return setup_.State() == JoinState::Accepted; }
    // The states in which name, side and colour can still be chosen. A refusal counts too, since
    // the player may then ask again.
    bool BeforeRequest() const {
        return setup_.State() == JoinState::Looking || setup_.State() == JoinState::Refused;
    }

    // The order matters: an open chat line gets the key first, then come clicks on the colour
    // boxes, Escape, the widgets' reports, and last the keys that open the chat. The result is
    // kGoOn or the value with which the dialog ends.
    int Handle(uint16_t key) {
        const uint16_t number = key & 0xFF;
        if (ChatKey(key)) return kGoOn;
        if (key == kKeyLeftButton && BeforeRequest()) {
            // The colour boxes are painted and are not widgets, so the click's position is looked
            // up. A click elsewhere, or a colour that ChooseColor turns down, changes nothing.
            const int32_t color = ColorAtPoint(MouseClickX, MouseClickY);
            if (color >= 0 && setup_.ChooseColor(color)) {
                // The name is shown in the chosen colour.
                name_field_.colour = PlayerTextColorOf(color);
                name_field_.FlagToRedraw();
                Raise(2);
            }
            return kGoOn;
        }
        // A widget's report carries an id in the low byte, not a key, so it must not be taken for
        // Escape.
        if (number == kKeyEscape && (key & kClick) == 0) return Cancel();
        switch (key) {
            case kClick | 106: return Cancel();
            case kClick | 101:
            case kClick | 102:
                setup_.ChooseHouse(key == (kClick | 102) ? 1 : 0);
                // Shown from the state and not from the button pressed, so the buttons agree with
                // what ChooseHouse left there.
                ShowSide();
                return kGoOn;
            case kClick | 103:
                // The setup object has the last word on the selected game, so the box takes its
                // row back; a negative row means none and is not passed on.
                setup_.SelectGame(games_box_.CurrentRow());
                if (setup_.CurrentRow() >= 0) games_box_.SetCurrentRow(setup_.CurrentRow());
                return kGoOn;
            case kClick | 105:
                name_field_.ClearFocus();
                setup_.SetEditedName(name_);
                setup_.Join();
                // Joining can change the state, and with it the set of controls shown, so
                // everything is rebuilt.
                Raise(4);
                return kGoOn;
            case kClick | 107:
                setup_.SetEditedName(name_);
                // Only 0 lets this player go on to host. Any other answer keeps the dialog open
                // and redraws it whole, as a refusal may have put a message box over it.
                if (setup_.NewGame() == 0) return 1;
                Raise(4);
                return kGoOn;
            case kClick | 108: OpenChat(); return kGoOn;
            default: break;
        }
        // F4 opens the chat line in any state. M does so only once the player is accepted and the
        // name field has no focus, so that the letter can be typed in a name.
        if (number == kKeyF4 || (number == kKeyM && Accepted() && !name_field_.HasFocus())) OpenChat();
        return kGoOn;
    }

    // One press need not leave the dialog: when the setup object answers false, it goes on and is
    // rebuilt for the state it is now in.
    int Cancel() {
        if (setup_.Cancel()) return -1;
        Raise(4);
        return kGoOn;
    }

    // A key for the open chat line: true when the line took it.
    bool ChatKey(uint16_t key) {
        if (!messages_.Key(key)) return false;
        // The line is painted only with the message area, so a key it took has to ask for that
        // redraw.
        Raise(1);
        return true;
    }

    void OpenChat() {
        // Takes the focus off the name field, so that typing goes to the chat line and not into
        // the name.
        if (!messages_.Editing() && BeforeRequest()) name_field_.ClearFocus();
        messages_.OpenOrSend(PlayerTextColorOf(state_.PlayerColor));
        Raise(1);
    }

    // The two buttons work as a pair with exactly one lit; any house other than 0 lights the
    // second.
    void ShowSide() {
        if (state_.PlayerHouse) {
            first_side_.TurnOff();
            second_side_.TurnOn();
        } else {
            first_side_.TurnOn();
            second_side_.TurnOff();
        }
        first_side_.FlagToRedraw();
        second_side_.FlagToRedraw();
    }

    // What a message changed; true when the game starts.
    bool AfterStep(JoinResult result) {
        switch (result) {
            case JoinResult::StateChanged:
                // Ends the dialog at once, without syncing lists that will not be drawn again.
                if (setup_.State() == JoinState::Starting) return true;
                // A refusal clears the messages gathered while the request was open.
                if (setup_.State() == JoinState::Refused) messages_.Reset();
                Raise(4);
                break;
            case JoinResult::OptionsArrived:
            case JoinResult::ChatShown: Raise(1); break;
            default: break;
        }
        // Done every round and not only after a change; SyncRows finds out whether there is
        // anything to do.
        SyncLists();
        return false;
    }

    void SyncLists() {
        std::vector<PlayerRow> games;
        for (const GameListEntry& game : setup_.Games())
            games.push_back({GameRowText(game_.Screen(), game), 0});
        const size_t before = game_rows_.size();
        SyncRows(games_box_, game_rows_, games);
        // Rows can change without a change in their number, so the setup object is asked first and
        // the count compared second.
        if (setup_.TakeGamesChanged() || before != game_rows_.size()) games_box_.FlagToRedraw();
        // Puts the selection back after a rebuild of the rows, or when the setup object has moved
        // it; with no game selected the box is left alone.
        if (setup_.CurrentRow() >= 0 && setup_.CurrentRow() != games_box_.CurrentRow())
            games_box_.SetCurrentRow(setup_.CurrentRow());
        std::vector<PlayerRow> players;
        for (const PlayerListEntry& player : setup_.Players())
            players.push_back(PlayerRowText(game_.Screen(), player.name, player.house, player.color));
        SyncRows(players_box_, player_rows_, players);
    }

    void Rebuild() {
        const JoinState state = setup_.State();
        // The lists and the cancel button stay in every state; the other controls come and go with
        // it.
        LinkShown(anchor_, {{&name_field_, JoinControlShown(100, state)},
                            {&first_side_, JoinControlShown(101, state)},
                            {&second_side_, JoinControlShown(102, state)},
                            {&games_box_, true},
                            {&players_box_, true},
                            {&join_, JoinControlShown(105, state)},
                            {&cancel_, true},
                            {&new_game_, JoinControlShown(107, state)},
                            {&chat_, JoinControlShown(108, state)}});
        // The same anchor now heads a different set of widgets, so the next dispatch has to treat
        // it as a new list.
        Widget::ForgetList();
        name_field_.colour = PlayerTextColorOf(state_.PlayerColor);
        ShowSide();
        // The focus goes to the name field after the next dispatch, which takes it from every widget
        // of a list it has not seen before.
        focus_name_ = BeforeRequest() && !messages_.Editing();
    }

    // Paints what the level asks for, from the back forward: the frame covers everything, so the
    // widgets, colour boxes and message area follow it. At level 0 only widgets that flagged
    // themselves are drawn.
    void Redraw() {
        if (level_ == 0) {
            anchor_.DrawAll(false);
            return;
        }
        MouseHide();
        if (level_ >= 4) {
            Rebuild();
            DrawDialogBackground(16, 1, 287, 198);
            DrawDialogCaption(text::kJoinCaption, 16, 1, 287);
            PrintText(GameText(text::kName), 144, 21, kLabelColor, 0, kPrintDialogRight);
            PrintText(GameText(text::kSide), 144, 32, kLabelColor, 0, kPrintDialogRight);
            PrintText(GameText(text::kColor), 144, 43, kLabelColor, 0, kPrintDialogRight);
            PrintText(GameText(text::kGames), 101, 56, kLabelColor, 0, kPrintDialogCentred);
            PrintText(GameText(text::kPlayers), 245, 56, kLabelColor, 0, kPrintDialogCentred);
            // Once the request is out, the name and the side can no longer be edited and are
            // printed as plain text in the same places.
            if (!BeforeRequest()) {
                PrintText(state_.PlayerName, 149, 21, PlayerTextColorOf(state_.PlayerColor), 0,
                          kPrintDialogText);
                PrintText(GameText(state_.PlayerHouse ? 242 : 241), 149, 32, kLabelColor, 0,
                          kPrintDialogText);
            }
        }
        // Forced when the background has just been painted over the widgets; otherwise only the
        // flagged ones are drawn.
        anchor_.DrawAll(level_ >= 3);
        if (level_ >= 2) DrawColorBoxes();
        if (level_ >= 1) DrawMessageAndOptions();
        MouseShow();
        // Cleared only after the painting, so the next round starts with no request pending.
        level_ = 0;
    }

    void DrawColorBoxes() const {
        for (int32_t j = 0; j < kPlayerColorCount; ++j) {
            const int32_t x = ColorBoxX(j);
            ViewFillBox(*CurrentDrawSurface, x + 1, 43, x + 9, 50, PlayerColorSwatch[j]);
            // Drawn after the fill and without one of its own, so the swatch stays visible inside
            // the frame. With x 100 the frame covers columns 100 to 109 and rows 42 to 50. The
            // player's own colour gets a different frame style.
            DrawBox(x, 42, 10, 9, j == state_.PlayerColor ? 6 : 7, BoxFill::kNone);
        }
    }

    void DrawMessageAndOptions() const {
        DrawBox(21, 149, 277, 34, kBoxInsetFrame, BoxFill::kFilled);
        messages_.Draw();
        // Clears the option area first, since its content depends on the state and may now be
        // empty.
        ViewFillBox(*CurrentDrawSurface, 18, 95, 299, 130, kAreaColor);
        if (Accepted() && setup_.OptionsReceived()) {
            // The index comes from the game joined and may lie outside this machine's list. With
            // three names, 0 to 2 give a name, while -1 and 3 give an empty text.
            const int32_t index = state_.Connection.ScenarioIndex;
            const char* scenario = index >= 0 && index < static_cast<int32_t>(MultiScenarioNames.size())
                                       ? MultiScenarioNames[static_cast<size_t>(index)].c_str()
                                       : "";
            for (const OptionLine& line : JoinOptionLines(game_.Screen(), state_, scenario)) {
                // Lines flagged as missing are printed in colour 8 instead of the label colour.
                const uint32_t style = kPrintDialogText | (line.right_aligned ? 0x200 : 0x100);
                PrintText(line.text.c_str(), line.x, line.y, line.missing ? 8 : kLabelColor, 0, style);
            }
        } else if (setup_.State() == JoinState::Refused) {
            PrintText(GameText(text::kRefused), 159, 109, kLabelColor, 0, kPrintDialogCentred);
        }
    }

    NetworkGame& game_;
    MultiplayerState& state_;
    NetJoinSetup setup_;
    // The buffer the name field edits in place. Declared before the field, because members are
    // built in this order and the field takes the buffer in its constructor.
    char name_[kNetNameSize] = "";
    // Heads the widget list without being a control itself, so any of the real controls can be
    // left out.
    Widget anchor_;
    TextField name_field_;
    TextButton first_side_;
    TextButton second_side_;
    ListBox games_box_;
    ColorListBox players_box_;
    TextButton join_;
    TextButton cancel_;
    TextButton new_game_;
    TextButton chat_;
    SetupChat messages_;
    // These two own the texts the list boxes point to, so they may change only through SyncRows.
    std::vector<PlayerRow> game_rows_;
    std::vector<PlayerRow> player_rows_;
    bool focus_name_ = false;
    // The redraw level that is pending; see Raise.
    int level_ = 4;
};

// ---------------------------------------------------------------------------------------------------

class HostScreen {
  public:
    // The ids 100 to 112 are those Handle answers to. The texts given to the toggles here are only
    // a start: ShowOptions sets them, and the gauges, from the state before the first draw. As in
    // JoinScreen, a field and a callback refer to this object, so it must not move.
    explicit HostScreen(NetworkGame& game)
        : game_(game),
          state_(game.State()),
          setup_(game),
          players_box_(100, 21, 37, 106, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                       RetrieveMixData("BTN-DN.SHP")),
          scenarios_box_(101, 136, 37, 162, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                         RetrieveMixData("BTN-DN.SHP")),
          credits_field_(105, credits_, sizeof credits_, kPrintDialogText, 161, 85, 27, 9, kNameFilter),
          remove_(102, 280, kPrintDialogCentred, 52, 66, 45, 9),
          units_(103, 217, 66, 25, 7),
          tech_(104, 217, 73, 25, 7),
          bases_(106, text::kBasesOff, kPrintDialogCentred, 57, 96, 100, 9),
          mineral_(107, text::kMineralOff, kPrintDialogCentred, 57, 107, 100, 9),
          crates_(108, text::kCratesOff, kPrintDialogCentred, 161, 96, 100, 9),
          opponents_(109, text::kNoOpponents, kPrintDialogCentred, 161, 107, 100, 9),
          start_(110, 37, kPrintDialogCentred, 85, 121, 45, 9),
          cancel_(111, 27, kPrintDialogCentred, 189, 121, 45, 9),
          chat_(112, 257, kPrintDialogCentred, 119, 171, 80, 9),
          messages_(23, 137, text::kChatPrefix, [this](const char* typed) { setup_.SendChat(typed); }) {
        players_box_.SetTabStops(kTabStops);
        players_box_.SetSelectionStyle(3, 140);
    }

    // Runs the dialog; true when the game is started, false when it was cancelled. The host's
    // controls do not depend on a state, so they are linked once here and not at each redraw.
    bool Run() {
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        messages_.Reset();
        setup_.Open();
        // The rows point at the strings of MultiScenarioNames itself, so that list must not change
        // while the dialog is open.
        for (const std::string& name : MultiScenarioNames) scenarios_box_.AddRow(name.c_str());
        ShowOptions();
        std::snprintf(credits_, sizeof credits_, "%d", static_cast<int>(state_.Credits));
        credits_field_.SetText(credits_, sizeof credits_);
        // The starting value for TakeCredits, so an untouched field does not count as a change.
        last_credits_ = state_.Credits;
        DrawTitlePicture();
        LinkShown(anchor_, {{&players_box_, true},
                            {&scenarios_box_, true},
                            {&credits_field_, true},
                            {&remove_, true},
                            {&units_, true},
                            {&tech_, true},
                            {&bases_, true},
                            {&mineral_, true},
                            {&crates_, true},
                            {&opponents_, true},
                            {&start_, true},
                            {&cancel_, true},
                            {&chat_, true}});
        Widget::ForgetList();
        const bool started = Loop();
        setup_.Close();
        while (scenarios_box_.RowCount() > 0) scenarios_box_.RemoveRow(scenarios_box_.RowText(0));
        Widget::ForgetList();
        DrawTitlePicture();
        RestoreDrawSurface(previous);
        return started;
    }

  private:
    static constexpr int32_t kTabStops[1] = {77};

    bool Loop() {
        level_ = 3;
        for (;;) {
            // A host without input gives up at once, whatever players have joined, since nobody
            // could press start.
            if (QuitRequestedOrNoInput()) {
                setup_.Cancel();
                return false;
            }
            // Before the redraw, so a player who came or went shows in the same round.
            SyncPlayers();
            Redraw();
            const uint16_t key = anchor_.DispatchInput();
            if (key != 0) {
                const int ended = Handle(key);
                // Handle gives 1 for a started game and 0 for a cancelled one.
                if (ended != kGoOn) return ended == 1;
            }
            // Read every round, so a typed number counts without Enter.
            TakeCredits();
            const HostResult result = setup_.Step();
            if (result == HostResult::ChatShown) Raise(1);
            if (messages_.Expire()) Raise(1);
            game_.Screen().Background();
        }
    }

    // Apart from 1 and 0, the two results that end the dialog.
    static constexpr int kGoOn = 2;

    // As in the join dialog, the highest request wins. Any level reprints the two numbers beside
    // the gauges; 1 also means the message area, 2 forces all widgets, and 3 adds the frame and
    // the labels.
    void Raise(int level) {
        if (level > level_) level_ = level;
    }

    // An empty field, or one that does not begin with a number, reads as 0.
    int32_t FieldCredits() const { return std::atoi(credits_); }

    // The credits field's number, when it changed: held to the range and written back.
    void TakeCredits() {
        const int32_t typed = FieldCredits();
        if (typed == last_credits_) return;
        // The value SetCredits answers is both remembered and written back. If 99999 is typed and
        // it answers 10000, the field shows 10000, and the next round finds nothing changed.
        last_credits_ = setup_.SetCredits(typed);
        std::snprintf(credits_, sizeof credits_, "%d", static_cast<int>(last_credits_));
        credits_field_.SetText(credits_, sizeof credits_);
        credits_field_.FlagToRedraw();
    }

    int Handle(uint16_t key) {
        if (ChatKey(key)) return kGoOn;
        const uint16_t number = key & 0xFF;
        // While the credits field has the focus, Escape does not close the dialog.
        if (number == kKeyEscape && (key & kClick) == 0 && !credits_field_.HasFocus()) return Cancel();
        switch (key) {
            case kClick | 101:
                // A click on the row already chosen also reports, and must not choose the scenario
                // again.
                if (scenarios_box_.CurrentRow() != state_.Connection.ScenarioIndex) {
                    setup_.ChooseScenario(scenarios_box_.CurrentRow());
                    // Each change of an option also hands over the credits as they stand in the
                    // field, so a number just typed goes with it.
                    setup_.SetCredits(FieldCredits());
                }
                return kGoOn;
            // The answer is not needed here: TakeCredits follows in the same round and writes the
            // held value back.
            case kClick | 105: setup_.SetCredits(FieldCredits()); return kGoOn;
            case kClick | 103:
                setup_.SetUnitGauge(units_.Value());
                // The count beside the gauge is printed by DrawValues, which runs only when some
                // redraw is asked for.
                Raise(1);
                return kGoOn;
            case kClick | 104:
                setup_.SetTechGauge(tech_.Value());
                Raise(1);
                return kGoOn;
            case kClick | 106:
                setup_.ToggleBases();
                setup_.SetCredits(FieldCredits());
                // Bases change the limits of the unit count, so the gauge has to be set up anew
                // along with the button.
                ShowOptions();
                Raise(3);
                return kGoOn;
            case kClick | 107:
                setup_.ToggleMineral();
                setup_.SetCredits(FieldCredits());
                ShowOptions();
                return kGoOn;
            case kClick | 108:
                setup_.ToggleCrates();
                setup_.SetCredits(FieldCredits());
                ShowOptions();
                return kGoOn;
            case kClick | 109:
                setup_.StepOpponents();
                setup_.SetCredits(FieldCredits());
                ShowOptions();
                return kGoOn;
            case kClick | 102:
                // Row 0 is the host's own, as SyncPlayers builds the list. Any answer but 0
                // redraws the whole dialog.
                if (setup_.RemovePlayer(players_box_.CurrentRow()) != 0) Raise(3);
                return kGoOn;
            case kClick | 110:
                // Only 0 starts the game; otherwise the dialog stays open and is redrawn whole.
                if (setup_.Start() == 0) return 1;
                Raise(3);
                return kGoOn;
            case kClick | 111: return Cancel();
            case kClick | 112: OpenChat(); return kGoOn;
            default: break;
        }
        // M is left to the credits field while that has the focus; F4 works regardless.
        if (number == kKeyF4 || (number == kKeyM && !credits_field_.HasFocus())) OpenChat();
        return kGoOn;
    }

    // Unlike in the join dialog, one call is enough: the 0 ends the loop whatever the setup object
    // answers.
    int Cancel() {
        setup_.Cancel();
        return 0;
    }

    // A key for the open chat line: true when the line took it.
    bool ChatKey(uint16_t key) {
        if (!messages_.Key(key)) return false;
        Raise(1);
        return true;
    }

    void OpenChat() {
        if (!messages_.Editing()) credits_field_.ClearFocus();
        messages_.OpenOrSend(PlayerTextColorOf(state_.PlayerColor));
        Raise(1);
    }

    // The toggles and gauges as the options stand.
    void ShowOptions() {
        SetToggle(bases_, state_.BasesOn != 0, text::kBasesOn, text::kBasesOff);
        SetToggle(mineral_, state_.MineralOn != 0, text::kMineralOn, text::kMineralOff);
        SetToggle(crates_, state_.CratesOn != 0, text::kCratesOn, text::kCratesOff);
        // The opponents button steps through three states, so it is lit for two of them, each with
        // its own text.
        switch (setup_.Opponents()) {
            case OpponentChoice::Neither: SetToggle(opponents_, false, 0, text::kNoOpponents); break;
            case OpponentChoice::ComputerPlayers: SetToggle(opponents_, true, text::kComputerOn, 0); break;
            case OpponentChoice::CaptureTheFlag: SetToggle(opponents_, true, text::kCaptureFlag, 0); break;
        }
        const UnitCountRange range = UnitCountLimits(state_.BasesOn != 0);
        // The gauge counts from 0, so it holds the units above the minimum. With limits of 1 to 10
        // and a count of 4, its maximum is 9 and its value 3.
        units_.SetMaximum(range.maximum - range.minimum);
        units_.SetValue(state_.UnitCount - range.minimum);
        // Tech levels 1 to 7 lie on the gauge as 0 to 6.
        tech_.SetMaximum(6);
        tech_.SetValue(state_.TechLevel - 1);
        units_.FlagToRedraw();
        tech_.FlagToRedraw();
        Raise(1);
    }

    void SyncPlayers() {
        std::vector<PlayerRow> rows = {
            PlayerRowText(game_.Screen(), state_.PlayerName, state_.PlayerHouse, state_.PlayerColor)};
        // The other players follow the host's own row, so the first of them is row 1.
        for (const PlayerListEntry& player : setup_.Players())
            rows.push_back(PlayerRowText(game_.Screen(), player.name, player.house, player.color));
        SyncRows(players_box_, player_rows_, rows);
    }

    void DrawValues() const {
        char level[8];
        TechLevelText(state_.TechLevel, level, sizeof level);
        // The old numbers are cleared first; otherwise 9 printed over 10 would leave the 0
        // standing.
        ViewFillBox(*CurrentDrawSurface, 244, 66, 256, 72, kAreaColor);
        ViewFillBox(*CurrentDrawSurface, 244, 73, 256, 79, kAreaColor);
        PrintFormatted("%d", 244, 66, kLabelColor, 0, kPrintDialogText, static_cast<int>(state_.UnitCount));
        PrintText(level, 244, 73, kLabelColor, 0, kPrintDialogText);
    }

    void Redraw() {
        if (level_ == 0) {
            anchor_.DrawAll(false);
            return;
        }
        MouseHide();
        if (level_ >= 3) {
            DrawDialogBackground(16, 11, 287, 177);
            DrawDialogCaption(text::kHostCaption, 16, 11, 287);
            PrintText(GameText(text::kPlayers), 74, 30, kLabelColor, 0, kPrintDialogCentred);
            PrintText(GameText(text::kScenarios), 217, 30, kLabelColor, 0, kPrintDialogCentred);
            PrintText(GameText(text::kUnits), 215, 66, kLabelColor, 0, kPrintDialogRight);
            PrintText(GameText(text::kTechLevel), 215, 73, kLabelColor, 0, kPrintDialogRight);
            PrintText(GameText(text::kCredits), 156, 86, kLabelColor, 0, kPrintDialogRight);
        }
        // At level 1 only the flagged widgets are drawn; from level 2 all are.
        anchor_.DrawAll(level_ >= 2);
        DrawValues();
        if (level_ >= 1) {
            DrawBox(21, 135, 277, 34, kBoxInsetFrame, BoxFill::kFilled);
            messages_.Draw();
        }
        MouseShow();
        level_ = 0;
    }

    NetworkGame& game_;
    MultiplayerState& state_;
    NetHostSetup setup_;
    // Room for five digits and the terminator; a longer number would be cut off when written here.
    char credits_[6] = "";
    // The credits last agreed with the setup object, against which TakeCredits compares the field.
    int32_t last_credits_ = 0;
    Widget anchor_;
    ColorListBox players_box_;
    ListBox scenarios_box_;
    TextField credits_field_;
    TextButton remove_;
    Gauge units_;
    Gauge tech_;
    TextButton bases_;
    TextButton mineral_;
    TextButton crates_;
    TextButton opponents_;
    TextButton start_;
    TextButton cancel_;
    TextButton chat_;
    SetupChat messages_;
    std::vector<PlayerRow> player_rows_;
    int level_ = 3;
};

// Lets the setup driver open the two dialogs without knowing the screens. It keeps only a
// reference, so the game must outlive it.
class SetupScreens : public NetSetupDialogs {
  public:
    explicit SetupScreens(NetworkGame& game) : game_(game) {}
    int JoinDialog() override { return NetJoinDialog(game_); }
    bool HostDialog() override { return NetHostDialog(game_); }

  private:
    NetworkGame& game_;
};

}  // namespace

// A new screen is built for each opening and destroyed on return, so nothing typed or listed in
// its widgets carries over.
int32_t NetJoinDialog(NetworkGame& game) { return JoinScreen(game).Run(); }
bool NetHostDialog(NetworkGame& game) { return HostScreen(game).Run(); }

// Passes on whether IPX is present, and hands over the serial menu and the type dialog as
// functions, so ChooseMultiplayerType decides when, and whether, each of them runs.
int32_t MultiplayerTypeDialog() {
    // The serial and modem games: the serial menu sets the game up over the program's serial link.
    const auto serial_menu = [] { return SerialMenu(); };
    return ChooseMultiplayerType(TheNetworkGame().Manager().IpxPresent(), serial_menu, ChooseTypeOnce);
}

bool NetworkGameSetup() {
    // Nothing else is touched when the network cannot start.
    if (!StartNetwork()) return false;
    SetupScreens screens(TheNetworkGame());
    if (!NetSetupDriver(TheNetworkGame(), screens)) return false;
    // The game type and the transport are set only once the driver has succeeded; after a failure
    // both stay as they were.
    GameType = GameMode::Ipx;
    SetLockstepTransport(&NetworkLockstepTransport());
    return true;
}

// Belongs after the program loop has left the game, as it drops packets that a running game would
// still need.
void EndNetworkGame() {
    char summary[96];
    // Taken before the backlog is dropped and the network stopped, while the figures of the game
    // still stand.
    FormatNetworkSummary(summary, sizeof summary);
    WriteCheckNote(summary);
    DropNetworkGameBacklog();
    StopNetwork();
    // Last, so that the simulation no longer reaches for the network transport once the network is
    // down.
    SetLockstepTransport(nullptr);
}
