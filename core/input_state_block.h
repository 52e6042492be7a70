#pragma once

#include <cstdint>

// The state that the keyboard handler and the mouse event handler share with the main program: the
// key queue, the keys-down map, the lock states, the pointer position and the cursor state. The
// handlers run on the main thread whenever input is pumped, so the block needs no lock. The constant
// tables of the handlers live beside their code (core/keyboard.cpp, core/mouse.cpp).

constexpr int kKeyQueueEntries = 128;

struct InputStateBlock {
    // Keyboard
    uint32_t flags = 0x11;   // KeyboardFlags
    uint16_t breakFlag = 0;  // set by ctrl + C; nothing reads it
    uint8_t enhancedKeyboard = 0;
    uint16_t keyQueue[kKeyQueueEntries] = {};
    uint32_t head = 0;          // byte offset of the next entry to read (0 to 254)
    uint32_t tail = 0;          // byte offset of the next entry to write
    uint16_t lockStates = 0;    // bit 0 caps lock, bit 1 num lock
    uint8_t keysDown[16] = {};  // 128 bits, one per key number
    uint8_t scanLog[16] = {};   // the last 16 bytes read from the keyboard
    uint16_t passedOnCount = 0;
    uint16_t scanLogIndex = 0;
    uint8_t extendedPending = 0;
    uint8_t pauseCountdown = 0;
    uint8_t lastModifiers = 0;
    uint32_t debugBreak = 0;

    // Pointer, shared by the keyboard pointer and the mouse
    uint16_t mainSideBusy = 0;  // the main program is changing the cursor
    int32_t pointerX = 0;
    int16_t queuedX = 0;  // the position queued after a button code
    int32_t pointerY = 0;
    int16_t queuedY = 0;

    // Mouse and cursor
    uint8_t buttonState = 0;  // bit 0 left, bit 1 right
    uint8_t handlerDisabled = 0;
    uint8_t mouseEnabled = 1;
    uint16_t halveX = 0;
    uint16_t gridX = 0, gridY = 0, gridOriginX = 0, gridOriginY = 0;
    uint32_t hideCount = 0;  // 0: the cursor is drawn
    uint16_t lastDrawnX = 0, lastDrawnY = 0;
    uint16_t regionState = 0;  // low byte nesting count; 4000h hidden by the region; 8000h active
    uint32_t regionLeft = 0, regionTop = 0, regionRight = 0, regionBottom = 0;
    int32_t hotX = 0, hotY = 0;
    int32_t savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
    int32_t cursorWidth = 0, cursorHeight = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
};

// The one block, shared by core/keyboard.cpp and core/mouse.cpp.
InputStateBlock& InputBlock();
