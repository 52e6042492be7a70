/*
 * Runs the serial and modem front end: the menu, the two setup dialogs, the port settings, the
 * phone book and the hooks around a serial game. SerialMenu hands a choice to RunMenuChoice, which
 * opens the port, connects by dialling, answering or cable, and then runs a SetupScreen that feeds
 * input to SerialSetup and draws the state it keeps. The one SerialGame of TheSerialGame,
 * CurrentSerialSettings and the phone book globals are shared by these steps. Each dialog runs its
 * own loop of drawing, dispatching input, background work and idling, and gives up when
 * NobodyCanAnswer. StartSerialGame and EndSerialGame bracket a game, and NextSerialGame sets up a
 * further one over the link that stayed open.
 */
#include "multiplayer/serial_setup_screens.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/special_options.h"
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
#include "multiplayer/serial_game.h"
#include "multiplayer/serial_settings_edit.h"
#include "multiplayer/serial_setup.h"
#include "multiplayer/serial_transport.h"
#include "multiplayer/setup_chat.h"
#include "platform/timer_service.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/lockstep.h"
#include "world/lockstep_transport.h"
#include "world/world_text.h"

namespace {

constexpr uint8_t kAnyCharacter = 7;
// The number fields (credits, IRQ, baud) take digits: the one filter flag that lets them through.
constexpr uint8_t kDigits = kFieldLowerAndDigits;
constexpr uint8_t kLabelColor = 3;
constexpr uint8_t kAreaColor = 12;
// A widget reports itself as this flag with its id in the low byte, so a press of button 101
// arrives as kClick | 101. The key switches below rely on it, and so does the menu, which gets the
// id back with key & 0xFF.
constexpr uint16_t kClick = kWidgetReport;
constexpr int32_t kSerialChatPrefix = 295;  // the chat line's prefix text
constexpr int32_t kWaitTextWidth = 200;
// In ticks of WorldTicks; the keep-alive goes out once more than this many have passed since the
// last one.
constexpr uint32_t kScoreScreenInterval = 40;

// Ends a dialog's loop when the program is closing or when a run without a player has no more
// input to wait for. Every dialog loop here must ask it, or such a run would sit in the dialog for
// good.
bool NobodyCanAnswer() { return QuitRequested || NoInputCanCome(); }

// Decodes the picture into the hidden page and copies it to the screen from there, so it wipes
// whatever dialog was showing. Callers draw their box afterwards. The mouse is hidden meanwhile so
// that the pointer is not caught up in the copy.
void DrawTitlePicture() {
    MouseHide();
    MemoryBlock work(64000);
    MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
    PictureLoad("TITLE.CPS", work, page, PicturePalette);
    std::memcpy(CurrentPalette, PicturePalette, kPaletteBytes);
    CopyHiddenPageToScreen();
    SetDisplayPalette(PicturePalette);
    MouseShow();
}

// Plain keys lose their high byte, and with it the shift state, so they compare equal to the kKey
// constants. Widget reports stay whole, as their flag lies outside the low byte and would be lost
// with it.
uint16_t KeyOf(uint16_t key) { return key & kClick ? key : static_cast<uint16_t>(key & 0xFF); }

// The small box of the handshake, the reconnect and the modem calls: a wrapped text and, when asked,
// a cancel button centred at its bottom.
class WaitBox {
  public:
    // The box is sized from the wrapped text and centred on the 320 x 200 screen. A text 120 wide
    // and 14 high gives a box of 160 x 74 with its corner at 80, 63, and the cancel button goes to
    // 130, 117. The lower bound of 50 on the text's width keeps the box wider than the 60 of the
    // button.
    void Show(int32_t text, bool cancel, bool over_title) {
        // A box may be shown over an earlier one without a Remove in between; the old button has
        // to leave the list before button_ is given a new one.
        Remove();
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        if (over_title) DrawTitlePicture();
        char wrapped[512];
        std::snprintf(wrapped, sizeof wrapped, "%s", GameText(text) ? GameText(text) : "");
        PrintText(nullptr, 0, 0, 0, 0, kPrintDialogText);
        int32_t widest = 0, height = 0;
        WrapText(wrapped, sizeof wrapped, kWaitTextWidth, widest, height);
        const int32_t width = std::max(widest, 50) + 40;
        const int32_t box_height = height + 60;
        const int32_t left = (320 - width) / 2;
        const int32_t top = (200 - box_height) / 2;
        MouseHide();
        DrawDialogBackground(left, top, width, box_height);
        DrawDialogCaption(0, left, top, width);
        PrintText(wrapped, left + 20, top + 25, kLabelColor, 0, kPrintDialogText);
        MouseShow();
        if (cancel) {
            // Made on the heap because the button exists only while a box that can be cancelled is
            // up. Its id, 100, is what Poll looks for.
            button_ = std::make_unique<TextButton>(100, serial_text::kCancel, kPrintDialogCentred,
                                                   left + (width - 60) / 2, top + box_height - 20, 60, 9);
            button_->AddTail(anchor_);
            Widget::ForgetList();
        }
        RestoreDrawSurface(previous);
        shown_ = true;
    }
    // Never waits: it draws, takes at most one input and returns 0 unless the box was cancelled.
    // The visible page is selected only for the call, since the code that polls may have another
    // surface chosen. A quit request is turned into the Esc key, so a caller's wait ends by the
    // same path as a cancel.
    uint16_t Poll() {
        if (!shown_) return 0;
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        anchor_.DrawAll(false);
        const uint16_t key = KeyOf(anchor_.DispatchInput());
        RestoreDrawSurface(previous);
        if (QuitRequested) return kSerialEscKey;
        return key == kKeyEscape || key == (kClick | 100) ? key : 0;
    }
    // The button is unlinked before it is destroyed; the other way round the anchor's list would
    // point at a dead widget. Nothing is erased from the screen, which is left to whoever draws
    // next. Calling it with no box up does no harm, as button_ is then null.
    void Remove() {
        if (button_) button_->Remove();
        button_.reset();
        Widget::ForgetList();
        shown_ = false;
    }

  private:
    Widget anchor_;
    std::unique_ptr<TextButton> button_;
    bool shown_ = false;
};

// Lets the serial game put up its boxes without knowing how they are drawn. Its wait box can
// always be cancelled, whereas the modem's box below has a button only when the link asks for one.
class GameSerialScreen : public SerialScreen {
  public:
    void ShowWaitBox(int32_t text, bool over_title) override { box_.Show(text, true, over_title); }
    uint16_t PollWaitBox() override { return box_.Poll(); }
    void RemoveWaitBox() override { box_.Remove(); }
    // Clears the hidden page and flags the whole display, so the game picture is built anew rather
    // than patched around the area a box had covered.
    void RedrawGameScreen() override {
        ViewClear(HiddenPage, 0);
        FlagDisplayRedraw(true);
        FrontEnd().display_changed(DisplayPart::WholeScreen);
    }

  private:
    WaitBox box_;
};

// The modem calls' box: the texts the link names, cancel by the button or Esc; a headless run with
// nobody left to answer gives up after the unattended wait.
class GameModemWaitBox : public ModemWaitBox {
  public:
    void Show(int text_id, bool cancel_button, bool) override {
        box_.Show(text_id, cancel_button, false);
        // Each Show restarts the unattended wait, so a call that passes through several texts gets
        // the full time for each of them.
        shown_at_ = platform::ClockTime();
    }
    uint16_t Poll() override {
        // The modem code waits inside its own loop while this box is up, so the background work is
        // driven from here.
        BackgroundCallback();
        const uint16_t key = box_.Poll();
        if (key == kKeyEscape) return kModemEscKey;
        if (key == (kClick | 100)) return kModemCancelButton;
        // ClockTime counts nanoseconds: a difference of 2500000000 is 2500 ms. The limit counts
        // only when nobody can answer; while a player is there, the box sets no time limit of its
        // own. A key is looked at first, so a cancel in the same pass is reported as what it was.
        const int64_t waited_ms = (platform::ClockTime() - shown_at_) / 1000000;
        if (NobodyCanAnswer() && waited_ms >= kModemUnattendedWaitMs) return kModemEscKey;
        return 0;
    }
    void Remove() override { box_.Remove(); }

