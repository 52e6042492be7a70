/*
 * Carries the program from the end of one game to the first rendered display of the next.
 * SelectGame resets the event queues, frame counter and win and lose flags, shows the title and
 * waits for a choice, then sets the campaign's start values, seeds the random numbers and begins
 * the scenario. It returns false before rendering when a quit is already requested, the player
 * leaves at the title or the scenario does not begin. kSpecialIntroRequest skips the title for one
 * start.
 */
#include "interface/game_selection.h"

#include <cstring>

#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/random.h"
#include "core/surface.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/command_line.h"
#include "interface/display_steps.h"
#include "interface/game_init.h"
#include "interface/main_loop.h"
#include "interface/program_entry.h"
#include "interface/program_messages.h"
#include "media/music_themes.h"
#include "platform/timer_service.h"
#include "world/event_queue.h"
#include "world/game_session.h"
#include "world/house_ai.h"
#include "world/scenario.h"
#include "world/scenario_start.h"

namespace {

constexpr ThemeId kTitleTheme = 35;

enum class TitleChoice { NewCampaign, Leave };

void ClearPages() {
    DrawRoutineTable.clear(HiddenPage, 0);
    DrawRoutineTable.clear(ScreenSurface, 0);
}

void DrawTitle(bool fade_in) {
    MouseHide();
    MemoryBlock work(64000);
    MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
    PictureLoad("TITLE.CPS", work, page, PicturePalette);
    std::memcpy(CurrentPalette, PicturePalette, kPaletteBytes);
    CopyHiddenPageToScreen();
    if (fade_in) {
        FadeToPalette(PicturePalette, 30, BackgroundCallback);
    } else {
        SetDisplayPalette(PicturePalette);
    }
    SelectDrawSurface(&ScreenSurface);
    MouseShow();
}

// A key press or a button press starts the campaign; Esc or the window's close leaves, and so does a
// headless run whose input has ended, since nobody could choose any more.
TitleChoice WaitForTitleChoice() {
    // Keys still queued from before the title are dropped, or one of them would count as the
    // choice.
    KeyQueueClear();
    for (;;) {
        BackgroundCallback();
        if (QuitRequested || NoInputCanCome()) return TitleChoice::Leave;
        // KeyGet is called only once KeyPeek has seen a code, so the loop keeps running the
        // callback and the quit test.
        const uint16_t code = KeyPeek() != 0 ? KeyGet() : 0;
        // Release codes are taken off the queue and ignored. Esc is compared by its low byte, so
        // bits set above it do not matter.
        if (code != 0 && (code & kKeyRelease) == 0) {
            return (code & 0xFF) == kKeyEscape ? TitleChoice::Leave : TitleChoice::NewCampaign;
        }
        platform::IdleWait();
    }
}

void FadeOutMusic() { TheThemePlayer.QueueTheme(kNoTheme); }

// Every machine starts the game's generators alike. A single game on the real clock takes its seed
// from the time of day; runs on the virtual clock seed with 0, so that they repeat.
void SeedGame() {
    uint32_t seed = 0;
    if (GameType == GameMode::Single && PlaybackOn == 0 &&
        platform::CurrentClockMode() == platform::ClockMode::Real) {
        Randomize();
        seed = static_cast<uint32_t>(LibraryRandom());
    }
    SeedRandomNumbers(seed);
}

}  // namespace

bool SelectGame(bool fade_in) {
    if (QuitRequested) return false;
    GameRunning = true;
    ResetEventQueues();
    GameFrame = 0;
    GameWinFlag = false;
    GameLoseFlag = false;
    RevealWholeMap = 0;
    ++ScenarioSetupDepth;
    TheThemePlayer.QueueTheme(kTitleTheme);
    --ScenarioSetupDepth;

    const bool intro = (SpecialOptions & kSpecialIntroRequest) != 0;
    if (!intro) {
        DrawTitle(fade_in);
        if (WaitForTitleChoice() == TitleChoice::Leave) {
            FadeOutMusic();
            FadeToPalette(BlackPalette, 30, BackgroundCallback);
            return false;
        }
    }
    ScenarioSide = 0;
    ScenarioDirection = 0;
    PlayerFaction = 0;
    ScenarioNumber = 1;
    // SeedGame reads GameType, so the mode has to be set before it is called.
    GameType = GameMode::Single;
    FadeOutMusic();

    KeyQueueClear();
    SeedGame();
    ScenarioFileName(ScenarioName, ScenarioNumber, ScenarioSide, ScenarioDirection, -1);
    // Cleared before the scenario begins, so the next call shows the title even if this start
    // fails.
    SpecialOptions &= ~kSpecialIntroRequest;
    if (!BeginScenario(ScenarioName, true)) return false;

    BackgroundCallback();
    MouseHide();
    // The screen goes black first, so the clearing of both pages is not seen.
    FadeToPalette(BlackPalette, 15, BackgroundCallback);
    ClearPages();
    MouseShow();
    SelectDrawSurface(&ScreenSurface);
    FlagDisplayRedraw(false);
    BackgroundCallback();
    DisplayRender();
    return true;
}
