/*
 * Runs two modal dialogs over the game, each as a loop that gives the game a pass, repaints what a
 * flag marks as stale, and turns one widget report or key into an action. The widgets of a dialog
 * hang behind its first slider, and that slider draws the list and reads the input for it. The
 * first dialog keeps its slider positions to itself until a button or Enter applies them, then
 * queues the speed as an event and saves the options. The second writes each change straight into
 * Options, so its values reach the settings file only with a later SaveOptions.
 */
#include "interface/game_controls.h"

#include "core/font.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/gauge.h"
#include "interface/message_box.h"
#include "interface/sound_controls.h"
#include "interface/text_print.h"
#include "media/sound_system.h"
#include "platform/timer_service.h"
#include "world/event_queue.h"
#include "world/game_event.h"
#include "world/game_session.h"

namespace {

constexpr uint32_t kCurrentLabelStyle = kPrintDialogText | kPrintRemap2;
constexpr uint32_t kCurrentRightLabelStyle = kPrintDialogFont | kPrintRight | kPrintRemap2;
constexpr int32_t kTextOk = 37;

// The width of a label in a style, as a button sized from it would be.
int32_t LabelWidth(int32_t text, uint32_t style) {
    // FontTextWidth takes no style, so this print without text comes first to select the font of
    // `style`; otherwise the width would depend on what was printed last.
    PrintText(nullptr, 0, 0, 0, 0, style);
    const char* label = GameText(text);
    return FontTextWidth(label != nullptr ? label : "") + 8;
}

// Game controls.
constexpr int32_t kSpeedId = 100;
// The ids follow the rows 0 to 4, because Enter builds the id as kSpeedId + row: row 3 gives 103,
// the sound button.
constexpr int32_t kScrollId = 101;
constexpr int32_t kVisualId = 102;
constexpr int32_t kSoundId = 103;
constexpr int32_t kCloseId = 104;
constexpr int32_t kControlsItems = 5;
constexpr int32_t kNoSoundText = 690;

}  // namespace