  private:
    WaitBox box_;
    int64_t shown_at_ = 0;
};

// Flags a redraw even when the state stays the same. A caller that runs on every pass should
// compare with IsOn first, as the menu does, or the button is drawn again each time.
void SetOn(TextButton& button, bool on) {
    if (on) {
        button.TurnOn();
    } else {
        button.TurnOff();
    }
    button.FlagToRedraw();
}

// The button keeps its width whichever text it shows, so the two columns of options stay aligned.
// The text number for the state not being shown is never looked up, which is why callers may pass
// 0 for it.
void SetToggle(TextButton& button, bool on, int32_t on_text, int32_t off_text) {
    button.SetTextById(on ? on_text : off_text, TextButton::Resize::kNo);
    SetOn(button, on);
}

// Gives an empty string for a text number without a text, so the result can go straight into a
// print or a "%s".
const char* Text(int32_t number) { return GameText(number) ? GameText(number) : ""; }

}  // namespace

// The one game object of the program, made on the first call and kept until exit. The screen comes
// before the game because the game is built with a reference to it; statics are destroyed in
// reverse, so the screen also outlives the game.
SerialGame& TheSerialGame() {
    static GameSerialScreen screen;
    static SerialGame game(TheSerialLink(), Multiplayer, screen);
    static GameModemWaitBox modem_box;
    // A static initializer runs once, so the wait box is handed to the link on the first call
    // only, however often this function is used.
    static const bool installed = [] {
        TheSerialLink().SetModemWaitBox(&modem_box);
        return true;
    }();
    (void)installed;
    return game;
}

// ---------------------------------------------------------------------------------------------------
// The setup dialogs.

namespace {

// The screen of both setup dialogs. It owns the widgets and the text buffers, while the choices
// live in SerialSetup and MultiplayerState: input goes to setup_, and what is drawn is read back
// from state_ and setup_. The host's widgets are built for a joiner too but never linked, so they
// neither draw nor report. That matters for the ids: cancel_ and chat_ are 103 and 104 when
// joining, numbers that belong to the credits field and the scenario list when hosting.
class SetupScreen {
  public:
    explicit SetupScreen(bool host)
        : game_(TheSerialGame()),
          state_(game_.State()),
          setup_(game_, host),
          host_(host),
          name_field_(100, name_, kNetNameSize, kPrintDialogText, host ? 123 : 160, host ? 29 : 25, 70, 9,
                      kAnyCharacter),
          first_side_(101, 241, kPrintDialogCentred, host ? 232 : 160, host ? 29 : 36, 30, 9),
          second_side_(102, 242, kPrintDialogCentred, host ? 264 : 192, host ? 29 : 36, 30, 9),
          credits_field_(103, credits_, sizeof credits_, kPrintDialogText, 123, 40, 27, 9, kDigits),
          scenarios_(104, 69, 68, 182, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                     RetrieveMixData("BTN-DN.SHP")),
          units_(105, 116, 97, 25, 7),
          tech_(106, 230, 97, 25, 7),
          bases_(107, 284, kPrintDialogCentred, 48, 106, 110, 9),
          mineral_(108, 68, kPrintDialogCentred, 48, 117, 110, 9),
          crates_(109, 286, kPrintDialogCentred, 162, 106, 110, 9),
          opponents_(110, 288, kPrintDialogCentred, 162, 117, 110, 9),
          start_(111, 37, kPrintDialogCentred, 81, 131, 45, 9),
          cancel_(host ? 112 : 103, 27, kPrintDialogCentred, host ? 195 : 138, host ? 131 : 129, 45, 9),
          chat_(host ? 113 : 104, 257, kPrintDialogCentred, 120, host ? 181 : 179, 80, 9),
          messages_(host ? 22 : 14, host ? 147 : 145, kSerialChatPrefix,
                    [this](const char* typed) { setup_.SendChat(typed); }) {}

    // True only when the game was started; in every other case Finish has dealt with the
    // connection. A screen is made for one run, as the two dialog functions do.
    bool Run() {
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        std::snprintf(name_, sizeof name_, "%s", state_.PlayerName);
        // The fields were built over empty buffers: they learn the texts they edit.
        name_field_.SetText(name_, sizeof name_);
        messages_.Reset();
        // Comes before the scenario row, the credits and the buttons are shown, because opening
        // the dialog is what puts the host's options and the player's colour into state_.
        setup_.Open();
        DrawTitlePicture();
        Link();
        if (host_) {
            for (const std::string& name : MultiScenarioNames) scenarios_.AddRow(name.c_str());
            // The saved index may not fit the present scenario list; outside it the list keeps its
            // own current row.
            if (state_.Connection.ScenarioIndex >= 0 &&
                state_.Connection.ScenarioIndex < scenarios_.RowCount())
                scenarios_.SetCurrentRow(state_.Connection.ScenarioIndex);
            std::snprintf(credits_, sizeof credits_, "%d", static_cast<int>(state_.Credits));
            credits_field_.SetText(credits_, sizeof credits_);
            ShowOptions();
        }
        ShowSide();
        SerialSetupEnd end = Loop();
        // SetName runs on every pass, so the settings file is written once here, not at each typed
        // letter, and only when something did change.
        if (setup_.SettingsChanged()) WriteMultiplayerSettings();
        setup_.Finish(end);
        while (scenarios_.RowCount() > 0) scenarios_.RemoveRow(scenarios_.RowText(0));
        // The widgets die with this object, so the widget system must not keep their list once the
        // dialog is over.
        Widget::ForgetList();
        DrawTitlePicture();
        RestoreDrawSurface(previous);
        return end == SerialSetupEnd::Started;
    }

  private:
    // Only linked widgets take part in drawing and input. The order here is the order in which
    // they are drawn and offered the input.
    void Link() {
        std::vector<Widget*> shown = {&name_field_, &first_side_, &second_side_, &cancel_, &chat_};
        if (host_) {
            for (Widget* w :
                 std::initializer_list<Widget*>{&credits_field_, &scenarios_, &units_, &tech_, &bases_,
                                                &mineral_, &crates_, &opponents_, &start_})
                shown.push_back(w);
        }
        for (Widget* w : shown) w->AddTail(anchor_);
        Widget::ForgetList();
    }

    // One pass draws, takes one input, gives it to the chat line or to Handle, and then lets
    // setup_ do its sends and its receive. The name and the credits are taken before Step, so that
    // whatever Step sends carries what the fields show now.
    SerialSetupEnd Loop() {
        level_ = 4;
        for (;;) {
            if (NobodyCanAnswer()) return SerialSetupEnd::Cancelled;
            BackgroundCallback();
            Redraw();
            const uint16_t input = anchor_.DispatchInput();
            setup_.SetName(name_);
            // The open chat line takes the key whole, its shift state included.
            const bool chat = messages_.Key(input);
            // A key the chat line took becomes 0 for the rest of the pass; otherwise a letter M or
            // an Esc typed into a message would also act on the dialog.
            if (chat) Raise(1);
            const uint16_t key = chat ? 0 : KeyOf(input);
            if (key != 0) {
                const SerialSetupEnd ended = Handle(key);
                if (ended != SerialSetupEnd::GoOn) return ended;
            }
            if (host_) TakeCredits();
            const SerialSetupEnd end = setup_.Step();
            if (end != SerialSetupEnd::GoOn) return end;
            // TakeChanged is true once for each change, so the level must be raised here or the
            // news would never be drawn. Level 2 is used because the colour boxes may be affected
            // as well as the text.
            if (setup_.TakeChanged()) Raise(2);
            if (messages_.Expire()) Raise(1);
            // Idles only when no key came, so that a burst of keys is worked off without a pause
            // between them.
            if (key == 0) platform::IdleWait();
        }
    }

