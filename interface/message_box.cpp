/*
 * Puts a modal question on the visible page and returns the index of the button chosen.
 * LayOutMessageBox wraps the text into the caller's buffer and computes the geometry; MessageBox
 * draws from that buffer and layout, polls the widget list for a key and puts the draw surface
 * back on the way out. The two by-number functions turn text numbers into strings and end in
 * MessageBox too. Because the box runs its own loop, it calls the background work itself on each
 * pass.
 */
#include "interface/message_box.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/fatal.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "core/timer.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/game_text.h"
#include "interface/key_wait.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "platform/window.h"

namespace {

constexpr int32_t kShowTicks = 60;

bool HasText(const char* text) { return text != nullptr && text[0] != '\0'; }

// Waits `ticks` on the tick clock, keeping the background fed; at once when no timer runs.
void ShowFor(int32_t ticks) {
    if (!TimerSystemInstalled()) return;
    TickCountdown wait(kSystemClock, ticks, true);
    while (wait.TimeLeft() > 0) {
        BackgroundCallback();
        platform::IdleWait();
    }
}

}  // namespace

// The limit leaves out the terminating zero: 510 characters in the older versions plus the zero
// fill the buffer of 511 bytes exactly, so the limit cannot grow without the buffer.
int32_t MessageTextLimit() {
    return GameBuild::AtLeast(GameVersion::V120) ? kMessageTextLimit : kMessageTextLimit + 1;
}

MessageBoxLayout LayOutMessageBox(char (&buffer)[kMessageBufferSize], const char* text, const char* label1,
                                  const char* label2, const char* label3) {
    MessageBoxLayout layout{};
    // Printing a null text selects the dialog font. The font height and the label widths measured
    // below depend on that, so this comes first.
    PrintText(nullptr, 0, 0, 0, 0, kPrintDialogFont);
    layout.buttonHeight = FontHeight + FontLineSpacing + 2;
    // The tests are nested, so labels count up to the first empty one: a third label without a
    // second gives one button. MessageBox relies on this when it indexes the labels by button
    // number.
    if (HasText(label1)) {
        layout.buttonWidth = std::max(30, FontTextWidth(label1) + 8);
        layout.buttonCount = 1;
        if (HasText(label2)) {
            layout.buttonWidth = std::max(layout.buttonWidth, FontTextWidth(label2) + 8);
            layout.buttonCount = HasText(label3) ? 3 : 2;
        }
    }
    std::snprintf(buffer, MessageTextLimit() + 1, "%s", text != nullptr ? text : "");
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    WrapText(buffer, sizeof buffer, kMessageTextWidth, textWidth, textHeight);

    // The 40 extra pixels are the 20-pixel margins beside the text. A wrapped text 200 wide and 30
    // high with two buttons gives a box of 240 by 90.
    layout.width = std::max(textWidth, 50) + 40;
    layout.height = textHeight + (layout.buttonCount > 0 ? 60 : 30);
    layout.x = (kScreenPixelWidth - layout.width) / 2;
    layout.y = (kScreenPixelHeight - layout.height) / 2;
    layout.buttonY = layout.y + layout.height - (layout.buttonHeight + 5);
    // A lone button is centred. With more, button 1 sits 10 pixels from the left edge, button 2 as
    // far from the right edge, and a third is centred with a width of its own.
    layout.buttonX[0] =
        layout.buttonCount == 1 ? layout.x + (layout.width - layout.buttonWidth) / 2 : layout.x + 10;
    layout.buttonX[1] = layout.x + layout.width - (layout.buttonWidth + 10);
    if (layout.buttonCount == 3) {
        layout.button3Width = FontTextWidth(label3) + 8;
        layout.buttonX[2] = layout.x + (layout.width - layout.button3Width) / 2;
    }
    return layout;
}

void ReportMessageBox(const char* text, const char* label1, const char* label2, const char* label3) {
    if (!platform::VideoHeadless()) return;
    std::string line = text != nullptr ? text : "";
    for (const char* label : {label1, label2, label3}) {
        if (label != nullptr && *label != 0) line += std::string(" [") + label + "]";
    }
    ReportLine(line.c_str());
}