// Esc, or a true from DialogGamePass, leaves with the slider positions dropped; the close button,
// Enter and the two buttons to other dialogs apply them first.
void GameControlsDialog() {
    int32_t speed = Options.game_speed;
    Slider speed_slider(kSpeedId, 54, 71, 212, 6, Slider::Buttons::kWith);
    Slider scroll_slider(kScrollId, 54, 101, 212, 6, Slider::Buttons::kWith);
    TextButton visual(kVisualId, 62, kPrintDialogCentred, 64, 124, 192, 9);
    TextButton sound(kSoundId, 60, kPrintDialogCentred, 64, 138, 192, 9);
    // The width is needed before the button exists, to centre it on x 160: a width of 40 puts the
    // left edge at 140.
    const int32_t close_width = LabelWidth(182, kPrintDialogCentred);
    TextButton close(kCloseId, 182, kPrintDialogCentred, 160 - close_width / 2, 156, close_width,
                     kSizeFromLabel);
    for (Slider* slider : {&speed_slider, &scroll_slider}) {
        slider->SetMaximum(kControlsSliderTop + 1);
        slider->SetThumbSize(1);
    }
    // Position and setting run in opposite directions: setting 4 stands at position 2, and the
    // same subtraction turns it back when the sliders are read.
    speed_slider.SetValue(kControlsSliderTop - speed);
    scroll_slider.SetValue(kControlsSliderTop - Options.scroll_rate);
    scroll_slider.AddTail(speed_slider);
    visual.AddTail(speed_slider);
    sound.AddTail(speed_slider);
    close.AddTail(speed_slider);
    // Null marks the two slider rows, which have no button to turn on; their labels alone show
    // that they are current.
    TextButton* const item_buttons[kControlsItems] = {nullptr, nullptr, &visual, &sound, &close};
    // Drawing goes straight to the visible page, so the repaints in the loop hide the mouse first
    // and show it afterwards.
    PixelView* const previous = SelectDrawSurface(&VisiblePage);

    int32_t current = 0;
    bool redraw_frame = true;
    bool redraw_labels = true;
    bool done = false;
    while (!done) {
        if (DialogGamePass()) break;
        if (redraw_frame) {
            redraw_frame = false;
            MouseHide();
            DrawDialogBackground(44, 29, 232, 141);
            DrawDialogCaption(59, 44, 29, 232);
            MouseShow();
        }
        if (redraw_labels) {
            redraw_labels = false;
            MouseHide();
            PrintTextId(77, 54, 64, 3, 0, current == 0 ? kCurrentLabelStyle : kPrintDialogText);
            PrintTextId(78, 54, 94, 3, 0, current == 1 ? kCurrentLabelStyle : kPrintDialogText);
            // Each y is one below its slider's bottom edge: 71 + 6 + 1 = 78 and 101 + 6 + 1 = 108.
            for (const int32_t y : {78, 108}) {
                PrintTextId(230, 54, y, 3, 0, kPrintDialogText);
                PrintTextId(229, 266, y, 3, 0, kPrintDialogRight);
            }
            Widget::ForgetList();
            speed_slider.DrawAll(true);
            MouseShow();
        }
        // The result is a widget's id with kWidgetReport set, a plain key code, or 0 when nothing
        // came in.
        const uint16_t key = speed_slider.DispatchInput();
        int32_t act = 0;
        if (key == (kWidgetReport | kSpeedId) || key == (kWidgetReport | kScrollId)) {
            current = key == (kWidgetReport | kSpeedId) ? 0 : 1;
            redraw_labels = true;
        } else if ((key == kKeyKeypadLeft || key == kKeyKeypadRight) && current < 2) {
            Slider& slider = current == 0 ? speed_slider : scroll_slider;
            slider.PageStep(key == kKeyKeypadLeft ? Slider::Toward::kSmaller : Slider::Toward::kLarger);
        } else if (key == kKeyKeypadUp || key == kKeyKeypadDown) {
            if (item_buttons[current] != nullptr) item_buttons[current]->TurnOff();
            // Going up adds 4 instead of taking 1 away, so the remainder cannot be negative: row 0
            // goes to (0 + 4) % 5 = 4.
            current = (current + (key == kKeyKeypadUp ? kControlsItems - 1 : 1)) % kControlsItems;
            if (item_buttons[current] != nullptr) item_buttons[current]->TurnOn();
            redraw_labels = true;
        } else if (key == kKeyEnter) {
            // On a slider Enter applies and closes, as the close button does.
            act = current < 2 ? kCloseId : kSpeedId + current;
        } else if (key == (kWidgetReport | kVisualId) || key == (kWidgetReport | kSoundId) ||
                   key == (kWidgetReport | kCloseId)) {
            act = key & ~kWidgetReport;
        } else if (key == kKeyEscape) {
            break;
        }
        if (act == 0) {
            // The loop idles only when there was no input, so a key that marked something for
            // redrawing is shown without a wait.
            if (key == 0) platform::IdleWait();
            continue;
        }

        const int32_t new_speed = kControlsSliderTop - speed_slider.Value();
        // The comparison is with the speed last queued, not with Options, which may still hold the
        // old one: coming back from the picture dialog must not queue the same change twice.
        if (new_speed != speed) {
            speed = new_speed;
            GameEvent event;
            QueueEvent(MakeValueEvent(event, EventType::GameSpeed, speed));
        }
        const int32_t scroll = kControlsSliderTop - scroll_slider.Value();
        if (scroll != Options.scroll_rate) Options.scroll_rate = scroll;
        // The settings file gets the new speed now; the options take it when its event executes.
        const int32_t running_speed = Options.game_speed;
        Options.game_speed = speed;
        SaveOptions();
        // This must happen before the next game pass, or this machine would run at the new speed
        // ahead of the event.
        Options.game_speed = running_speed;

        done = true;
        // The picture dialog and the message about missing sound come back to this dialog, while
        // the sound dialog ends it, as `done` stays true.
        if (act == kVisualId) {
            PictureSettingsDialog();
            done = false;
        } else if (act == kSoundId) {
            if (SoundCardId != 0) {
                SoundControlsDialog();
            } else {
                int32_t caption = 0;
                MessageBoxById(caption, kNoSoundText, kTextOk);
                done = false;
            }
        }
        // The other box was drawn over this one, so both the frame and the labels are stale.
        if (!done) redraw_frame = redraw_labels = true;
    }
    // The widgets are locals of this function, so the list must be forgotten before they go out of
    // scope.
    Widget::ForgetList();
    RestoreDrawSurface(previous);
}

namespace {

// Rows 0 to 3 are the sliders, so this count is also the first row without one.
constexpr int32_t kPictureSliders = 4;
constexpr int32_t kResetRow = 4;
constexpr int32_t kCloseRow = 5;
// An id here is the row plus 1: sliders 1 to 4, reset 5, close 6.
constexpr int32_t kResetId = 5;
constexpr int32_t kPictureCloseId = 6;
constexpr int32_t kPictureThumb = 20;
// At 128 a setting leaves the colours as they are; the setters with a narrower inner scale also
// map 128 to 128.
constexpr int32_t kNeutral = 128;
// Labels of the sliders: brightness, color, contrast, tint.
constexpr int32_t kPictureLabels[kPictureSliders] = {72, 79, 76, 75};

int32_t PictureValue(int32_t row) {
    switch (row) {
        case 0: return Options.Brightness();
        case 1: return Options.Color();
        case 2: return Options.Contrast();
        default: return Options.Tint();
    }
}

// Each setter recalculates the palette and shows it, so the player sees the change at once.
void ApplyPictureValue(int32_t row, int32_t value) {
    switch (row) {
        case 0: Options.SetBrightness(value); break;
        case 1: Options.SetColor(value); break;
        case 2: Options.SetContrast(value); break;
        default: Options.SetTint(value); break;
    }
}

}  // namespace

