#pragma once

#include <cstdint>
#include <span>

#include "platform/window_events.h"

// The PC keyboard controller and the BIOS keyboard data, as the game's keyboard handler sees them.
//
// Window key events become the set-1 scan-code bytes a 101-key keyboard sends (with its E0 and E1
// prefixes). Each byte is latched in the data port and the connected interrupt handler is called for
// it, on the main thread, while the window events are pumped. Bytes the handler passes on reach the
// BIOS stand-in, which keeps only the shift and lock state that the handler reads back.

namespace platform {

// The set-1 bytes of one key going down (make) or up (break); count 0 for keys the keyboard lacks.
struct ScanCodeBytes {
    uint8_t count = 0;
    uint8_t bytes[6] = {};
};

// `usage` is the USB HID usage id of the key (SDL's scancode numbering).
ScanCodeBytes EncodeScanCode(int usage, bool release);

// The keyboard interrupt: called once for every byte; it reads the byte from `KeyboardDataPort`.
using KeyboardIrqHandler = void (*)();

// Connects the handler and starts turning window key events into bytes; null disconnects.
void ConnectKeyboardController(KeyboardIrqHandler handler);

// The byte the controller last sent (port 60h).
uint8_t KeyboardDataPort();

// Sends bytes as the keyboard would: each is latched and the handler called. Without a handler the
// bytes go straight to the BIOS stand-in.
void SendKeyboardBytes(std::span<const uint8_t> bytes);

// The window event sink that the controller adds while a handler is connected.
void KeyboardControllerSink(const WindowEvent& event);

// BIOS keyboard data: the shift-state byte (0417h: bit 0 right shift, 1 left shift, 4 scroll lock,
// 5 num lock, 6 caps lock are kept) and the keyboard status byte (0496h: bit 4 enhanced keyboard,
// always set; bit 0 an E1h sequence and bit 1 an E0h prefix pending; bit 2 right ctrl, 3 right alt).
uint8_t BiosShiftFlags();
uint8_t BiosKeyboardStatus();

// The previous keyboard handler: reads the data port again and keeps the BIOS state.
void BiosKeyboardPassOn();

// Back to the state at power-on: locks off, nothing held, nothing pending.
void ResetBiosKeyboard();

}  // namespace platform
