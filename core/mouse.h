#pragma once

#include <cstddef>
#include <cstdint>

#include "core/input_state_block.h"

// The mouse: the driver's event handler keeps the pointer position, puts every button press and
// release into the key queue (followed by the position) and draws the cursor straight into video
// memory, saving the pixels under it first. The main program hides and shows the cursor around its
// own drawing (counted), or only while the cursor lies over a rectangle, and sets the cursor image
// from a shape with a hot spot. The pointer and cursor state live in the `InputStateBlock`.

constexpr uint16_t kRegionHidden = 0x4000;  // the region hid the cursor
constexpr uint16_t kRegionActive = 0x8000;

// True between a successful MouseInstall and MouseRemove.
extern bool MouseInstalled;

// Needs the keyboard installed and a mouse driver; sets up cursor buffers for images up to
// maxWidth × maxHeight. The cursor starts hidden (hide count 1).
bool MouseInstall(int32_t maxWidth, int32_t maxHeight, int32_t unused1 = 0, int32_t unused2 = 0);
// Sets the cursor up again for the current video mode: pointer to the centre, hidden, driver ranges.
void MouseReinit();
void MouseRemove();

// The pointer position in screen pixels (input is pumped first).
int32_t MouseX();
int32_t MouseY();
uint32_t MouseHideCount();

void MouseHide();
void MouseShow();
// Hides the cursor only while it lies over the rectangle (widened by the cursor's extent); nests.
void MouseHideInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MouseShowInRect();

// Makes the shape (of `shapeSize` bytes) the cursor with the given hot spot and returns the previous
// shape. A null shape, the shape already set or a disabled handler change nothing. A shape larger
// than the installed maximum, or one that does not unpack, is refused: the old image stays.
const uint8_t* MouseSetShape(int32_t hotX, int32_t hotY, const uint8_t* shape, size_t shapeSize);
// The scratch buffer that compressed cursor shapes are unpacked into (shared with other code).
void MouseSetScratch(uint8_t* buffer, size_t size);
uint8_t MouseHandlerDisabled();

// The driver's event handler (events, buttons held, driver x and y).
void MouseEventHandler(uint16_t events, uint16_t buttons, int16_t x, int16_t y);
// Moves a drawn cursor to the pointer position, as the handler does after a movement (the keyboard
// pointer calls it).
void MouseFollowPointer();