void PictureSettingsDialog() {
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    Slider brightness(1, 157, 69, 70, 5, Slider::Buttons::kNone);
    Slider color(2, 157, 80, 70, 5, Slider::Buttons::kNone);
    Slider contrast(3, 157, 91, 70, 5, Slider::Buttons::kNone);
    Slider tint(4, 157, 102, 70, 5, Slider::Buttons::kNone);
    Slider* const sliders[kPictureSliders] = {&brightness, &color, &contrast, &tint};
    TextButton reset(kResetId, 214, kPrintDialogFont, 67, 141, kSizeFromLabel, kSizeFromLabel);
    const int32_t close_width = LabelWidth(182, kPrintDialogFont);
    // The button is aligned to the right: whatever the label's width, it ends at x 253.
    TextButton close(kPictureCloseId, 182, kPrintDialogFont, 253 - close_width, 141, close_width,
                     kSizeFromLabel);
    // This widget covers the box for left presses and stands ahead of `outside` in the list.
    // `outside` spans the whole screen and carries the close button's id, so a press that reaches
    // it closes the dialog.
    Widget inside(52, 39, 216, 122, kInputLeftPress, Sticky::kNo);
    ControlWidget outside(kPictureCloseId, 0, 0, kScreenPixelWidth, kScreenPixelHeight,
                          kInputLeftPress | kInputRightPress, Sticky::kNo);
    for (int32_t row = 0; row < kPictureSliders; ++row) {
        sliders[row]->SetThumbSize(kPictureThumb);
        sliders[row]->SetValue(PictureValue(row));
        if (row > 0) sliders[row]->AddTail(brightness);
    }
    reset.AddTail(brightness);
    close.AddTail(brightness);
    inside.AddTail(brightness);
    outside.AddTail(brightness);
    TextButton* const row_buttons[6] = {nullptr, nullptr, nullptr, nullptr, &reset, &close};

    int32_t current = 0;
    bool redraw_frame = true;
    bool redraw_labels = true;
    // The old row's button is turned off before `current` changes, since afterwards its index
    // would be lost.
    auto move_to = [&](int32_t row) {
        if (row_buttons[current] != nullptr) row_buttons[current]->TurnOff();
        current = row;
        if (row_buttons[current] != nullptr) row_buttons[current]->TurnOn();
        redraw_labels = true;
    };
    for (;;) {
        if (DialogGamePass()) break;
        if (redraw_frame) {
            redraw_frame = false;
            MouseHide();
            DrawDialogBackground(52, 39, 216, 122);
            DrawDialogCaption(62, 52, 39, 216);
            MouseShow();
        }
        if (redraw_labels) {
            redraw_labels = false;
            MouseHide();
            for (int32_t row = 0; row < kPictureSliders; ++row) {
                // The step of 11 matches the sliders' own tops: 69, 80, 91 and 102.
                PrintTextId(kPictureLabels[row], 149, 69 + 11 * row, 3, 0,
                            row == current ? kCurrentRightLabelStyle : kPrintDialogRight);
            }
            Widget::ForgetList();
            brightness.DrawAll(true);
            MouseShow();
        }
        const uint16_t key = brightness.DispatchInput();
        // The strict lower bound keeps out a report with id 0; ids 1 to 4 become rows 0 to 3.
        if (key > kWidgetReport && key <= (kWidgetReport | kPictureSliders)) {
            const int32_t row = (key & ~kWidgetReport) - 1;
            ApplyPictureValue(row, sliders[row]->Value());
        } else if (key == (kWidgetReport | kResetId) || (key == kKeyEnter && current == kResetRow)) {
            for (int32_t row = 0; row < kPictureSliders; ++row) {
                sliders[row]->SetValue(kNeutral);
                ApplyPictureValue(row, kNeutral);
            }
        } else if (key == (kWidgetReport | kPictureCloseId) || key == kKeyEscape ||
                   (key == kKeyEnter && current == kCloseRow)) {
            break;
        } else if (key == kKeyKeypadLeft || key == kKeyKeypadRight) {
            if (current < kPictureSliders) {
                sliders[current]->PageStep(key == kKeyKeypadLeft ? Slider::Toward::kSmaller
                                                                 : Slider::Toward::kLarger);
                // A step by key is applied here, because the branch for slider reports does not
                // run for it.
                ApplyPictureValue(current, sliders[current]->Value());
            } else {
                // With two buttons side by side, left and right both mean the other one.
                move_to(current == kResetRow ? kCloseRow : kResetRow);
            }
        } else if (key == kKeyKeypadUp) {
            // Up from either button goes to the last slider, and up from the first slider goes to
            // reset. With the keys, the close button is reached only from reset, by left or right.
            move_to(current >= kResetRow ? kPictureSliders - 1 : current == 0 ? kResetRow : current - 1);
        } else if (key == kKeyKeypadDown) {
            move_to(current == kResetRow ? 0 : current == kCloseRow ? 0 : current + 1);
        } else if (key == 0) {
            platform::IdleWait();
        }
    }
    Widget::ForgetList();
    RestoreDrawSurface(previous);
}