    // Several changes in one pass need one drawing: the highest level wins, and Redraw sets it
    // back to 0.
    void Raise(int level) { level_ = std::max(level_, level); }

    SerialSetupEnd Handle(uint16_t key) {
        // The colour boxes are not widgets, so their clicks arrive as a plain button press and are
        // placed by hand. Each box is 10 wide: for the host, a click at x = 255 gives (255 - 232)
        // / 10 = 2, the third colour. The 60 wide strip allows 0 to 5, and both its edges must
        // move together with DrawColorBoxes.
        if (key == kKeyLeftButton) {
            const int32_t boxes_x = host_ ? 232 : 160;
            const int32_t top = host_ ? 41 : 48;
            if (MouseClickY >= top && MouseClickY <= top + 7 && MouseClickX >= boxes_x &&
                MouseClickX < boxes_x + 60) {
                setup_.ChooseColor((MouseClickX - boxes_x) / 10);
                Raise(2);
            }
            return SerialSetupEnd::GoOn;
        }
        // While the name or the credits are being edited, Esc does not leave the dialog and M is a
        // letter of the text. F4 is no character, so it opens the chat line at any time.
        const bool typing = name_field_.HasFocus() || credits_field_.HasFocus();
        if (key == kKeyEscape && !typing) return SerialSetupEnd::Cancelled;
        if (key == (kClick | 101) || key == (kClick | 102)) {
            setup_.ChooseHouse(key == (kClick | 102) ? 1 : 0);
            ShowSide();
            return SerialSetupEnd::GoOn;
        }
        // Tested through Id() because the number differs between the two dialogs.
        if (key == (kClick | cancel_.Id())) return SerialSetupEnd::Cancelled;
        if (key == (kClick | chat_.Id()) || key == kKeyF4 || (key == kKeyM && !typing)) {
            OpenChat();
            return SerialSetupEnd::GoOn;
        }
        // Must stay ahead of the switch: past this point the ids mean the host's widgets, and a
        // joiner has no options to change.
        if (!host_) return SerialSetupEnd::GoOn;
        switch (key) {
            // Each option goes to setup_ first and is then read back by ShowOptions, so the
            // widgets show what was accepted and not what was clicked.
            case kClick | 104: setup_.ChooseScenario(scenarios_.CurrentRow()); break;
            case kClick | 105: setup_.SetUnitGauge(units_.Value()); break;
            case kClick | 106: setup_.SetTechGauge(tech_.Value()); break;
            case kClick | 107: setup_.ToggleBases(); break;
            case kClick | 108: setup_.ToggleMineral(); break;
            case kClick | 109: setup_.ToggleCrates(); break;
            case kClick | 110: setup_.StepOpponents(); break;
            case kClick | 111:
                // A refused start leaves the dialog open and has it drawn from the background up.
                // This case returns by itself in both outcomes, since no option has changed and
                // ShowOptions is not needed.
                if (setup_.Start() == 0) return SerialSetupEnd::Started;
                Raise(4);
                return SerialSetupEnd::GoOn;
            default: return SerialSetupEnd::GoOn;
        }
        // All options are shown again after any of them changes, because they depend on each
        // other: the limits of the unit gauge follow from whether bases are on.
        ShowOptions();
        return SerialSetupEnd::GoOn;
    }

    void OpenChat() {
        // The fields give up the focus when the line opens, so that the message is not typed into
        // the name or the credits as well. A line already open has been through this.
        if (!messages_.Editing()) {
            name_field_.ClearFocus();
            credits_field_.ClearFocus();
        }
        messages_.OpenOrSend(PlayerTextColorOf(state_.PlayerColor));
        Raise(1);
    }

    // The credits field's number, when it changed: held to the range and written back, so that a
    // cleared field shows 0 and typed leading zeros go.
    void TakeCredits() {
        // Looks at the buffer on every pass, so the field's own report needs no case in Handle. An
        // empty buffer reads as 0. The buffer has room for five digits, so 12345 can be typed; it
        // comes back as 9999 and the field is rewritten with that.
        const int32_t typed = std::atoi(credits_);
        if (typed == state_.Credits) return;
        const int32_t held = setup_.SetCredits(typed);
        std::snprintf(credits_, sizeof credits_, "%d", static_cast<int>(held));
        credits_field_.SetText(credits_, sizeof credits_);
        credits_field_.FlagToRedraw();
    }

    // Either button lights according to the stored side, so pressing the one already lit leaves it
    // lit instead of switching it off.
    void ShowSide() {
        SetOn(first_side_, state_.PlayerHouse == 0);
        SetOn(second_side_, state_.PlayerHouse != 0);
    }

    void ShowOptions() {
        SetToggle(bases_, state_.BasesOn != 0, 283, 284);
        SetToggle(mineral_, state_.MineralOn != 0, 67, 68);
        SetToggle(crates_, state_.CratesOn != 0, 285, 286);
        // The one button steps through three states; it is lit for the two in which something is
        // on, and its text tells which.
        switch (setup_.Opponents()) {
            case OpponentChoice::Neither: SetToggle(opponents_, false, 0, 288); break;
            case OpponentChoice::ComputerPlayers: SetToggle(opponents_, true, 287, 0); break;
            case OpponentChoice::CaptureTheFlag: SetToggle(opponents_, true, 644, 0); break;
        }
        // A gauge counts from 0, so it holds the distance from the lower limit. Were the limits 1
        // and 10, a count of 4 would stand at 3 of 9. The maximum is set first, so that the value
        // is placed on the new scale.
        const UnitCountRange range = UnitCountLimits(state_.BasesOn != 0);
        units_.SetMaximum(range.maximum - range.minimum);
        units_.SetValue(state_.UnitCount - range.minimum);
        // Tech levels 1 to 7 lie on the gauge as 0 to 6: level 3 is shown as 2.
        tech_.SetMaximum(6);
        tech_.SetValue(state_.TechLevel - 1);
        units_.FlagToRedraw();
        tech_.FlagToRedraw();
        Raise(1);
    }

    // Draws from the back to the front: the background and labels, the widgets, the colour boxes,
    // then the information and the chat area. At level 0 just the widgets get their turn, which
    // draw themselves if flagged, and the mouse is left alone.
    void Redraw() {
        if (level_ == 0) {
            anchor_.DrawAll(false);
            return;
        }
        MouseHide();
        if (level_ >= 4) {
            if (host_) {
                DrawDialogBackground(15, 5, 290, 190);
                DrawDialogCaption(315, 15, 5, 290);
                PrintText(Text(258), 118, 30, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(259), 227, 30, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(265), 118, 41, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(260), 227, 41, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(289), 160, 61, kLabelColor, 0, kPrintDialogCentred);
                PrintText(Text(638), 113, 97, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(639), 227, 97, kLabelColor, 0, kPrintDialogRight);
            } else {
                DrawDialogBackground(7, 6, 306, 187);
                DrawDialogCaption(318, 7, 6, 306);
                PrintText(Text(258), 155, 26, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(259), 155, 37, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(260), 155, 49, kLabelColor, 0, kPrintDialogRight);
            }
        }
        // After a new background the widgets must be forced, since they were painted over without
        // having changed themselves.
        anchor_.DrawAll(level_ >= 3);
        if (level_ >= 2) DrawColorBoxes();
        DrawInformation();
        DrawBox(host_ ? 20 : 12, host_ ? 145 : 143, host_ ? 280 : 296, 34, kBoxInsetFrame, BoxFill::kFilled);
        messages_.Draw();
        MouseShow();
        level_ = 0;
    }