int32_t MessageBox(int32_t& caption, const char* text, const char* label1, const char* label2,
                   const char* label3, SaveScreen save) {
    ReportMessageBox(text, label1, label2, label3);
    char buffer[kMessageBufferSize];
    const MessageBoxLayout box = LayOutMessageBox(buffer, text, label1, label2, label3);
    PixelView* const previous = SelectDrawSurface(&VisiblePage);

    std::vector<TextButton*> buttons;  // in number order
    const char* const labels[3] = {label1, label2, label3};
    for (int32_t i = 0; i < box.buttonCount; ++i) {
        const int32_t width = i == 2 ? box.button3Width : box.buttonWidth;
        buttons.push_back(new TextButton(i + 1, labels[i], kPrintDialogText, box.buttonX[i], box.buttonY,
                                         width, box.buttonHeight));
    }
    // The list runs button 1, button 3, button 2.
    if (box.buttonCount == 3) buttons[2]->AddTail(*buttons[0]);
    // Button 3 was appended before button 2, which gives the order named above; swapping the two
    // calls would change it.
    if (box.buttonCount >= 2) buttons[1]->AddTail(*buttons[0]);
    int32_t highlighted = 0;
    if (box.buttonCount > 1) buttons[0]->TurnOn();

    MouseHide();
    std::vector<uint8_t> saved;
    // The copy takes one byte a pixel and must be made before the background is drawn, with the
    // mouse hidden so that the pointer is not saved with it.
    if (save == SaveScreen::kYes) {
        saved.resize(static_cast<size_t>(box.width) * box.height);
        ViewToBuffer(VisiblePage, box.x, box.y, box.width, box.height, saved.data(),
                     static_cast<uint32_t>(saved.size()));
    }
    DrawDialogBackground(box.x, box.y, box.width, box.height);
    DrawDialogCaption(caption, box.x, box.y, box.width);
    // The text is shown as it stands; it is not a format.
    PrintFormatted("%s", box.x + 20, box.y + 25, 3, 0, kPrintDialogText, buffer);
    if (!buttons.empty()) buttons[0]->DrawAll(true);
    MouseShow();

    int32_t choice = 0;
    if (!buttons.empty()) {
        Widget* const list = buttons[0];
        for (;;) {
            BackgroundCallback();
            const uint16_t key = list->DispatchInput();
            if (key == (kWidgetReport | 1)) {
                choice = 0;
                break;
            }
            // Esc answers 1 whatever the number of buttons, so a box with one button can return 1
            // as well.
            if (key == (kWidgetReport | 2) || key == kKeyEscape) {
                choice = 1;
                break;
            }
            if (key == (kWidgetReport | 3)) {
                choice = 2;
                break;
            }
            if (key == kKeyEnter) {
                choice = highlighted;
                break;
            }
            if ((key == kKeyKeypadLeft || key == kKeyKeypadRight) && box.buttonCount > 1) {
                buttons[highlighted]->TurnOff();
                // Left adds the count less one instead of subtracting, which keeps the remainder
                // from going negative: with three buttons, 0 + 2 gives index 2. The steps follow
                // the button numbers, not the places on the screen.
                const int32_t step = key == kKeyKeypadLeft ? box.buttonCount - 1 : 1;
                highlighted = (highlighted + step) % box.buttonCount;
                buttons[highlighted]->TurnOn();
            }
            if (key == 0) {
                // Headless, with the input script ended, nobody can answer: take the first button.
                if (NoInputCanCome()) {
                    choice = 0;
                    break;
                }
                platform::IdleWait();
            }
        }
    } else {
        ShowFor(kShowTicks);
        // Keys pressed while the text stood there are dropped, so that they do not answer whatever
        // reads the keyboard next.
        KeyQueueClear();
    }

    if (save == SaveScreen::kYes) {
        MouseHide();
        BufferToView(box.x, box.y, box.width, box.height, saved.data(), VisiblePage);
        MouseShow();
    }
    for (TextButton* button : buttons) delete button;
    Widget::ForgetList();
    RestoreDrawSurface(previous);
    return choice;
}

bool MessageBoxCanShow() {
    return CurrentVideoMode == kVideoMode13 && StyleFont(kPrintDialogFont) != nullptr;
}

int32_t MessageBoxTextIds(int32_t& caption, const char* text, int32_t label1, int32_t label2, int32_t label3,
                          SaveScreen save) {
    // Number 0 becomes a null label, which means no button and also cuts off the labels after it.
    const auto label = [](int32_t number) { return number != 0 ? GameText(number) : nullptr; };
    return MessageBox(caption, text, label(label1), label(label2), label(label3), save);
}

int32_t MessageBoxById(int32_t& caption, int32_t textNumber, int32_t label1, int32_t label2, int32_t label3,
                       SaveScreen save) {
    return MessageBoxTextIds(caption, GameText(textNumber), label1, label2, label3, save);
}
