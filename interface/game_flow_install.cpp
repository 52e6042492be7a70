#include "interface/game_flow_install.h"

#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "interface/background_work.h"
#include "interface/campaign_finales.h"
#include "interface/display_steps.h"
#include "interface/game_init.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/main_loop.h"
#include "interface/message_box.h"
#include "interface/message_list.h"
#include "interface/mission_score.h"
#include "interface/movie_calls.h"
#include "interface/multiplayer_score.h"
#include "interface/program_entry.h"
#include "interface/shape_drawing.h"
#include "interface/territory_select.h"
#include "media/music_themes.h"
#include "media/sound_game_hooks.h"
#include "objects/building_hooks.h"
#include "objects/mobile_object.h"
#include "platform/process.h"
#include "world/game_event_world.h"
#include "world/house_hooks.h"
#include "world/map_hooks.h"
#include "world/scenario_start.h"
#include "world/world_hooks.h"

void InstallGameOptionHooks() {
    // Delays counted in frames follow the player's game speed; the options' flags reach the objects.
    const auto scaled = [](int32_t frames) {
        return frames < 0 ? frames
                          : static_cast<int32_t>(Options.SpeedScaledDelay(static_cast<uint32_t>(frames)));
    };
    MapHooks.speedScaledDelay = scaled;
    BuildingHooks.speed_scaled_delay = scaled;
    MobileHooks.options_flags = [] { return static_cast<uint8_t>(Options.Flags()); };
}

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

    // The screen and the mouse as the scenario start and the waits use them.
    TheWorldHooks.redraw = FlagDisplayRedraw;
    TheWorldHooks.show_hidden_page = CopyHiddenPageToScreen;
    TheWorldHooks.show_mouse = MouseShow;
    TheWorldHooks.mouse_position = [](int32_t* x, int32_t* y) {
        *x = MouseX();
        *y = MouseY();
    };
    ScenarioFlow.show_mouse = MouseShow;
    ScenarioFlow.hide_mouse = MouseHide;
    ScenarioFlow.mouse_hidden = [] { return MouseHideCount() > 0; };
    ScenarioFlow.clear_keys = KeyQueueClear;
    ScenarioFlow.set_game_palette = [] {
        if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
    };

    InstallGameOptionHooks();
    MapHooks.buildRadarIcons = BuildRadarIcons;

    // The world's messages (alliances, players leaving, chat) go to the on-screen message list; the
    // sides' messages are texts of the strings file with a name or two put in.
    TheWorldHooks.add_message = [](const char* text, int colour, int style, int ticks) {
        TheMessageList.AddMessage(text, colour, static_cast<uint32_t>(style), ticks);
    };
    HouseHooks.add_message = [](int32_t text, const char* first, const char* second, int32_t colour,
                                int32_t style, int32_t ticks) {
        const char* const names[2] = {first != nullptr ? first : "", second != nullptr ? second : ""};
        char line[MessageList::kSlotSize];
        FormatDataText(line, sizeof line, GameText(text), names, 2, nullptr, 0);
        TheMessageList.AddMessage(line, colour, static_cast<uint32_t>(style), ticks);
    };
    HouseHooks.request_redraw = FlagDisplayRedraw;

    // A key pressed during a playback ends it; the key is taken.
    TheWorldHooks.key_pressed = [] {
        if (KeyPeek() == 0) return false;
        KeyGet();
        return true;
    };

    // The movies of a mission and the finales of the campaigns.
    // A scenario names "x" for no movie: a movie that is not there plays nothing, and the screen is
    // left as it is.
    ScenarioFlow.play_movie = [](const char* name, int32_t theme) {
        if (MovieAvailable(name)) PlayMovie(name, theme);
    };
    ScenarioFlow.play_ending = [](int32_t faction) {
        if (faction == 0) {
            PlayKelEnding();
        } else {
            PlayZurEnding();
        }
    };

    // The screens between missions.
    ScenarioFlow.show_result = ShowMissionResult;
    ScenarioFlow.mission_score_screen = ShowMissionScore;
    ScenarioFlow.multiplayer_score_screen = ShowMultiplayerScore;
    ScenarioFlow.territory_map = TerritorySelectScreen;
    // The world's questions (the lost mission's restart among them) in the game's message box.
    TheWorldHooks.message_box = [](int text, int button1, int button2) {
        int32_t caption = 0;
        return static_cast<int>(MessageBoxById(caption, text, button1, button2));
    };
}