    // Box j starts at boxes_x + 10 * j, the division Handle uses to turn a click into a colour.
    // The player's own colour has a different frame, so both the old and the new box need drawing
    // after a choice; hence all of them are drawn.
    void DrawColorBoxes() const {
        const int32_t boxes_x = host_ ? 232 : 160;
        const int32_t top = host_ ? 41 : 48;
        for (int32_t j = 0; j < kPlayerColorCount; ++j) {
            const int32_t x = boxes_x + 10 * j;
            ViewFillBox(*CurrentDrawSurface, x + 1, top + 1, x + 8, top + 7, PlayerColorSwatch[j]);
            DrawBox(x, top, 10, 9, j == state_.PlayerColor ? 6 : 7, BoxFill::kNone);
        }
    }

    // Texts change length, so each area is filled with the background colour before it is printed
    // on; a shorter text would otherwise leave the end of the longer one standing. The host sees
    // the joiner's name and side, the joiner sees the host's options.
    void DrawInformation() const {
        char line[64];
        if (host_) {
            ViewFillBox(*CurrentDrawSurface, 17, 51, 301, 58, kAreaColor);
            ViewFillBox(*CurrentDrawSurface, 144, 97, 156, 103, kAreaColor);
            ViewFillBox(*CurrentDrawSurface, 258, 97, 270, 103, kAreaColor);
            PrintFormatted("%d", 144, 97, kLabelColor, 0, kPrintDialogText,
                           static_cast<int>(state_.UnitCount));
            TechLevelText(state_.TechLevel, line, sizeof line);
            PrintText(line, 258, 97, kLabelColor, 0, kPrintDialogText);
            // Not ready is asked first: the other side may have been heard earlier and still be
            // busy, and then its name gives way to the notice.
            if (setup_.OtherNotReady()) {
                PrintText(Text(serial_text::kNotReady), 160, 51, kLabelColor, 0, kPrintDialogCentred);
            } else if (setup_.OtherHeard()) {
                PrintText(Text(316), 120, 51, kLabelColor, 0, kPrintDialogRight);
                std::snprintf(line, sizeof line, "%s %s", setup_.OtherName(),
                              Text(setup_.OtherHouse() ? 242 : 241));
                PrintText(line, 123, 51, PlayerTextColorOf(setup_.OtherColor()), 0, kPrintDialogText);
            }
            return;
        }
        // Clears all rows at once, also when nothing is printed afterwards, so that old options
        // vanish as soon as the host is reported not ready.
        ViewFillBox(*CurrentDrawSurface, 9, 61, 309, 124, kAreaColor);
        if (setup_.OtherNotReady()) {
            PrintText(Text(serial_text::kNotReady), 160, 61, kLabelColor, 0, kPrintDialogCentred);
            return;
        }
        // Until the host's options have arrived, state_ holds nothing that should be shown as the
        // host's choice.
        if (!setup_.OtherHeard()) return;
        const auto row = [](int32_t y, const char* label, const char* value, int32_t color) {
            PrintText(label, 157, y, kLabelColor, 0, kPrintDialogRight);
            PrintText(value, 160, y, color, 0, kPrintDialogText);
        };
        std::snprintf(line, sizeof line, "%s %s", setup_.OtherName(), Text(setup_.OtherHouse() ? 242 : 241));
        row(61, Text(316), line, PlayerTextColorOf(setup_.OtherColor()));
        const int32_t index = state_.Connection.ScenarioIndex;
        // The host's scenario is known here by its index in this machine's list. When the index
        // names none of them, text 264 stands in its place in another colour, and nothing is read
        // outside the list.
        if (index >= 0 && index < static_cast<int32_t>(MultiScenarioNames.size())) {
            row(68, Text(263), MultiScenarioNames[static_cast<size_t>(index)].c_str(), kLabelColor);
        } else {
            row(68, Text(263), Text(264), 8);
        }
        std::snprintf(line, sizeof line, "%d", static_cast<int>(state_.Credits));
        row(75, Text(265), line, kLabelColor);
        std::snprintf(line, sizeof line, "%d", static_cast<int>(state_.UnitCount));
        row(82, Text(638), line, kLabelColor);
        TechLevelText(state_.TechLevel, line, sizeof line);
        row(89, Text(639), line, kLabelColor);
        row(96, Text(266), Text(state_.BasesOn ? 189 : 190), kLabelColor);
        row(103, Text(268), Text(state_.CratesOn ? 189 : 190), kLabelColor);
        row(110, Text(267), Text(state_.MineralOn ? 189 : 190), kLabelColor);
        // Capture the flag and computer players share the last row, with the flag option taking
        // precedence, in line with the three states of the host's opponents button.
        if (state_.SpecialOptions & kSpecialCaptureTheFlag) {
            std::snprintf(line, sizeof line, "%s:", Text(644));
            row(117, line, Text(189), kLabelColor);
        } else {
            row(117, Text(269), Text(state_.ComputerPlayersOn ? 189 : 190), kLabelColor);
        }
    }

    SerialGame& game_;
    MultiplayerState& state_;
    SerialSetup setup_;
    bool host_;
    // The buffers and the anchor are declared ahead of the widgets on purpose: members are built
    // in this order and destroyed in reverse, so the fields never refer to a buffer, or the
    // buttons to an anchor, that does not exist.
    char name_[kNetNameSize] = "";
    char credits_[6] = "";
    Widget anchor_;
    TextField name_field_;
    TextButton first_side_;
    TextButton second_side_;
    TextField credits_field_;
    ListBox scenarios_;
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
    // How much the next Redraw draws: 0 the flagged widgets, 1 also the information and chat area,
    // 2 also the colour boxes, 3 every widget by force, 4 the background and labels too.
    int level_ = 4;
};

}  // namespace

bool SerialHostDialog() { return SetupScreen(true).Run(); }
bool SerialJoinDialog() { return SetupScreen(false).Run(); }

// ---------------------------------------------------------------------------------------------------
// The serial menu.

