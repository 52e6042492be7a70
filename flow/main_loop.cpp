#include "flow/main_loop.h"

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "flow/key_commands.h"
#include "interface/background_work.h"
#include "interface/check_log.h"
#include "interface/computer_taunts.h"
#include "interface/cursor_layer.h"
#include "interface/display_steps.h"
#include "interface/message_list.h"
#include "interface/mission_score.h"
#include "interface/recording.h"
#include "interface/run_files.h"
#include "interface/scripted_result.h"
#include "media/music_themes.h"
#include "media/sound_system.h"
#include "multiplayer/network_setup_screens.h"
#include "multiplayer/serial_setup_screens.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/house.h"
#include "world/logic_pass.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr int32_t kPulseTicks = 7;
constexpr int32_t kRotationTicks = 15;
constexpr int kPulseColour = 255;
constexpr int kRotationFirst = 32;
constexpr int kRotationLast = 38;

PaletteCycle& Cycle = TheFrontEndRun.palette_cycle;

void OnWindowEvent(const platform::WindowEvent& event) {
    if (event.kind == platform::WindowEventKind::Quit) QuitRequested = true;
}

// Clears the three end flags and hides the help text, which would stay over the sequence's screens.
void ClearEndFlags() {
    GameWinFlag = false;
    GameLoseFlag = false;
    RestartRequested = false;
    MapDisplay().ShowHelp(nullptr, 0, 0, 0, false);
}

// The world's win, lose and restart sequences, as the side AI or the options menu asked for the end
// of the mission. Only the first of the three runs; each clears all three.
void RunEndSequences() {
    if (GameWinFlag) {
        ClearEndFlags();
        DoWinSequence();
    }
    if (GameLoseFlag) {
        ClearEndFlags();
        DoLoseSequence();
    }
    if (RestartRequested) {
        ClearEndFlags();
        AskRestartMission();
    }
}

}  // namespace

void InputAndRender() {
    int32_t key = 0;
    int32_t x = 0;
    int32_t y = 0;
    DisplayInput(key, x, y);
    if (key != 0) ProcessKey(key);
    DisplayRender();
}

void ListenForQuit() { platform::AddWindowEventSink(OnWindowEvent); }

void EndRunningGameSession() {
    if (!GameSessionRunning) return;
    GameSessionRunning = false;
    if (GameType == GameMode::Ipx) EndNetworkGame();
    if (GameType == GameMode::Modem || GameType == GameMode::NullModem) EndSerialGame();
}

void ResetPaletteCycle() {
    Cycle.pulse.Set(0, false);
    Cycle.rotation.Set(0, false);
    Cycle.rising = false;
}

void CyclePalette() {
    if (CurrentPalette == nullptr) return;
    bool changed = false;
    if (Cycle.pulse.TimeLeft() == 0) {
        Cycle.pulse.Set(kPulseTicks, true);
        uint8_t* rgb = CurrentPalette + kPulseColour * 3;
        const int step = Cycle.rising ? 5 : -5;
        int value[3];
        for (int i = 0; i < 3; ++i) value[i] = rgb[i] + step;
        // Only blue decides when the pulse turns.
        if (Cycle.rising && value[2] > 63) {
            value[0] = value[1] = value[2] = 63;
            Cycle.rising = false;
        } else if (!Cycle.rising && value[2] < 16) {
            value[0] = value[1] = value[2] = 16;
            Cycle.rising = true;
        }
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(value[i] < 0 ? 0 : value[i]);
        changed = true;
    }
    if (Cycle.rotation.TimeLeft() == 0) {
        Cycle.rotation.Set(kRotationTicks, true);
        uint8_t* first = CurrentPalette + kRotationFirst * 3;
        uint8_t last[3] = {first[18], first[19], first[20]};
        for (int i = (kRotationLast - kRotationFirst) * 3 - 1; i >= 0; --i) first[i + 3] = first[i];
        first[0] = last[0];
        first[1] = last[1];
        first[2] = last[2];
        changed = true;
    }
    if (changed) SetDisplayPalette(CurrentPalette);
}

void WaitForFrameEnd() {
    while (FrameTickCountdown.TimeLeft() > 0) {
        CyclePalette();
        BackgroundCallback();
        // A playback takes no input here: a key waits for the frame step, which ends the playback.
        if (DialogRequest == 0 && PlaybackOn == 0) InputAndRender();
        // Nothing else runs until the next timer tick or window event.
        platform::IdleWait();
    }
    CyclePalette();
    BackgroundCallback();
}

bool MainLoop() {
    if (SoundCardId != 0 && static_cast<uint8_t>(TheThemePlayer.CurrentTheme()) == kNoTheme) {
        TheThemePlayer.QueueTheme(kNextTheme);
    }
    FrameTickCountdown.Set(GameSpeed, true);
    if (PlaybackOn == 0 && DialogRequest == 0) InputAndRender();
    if (PlaybackOn != 0) {
        ReplayViewAndSelection();
    } else {
        RecordViewAndSelection();
    }

    SortLayerPass(DisplayLayers[0]);
    RunLogicPass(ObjectLogicList);
    // Lines that time out leave a gap over the view: the whole screen is drawn afresh.
    if (TheMessageList.Expire()) {
        ViewClear(HiddenPage, 0);
        FlagDisplayRedraw(true);
    }
    ProcessEventQueue();
    BackgroundCallback();
    if (StartGraceFrames > 0) --StartGraceFrames;
    CountMissionScoreFrame();
    ApplyScriptedMissionResult();
    RunEndSequences();
    ++GameFrame;
    WriteFrameCheck();
    if (IsMultiplayer() && MultiplayerAIPlayers && TauntRandom(0, 10000) == 1) SendComputerTaunt();

    WaitForFrameEnd();
    if (QuitRequested) GameRunning = false;
    return !GameRunning;
}
