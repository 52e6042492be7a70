#pragma once

#include <cstdint>

#include "core/surface.h"

// The state of the display that the mode switch leaves behind and that the drawing, palette and cursor
// code read: the current mode and screen size, the drawing routines installed for it, and the VESA
// bank window. Setting a mode is video_mode's; this module only holds and reads the state.

// The mode last set; −1 until the first query or set.
extern int32_t CurrentVideoMode;
// The mode that VideoModeSet (−1) returns to; −1 until set.
extern int32_t RestoreVideoMode;
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
// 1 when the retrace bit of the input status register reads set more often than clear.
extern int32_t RetraceSense;

constexpr int32_t kVideoMode13 = 0x13;
constexpr int32_t kFirstVesaMode = 0x100;
constexpr int32_t kLastVesaMode = 0x10C;

// The drawing routines of the current mode, one slot each. The table is filled by the mode switch
// (video_mode), which installs the set of each kind of mode; it starts with the linear set.
using BlitRoutine = void (*)(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy,
                             int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t flags);
using ScaleRoutine = void (*)(const PixelView& source, PixelView& destination, int32_t sx, int32_t sy,
                              int32_t dx, int32_t dy, int32_t sourceWidth, int32_t sourceHeight,
                              int32_t destinationWidth, int32_t destinationHeight, int32_t transparent,
                              const uint8_t* remap);
using ClearRoutine = void (*)(PixelView& view, uint8_t colour);
using ToBufferRoutine = void (*)(const PixelView& view, int32_t x, int32_t y, int32_t w, int32_t h,
                                 uint8_t* buffer, uint32_t length);
using PutPixelRoutine = void (*)(PixelView& view, int32_t x, int32_t y, uint8_t colour);
using GetPixelRoutine = uint8_t (*)(const PixelView& view, int32_t x, int32_t y);
using FromBufferRoutine = void (*)(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* buffer,
                                   PixelView& view);
using PrintRoutine = uint8_t* (*)(PixelView& view, const char* text, int32_t x, int32_t y, uint8_t foreground,
                                  uint8_t background);

struct DrawRoutines {
    BlitRoutine blitToScreen;          // 0: buffer view to the screen view
    ScaleRoutine scaleToScreen;        // 1
    ClearRoutine clear;                // 2
    ToBufferRoutine toBuffer;          // 3: screen view to a plain buffer
    PutPixelRoutine putPixel;          // 4
    GetPixelRoutine getPixel;          // 5
    FromBufferRoutine bufferToScreen;  // 6
    BlitRoutine blitFromScreen;        // 7: screen view to a buffer view
    BlitRoutine blitScreenToScreen;    // 8
    ScaleRoutine scaleFromScreen;      // 9
    ScaleRoutine scaleScreenToScreen;  // 10
    PrintRoutine print;                // 11: the current font's text printer
};
extern DrawRoutines DrawRoutineTable;

// The cached mode; while it is −1, the BIOS's mode (not cached).
int32_t VideoModeGet();

// The VESA bank table built for the current mode.
constexpr int kVesaMaxBanks = 20;
extern uint32_t VesaBankTable[kVesaMaxBanks];
extern int32_t VesaBankCount;

// Maps the bank of a linear screen address (the frame seen as linear from the window's start) and
// returns its address in the window.
uint8_t* VesaSetBank(const uint8_t* address);
// The first linear address of the bank after the one VesaSetBank mapped last.
const uint8_t* VesaNextBankAddress();
// Forgets the mapped bank and the table (a mode left or not set); the next VesaSetBank maps again.
void VesaForgetBanks();
// Marks bank 0 as mapped after the table is built and the window set to it.
void VesaBanksMappedFirst();