namespace {

// Port 0 and an IRQ or speed of -1 mean that nothing has been chosen yet. They are turned away
// before the link is asked, so the port check sees only real choices.
bool UsableSettings(const SerialSettings& settings) {
    if (settings.port == 0 || settings.irq == -1 || settings.baud == -1) return false;
    return TheSerialLink().SerialPortCheck(static_cast<uint16_t>(settings.port), settings.irq,
                                           settings.baud) == kPortUsable;
}

void BadPort() { TheSerialGame().Screen().MessageBox(serial_text::kBadPort, serial_text::kOk); }

// The dial string: the call-waiting prefix the settings choose, then the number.
void BuildDialString(SerialGame& game, const SerialSettings& settings, const char* number) {
    // The last row of the call-waiting list is the player's own text, so only the rows before it
    // index the table; a negative or too large index also falls to that text. With the prefix
    // "*70," and the number 123 the result is "*70,123", cut to the size of DialString.
    const int32_t index = settings.call_wait_index;
    const char* prefix =
        index >= 0 && index < kCallWaitRows - 1 ? kCallWaitPrefixes[index] : settings.call_wait_string;
    std::snprintf(game.DialString, sizeof game.DialString, "%s%s", prefix, number);
}

// Opens the game's port; the background work services its link from then on.
bool OpenGameLink(SerialGame& game, const SerialSettings& settings) {
    // ActiveSerialLink is set only after the port has opened, so the background work never
    // services a closed one. RunMenuChoice clears it again when no game results.
    if (!game.OpenSerialPort(settings)) return false;
    ActiveSerialLink = &game.Link();
    return true;
}

// One choice of the menu: 1 or 2 when a game was set up, 0 otherwise.
int32_t RunMenuChoice(int32_t choice, bool usable) {
    // The three choices follow one pattern: open the port, make the connection, set the kind, run
    // the host or join dialog. An unusable port is reported before any of this. The result is the
    // game type that NextSerialGame later takes: 1 by modem, 2 by cable.
    SerialGame& game = TheSerialGame();
    if (!usable) {
        BadPort();
        return 0;
    }
    int32_t result = 0;
    switch (choice) {
        case 100: {
            // The dialog leaves its choice in PhoneIndex and PhoneBookEntries, which are read just
            // below. Leaving it without a call ends the choice before a port is opened.
            if (!PhoneBookDialog()) break;
            SerialSettings settings = CurrentSerialSettings;
            const char* number = "";
            if (PhoneIndex >= 0 && PhoneIndex < static_cast<int32_t>(PhoneBookEntries.size())) {
                const PhoneBookEntry& entry = PhoneBookEntries[static_cast<size_t>(PhoneIndex)];
                // An entry with a port of its own overrides the current settings for this call
                // only, since settings is a copy.
                if (entry.settings.port != 0) settings = entry.settings;
                number = entry.number;
            }
            if (!OpenGameLink(game, settings)) {
                BadPort();
                break;
            }
            BuildDialString(game, settings, number);
            if (game.DialModemGame(settings, false)) {
                // Set once the connection stands, because the kind decides which dialog
                // NextSerialGame shows. The caller hosts and the answerer joins, so the two
                // machines always take opposite roles.
                game.SetKind(SerialLinkKind::ModemCaller);
                if (SerialHostDialog()) result = 1;
            } else {
                // Needed only when dialling fails. Once a setup dialog has run, its Finish has
                // closed the session if no game was started.
                game.CloseSerialSession();
            }
            break;
        }
        case 101:
            if (!OpenGameLink(game, CurrentSerialSettings)) {
                BadPort();
                break;
            }
            if (game.AnswerModemGame(CurrentSerialSettings, false)) {
                game.SetKind(SerialLinkKind::ModemAnswerer);
                if (SerialJoinDialog()) result = 1;
            } else {
                game.CloseSerialSession();
            }
            break;
        case 102: {
            if (!OpenGameLink(game, CurrentSerialSettings)) {
                BadPort();
                break;
            }
            // With a cable nobody calls or answers, so the handshake settles who hosts. When both
            // sides came out with the same role the player is told; other failures end quietly and
            // lead back to the menu.
            const int roles = game.NullModemConnect();
            if (roles == kNullModemHosts) {
                game.SetKind(SerialLinkKind::NullModemHost);
                if (SerialHostDialog()) result = 2;
            } else if (roles == kNullModemJoins) {
                game.SetKind(SerialLinkKind::NullModemJoin);
                if (SerialJoinDialog()) result = 2;
            } else {
                if (roles == kNullModemSameRoles)
                    game.Screen().MessageBox(serial_text::kSameRoles, serial_text::kOk);
                game.CloseSerialSession();
            }
            break;
        }
        default: break;
    }
    // No game came of the choice: its connection has ended, or never began.
    if (result == 0) {
        // Runs for every choice that gave no game, also when no port was opened. With
        // ActiveSerialLink null, the background work stops servicing the link.
        TheSerialLink().SetSerialIrqPriority(0);
        ActiveSerialLink = nullptr;
    }
    return result;
}

}  // namespace

// Returns 1 for a modem game, 2 for a cable game and 0 when the player leaves. A choice that comes
// to nothing shows the menu again, so the caller only ever sees a game that was set up or a
// cancel.
int32_t SerialMenu() {
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    PlayerId = 0xFF;
    ReadMultiplayerSettings();
    // Kept between choices and worked out again only after the settings dialog was confirmed,
    // which spares a port check on each pass.
    bool usable = UsableSettings(CurrentSerialSettings);
    int32_t result = 0;
    bool redraw = true;
    int32_t highlighted = 0;
    for (;;) {
        // The buttons are made anew for each round and unlinked before a choice is carried out, so
        // none of them is in a list while another dialog runs.
        Widget anchor;
        TextButton call(100, 304, kPrintDialogCentred, 115, 42, 90, 9);
        TextButton answer(101, 305, kPrintDialogCentred, 115, 53, 90, 9);
        TextButton cable(102, 306, kPrintDialogCentred, 115, 64, 90, 9);
        TextButton settings(103, 307, kPrintDialogCentred, 115, 75, 90, 9);
        TextButton cancel(104, 27, kPrintDialogCentred, 140, 91, 40, 9);
        TextButton* const buttons[] = {&call, &answer, &cable, &settings, &cancel};
        for (TextButton* button : buttons) button->AddTail(anchor);
        Widget::ForgetList();
        // Drops keys left over from the dialog just closed; an Enter still in the queue would at
        // once choose the highlighted button.
        KeyQueueClear();
        int32_t chosen = 0;
        while (chosen == 0) {
            if (redraw) {
                redraw = false;
                DrawTitlePicture();
                MouseHide();
                DrawDialogBackground(80, 21, 160, 94);
                DrawDialogCaption(303, 80, 21, 160);
                MouseShow();
                anchor.DrawAll(true);
            }
            for (int32_t i = 0; i < 5; ++i) {
                // Touches a button only when its state is wrong, as SetOn flags a redraw each
                // time.
                if ((i == highlighted) != buttons[i]->IsOn()) SetOn(*buttons[i], i == highlighted);
            }
            anchor.DrawAll(false);
            const uint16_t key = KeyOf(anchor.DispatchInput());
            // Adding 4 modulo 5 is a step back that never turns negative: from 0 it goes to 4,
            // from 3 to 2.
            if (key == kKeyKeypadUp) highlighted = (highlighted + 4) % 5;
            if (key == kKeyKeypadDown) highlighted = (highlighted + 1) % 5;
            // The ids run from 100 in the order of the array, so the highlighted position gives
            // the id directly. Reordering the buttons means renumbering them too.
            if (key == kKeyEnter) chosen = 100 + highlighted;
            // Without anyone to answer, the menu counts as cancelled, and a run without a player
            // comes out with 0.
            if (key == kKeyEscape || NobodyCanAnswer()) chosen = 104;
            if (key & kClick) chosen = key & 0xFF;
            BackgroundCallback();
            if (key == 0) platform::IdleWait();
        }
        for (TextButton* button : buttons) button->Remove();
        Widget::ForgetList();
        if (chosen == 104 || chosen < 100 || chosen > 104) break;
        if (chosen == 103) {
            // CurrentSerialSettings is changed only if the dialog was confirmed, so a cancel needs
            // neither a write nor a new port check.
            if (SerialSettingsDialog(CurrentSerialSettings)) {
                WriteMultiplayerSettings();
                usable = UsableSettings(CurrentSerialSettings);
            }
        } else {
            result = RunMenuChoice(chosen, usable);
            if (result != 0) break;
        }
        redraw = true;
    }
    RestoreDrawSurface(previous);
    return result;
}

// ---------------------------------------------------------------------------------------------------
// The games after the first, the start and the end.

int32_t NextSerialGame(int32_t game_type) {
    SerialGame& game = TheSerialGame();
    // A closed link cannot carry another game, and 0 says so without showing the menu.
    if (!game.Link().SerialLinkIsOpen()) return 0;
    game.Link().SerialLinkFlushSends();
    const SerialLinkKind kind = game.Kind();
    // Hosting needs both the game type and the kind to match: type 2 with NullModemHost hosts,
    // while type 1 with ModemAnswerer joins. The roles therefore stay as they were in the first
    // game, without a new handshake.
    const bool host = (game_type == 2 && kind == SerialLinkKind::NullModemHost) ||
                      (game_type == 1 && kind == SerialLinkKind::ModemCaller);
    if (host ? SerialHostDialog() : SerialJoinDialog()) return game_type;
    // The dialog ended without a game, so the player goes back to the menu and may set up another
    // kind; the result can then differ from game_type.
    return SerialMenu();
}

