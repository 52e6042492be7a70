#include "flow/game_flow_install.h"

#include "core/draw_primitives.h"
#include "core/fatal.h"
#include "core/keyboard.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/video_mode.h"
#include "flow/main_loop.h"
#include "interface/background_work.h"
#include "interface/battlefield_lines.h"
#include "interface/campaign_finales.h"
#include "interface/cursor_layer.h"
#include "interface/display_steps.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/message_box.h"
#include "interface/message_list.h"
#include "interface/mission_score.h"
#include "interface/movie_calls.h"
#include "interface/multiplayer_score.h"
#include "interface/name_lookups.h"
#include "interface/program_services.h"
#include "interface/run_files.h"
#include "interface/shape_drawing.h"
#include "interface/territory_select.h"
#include "interface/theater_colours.h"
#include "media/music_themes.h"
#include "media/sound_game_hooks.h"
#include "multiplayer/network_game.h"
#include "multiplayer/serial_setup_screens.h"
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

constexpr int32_t kBriefingCaption = 646;  // the briefing box's title

// A delay counted in frames at the player's game speed.
int32_t PlayerSpeedDelay(int32_t frames) {
    return frames < 0 ? frames
                      : static_cast<int32_t>(Options.SpeedScaledDelay(static_cast<uint32_t>(frames)));
}

// The radar follows whether the player's side can show it: it opens, closes, or once closed goes back
// to the picture of a radar never opened.
void FollowRadarAvailability(bool available) {
    constexpr int32_t kClose = 0;
    constexpr int32_t kOpen = 1;
    constexpr int32_t kNeverOpened = 4;
    RadarMap& radar = MapDisplay();
    if ((radar.RadarFlags() & (RadarMap::kRadarPresent | RadarMap::kRadarClosing)) != 0) {
        if (!available) radar.RadarMap::Activate(kClose);
    } else if (available) {
        radar.RadarMap::Activate(kOpen);
    } else if ((radar.RadarFlags() & RadarMap::kRadarOpenedOnce) != 0) {
        radar.RadarMap::Activate(kNeverOpened);
    }
}

// What the simulation tells the display: the front end reads the rest from the sides and the map.
void DisplayChanged(DisplayChange change) {
    switch (change.part) {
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
        case DisplayPart::Buildables: MapDisplay().RecheckStrips(); break;
        case DisplayPart::ProductionAbandoned: {
            const int32_t kind = change.detail;
            const int32_t slot = ProductionSlotOf(kind);
            if (PlayerHouse != nullptr && slot >= 0)
                MapDisplay().AbandonFactory(PlayerHouse->FactoryIndex(slot), kind);
            break;
        }
        case DisplayPart::RadarAvailability: FollowRadarAvailability(change.detail != 0); break;
        case DisplayPart::PlayerList: MapDisplay().SetPlayerNamesMode(true); break;
        case DisplayPart::GameLoaded:
            MapDisplay().ResetButtons();
            MapDisplay().Placement().ResumePendingPlacement();
            FlagDisplayRedraw(true);
            break;
        case DisplayPart::NothingToSell: MapDisplay().SetSellMode(0); break;
        case DisplayPart::SpecialWeaponFired: MapDisplay().SetTargetingMode(0); break;
        // The picture of the battlefield kept so far showed the shroud: it is drawn again from nothing.
        case DisplayPart::WholeMapRevealed: DrawRoutineTable.clear(HiddenPage, 0); break;
        case DisplayPart::Shake: ShakeScreen(change.detail); break;
    }
}

