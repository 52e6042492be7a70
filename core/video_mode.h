#pragma once

#include <cstdint>
#include <cstdio>

#include "core/surface.h"
#include "core/video_state.h"

// Video modes (the state they leave, read by the drawing and cursor code, is in video_state.h): VGA
// mode 13h (320 × 200, one linear 64,000-byte frame in the video window) and the
// VESA modes 100h to 10Ch, whose larger frames are reached through the 64 KB window moved from bank
// to bank. Each kind of mode installs its set of drawing routines in `DrawRoutineTable`, so that code
// drawing through the table works in both. Also the retrace waits and the screen shake.

void InstallLinearDrawSet();
void InstallVesaDrawSet();

// Sets a mode (−1: the restore mode): 1 on success or when it is already set, 0 when a VESA mode
// could not be set (the previous mode is set again).
int32_t VideoModeSet(int32_t mode);
void SetRestoreVideoMode(int32_t mode);
int32_t GetRestoreVideoMode();
// Sets the current mode again after something else changed the display.
void VideoModeReset();

// VESA steps: 0 on success, −1 on failure.
int32_t VesaControllerInfoRead();
int32_t VesaModeInfoRead(int32_t mode);
int32_t VesaModeSet(int32_t mode);
int32_t VesaModeWidth();
int32_t VesaModeHeight();
void VesaBankTableBuild();
void VesaModeInfoDump(FILE* stream);

// Retrace and shake.
int32_t DetectRetraceSense();
void WaitVerticalRetrace(int32_t sense);
void ShakeScreen(int32_t times);
