#pragma once

#include <cstdint>
#include <string>

// Presentation of the virtual VGA. In a window (SDL2) the frame is shown through the DAC, scaled by
// a whole factor (KORVALD_SCALE, 3 by default) with a 4:3 aspect, at most at the display's rate; the
// window's key and mouse events go to the event pump's sinks (platform/window_events.h). Headless
// (KORVALD_VIDEO=headless, or no display) there is no window; the frame buffer and DAC are the same,
// and the presented frame can be written as an indexed PNG (KORVALD_CAPTURE names the file).

namespace platform {

// True when no window is shown.
bool VideoHeadless();
// True while a window shows the game (and its keys and clicks can come).
bool WindowOpen();

// Registers the window's event poll with the event pump and presentation with the retrace; called
// when the game first sets a video mode. Opens the window unless headless; when a display is named but
// the window cannot open there, the program ends with exit code 1 and says why. Repeated calls do
// nothing.
void StartPresentation();

// Shows the current frame now (window only).
void PresentFrame();

// Converts an indexed frame to 32-bit pixels (0xAARRGGBB) through a six-bit DAC, starting `offset`
// bytes into the frame (the CRTC start): pixels past the frame's end show black.
void FrameToRgba(const uint8_t* frame, int width, int height, uint32_t offset, const uint8_t* dac,
                 uint32_t* out);

// Writes the frame as presented (start offset applied) with the DAC's colours as an 8-bit indexed
// PNG. False, with a message in `error`, when there is no frame or the file cannot be written.
bool CaptureFrame(const std::string& path, std::string* error = nullptr);
// The same to the file KORVALD_CAPTURE names; false when it is unset.
bool CaptureFrameOnRequest(std::string* error = nullptr);

}  // namespace platform
