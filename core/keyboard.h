#pragma once

#include <cstdint>

#include "core/input_state_block.h"

// The keyboard handler and the key queue. The handler turns each scan-code byte from the keyboard
// controller into a `KeyCode`, keeps the keys-down map and appends the codes to a ring of 16-bit
// entries; the mouse puts its button codes into the same ring, each followed by the pointer's x and
// y. The main program empties the ring with the readers below, which pump the window events first.

// KeyCode: key number in bits 0-7 and these bits.
constexpr uint16_t kKeyShift = 0x100;
constexpr uint16_t kKeyCtrl = 0x200;
constexpr uint16_t kKeyAlt = 0x400;
constexpr uint16_t kKeyRelease = 0x800;
constexpr uint16_t kKeyNoCharacter = 0x8000;

// Key numbers with a meaning of their own in the queue.
constexpr uint8_t kKeyLeftButton = 65;
constexpr uint8_t kKeyRightButton = 66;
constexpr uint8_t kKeyPointerMove = 45;  // never queued
constexpr uint8_t kKeyEscape = 110;
constexpr uint8_t kKeyUnknown = 127;
constexpr uint8_t kKeyAcknowledge = 128;

// Key numbers of the keys the game reads by name: the key positions of the 101-key keyboard.
constexpr uint8_t kKey1 = 2;  // the digit row runs 1 to 9, then 0
constexpr uint8_t kKey0 = 11;
constexpr uint8_t kKeyTab = 16;
constexpr uint8_t kKeyQ = 17;
constexpr uint8_t kKeyR = 20;
constexpr uint8_t kKeyA = 31;
constexpr uint8_t kKeyS = 32;
constexpr uint8_t kKeyG = 35;
constexpr uint8_t kKeyH = 36;
constexpr uint8_t kKeyEnter = 43;
constexpr uint8_t kKeyLeftShift = 44;
constexpr uint8_t kKeyX = 47;
constexpr uint8_t kKeyN = 51;
constexpr uint8_t kKeyM = 52;
constexpr uint8_t kKeyRightShift = 57;
constexpr uint8_t kKeyLeftCtrl = 58;
constexpr uint8_t kKeyLeftAlt = 60;
constexpr uint8_t kKeySpace = 61;
constexpr uint8_t kKeyRightAlt = 62;
constexpr uint8_t kKeyRightCtrl = 64;
constexpr uint8_t kKeyHome = 80;
constexpr uint8_t kKeyKeypadHome = 91;    // the keypad's 7
constexpr uint8_t kKeyKeypadLeft = 92;    // the keypad's 4
constexpr uint8_t kKeyKeypadUp = 96;      // the keypad's 8
constexpr uint8_t kKeyKeypadDown = 98;    // the keypad's 2
constexpr uint8_t kKeyKeypadRight = 102;  // the keypad's 6
constexpr uint8_t kKeyF1 = 112;           // F1 to F10 run on
constexpr uint8_t kKeyF4 = 115;
constexpr uint8_t kKeyF7 = 118;
constexpr uint8_t kKeyF10 = 121;

// Characters KeyToAscii gives for keys that type no printable one.
constexpr uint8_t kCharBackspace = 8;
constexpr uint8_t kCharEnter = 13;
constexpr uint8_t kCharEscape = 27;

// KeyboardFlags
constexpr uint32_t kKeyFlagQueueRepeats = 0x1;
constexpr uint32_t kKeyFlagDistinctExtended = 0x2;
constexpr uint32_t kKeyFlagPassAll = 0x4;
constexpr uint32_t kKeyFlagPassCtrlS = 0x8;
constexpr uint32_t kKeyFlagPassSpeedKeys = 0x10;
constexpr uint32_t kKeyFlagPassCtrlC = 0x20;
constexpr uint32_t kKeyFlagPassScrollLock = 0x40;
constexpr uint32_t kKeyFlagPassPause = 0x80;
constexpr uint32_t kKeyFlagPassCtrlBreak = 0x100;
constexpr uint32_t kKeyFlagKeypadNavigation = 0x200;
constexpr uint32_t kKeyFlagPassTaskKeys = 0x400;
constexpr uint32_t kKeyFlagQueueReleases = 0x800;
constexpr uint32_t kKeyFlagKeyboardPointer = 0x1000;
constexpr uint32_t kKeyFlagPointerButtonKeys = 0x2000;
constexpr uint32_t kKeyFlagDebugKeys = 0x4000;

// The block's state at installation.
extern const InputStateBlock KeyboardBlockImage;

// Copies the image into the block, seeds it from the BIOS keyboard data and connects the handler to
// the keyboard controller; does nothing when already installed.
void KeyboardInstall(const InputStateBlock& image);
// Disconnects the handler; true when everything was restored.
bool KeyboardRemove();
bool KeyboardInstalled();
// What runs after the keyboard pointer moved the pointer, so that a drawn cursor follows it: the
// mouse sets it while it is installed (null: nothing).
void SetPointerMovedHook(void (*hook)());

// The keyboard interrupt: handles the byte in the controller's data port.
void KeyboardInterrupt();

// Puts a code into the ring as both handlers and the mouse event handler do; a code with key number
// 45, 65 or 66 is followed by the queued pointer position.
void KeyQueuePut(uint16_t code);

uint16_t KeyPeek();
uint16_t KeyGet();
uint16_t KeyToAscii(uint16_t code);
uint16_t KeyPeekAscii();
uint16_t KeyGetAscii();
uint32_t KeyFlagsSet(uint32_t bits);
uint32_t KeyFlagsClear(uint32_t bits);
void KeyQueueClear();
bool KeyIsDown(uint16_t code);

// The lock states as a character reader last saw them (bit 0 caps lock, bit 1 num lock).
extern uint16_t KeyLockState;
// The position that followed the last mouse button entry taken with KeyGet.
extern int32_t MouseClickX;
extern int32_t MouseClickY;
