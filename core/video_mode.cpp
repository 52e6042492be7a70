/*
 * Switches the display between BIOS and VESA modes and keeps the screen size and the drawing table
 * in step. VideoModeSet drives the switch: for a VESA mode it reads the controller block, then
 * VesaModeSet reads the mode block, sets the mode and builds the bank table. The order matters,
 * since the later steps work from the bytes kept in controllerInfo and modeInfo. A failed VESA
 * switch drops that state and goes back to the previous mode. The retrace and shake routines stand
 * apart and poll the input status register.
 */
#include "core/video_mode.h"

#include <cstring>

#include "core/byte_order.h"
#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/scale_blit.h"
#include "core/timer.h"
#include "core/vesa_draw.h"
#include "platform/timer_service.h"
#include "platform/vga.h"
#include "platform/window.h"

// In the linear set the screen is an ordinary view, so one blitter fills slots 0, 7 and 8 and one
// scaler fills slots 1, 9 and 10.
DrawRoutines DrawRoutineTable = {ViewBlit,       ScaleBlit,     ViewClear,    ViewToBuffer,
                                 ViewWritePixel, ViewReadPixel, BufferToView, ViewBlit,
                                 ViewBlit,       ScaleBlit,     ScaleBlit,    TextBlitter};

namespace {

uint8_t controllerInfo[256];
uint8_t modeInfo[256];
// Guards only the width and height getters, which give 0 while it is false; modeInfo itself keeps
// its old bytes.
bool modeInfoValid = false;
bool firstSet = true;

bool IsVesaMode(int32_t mode) { return mode >= kFirstVesaMode && mode <= kLastVesaMode; }

void ForgetVesaState() {
    modeInfoValid = false;
    VesaForgetBanks();
}

}  // namespace

void InstallLinearDrawSet() {
    DrawRoutineTable = {ViewBlit,     ScaleBlit, ViewClear, ViewToBuffer, ViewWritePixel, ViewReadPixel,
                        BufferToView, ViewBlit,  ViewBlit,  ScaleBlit,    ScaleBlit,      TextBlitter};
}

// The print slot takes the value VesaPrint has at this call; assigning VesaPrint later does not by
// itself change the table.
void InstallVesaDrawSet() {
    DrawRoutineTable = {VesaBlitToScreen,
                        VesaScaleToScreen,
                        VesaClear,
                        VesaToBuffer,
                        VesaPutPixel,
                        VesaGetPixel,
                        VesaBufferToScreen,
                        VesaBlitFromScreen,
                        VesaBlitScreenToScreen,
                        VesaScaleFromScreen,
                        VesaScaleScreenToScreen,
                        VesaPrint};
}

int32_t VideoModeSet(int32_t mode) {
    if (firstSet) {
        firstSet = false;
        platform::StartPresentation();
        // Must run before CurrentVideoMode is assigned: while that is still −1, VideoModeGet asks
        // the BIOS for the mode the program started in. A restore mode chosen earlier is kept.
        if (RestoreVideoMode == -1) RestoreVideoMode = VideoModeGet();
    }
    if (mode == -1) mode = RestoreVideoMode;
    if (mode == CurrentVideoMode) return 1;
    const int32_t previous = CurrentVideoMode;
    CurrentVideoMode = mode;
    if (MouseInstalled) MouseHide();
    ResetPaletteShadow();
    // Done before the new mode is set up, so going from one VESA mode to another starts with no
    // bank taken as mapped.
    if (IsVesaMode(previous)) ForgetVesaState();
    if (!IsVesaMode(mode)) {
        platform::BiosSetVideoMode(mode);
        if (mode == kVideoMode13) {
            ScreenWidth = 320;
            ScreenHeight = 200;
            InstallLinearDrawSet();
        }
    } else {
        platform::BiosSetVideoMode(kVideoMode13);
        if (VesaControllerInfoRead() != 0 || VesaModeSet(mode) != 0) {
            // VesaModeSet can fail after its mode block was read, so the block must be marked
            // invalid here. CurrentVideoMode already holds the failed mode and not the previous
            // one, which keeps the nested call from returning early as "already set". A previous
            // mode of −1 leads to the restore mode.
            ForgetVesaState();
            VideoModeSet(previous);
            return 0;
        }
        ScreenWidth = VesaModeWidth();
        ScreenHeight = VesaModeHeight();
        InstallVesaDrawSet();
    }
    if (MouseInstalled) {
        MouseReinit();
        MouseShow();
    }
    return 1;
}

void SetRestoreVideoMode(int32_t mode) { RestoreVideoMode = mode; }
int32_t GetRestoreVideoMode() { return RestoreVideoMode; }

// Repeats the hardware steps itself, because VideoModeSet returns at once when asked for the
// current mode. Screen size and drawing table are left as they are.
void VideoModeReset() {
    ResetPaletteShadow();
    if (MouseInstalled) MouseHide();
    if (IsVesaMode(CurrentVideoMode)) {
        platform::BiosSetVideoMode(kVideoMode13);
        VesaModeSet(CurrentVideoMode);
    } else {
        platform::BiosSetVideoMode(CurrentVideoMode);
    }
    if (MouseInstalled) {
        MouseReinit();
        MouseShow();
    }
}

int32_t VesaControllerInfoRead() {
    // Read into a local block first, so a failed call leaves the kept copy untouched.
    uint8_t block[256];
    if (platform::VesaControllerInfo(block) != platform::kVesaOk) return -1;
    std::memcpy(controllerInfo, block, sizeof controllerInfo);
    return 0;
}

