/*
 * Runs the sound controls as a modal loop over a chain of local widgets, and builds the theme list
 * they show. MusicList owns the row texts and keeps a parallel list of themes, so a selected row
 * can be turned back into a theme. The dialog copies the current options into its widgets, then
 * answers each reported key by changing the options or queueing a theme at once, which leaves
 * nothing to confirm or undo at closing. The draw surface is switched on entry and must be put
 * back on the way out.
 */
#include "interface/sound_controls.h"

#include <cstdio>

#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/game_options.h"
#include "interface/gauge.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "world/game_session.h"

namespace {

// The size of one row's buffer, terminator included; snprintf cuts a longer title at 99
// characters.
constexpr int32_t kRowBytes = 100;

// Shared by the close button and the full-screen area behind the dialog, so a click outside closes
// it through the same branch.
constexpr int32_t kCloseId = 609;
constexpr int32_t kStopId = 605;
constexpr int32_t kPlayId = 606;
constexpr int32_t kShuffleId = 607;
constexpr int32_t kRepeatId = 608;
constexpr int32_t kMusicId = 610;
constexpr int32_t kEffectsId = 611;
constexpr int32_t kOnText = 189;
constexpr int32_t kOffText = 190;

}  // namespace

MusicList::MusicList(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t style,
                     const uint8_t* upShape, const uint8_t* downShape)
    : ListBox(id, x, y, width, height, style, upShape, downShape) {
    SetTabStops(kTabStops);
}

// The rows go before the buffers, so that no row is left pointing at freed text.
MusicList::~MusicList() {
    while (RowCount() > 0) RemoveRow(RowText(0));
    for (char* text : texts_) delete[] text;
}

// The texts, the themes and the rows grow together, one of each per available theme, so a row
// number is also the index into themes_. Skipped themes leave no gap in the numbering: if theme 1
// is unavailable, theme 2 becomes "Track 2" after theme 0. A length of 185 is shown as 3:05.
void MusicList::Fill(const ThemePlayer& player) {
    for (int theme = 0; theme < player.ThemeCount(); ++theme) {
        const ThemeId id = static_cast<ThemeId>(theme);
        if (!player.ThemeAvailable(id)) continue;
        const int32_t length = player.ThemeLength(id);
        const char* title = player.ThemeTitle(id);
        char* text = new char[kRowBytes];
        std::snprintf(text, kRowBytes, "Track %d\t%d:%02d\t%s", static_cast<int>(themes_.size()) + 1,
                      length / 60, length % 60, title != nullptr ? title : "");
        texts_.push_back(text);
        themes_.push_back(id);
        AddRow(text);
        if (static_cast<uint8_t>(player.CurrentTheme()) == id)
            SetCurrentRow(static_cast<int32_t>(themes_.size()) - 1);
    }
}

ThemeId MusicList::ThemeOfRow(int32_t row) const {
    // A negative row or one past the end, as in an empty list, gives kNoTheme, so callers need no
    // range test.
    return row >= 0 && row < static_cast<int32_t>(themes_.size()) ? themes_[static_cast<size_t>(row)]
                                                                  : kNoTheme;
}

ThemeId MusicList::CurrentTheme() const { return ThemeOfRow(CurrentRow()); }

