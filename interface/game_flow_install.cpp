#include "interface/game_flow_install.h"

#include "core/draw_primitives.h"
#include "core/fatal.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/video_mode.h"
#include "interface/background_work.h"
#include "interface/battlefield_lines.h"
#include "interface/campaign_finales.h"
#include "interface/cursor_layer.h"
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
#include "interface/name_lookups.h"
#include "interface/program_entry.h"
#include "interface/shape_drawing.h"
#include "interface/territory_select.h"
#include "media/music_themes.h"
#include "media/sound_game_hooks.h"
#include "multiplayer/network_game.h"
#include "objects/anim.h"
#include "objects/combat_object.h"
#include "platform/process.h"
#include "world/front_end_services.h"
#include "world/game_event_world.h"
#include "world/game_session.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/placement_cursor.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/world_text.h"

namespace {

// A delay counted in frames at the player's game speed.
int32_t PlayerSpeedDelay(int32_t frames) {
    return frames < 0 ? frames
                      : static_cast<int32_t>(Options.SpeedScaledDelay(static_cast<uint32_t>(frames)));
}

}  // namespace

void InstallGameOptionHooks() {
    // Delays counted in frames follow the player's game speed; the options' flags reach the objects.
    FrontEndServices front_end = FrontEnd();
    front_end.speed_scaled_delay = PlayerSpeedDelay;
    InstallFrontEndServices(front_end);
}