int32_t VesaModeInfoRead(int32_t mode) {
    uint8_t block[256];
    if (platform::VesaModeInfo(mode, block) != platform::kVesaOk) return -1;
    std::memcpy(modeInfo, block, sizeof modeInfo);
    modeInfoValid = true;
    return 0;
}

int32_t VesaModeSet(int32_t mode) {
    // Bit 0 of the mode attributes tells whether the hardware supports the mode.
    if (VesaModeInfoRead(mode) != 0 || !(ReadLittle16(modeInfo) & 1)) return -1;
    uint16_t result = platform::VesaSetMode(mode);
    // Bit 0 of the capabilities at offset 10 says the DAC width can be switched; only then are 6
    // bits per colour requested. It comes from controllerInfo, so VesaControllerInfoRead has to
    // run first.
    if (result == platform::kVesaOk && (ReadLittle32(controllerInfo + 10) & 1))
        result = platform::VesaSetDacWidth(6);
    if (result != platform::kVesaOk) return -1;
    VesaBankTableBuild();
    return 0;
}

int32_t VesaModeWidth() { return modeInfoValid ? ReadLittle16(modeInfo + 18) : 0; }
int32_t VesaModeHeight() { return modeInfoValid ? ReadLittle16(modeInfo + 20) : 0; }

// Needs a valid modeInfo: without one the size is 0 and the table gets no banks.
void VesaBankTableBuild() {
    const uint32_t pixels = static_cast<uint32_t>(VesaModeWidth()) * static_cast<uint32_t>(VesaModeHeight());
    // Granularity is in KB, and 0 is taken as 64. Bank numbers count 64 KB steps while the window
    // moves in granules: with a granularity of 4, step is 16 and bank 3 is table entry 48.
    const uint32_t granularity = ReadLittle16(modeInfo + 4) ? ReadLittle16(modeInfo + 4) : 64;
    const uint32_t step = 64 / granularity;
    // Rounds up at one byte per pixel: 640 × 480 is 307,200 bytes, which needs 5 banks.
    const uint32_t banks = (pixels + 65535) / 65536;
    VesaBankCount = static_cast<int32_t>(banks < kVesaMaxBanks ? banks : kVesaMaxBanks);
    for (int32_t i = 0; i < VesaBankCount; ++i) VesaBankTable[i] = static_cast<uint32_t>(i) * step;
    // The window is really moved to 0 before bank 0 is recorded as mapped; otherwise VesaSetBank
    // would skip a switch that is still needed.
    platform::VesaSetWindow(0, 0);
    VesaBanksMappedFirst();
}

void VesaModeInfoDump(FILE* stream) {
    const auto line = [stream](const char* label, const char* format, unsigned value) {
        std::fprintf(stream, "%-31s", label);
        std::fprintf(stream, format, value);
        std::fputc('\n', stream);
    };
    line("Attributes:", "%u", ReadLittle16(modeInfo + 0));
    line("Win A Attributes:", "%u", modeInfo[2]);
    line("Win B Attributes:", "%u", modeInfo[3]);
    line("Win Granularity", "%u", ReadLittle16(modeInfo + 4));
    line("Win Size:", "%u", ReadLittle16(modeInfo + 6));
    line("Win A Segment:", "%X", ReadLittle16(modeInfo + 8));
    line("Win B Segment:", "%X", ReadLittle16(modeInfo + 10));
    line("Bytes per scan line:", "%X", ReadLittle16(modeInfo + 16));
    line("X resolution:", "%u", ReadLittle16(modeInfo + 18));
    line("Y resolution:", "%u", ReadLittle16(modeInfo + 20));
    line("X Char Size:", "%u", modeInfo[22]);
    line("Y Char Size:", "%u", modeInfo[23]);
    line("Number of planes:", "%u", modeInfo[24]);
    line("Bits per pixels:", "%u", modeInfo[25]);
    line("Number of Banks:", "%u", modeInfo[26]);
    line("Memory Model:", "%u", modeInfo[27]);
    line("Bank Size:", "%u", modeInfo[28]);
}

// Samples the retrace bit until the countdown of 15 runs out and takes the level seen more often
// as the one outside the retrace, since a retrace fills only a small part of a frame. A tie gives
// 0.
int32_t DetectRetraceSense() {
    uint16_t set = 0;
    uint16_t clear = 0;
    RetraceCountdown.Set(15, true);
    while (RetraceCountdown.TimeLeft() > 0) {
        if (platform::InputStatus() & 0x08) {
            ++set;
        } else {
            ++clear;
        }
        platform::IdleWait();
    }
    RetraceSense = set > clear ? 1 : 0;
    return RetraceSense;
}

// Given the value from DetectRetraceSense, waits for the usual level to end and then to return, so
// it comes back just after a retrace. A call made during a retrace returns at the end of that one.
void WaitVerticalRetrace(int32_t sense) {
    const uint8_t s = sense == 1 ? 0x08 : 0x00;
    while ((platform::InputStatus() & 0x08) == s) {
    }
    while ((platform::InputStatus() & 0x08) != s) {
    }
}

void ShakeScreen(int32_t times) {
    const auto retrace = [] {
        while (!(platform::InputStatus() & 0x08)) {
        }
        while (platform::InputStatus() & 0x08) {
        }
    };
    for (int32_t round = 0; round < times; ++round) {
        retrace();
        // Registers 0Ch and 0Dh are the high and low byte of the display start address: 0x0140
        // moves the picture by 320 address units. It stays so for two retraces, then the start
        // goes back to 0, so a finished shake leaves the picture in place.
        platform::CrtcWrite(0x0C, 0x01);
        platform::CrtcWrite(0x0D, 0x40);
        retrace();
        retrace();
        platform::CrtcWrite(0x0C, 0x00);
        platform::CrtcWrite(0x0D, 0x00);
    }
}
