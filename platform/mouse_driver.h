#pragma once

#include <cstdint>

#include "platform/window_events.h"

// The mouse driver (INT 33h), driven by the window's mouse events. The driver keeps its own position
// in its coordinate range; on the 320-pixel screen of mode 13h its virtual screen is 640 wide, so a
// window pixel x stands at driver x 2x. The event handler is called on the main thread, from the
// window event sink, with the events of its mask.

namespace platform {

// Event bits of the handler's mask and of its calls.
constexpr uint16_t kMouseMoved = 0x01;
constexpr uint16_t kMouseLeftPressed = 0x02;
constexpr uint16_t kMouseLeftReleased = 0x04;
constexpr uint16_t kMouseRightPressed = 0x08;
constexpr uint16_t kMouseRightReleased = 0x10;

// Called with the events (AX), the buttons held (BX: bit 0 left, bit 1 right) and the position (CX, DX).
using MouseEventHandler = void (*)(uint16_t events, uint16_t buttons, int16_t x, int16_t y);

// Whether a driver is installed (its interrupt vector is set); tests may take it away.
bool MouseDriverPresent();
void SetMouseDriverPresent(bool present);

// Function 00h: resets the driver (position to the centre of its range, no handler, ranges for the
// 640 × 200 virtual screen) and returns FFFFh, or 0 without a driver.
uint16_t MouseDriverReset();
// Function 04h: moves the driver's position (clamped to its ranges); no event follows.
void MouseDriverSetPosition(int16_t x, int16_t y);
// Functions 07h and 08h: the horizontal and vertical ranges, inclusive.
void MouseDriverSetXRange(int16_t min, int16_t max);
void MouseDriverSetYRange(int16_t min, int16_t max);
// Function 0Ch: the event handler and its mask; a mask of 0 registers nothing.
void MouseDriverSetHandler(uint16_t mask, MouseEventHandler handler);
// Function 0Fh: mickeys per 8 pixels; kept, a window pointer has no mickeys.
void MouseDriverSetMickeys(int16_t horizontal, int16_t vertical);

// The driver's state, for tests.
int16_t MouseDriverX();
int16_t MouseDriverY();
uint16_t MouseDriverButtons();

// The sink for window mouse events (added at start-up by the mouse driver stand-in's user).
void MouseDriverSink(const WindowEvent& event);

}  // namespace platform
