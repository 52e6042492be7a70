/*
 * Turns window mouse events into driver state and calls to one registered handler. MouseDriverSink
 * is the entry: it updates the position, then the button, and passes on the event bits that the
 * mask selects. The state is file-wide and has no locking, so calls belong on the thread that
 * delivers the events.
 */
#include "platform/mouse_driver.h"

#include <algorithm>

namespace platform {
namespace {

// The driver's virtual screen in mode 13h, and the window's picture it stands for.
constexpr int kVirtualWidth = 640;
constexpr int kVirtualHeight = 200;
constexpr int kPictureWidth = 320;

bool present = true;
int16_t xMin = 0, xMax = kVirtualWidth - 1, yMin = 0, yMax = kVirtualHeight - 1;
int16_t x = kVirtualWidth / 2, y = kVirtualHeight / 2;
uint16_t buttons = 0;
uint16_t handlerMask = 0;
MouseEventHandler handler = nullptr;
int16_t mickeysX = 8, mickeysY = 16;

// std::clamp needs low not above high; the inner max keeps that true for a reversed pair, which
// then yields low.
int16_t Clamp(int value, int16_t low, int16_t high) {
    return static_cast<int16_t>(
        std::clamp(value, static_cast<int>(low), static_cast<int>(std::max(low, high))));
}

uint16_t ButtonBit(MouseButton button) {
    switch (button) {
        case MouseButton::Left: return 1;
        case MouseButton::Right: return 2;
        default: return 0;
    }
}

// Moves to the window position; the moved event when the driver's position changed.
uint16_t MoveTo(int pictureX, int pictureY) {
    // Pixel 100 becomes 100 * 640 / 320 = 200, and the last pixel, 319, becomes 638.
    const int16_t newX = Clamp(pictureX * kVirtualWidth / kPictureWidth, xMin, xMax);
    const int16_t newY = Clamp(pictureY, yMin, yMax);
    const bool moved = newX != x || newY != y;
    x = newX;
    y = newY;
    return moved ? kMouseMoved : 0;
}

uint16_t ChangeButton(MouseButton button, bool down) {
    const uint16_t bit = ButtonBit(button);
    // Pressing a button already held, or releasing one that is not, raises no event; nor does a
    // button without a bit.
    if (bit == 0 || ((buttons & bit) != 0) == down) return 0;
    buttons = down ? (buttons | bit) : (buttons & ~bit);
    if (bit == 1) return down ? kMouseLeftPressed : kMouseLeftReleased;
    return down ? kMouseRightPressed : kMouseRightReleased;
}

}  // namespace

bool MouseDriverPresent() { return present; }
void SetMouseDriverPresent(bool on) { present = on; }

// The held buttons are left out of the reset, so a button down at this moment still counts as held
// until its release arrives.
uint16_t MouseDriverReset() {
    if (!present) return 0;
    xMin = 0;
    xMax = kVirtualWidth - 1;
    yMin = 0;
    yMax = kVirtualHeight - 1;
    x = kVirtualWidth / 2;
    y = kVirtualHeight / 2;
    handlerMask = 0;
    handler = nullptr;
    mickeysX = 8;
    mickeysY = 16;
    return 0xFFFF;
}

// The window's pointer is not moved, so the next mouse event in the sink overwrites this position.
void MouseDriverSetPosition(int16_t newX, int16_t newY) {
    x = Clamp(newX, xMin, xMax);
    y = Clamp(newY, yMin, yMax);
}

void MouseDriverSetXRange(int16_t min, int16_t max) {
    // Reversed limits are put in order, and the position is pulled inside: x 320 with a range of 0
    // to 300 becomes 300.
    xMin = std::min(min, max);
    xMax = std::max(min, max);
    x = Clamp(x, xMin, xMax);
}

void MouseDriverSetYRange(int16_t min, int16_t max) {
    yMin = std::min(min, max);
    yMax = std::max(min, max);
    y = Clamp(y, yMin, yMax);
}

void MouseDriverSetHandler(uint16_t mask, MouseEventHandler newHandler) {
    handlerMask = mask;
    handler = mask != 0 ? newHandler : nullptr;
}

void MouseDriverSetMickeys(int16_t horizontal, int16_t vertical) {
    mickeysX = horizontal;
    mickeysY = vertical;
}

int16_t MouseDriverX() { return x; }
int16_t MouseDriverY() { return y; }
uint16_t MouseDriverButtons() { return buttons; }

void MouseDriverSink(const WindowEvent& event) {
    if (!present) return;
    uint16_t events = 0;
    switch (event.kind) {
        case WindowEventKind::MouseMove: events = MoveTo(event.x, event.y); break;
        case WindowEventKind::MouseButtonDown:
            // A left press at a new spot reports both changes, 0x01 | 0x02 = 0x03.
            events = MoveTo(event.x, event.y) | ChangeButton(event.button, true);
            break;
        case WindowEventKind::MouseButtonUp:
            events = MoveTo(event.x, event.y) | ChangeButton(event.button, false);
            break;
        default: return;
    }
    // Position and buttons are already updated when the handler runs. A mask of 0x02 reduces
    // events 0x03 to 0x02.
    if (handler != nullptr && (events & handlerMask) != 0) handler(events & handlerMask, buttons, x, y);
}

}  // namespace platform