// Call it after a setup dialog has reported a start: the agreed options are put into force and the
// lockstep turns are then carried by the serial link. EndSerialGame takes the transport away
// again.
void StartSerialGame() {
    ApplyMultiplayerOptions(Multiplayer);
    SetLockstepTransport(&SerialGameLockstepTransport());
}

void EndSerialGame() {
    // The game's frame lead and how its link fared, for the check log.
    const SerialConnection* connection = TheSerialGame().Link().Connection();
    char summary[96];
    // Without a connection both counts are written as 0, so the note has the same form in every
    // case. They are read before the sign-off, while the connection can still be asked.
    std::snprintf(summary, sizeof summary, "serial lead %d resends %d failures %d", FrameLead,
                  connection ? connection->Resends() : 0, connection ? connection->Failures() : 0);
    WriteCheckNote(summary);
    TheSerialGame().SerialSignOff();
    SetLockstepTransport(nullptr);
}

// To be called again and again while the score screen is up. It tells the other side, which may
// already be in its setup dialog, that this one is still at its scores, and it keeps the link
// serviced. A closed link makes it do nothing.
void SerialScoreScreenKeepAlive() {
    static uint32_t last_sent = 0;
    SerialGame& game = TheSerialGame();
    SerialLink& link = game.Link();
    if (!link.SerialLinkIsOpen()) return;
    const uint32_t now = WorldTicks();
    // Unsigned subtraction stays right when the tick counter wraps: a last send at 0xFFFFFFF0 and
    // a present tick of 0x20 differ by 48, which is over 40.
    if (now - last_sent > kScoreScreenInterval) {
        SerialSetupPacket& out = game.SendPacket;
        out.SetCommand(SerialCommand::ScoreScreen);
        out.PutU8(serial_field::kColor, PlayerId);
        out.PutU32(serial_field::kResponse, link.SerialLinkResponseTime());
        out.PutU8(serial_field::kKind, static_cast<uint8_t>(game.Kind()));
        game.Send(false);
        last_sent = now;
    }
    // One message per call is taken off the link and dropped; the setup packets of the other side
    // are of no use before this machine opens its own dialog.
    uint8_t buffer[256];
    int32_t length = 0;
    link.SerialLinkReceive(buffer, sizeof buffer, &length);
    link.SerialService();
}

// ---------------------------------------------------------------------------------------------------
// The serial settings dialog.

