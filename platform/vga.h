#pragma once

#include <cstdint>

// The virtual VGA. The game addresses video memory as the 64 KB window at A0000h: in mode 13h that
// window holds the 320 × 200 frame (64,000 bytes, one byte a pixel); in a VESA mode it shows one 64 KB
// bank of a larger frame that the card keeps behind it, moved with the window function. The DAC holds
// 256 six-bit colour entries written through an index that advances by itself; the input status
// register shows a simulated 70 Hz vertical retrace; the CRTC start address shifts the presented
// picture (screen shake). Everything here runs on the main thread.

namespace platform {

constexpr uint32_t kVideoWindowSize = 65536;
constexpr uint32_t kMode13FrameSize = 64000;
constexpr int kTextMode = 3;
constexpr int kMode13 = 0x13;

// The 64 KB window (stands for address A0000h).
uint8_t* VideoMemory();

// INT 10h function 00h: sets a BIOS mode (text mode 3, mode 13h, or any other number, which shows as
// a black screen). Clears the frame, the CRTC start and the VESA state.
void BiosSetVideoMode(int mode);
// INT 10h function 0Fh: the current BIOS mode (3 at start).
int BiosGetVideoMode();

// The VESA BIOS calls the game uses; each returns AX (004Fh on success). The emulated card offers
// the 256-colour modes 100h (640 × 400), 101h (640 × 480), 103h (800 × 600), 105h (1024 × 768) and
// 107h (1280 × 1024), with a DAC that can switch width.
constexpr uint16_t kVesaOk = 0x004F;
uint16_t VesaControllerInfo(uint8_t block[256]);        // 4F00h
uint16_t VesaModeInfo(int mode, uint8_t block[256]);    // 4F01h
uint16_t VesaSetMode(int mode);                         // 4F02h
uint16_t VesaSetDacWidth(int bits);                     // 4F08h, BL 0
uint16_t VesaSetWindow(int window, uint32_t position);  // 4F05h, BH 0: window A is 0
// The number of window moves since the last mode set (tests count bank switches with it).
uint32_t VesaWindowMoves();
// The emulated card's window granularity in KB (64 by default; tests use others).
void VesaSetGranularity(uint32_t kilobytes);

// The displayed frame: its size and pixels (for a VESA mode the whole frame, with the window's
// contents written back first). In a mode with nothing to show the size is 0 × 0.
int FrameWidth();
int FrameHeight();
const uint8_t* FramePixels();

// The DAC (ports 3C7h, 3C8h, 3C9h): six bits a component; the index advances after the blue of an
// entry, for writes and reads alike.
void DacSetWriteIndex(uint8_t index);  // port 3C8h
void DacWriteData(uint8_t value);      // port 3C9h
void DacSetReadIndex(uint8_t index);   // port 3C7h
uint8_t DacReadData();                 // port 3C9h
// The 256 entries as red, green, blue (0 to 63).
const uint8_t* DacEntries();
// Data writes to port 3C9h since start (tests count them).
uint64_t DacWriteCount();

// The input status register (port 3DAh): bit 3 is set during the vertical retrace. With a real
// retrace it follows the host clock at 70 Hz; the virtual retrace (headless) advances one step per
// read, so that waits for a retrace end without sleeping.
uint8_t InputStatus();
uint64_t InputStatusReads();
void UseVirtualRetrace(bool on);
// Called on the main thread whenever a retrace begins (the window presents from it).
using RetraceHook = void (*)();
void SetRetraceHook(RetraceHook hook);

// CRTC registers (ports 3D4h and 3D5h); 0Ch and 0Dh hold the start address.
void CrtcWrite(uint8_t reg, uint8_t value);
uint8_t CrtcRead(uint8_t reg);
// The start address as a byte offset into the frame (mode 13h counts the start in 4-byte units).
uint32_t PresentationOffset();

}  // namespace platform