void InstallGameFlowServices() {
    FrontEndServices front_end = NullFrontEndServices();
    front_end.queue_theme = [](int32_t theme) { TheThemePlayer.QueueTheme(static_cast<ThemeId>(theme)); };
    front_end.render_map = DisplayRender;
    // The sound engine's questions about the player's options and the texts; the simulation's answers
    // about the map and the view stay.
    SoundGameServices sound = SoundGame();
    sound.text = GameText;
    sound.effectVolume = [] { return Options.EffectVolume(); };
    sound.musicVolume = [] { return Options.ScoreVolume(); };
    sound.optionFlags = [] { return Options.Flags(); };
    InstallSoundGameServices(sound);
    front_end.apply_game_options = [] { Options.Apply(); };

    // The screen and the mouse as the scenario start and the waits use them.
    front_end.show_mouse = MouseShow;
    front_end.hide_mouse = MouseHide;
    front_end.mouse_hidden = [] { return MouseHideCount() > 0; };
    front_end.clear_keys = KeyQueueClear;
    front_end.set_game_palette = [] {
        if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
    };

    InstallGameOptionHooks();

    // The radar and the mouse cursor of the battle screen.
    front_end.default_cursor = [] { MapDisplay().RevertCursorShape(); };

    // The battle screen's placement cursor is the one whose pending placement the sides end.
    SetActivePlacementCursor(MapDisplay().Placement());

    // The movies of a mission and the finales of the campaigns.
    // A scenario names "x" for no movie: a movie that is not there plays nothing, and the screen is
    // left as it is.
    front_end.play_movie = [](const char* name, int32_t theme) {
        if (MovieAvailable(name)) {
            PlayMovie(name, theme);
        } else {
            // The screen made ready for a movie that is not there is not ready for a later one: the
            // second faction's first briefing, missing, would leave the next mission's drawn over
            // the territory map.
            MovieScreenReady = 0;
        }
    };
    // The briefing of a campaign's first mission follows the side choice, which left the screen dark.
    front_end.set_first_mission = [](bool first) {
        if (first) MovieScreenReady = 1;
    };
    front_end.play_ending = [](int32_t faction) {
        if (faction == 0) {
            PlayKelEnding();
        } else {
            PlayZurEnding();
        }
    };

    // The screens between missions.
    front_end.show_result = ShowMissionResult;
    front_end.mission_score_screen = ShowMissionScore;
    front_end.multiplayer_score_screen = ShowMultiplayerScore;
    front_end.territory_map = TerritorySelectScreen;

    // The scenario start's screen steps, its briefing box and the chat line a start closes.
    front_end.fade_to_game_palette = [](int32_t ticks) {
        FadeToPalette(CurrentPalette, ticks, BackgroundCallback);
    };
    front_end.clear_screen = [] {
        DrawRoutineTable.clear(HiddenPage, 0);
        DrawRoutineTable.clear(ScreenSurface, 0);
    };
    front_end.close_chat = [] { TheMessageList.CloseEdit(); };
    front_end.briefing_box = [](const char* briefing, int32_t button1, int32_t button2) {
        int32_t caption = 0;
        return MessageBoxTextIds(caption, briefing, button1, button2);
    };

    // The simulation's notices to the screen above it.
    front_end.display_changed = [](DisplayPart part) {
        switch (part) {
            case DisplayPart::PowerBar: MapDisplay().FlagPowerRedraw(); break;
            case DisplayPart::Strips: MapDisplay().FlagSidebarRedraw(); break;
            case DisplayPart::TabBar: MapDisplay().FlagTabRedraw(); break;
            case DisplayPart::TacticalMap: FlagDisplayRedraw(false); break;
            case DisplayPart::Radar:
                // The radar's list of players shows their kills: it is drawn again while shown.
                FlagDisplayRedraw(false);
                if (MapDisplay().IsPlayerNamesMode()) MapDisplay().SetPlayerNamesMode(true);
                break;
            case DisplayPart::WholeScreen: FlagDisplayRedraw(true); break;
        }
    };
    front_end.sidebar_add = [](int32_t id, int32_t kind) { MapDisplay().AddToStrip(id, kind); };
    front_end.sidebar_recheck = [] { MapDisplay().RecheckStrips(); };
    front_end.sidebar_set_factory = [](int32_t id, int32_t kind, int32_t factory) {
        MapDisplay().SetFactory(id, kind, factory);
    };
    front_end.sidebar_abandon = [](int32_t kind) {
        const int32_t slot = ProductionSlotOf(kind);
        if (PlayerHouse != nullptr && slot >= 0) MapDisplay().AbandonFactory(PlayerHouse->slots[slot], kind);
    };
    front_end.shake_screen = ShakeScreen;
    front_end.death_announce = [] { return Options.IsDeathAnnounce(); };
    front_end.show_player_names = [] { MapDisplay().SetPlayerNamesMode(true); };
    front_end.after_load = [] {
        MapDisplay().ResetButtons();
        MapDisplay().Placement().ResumePendingPlacement();
        FlagDisplayRedraw(true);
    };

    // The objects' calls upward.
    // A flash of a nuclear blast or an ion strike fades the screen to white and back.
    front_end.fade_palette = [](PaletteFade fade, int32_t ticks) {
        FadeToPalette(fade == PaletteFade::ToWhite ? WhitePalette : CurrentPalette, ticks,
                      BackgroundCallback);
    };
    // Delays counted in frames follow the player's game speed.
    front_end.speed_scaled_delay = PlayerSpeedDelay;

    // The frame step's waits, boxes and messages, its game speed and its way out of the program.
    front_end.text = GameText;
    // The world's questions (the lost mission's restart among them) in the game's message box.
    front_end.message_box = [](int32_t text, int32_t button1, int32_t button2) {
        int32_t caption = 0;
        return MessageBoxById(caption, text, button1, button2);
    };
    // The world's messages (alliances, players leaving, chat) go to the on-screen message list.
    front_end.add_message = [](const char* text, int32_t colour, int32_t style, int32_t ticks) {
        TheMessageList.AddMessage(text, colour, static_cast<uint32_t>(style), ticks);
    };
    front_end.show_hidden_page = CopyHiddenPageToScreen;
    front_end.background = BackgroundCallback;
    // The network game's waits play on beneath the lockstep's waiting box.
    front_end.play_while_waiting = [] {
        int32_t key = 0, x = 0, y = 0;
        DisplayInput(key, x, y);
        DisplayRender();
    };
    front_end.escape_pressed = [] {
        if (KeyPeek() == 0 || (KeyPeek() & 0xFF) != kKeyEscape) return false;
        KeyGet();
        return true;
    };
    // A key pressed during a playback ends it; the key is taken.
    front_end.key_pressed = [] {
        if (KeyPeek() == 0) return false;
        KeyGet();
        return true;
    };
    front_end.mouse_position = [](int32_t* x, int32_t* y) {
        *x = MouseX();
        *y = MouseY();
    };
    front_end.wait_box = [](int32_t mode, bool draw, int32_t slowest, int32_t seconds) {
        NetWaitMessageForLockstep(mode, draw, slowest, seconds);
    };
    front_end.exit_program = [](int32_t code) {
        ShutDown();
        if (code != 0) ReportFatalEnd(code, nullptr);
        platform::ExitProgram(code);
    };
    front_end.set_game_speed = [](int32_t speed) { GameSpeed = speed; };

    // The objects' drawing in the tactical view, and the obelisk's beam over it.
    front_end.coord_to_pixel = TacticalViewPixel;
    front_end.laser_beam = DrawLaserBeam;

    // The sides' calls upward: the radar, the battlefield's modes, the defeated player's view of the
    // whole map and the end of a multiplayer game (through the win or lose sequence of the next
    // frame).
    front_end.radar_state = [] {
        const RadarMap& radar = MapDisplay();
        if (radar.RadarFlags() & (RadarMap::kRadarPresent | RadarMap::kRadarClosing))
            return RadarState::Shown;
        return (radar.RadarFlags() & RadarMap::kRadarOpenedOnce) != 0 ? RadarState::Closed
                                                                      : RadarState::NeverOpened;
    };
    front_end.radar_activate = [](RadarControl control) {
        MapDisplay().RadarMap::Activate(static_cast<int32_t>(control));
    };
    front_end.sell_mode_off = [] { MapDisplay().SetSellMode(0); };
    front_end.special_targeting_off = [] { MapDisplay().SetTargetingMode(0); };
    // The picture of the battlefield kept so far showed the shroud: it is drawn again from nothing.
    front_end.enter_observer = [] { DrawRoutineTable.clear(HiddenPage, 0); };
    front_end.end_multiplayer_game = EndMultiplayerGame;

    // The map's drawing: shapes, the theater's fade tables and the radar's icons.
    FillMapDrawingServices(front_end);
    front_end.build_radar_icons = BuildRadarIcons;
    InstallFrontEndServices(front_end);
}

void InstallGameServices() {
    InstallGameWorld(GameDisplayChain());
    InstallMapDisplay();
    InstallGameFlowServices();
}
