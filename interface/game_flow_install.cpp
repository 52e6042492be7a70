#include "interface/game_flow_install.h"

#include "interface/background_work.h"
#include "interface/display_steps.h"
#include "interface/game_init.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/main_loop.h"
#include "interface/program_entry.h"
#include "media/music_themes.h"
#include "media/sound_game_hooks.h"
#include "platform/process.h"
#include "world/game_event_world.h"
#include "world/scenario_start.h"
#include "world/world_hooks.h"

void InstallGameFlowServices() {
    TheWorldHooks.text = GameText;
    TheWorldHooks.background = BackgroundCallback;
    TheWorldHooks.exit_program = [](int code) {
        ShutDown();
        platform::ExitProgram(code);
    };
    TheGameEventHooks.set_game_speed = [](int32_t speed) { GameSpeed = speed; };
    ScenarioFlow.queue_theme = [](int32_t theme) { TheThemePlayer.QueueTheme(static_cast<ThemeId>(theme)); };
    ScenarioFlow.render_map = DisplayRender;
    SoundHooks.text = GameText;
    SoundHooks.effectVolume = [] { return Options.EffectVolume(); };
    SoundHooks.musicVolume = [] { return Options.ScoreVolume(); };
    SoundHooks.optionFlags = [] { return Options.Flags(); };
    ScenarioFlow.apply_game_options = [] { Options.Apply(); };
}