namespace {

// The port settings dialog. edit_ holds the choices and their rules, while the buffers and lists
// here show them. After each accepted input ShowAll copies everything back out of edit_, so a list
// and the field beside it cannot disagree.
class SettingsScreen {
  public:
    explicit SettingsScreen(SerialSettings& settings)
        : settings_(settings),
          edit_(settings),
          port_field_(100, port_, sizeof port_, kPrintDialogText, 50, 27, 27, 9, kAnyCharacter),
          ports_(101, 19, 39, 80, 33, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP")),
          irq_field_(102, irq_, sizeof irq_, kPrintDialogText, 144, 27, 15, 9, kDigits),
          irqs_(103, 119, 39, 80, 33, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                RetrieveMixData("BTN-DN.SHP")),
          baud_field_(104, baud_, sizeof baud_, kPrintDialogText, 250, 27, 39, 9, kDigits),
          bauds_(105, 219, 39, 80, 33, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP")),
          init_field_(106, init_, sizeof init_, kPrintDialogText, 34, 93, 243, 9, kAnyCharacter),
          inits_(107, 34, 105, 251, 21, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP")),
          add_(108, 320, kPrintDialogCentred, 137, 81, 45, 9),
          delete_(109, 58, kPrintDialogCentred, 212, 81, 45, 9),
          wait_field_(110, wait_, sizeof wait_, kPrintDialogText, 34, 140, 93, 9, kAnyCharacter),
          waits_(111, 34, 152, 147, 27, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP")),
          tone_(112, 313, kPrintDialogCentred, 194, 152, 80, 9),
          pulse_(113, 314, kPrintDialogCentred, 194, 166, 80, 9),
          ok_(114, 57, kPrintDialogCentred, 89, 184, 40, 9),
          cancel_(115, 27, kPrintDialogCentred, 189, 184, 40, 9) {}

    // True when the settings were confirmed and the port check accepted them. settings_ is
    // assigned at that one point, so every other way out leaves the caller's settings as they
    // were.
    bool Run() {
        PixelView* const previous = SelectDrawSurface(&VisiblePage);
        for (Widget* w : std::initializer_list<Widget*>{
                 &port_field_, &ports_, &irq_field_, &irqs_, &baud_field_, &bauds_, &init_field_, &inits_,
                 &add_, &delete_, &wait_field_, &waits_, &tone_, &pulse_, &ok_, &cancel_})
            w->AddTail(anchor_);
        Widget::ForgetList();
        FillRows();
        ShowAll();
        DrawTitlePicture();
        bool redraw = true, confirmed = false;
        bool focus_port = true;
        for (;;) {
            if (redraw) {
                redraw = false;
                MouseHide();
                DrawDialogBackground(9, 0, 301, 200);
                DrawDialogCaption(307, 9, 0, 301);
                PrintText(Text(308), 47, 28, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(309), 141, 28, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(310), 247, 28, kLabelColor, 0, kPrintDialogRight);
                PrintText(Text(311), 34, 83, kLabelColor, 0, kPrintDialogText);
                PrintText(Text(312), 34, 130, kLabelColor, 0, kPrintDialogText);
                MouseShow();
                anchor_.DrawAll(true);
            }
            anchor_.DrawAll(false);
            const uint16_t key = KeyOf(anchor_.DispatchInput());
            if (focus_port) {
                port_field_.SetFocus();
                focus_port = false;
            }
            if (NobodyCanAnswer() || key == kKeyEscape || key == (kClick | 115)) break;
            if (key == kKeyEnter || key == (kClick | 114)) {
                // Hands over the port, IRQ and speed as they stand in the fields, so a value typed
                // without Enter counts as well when OK is pressed.
                edit_.FieldsShown(port_, irq_, baud_);
                const SerialSettings built = edit_.Built();
                const int check =
                    TheSerialLink().SerialPortCheck(static_cast<uint16_t>(built.port), built.irq, built.baud);
                if (check == kPortUsable) {
                    settings_ = built;
                    confirmed = true;
                    break;
                }
                // An IRQ already taken gets its own message, any other refusal the general one.
                // The loop goes on with the focus in the port field, and the dialog is drawn again
                // because the message box covered it.
                TheSerialGame().Screen().MessageBox(check == kPortIrqTaken
                                                        ? serial_settings_text::kIrqTaken
                                                        : serial_settings_text::kPortUnusable,
                                                    serial_text::kOk);
                port_field_.SetFocus();
                redraw = true;
            } else if (key != 0) {
                redraw = Handle(key);
            }
            BackgroundCallback();
            if (key == 0) platform::IdleWait();
        }
        Widget::ForgetList();
        RestoreDrawSurface(previous);
        return confirmed;
    }

  private:
    void FillRows() {
        // In the port, IRQ and call-waiting lists the fixed names fill all rows but the last,
        // which is the player's own value. The row numbers edit_ works with depend on that order.
        for (int32_t i = 0; i < kPortRows - 1; ++i) ports_.AddRow(kPortRowNames[i]);
        custom_port_row_ = std::string("CUSTOM - ") + edit_.CustomPortRow();
        ports_.AddRow(custom_port_row_.c_str());
        for (int32_t i = 0; i < kIrqRows - 1; ++i) irqs_.AddRow(kIrqRowNames[i]);
        custom_irq_row_ = std::string("CUSTOM - ") + edit_.CustomIrqRow();
        irqs_.AddRow(custom_irq_row_.c_str());
        for (int32_t i = 0; i < kBaudRows; ++i) {
            baud_rows_.push_back(std::to_string(kBaudRowValues[i]));
        }
        // A second loop on purpose: push_back can move the strings made earlier, so no pointer
        // into them is handed out until the vector is complete.
        for (const std::string& row : baud_rows_) bauds_.AddRow(row.c_str());
        for (int32_t i = 0; i < kCallWaitRows - 1; ++i) waits_.AddRow(kCallWaitPrefixes[i]);
        custom_wait_row_ = std::string("CUSTOM - ") + edit_.CustomCallWaitRow();
        waits_.AddRow(custom_wait_row_.c_str());
        FillInits();
    }
    void FillInits() {
        while (inits_.RowCount() > 0) inits_.RemoveRow(inits_.RowText(0));
        // Assigned only after the list is empty, because the old rows were added from the strings
        // this replaces.
        init_rows_ = InitStringList;
        for (const std::string& row : init_rows_) inits_.AddRow(row.c_str());
        // A negative index means that no init string is selected; ShowAll leaves the field empty
        // in that case.
        if (edit_.InitIndex() >= 0) inits_.SetCurrentRow(edit_.InitIndex());
        inits_.FlagToRedraw();
    }
    // Rewrites every field from edit_, so text that edit_ has not been told of is replaced. Handle
    // therefore passes a field's text on before it gets here.
    void ShowAll() {
        ports_.SetCurrentRow(edit_.PortRow());
        irqs_.SetCurrentRow(edit_.IrqRow());
        bauds_.SetCurrentRow(edit_.BaudRow());
        waits_.SetCurrentRow(edit_.CallWaitRow());
        Show(port_field_, port_, sizeof port_, edit_.PortField());
        Show(irq_field_, irq_, sizeof irq_, edit_.IrqField());
        Show(baud_field_, baud_, sizeof baud_, edit_.BaudField());
        Show(wait_field_, wait_, sizeof wait_, edit_.CallWaitField());
        const int32_t init = edit_.InitIndex();
        Show(init_field_, init_, sizeof init_,
             init >= 0 ? InitStringList[static_cast<size_t>(init)] : std::string());
        SetOn(tone_, edit_.DialMethod() == 0);
        SetOn(pulse_, edit_.DialMethod() != 0);
        for (Widget* w : std::initializer_list<Widget*>{&ports_, &irqs_, &bauds_, &waits_}) w->FlagToRedraw();
    }
    // The buffer must be the one the field edits, as the text is put there first and the field
    // then takes it up. Longer text is cut: irq_ holds three characters and the closing zero.
    static void Show(TextField& field, char* buffer, size_t size, const std::string& text) {
        std::snprintf(buffer, size, "%s", text.c_str());
        field.SetText(buffer, static_cast<int32_t>(size));
        field.FlagToRedraw();
    }

    // True when the dialog must be drawn again.
    bool Handle(uint16_t key) {
        // Enter in the port, IRQ and speed fields leads on to the next field, so the values can be
        // typed in one go. The init string field has no case of its own; its text is read when the
        // add button is pressed.
        switch (key) {
            case kClick | 100:
                // A name that is not accepted keeps the focus in the port field, and ShowAll puts
                // the former value back. This is the one case that asks for a full redraw, because
                // of the message box.
                if (edit_.PortEntered(port_) != 0) {
                    TheSerialGame().Screen().MessageBox(serial_settings_text::kBadComName, serial_text::kOk);
                    port_field_.SetFocus();
                    ShowAll();
                    return true;
                }
                irq_field_.SetFocus();
                break;
            case kClick | 101: edit_.ChoosePortRow(ports_.CurrentRow()); break;
            case kClick | 102:
                edit_.IrqEntered(irq_);
                baud_field_.SetFocus();
                break;
            case kClick | 103: edit_.ChooseIrqRow(irqs_.CurrentRow()); break;
            case kClick | 104:
                edit_.BaudEntered(baud_);
                init_field_.SetFocus();
                break;
            case kClick | 105: edit_.ChooseBaudRow(bauds_.CurrentRow()); break;
            case kClick | 107: edit_.ChooseInitString(inits_.CurrentRow()); break;
            case kClick | 108:
                edit_.AddInitString(init_);
                FillInits();
                break;
            case kClick | 109:
                edit_.DeleteInitString();
                FillInits();
                break;
            case kClick | 110: edit_.CallWaitEntered(wait_); break;
            case kClick | 111: edit_.ChooseCallWaitRow(waits_.CurrentRow()); break;
            case kClick | 112: edit_.SetDialMethod(0); break;
            case kClick | 113: edit_.SetDialMethod(1); break;
            default: return false;
        }
        custom_port_row_ = std::string("CUSTOM - ") + edit_.CustomPortRow();
        custom_irq_row_ = std::string("CUSTOM - ") + edit_.CustomIrqRow();
        custom_wait_row_ = std::string("CUSTOM - ") + edit_.CustomCallWaitRow();
        ShowAll();
        return false;
    }

    SerialSettings& settings_;
    SerialSettingsEdit edit_;
    // The sizes limit what can be typed: five characters for the port, three for the IRQ, seven
    // for the speed. The buffers stand before the fields that are built over them.
    char port_[6] = "", irq_[4] = "", baud_[8] = "", init_[kInitStringMax + 1] = "", wait_[16] = "";
    std::string custom_port_row_, custom_irq_row_, custom_wait_row_;
    std::vector<std::string> baud_rows_, init_rows_;
    Widget anchor_;
    TextField port_field_;
    ListBox ports_;
    TextField irq_field_;
    ListBox irqs_;
    TextField baud_field_;
    ListBox bauds_;
    TextField init_field_;
    ListBox inits_;
    TextButton add_, delete_;
    TextField wait_field_;
    ListBox waits_;
    TextButton tone_, pulse_, ok_, cancel_;
};

}  // namespace

bool SerialSettingsDialog(SerialSettings& settings) { return SettingsScreen(settings).Run(); }

// ---------------------------------------------------------------------------------------------------
// The phone book.

namespace {

constexpr int32_t kPhoneTabStops[2] = {123, 207};

}  // namespace

// True when a number was chosen to be called; the caller then finds it through PhoneIndex. Changes
// to the book are kept even when the dialog is left without a call, as adding, editing and
// deleting act on PhoneBookEntries at once.
bool PhoneBookDialog() {
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    PhoneBook book(PhoneBookEntries, PhoneIndex);
    char number[kPhoneFieldSize] = "";
    Widget anchor;
    ListBox list(100, 26, 50, 268, 87, kPrintDialogText, RetrieveMixData("BTN-UP.SHP"),
                 RetrieveMixData("BTN-DN.SHP"));
    list.SetTabStops(kPhoneTabStops);
    TextButton add(101, 320, kPrintDialogCentred, 86, 144, 45, 9);
    TextButton edit(102, 321, kPrintDialogCentred, 138, 144, 45, 9);
    TextButton remove(103, 58, kPrintDialogCentred, 189, 144, 45, 9);
    TextButton call(104, 322, kPrintDialogCentred, 47, 160, 45, 9);
    TextButton cancel(105, 27, kPrintDialogCentred, 228, 160, 45, 9);
    TextField field(106, number, sizeof number, kPrintDialogText, 99, 160, 123, 9, kAnyCharacter);
    SetOn(call, true);
    for (Widget* w : std::initializer_list<Widget*>{&list, &add, &edit, &remove, &call, &cancel, &field})
        w->AddTail(anchor);
    Widget::ForgetList();
    std::vector<std::string> rows;
    // Brings the list and the number field in line with the book after each change. The index is
    // asked for only after book.Refresh, and the rows leave the list before the strings they were
    // added from are cleared.
    const auto refresh = [&] {
        const std::string shown = book.Refresh();
        while (list.RowCount() > 0) list.RemoveRow(list.RowText(0));
        rows.clear();
        for (const PhoneBookEntry& entry : PhoneBookEntries)
            rows.push_back(PhoneBookRowText(entry, Text(323)));
        for (const std::string& row : rows) list.AddRow(row.c_str());
        // With no entry selected the number buffer is left alone, so a number typed by hand
        // survives a refresh.
        if (book.Index() >= 0) {
            std::snprintf(number, sizeof number, "%s", shown.c_str());
            list.SetCurrentRow(book.Index());
        }
        field.SetText(number, sizeof number);
        list.FlagToRedraw();
        field.FlagToRedraw();
    };
    refresh();
    DrawTitlePicture();
    // The focus is given after the first dispatch, which takes it from every widget of a new list.
    bool focus_number = book.Index() < 0;
    bool redraw = true, chosen = false;
    for (;;) {
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(20, 25, 280, 150);
            DrawDialogCaption(319, 20, 25, 280);
            MouseShow();
            anchor.DrawAll(true);
        }
        anchor.DrawAll(false);
        const uint16_t key = KeyOf(anchor.DispatchInput());
        if (focus_number) {
            field.SetFocus();
            focus_number = false;
        }
        if (NobodyCanAnswer() || key == kKeyEscape || key == (kClick | 105)) break;
        // Enter in the number field calls, as Enter anywhere does.
        if (key == kKeyEnter || key == (kClick | 104) || key == (kClick | 106)) {
            // A refused call leaves the dialog open. After an accepted one the book is refreshed
            // before leaving, so the index and the entries agree when the caller reads them.
            if (book.Call(number)) {
                refresh();
                chosen = true;
                break;
            }
        } else if (key == (kClick | 100)) {
            book.Select(list.CurrentRow());
            refresh();
        } else if (key == (kClick | 101) || (key == (kClick | 102) && book.Index() >= 0)) {
            // The entry is a copy, blank for add and the selected one for edit, so cancelling the
            // entry dialog leaves the book untouched. Edit and delete do nothing without a
            // selection, which keeps a negative index out of the vector.
            PhoneBookEntry entry = key == (kClick | 101)
                                       ? NewPhoneBookEntry("", "")
                                       : PhoneBookEntries[static_cast<size_t>(book.Index())];
            if (PhoneBookEntryDialog(entry)) {
                if (key == (kClick | 101)) {
                    book.Add(entry);
                } else {
                    book.Replace(book.Index(), entry);
                }
            }
            refresh();
            // The entry dialog drew over the screen, so the picture is laid down first and the box
            // follows on the next pass.
            DrawTitlePicture();
            redraw = true;
        } else if (key == (kClick | 103) && book.Index() >= 0) {
            book.DeleteSelected();
            // When the last entry is gone nothing is selected and refresh keeps the buffer, so the
            // deleted entry's number has to be cleared here.
            if (book.Index() < 0) number[0] = 0;
            refresh();
        }
        BackgroundCallback();
        if (key == 0) platform::IdleWait();
    }
    while (list.RowCount() > 0) list.RemoveRow(list.RowText(0));
    Widget::ForgetList();
    if (book.Changed()) WriteMultiplayerSettings();
    RestoreDrawSurface(previous);
    return chosen;
}

// Edits a copy and writes entry only when confirmed, so on false the caller's entry is unchanged.
// An entry has either settings of its own or none, in which case a call uses the current ones.
bool PhoneBookEntryDialog(PhoneBookEntry& entry) {
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    bool own = HasOwnSettings(entry.settings);
    // An entry without settings of its own starts from the current ones, so the player alters a
    // working setup instead of an empty one.
    SerialSettings working = own ? entry.settings : CurrentSerialSettings;
    char name[kPhoneFieldSize], number[kPhoneFieldSize];
    std::snprintf(name, sizeof name, "%s", entry.name);
    std::snprintf(number, sizeof number, "%s", entry.number);
    Widget anchor;
    TextField name_field(100, name, sizeof name, kPrintDialogText, 120, 40, 123, 9, kAnyCharacter);
    TextField number_field(101, number, sizeof number, kPrintDialogText, 120, 56, 123, 9, kAnyCharacter);
    TextButton defaults(102, 324, kPrintDialogCentred, 110, 72, 100, 9);
    TextButton owns(103, 325, kPrintDialogCentred, 110, 88, 100, 9);
    TextButton ok(104, 57, kPrintDialogCentred, 108, 104, 45, 9);
    TextButton cancel(105, 27, kPrintDialogCentred, 167, 104, 45, 9);
    for (Widget* w :
         std::initializer_list<Widget*>{&name_field, &number_field, &defaults, &owns, &ok, &cancel})
        w->AddTail(anchor);
    Widget::ForgetList();
    SetOn(defaults, !own);
    SetOn(owns, own);
    DrawTitlePicture();
    bool focus_name = true;
    bool redraw = true, confirmed = false;
    for (;;) {
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(45, 15, 230, 105);
            DrawDialogCaption(326, 45, 15, 230);
            PrintText(Text(327), 115, 41, kLabelColor, 0, kPrintDialogRight);
            PrintText(Text(328), 115, 57, kLabelColor, 0, kPrintDialogRight);
            MouseShow();
            anchor.DrawAll(true);
        }
        anchor.DrawAll(false);
        const uint16_t key = KeyOf(anchor.DispatchInput());
        if (focus_name) {
            name_field.SetFocus();
            focus_name = false;
        }
        if (NobodyCanAnswer() || key == kKeyEscape || key == (kClick | 105)) break;
        // Enter in the name field leads on to the number; Enter in the number field confirms, as
        // OK does.
        if (key == (kClick | 100)) {
            number_field.SetFocus();
        } else if (key == kKeyEnter || key == (kClick | 104) || key == (kClick | 101)) {
            confirmed = true;
            break;
        } else if (key == (kClick | 102)) {
            // working is kept, so a player who returns to own settings finds the values set
            // before.
            own = false;
            SetOn(defaults, true);
            SetOn(owns, false);
        } else if (key == (kClick | 103)) {
            if (SerialSettingsDialog(working)) {
                SetOn(owns, true);
                SetOn(defaults, false);
            }
            own = true;
            DrawTitlePicture();
            redraw = true;
        }
        BackgroundCallback();
        if (key == 0) platform::IdleWait();
    }
    Widget::ForgetList();
    if (confirmed) {
        // Both texts are stored in capitals with each '|' turned into a space: "o|neil" becomes "O
        // NEIL". The cast matters because toupper is undefined for negative values, which a plain
        // char above 127 can have.
        for (char* c = name; *c; ++c)
            *c = static_cast<char>(*c == '|' ? ' ' : std::toupper(static_cast<unsigned char>(*c)));
        for (char* c = number; *c; ++c)
            *c = static_cast<char>(*c == '|' ? ' ' : std::toupper(static_cast<unsigned char>(*c)));
        // The entry is rebuilt from the two texts, so it does not keep its former settings; an
        // empty name becomes NONAME. Settings are put back only when the player chose own ones.
        const PhoneBookEntry defaults_entry = NewPhoneBookEntry(name[0] ? name : "NONAME", number);
        entry = defaults_entry;
        if (own) entry.settings = working;
    }
    RestoreDrawSurface(previous);
    return confirmed;
}
