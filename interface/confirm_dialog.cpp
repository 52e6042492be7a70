/*
 * Asks a yes-or-no question in a box sized to its text and blocks until it is answered.
 * LayOutConfirmDialog wraps the text in the caller's buffer and derives the positions;
 * ConfirmDialog builds its widgets from them, draws the box once and polls input in a loop. Each
 * pass also keeps the program running, by a game frame in multiplayer and by the background
 * callback otherwise. The answer starts as no, so a way out that does not set it means no.
 */
#include "interface/confirm_dialog.h"

#include <algorithm>
#include <cstdio>

#include "core/font.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/dialog_caption.h"
#include "interface/game_text.h"
#include "interface/text_print.h"
#include "platform/timer_service.h"
#include "world/game_session.h"

namespace {

constexpr int32_t kYesText = 18;
constexpr int32_t kNoText = 19;
constexpr int32_t kCaptionText = 215;
constexpr uint16_t kYes = kWidgetReport | 1;
constexpr uint16_t kNo = kWidgetReport | 2;

}  // namespace

ConfirmLayout LayOutConfirmDialog(char (&buffer)[kConfirmBufferSize], const char* text) {
    ConfirmLayout layout{};
    std::snprintf(buffer, sizeof buffer, "%s", text != nullptr ? text : "");
    // Prints nothing; the call puts the dialog font in force before WrapText and FontTextWidth
    // measure with it.
    PrintText(nullptr, 0, 0, 0, 0, kPrintDialogFont);
    int32_t widest = 0;
    int32_t height = 0;
    WrapText(buffer, sizeof buffer, kConfirmTextWidth, widest, height);
    // Text 100 wide and 20 high gives a box of 160 by 80, which on the 320 by 200 screen has its
    // corner at (80, 60).
    layout.width = widest + 60;
    layout.height = height + 60;
    layout.x = (kScreenPixelWidth - layout.width) / 2;
    layout.y = (kScreenPixelHeight - layout.height) / 2;
    const char* const yes = GameText(kYesText);
    layout.buttonWidth = std::max(30, FontTextWidth(yes) + 8);
    layout.buttonY = layout.y + layout.height - (FontHeight + FontLineSpacing + 2 + 5);
    layout.yesX = layout.x + 10;
    layout.noX = layout.x + layout.width - (layout.buttonWidth + 10);
    return layout;
}

bool ConfirmDialog(const char* text) {
    char buffer[kConfirmBufferSize];
    const ConfirmLayout box = LayOutConfirmDialog(buffer, text);
    PixelView* const previous = SelectDrawSurface(&VisiblePage);

    TextButton yes(1, kYesText, kPrintDialogText, box.yesX, box.buttonY, box.buttonWidth, kSizeFromLabel);
    TextButton no(2, kNoText, kPrintDialogText, box.noX, box.buttonY, box.buttonWidth, kSizeFromLabel);
    // A press inside the box off the buttons stops here; one anywhere else answers no.
    Widget inside(box.x, box.y, box.width, box.height, kInputLeftPress, Sticky::kNo);
    // Shares number 2 with the no button, so a press on it reports kNo. It covers the whole screen
    // and therefore comes last in the list, after the buttons and the inner area.
    ControlWidget outside(2, 0, 0, kScreenPixelWidth, kScreenPixelHeight, kInputLeftPress | kInputRightPress,
                          Sticky::kNo);
    no.AddTail(yes);
    inside.AddTail(yes);
    outside.AddTail(yes);
    TextButton* const buttons[2] = {&yes, &no};
    // Index into buttons: 0 is yes and 1 is no, so 1 - current swaps them for either arrow key.
    int32_t current = 1;
    no.TurnOn();

    bool redraw = true;
    bool answer = false;
    const bool multiplayer = IsMultiplayer();
    for (;;) {
        // A multiplayer game cannot stop for the question: each pass plays one frame, and a game
        // that ends meanwhile answers no.
        if (multiplayer) {
            if (ProgramLoop().game_frame()) break;
        } else {
            BackgroundCallback();
        }
        if (redraw) {
            redraw = false;
            MouseHide();
            DrawDialogBackground(box.x, box.y, box.width, box.height);
            DrawDialogCaption(kCaptionText, box.x, box.y, box.width);
            PrintFormatted("%s", box.x + 20, box.y + 30, 3, 0, kPrintDialogText, buffer);
            yes.DrawAll(true);
            MouseShow();
        }
        const uint16_t key = yes.DispatchInput();
        if (key == kYes) {
            answer = true;
            break;
        }
        if (key == kNo || key == kKeyEscape) break;
        if (key == kKeyEnter) {
            answer = current == 0;
            break;
        }
        if (key == kKeyKeypadLeft || key == kKeyKeypadRight) {
            buttons[current]->TurnOff();
            current = 1 - current;
            buttons[current]->TurnOn();
        }
        if (key == 0 && !multiplayer) platform::IdleWait();
    }
    // The widgets are locals, so the shared list has to let go of them before they are destroyed.
    Widget::ForgetList();
    RestoreDrawSurface(previous);
    return answer;
}

bool ConfirmDialogById(int32_t textNumber) { return ConfirmDialog(GameText(textNumber)); }