// The front end's answers to the simulation, every entry of the table in the table's order.
FrontEndServices GameFrontEndServices() {
    return {
        // The simulation's notices to the screen above it.
        .display_changed = DisplayChanged,
        .sidebar_add = [](int32_t id, int32_t kind) { MapDisplay().AddToStrip(id, kind); },
        .sidebar_set_factory = [](int32_t id, int32_t kind,
                                  int32_t factory) { MapDisplay().SetFactory(id, kind, factory); },
        .death_announce = [] { return Options.IsDeathAnnounce(); },

        // The objects' calls upward.
        // A flash of a nuclear blast or an ion strike fades the screen to white and back.
        .fade_palette =
            [](PaletteFade fade, int32_t ticks) {
                FadeToPalette(fade == PaletteFade::ToWhite ? WhitePalette : CurrentPalette, ticks,
                              BackgroundCallback);
            },
        // Delays counted in frames follow the player's game speed.
        .speed_scaled_delay = PlayerSpeedDelay,

        // The frame step's waits, boxes and messages, its game speed and its way out of the program.
        .text = GameText,
        // The world's questions (the lost mission's restart among them) in the game's message box.
        .message_box =
            [](int32_t text, int32_t button1, int32_t button2) {
                int32_t caption = kBriefingCaption;
                return MessageBoxById(caption, text, button1, button2);
            },
        // The world's messages (alliances, players leaving, chat) go to the on-screen message list.
        .add_message =
            [](const char* text, int32_t colour, int32_t style, int32_t ticks) {
                TheMessageList.AddMessage(text, colour, static_cast<uint32_t>(style), ticks);
            },
        .show_hidden_page = CopyHiddenPageToScreen,
        .background = BackgroundCallback,
        // The player plays on while the lockstep waits for the others: a key typed then is a command, or
        // goes to the chat line, as in the frame's own wait.
        .play_while_waiting = InputAndRender,
        .escape_pressed =
            [] {
                if (KeyPeek() == 0 || (KeyPeek() & 0xFF) != kKeyEscape) return false;
                KeyGet();
                return true;
            },
        // A key pressed during a playback ends it; the key is taken.
        .key_pressed =
            [] {
                if (KeyPeek() == 0) return false;
                KeyGet();
                return true;
            },
        .mouse_position =
            [](int32_t* x, int32_t* y) {
                *x = MouseX();
                *y = MouseY();
            },
        .wait_box = [](int32_t mode, bool draw, int32_t slowest,
                       int32_t seconds) { NetWaitMessageForLockstep(mode, draw, slowest, seconds); },
        .exit_program =
            [](int32_t code) {
                ShutDown();
                if (code != 0) ReportFatalEnd(code, nullptr);
                platform::ExitProgram(code);
            },
        .set_game_speed = [](int32_t speed) { GameSpeed = speed; },

        // The movies of a mission and the finales of the campaigns.
        // A scenario names "x" for no movie: a movie that is not there plays nothing, and the screen is
        // left as it is.
        .play_movie =
            [](const char* name, int32_t theme) {
                if (MovieAvailable(name)) {
                    PlayMovie(name, theme);
                } else {
                    // The screen made ready for a movie that is not there is not ready for a later one:
                    // the second faction's first briefing, missing, would leave the next mission's drawn
                    // over the territory map.
                    MovieScreenReady = 0;
                }
            },
        // The briefing of a campaign's first mission follows the side choice, which left the screen dark.
        .set_first_mission =
            [](bool first) {
                if (first) MovieScreenReady = 1;
            },
        .queue_theme = [](int32_t theme) { TheThemePlayer.QueueTheme(static_cast<ThemeId>(theme)); },
        .apply_game_options = [] { Options.Apply(); },
        // The scenario start's screen steps, its briefing box and the chat line a start closes.
        .fade_to_game_palette =
            [](int32_t ticks) { FadeToPalette(CurrentPalette, ticks, BackgroundCallback); },
        .set_game_palette =
            [] {
                if (CurrentPalette != nullptr) SetDisplayPalette(CurrentPalette);
            },
        .clear_screen =
            [] {
                DrawRoutineTable.clear(HiddenPage, 0);
                DrawRoutineTable.clear(ScreenSurface, 0);
            },
        // The screen and the mouse as the scenario start and the waits use them.
        .show_mouse = MouseShow,
        .hide_mouse = MouseHide,
        .mouse_hidden = [] { return MouseHideCount() > 0; },
        .default_cursor = [] { MapDisplay().RevertCursorShape(); },
        .clear_keys = KeyQueueClear,
        .render_map = DisplayRender,
        // The screens between missions.
        .show_result = ShowMissionResult,
        .close_chat = [] { TheMessageList.CloseEdit(); },
        .mission_score_screen = ShowMissionScore,
        .multiplayer_score_screen = ShowMultiplayerScore,
        .play_ending =
            [](int32_t faction) {
                if (faction == 0) {
                    PlayKelEnding();
                } else {
                    PlayZurEnding();
                }
            },
        .territory_map = TerritorySelectScreen,
        .briefing_box =
            [](const char* briefing, int32_t button1, int32_t button2) {
                int32_t caption = kBriefingCaption;
                return MessageBoxTextIds(caption, briefing, button1, button2);
            },

        // The objects' drawing in the tactical view, and the obelisk's beam over it.
        .laser_beam = DrawLaserBeam,
        .coord_to_pixel = TacticalViewPixel,
        .draw_planned_path = DrawPlannedPath,

        // The end of a multiplayer game, through the win or lose sequence of the next frame.
        .end_multiplayer_game = EndMultiplayerGame,

        // The map's drawing: shapes, the theater's fade tables and the radar's icons.
        .draw_shape = DrawShapeFrame,
        .fade_table = CurrentTheaterTable,
        .build_radar_icons = BuildRadarIcons,
    };
}

}  // namespace

void InstallFrontEnd(FrontEndScope scope) {
    const FrontEndServices game = GameFrontEndServices();
    if (scope == FrontEndScope::Game) {
        InstallFrontEndServices(game);
        return;
    }
    // A tool's run on the battle screen's display chain draws the map as the game does; the rest of
    // the front end (its screens, boxes, sidebar and radar) is not there, as in a game without a
    // screen.
    FrontEndServices headless = NullFrontEndServices();
    headless.coord_to_pixel = game.coord_to_pixel;
    headless.draw_planned_path = game.draw_planned_path;
    headless.draw_shape = game.draw_shape;
    headless.fade_table = game.fade_table;
    // Delays counted in frames change the game's logic: a run that plays as the game does takes them.
    if (scope == FrontEndScope::GameSpeedRun) headless.speed_scaled_delay = game.speed_scaled_delay;
    InstallFrontEndServices(headless);
}

const ProgramLoopServices& GameProgramLoopServices() {
    static constexpr ProgramLoopServices kGame = {
        .game_frame = MainLoop,
        .service_network = ServiceNetworkInBackground,
        .serial_score_keep_alive = SerialScoreScreenKeepAlive,
    };
    return kGame;
}

void InstallGameFlowServices() {
    // The sound engine's questions about the player's options and the texts; the simulation's answers
    // about the map and the view stay.
    SoundGameServices sound = SoundGame();
    sound.text = GameText;
    sound.effectVolume = [] { return Options.EffectVolume(); };
    sound.musicVolume = [] { return Options.ScoreVolume(); };
    sound.optionFlags = [] { return Options.Flags(); };
    InstallSoundGameServices(sound);

    InstallFrontEnd(FrontEndScope::Game);

    // The interface's loops run the program loop's frame and the multiplayer games' share of the waits.
    InstallProgramLoopServices(GameProgramLoopServices());

    // The battle screen's placement cursor is the one whose pending placement the sides end.
    SetActivePlacementCursor(MapDisplay().Placement());
}

void InstallGameServices() {
    InstallGameWorld(GameDisplayChain());
    InstallGameFlowServices();
}