void SoundControlsDialog() {
    TextButton close(kCloseId, 182, kPrintDialogFont, 214, 157, 85, kSizeFromLabel);
    MusicList list(0, 15, 81, 290, 72, kPrintDialogFont, RetrieveMixData("BTN-UP.SHP"),
                   RetrieveMixData("BTN-DN.SHP"));
    ShapeButton stop(kStopId, RetrieveMixData("BTN-ST.SHP"), 19, 156);
    ShapeButton play(kPlayId, RetrieveMixData("BTN-PL.SHP"), 37, 156);
    bool shuffle_on = Options.IsScoreShuffle();
    // These two copies follow the toggles while the dialog is open; each change is written to both
    // the copy and the options.
    bool repeat_on = Options.IsScoreRepeat();
    TextButton shuffle(kShuffleId, shuffle_on ? kOnText : kOffText, kPrintDialogFont, 105, 157, 25,
                       kSizeFromLabel);
    TextButton repeat(kRepeatId, repeat_on ? kOnText : kOffText, kPrintDialogFont, 180, 157, 25,
                      kSizeFromLabel);
    Slider music(kMusicId, 161, 55, 108, 5, Slider::Buttons::kNone);
    Slider effects(kEffectsId, 161, 67, 108, 5, Slider::Buttons::kNone);
    Widget area(14, 27, 292, 146, kInputLeftPress, Sticky::kNo);
    ControlWidget outside(kCloseId, 0, 0, kScreenPixelWidth, kScreenPixelHeight,
                          kInputLeftPress | kInputRightPress, Sticky::kNo);
    // The label alone does not press the button in, so the pressed look is set to match the
    // option.
    if (shuffle_on) shuffle.TurnOn();
    if (repeat_on) repeat.TurnOn();
    for (Slider* slider : {&music, &effects}) {
        slider->SetMaximum(255);
        slider->SetThumbSize(16);
    }
    music.SetValue(Options.ScoreVolume());
    effects.SetValue(Options.EffectVolume());
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    // The order matters for the last two: area covers the dialog's own rectangle and stands before
    // outside, so that a left press between the controls is not taken for a click outside. All
    // parts hang on close, which is therefore the head used for drawing and input.
    Widget* const parts[] = {&list, &stop, &play, &shuffle, &repeat, &music, &effects, &area, &outside};
    for (Widget* part : parts) part->AddTail(close);
    list.Fill(TheThemePlayer);

    bool redraw = true;
    for (;;) {
        // The game pass can end the dialog too; leaving by break keeps the cleanup below the loop
        // in use.
        if (DialogGamePass()) break;
        // Set only before the loop, so the background, caption and labels are painted on the first
        // pass. The mouse is hidden meanwhile to keep the cursor out of the drawing.
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(14, 27, 292, 146);
            DrawDialogCaption(60, 14, 27, 292);
            PrintTextId(187, 156, 53, 3, 0, kPrintDialogRight);
            PrintTextId(188, 156, 65, 3, 0, kPrintDialogRight);
            PrintTextId(185, 100, 158, 3, 0, kPrintDialogRight);
            PrintTextId(186, 175, 158, 3, 0, kPrintDialogRight);
            Widget::ForgetList();
            close.DrawAll(true);
            MouseShow();
        }
        const uint16_t key = close.DispatchInput();
        if (key == (kWidgetReport | kPlayId) || key == kKeySpace) {
            // An empty list has no theme to play, and queueing its kNoTheme would act like the
            // stop button.
            if (list.RowCount() > 0) TheThemePlayer.QueueTheme(list.CurrentTheme());
        } else if (key == (kWidgetReport | kStopId)) {
            TheThemePlayer.QueueTheme(kNoTheme);
        } else if (key == (kWidgetReport | kShuffleId) || key == (kWidgetReport | kRepeatId)) {
            const bool is_shuffle = key == (kWidgetReport | kShuffleId);
            // A reference, so that flipping it updates the right copy for both buttons.
            bool& on = is_shuffle ? shuffle_on : repeat_on;
            TextButton& button = is_shuffle ? shuffle : repeat;
            on = !on;
            // ON and OFF differ in length; without a resize the button keeps its width of 25.
            button.SetTextById(on ? kOnText : kOffText, TextButton::Resize::kNo);
            if (on) {
                button.TurnOn();
            } else {
                button.TurnOff();
            }
            if (is_shuffle) {
                Options.SetScoreShuffle(on ? 1 : 0);
            } else {
                Options.SetScoreRepeat(on ? 1 : 0);
            }
        } else if (key == (kWidgetReport | kMusicId)) {
            Options.SetScoreVolume(music.Value());
        } else if (key == (kWidgetReport | kEffectsId)) {
            Options.SetVolume(effects.Value(), true);
        } else if (key == (kWidgetReport | kCloseId) || key == kKeyEscape) {
            break;
        } else if (key == 0) {
            // Waits only when no input came, so pending keys are handled without delay.
            platform::IdleWait();
        }
    }
    // At volume zero the theme is stopped rather than left running unheard.
    if (Options.ScoreVolume() == 0) TheThemePlayer.StopTheme();
    // The widgets are locals of this function, so the list must be forgotten before they are
    // destroyed.
    Widget::ForgetList();
    RestoreDrawSurface(previous);
}
