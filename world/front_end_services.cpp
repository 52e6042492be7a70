#include "world/front_end_services.h"

namespace {

void NoDisplayChange(DisplayPart) {}
bool No() { return false; }
void NoSidebarEntry(int32_t, int32_t) {}
void NoFactoryEntry(int32_t, int32_t, int32_t) {}
void NoSidebarChange(int32_t) {}
void NoShake(int32_t) {}
void Nothing() {}
void NoFade(PaletteFade, int32_t) {}
int32_t UnscaledDelay(int32_t frames) { return frames; }

const char* NoText(int32_t) { return ""; }
int32_t FirstButton(int32_t, int32_t, int32_t) { return 0; }
void NoMessage(const char*, int32_t, int32_t, int32_t) {}
void KeepMousePosition(int32_t*, int32_t*) {}
void NoWaitBox(int32_t, bool, int32_t, int32_t) {}
void NoExit(int32_t) {}
void NoSpeedChange(int32_t) {}

void NoMovie(const char*, int32_t) {}
void NoFlag(bool) {}
void NoTicks(int32_t) {}
void NoResult(int32_t, int32_t, int32_t) {}
int32_t FirstBriefingButton(const char*, int32_t, int32_t) { return 0; }

void NoBeam(Coordinate, Coordinate) {}
bool NoPixel(Coordinate, int32_t&, int32_t&) { return false; }
void NoPath(GameObject&) {}
RadarState RadarNeverOpened() { return RadarState::NeverOpened; }
void NoRadarChange(RadarControl) {}

void NoShape(const uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t, const uint8_t*, const uint8_t*) {}
const uint8_t* NoFadeTable(const char*) { return nullptr; }
std::vector<uint8_t> NoRadarIcons(const uint8_t*, int32_t, int32_t) { return {}; }

constexpr FrontEndServices kNullServices = {
    .display_changed = NoDisplayChange,
    .sidebar_add = NoSidebarEntry,
    .sidebar_recheck = Nothing,
    .sidebar_set_factory = NoFactoryEntry,
    .sidebar_abandon = NoSidebarChange,
    .shake_screen = NoShake,
    .death_announce = No,
    .show_player_names = Nothing,
    .after_load = Nothing,
    .fade_palette = NoFade,
    .speed_scaled_delay = UnscaledDelay,

    .text = NoText,
    .message_box = FirstButton,
    .add_message = NoMessage,
    .show_hidden_page = Nothing,
    .background = Nothing,
    .play_while_waiting = Nothing,
    .escape_pressed = No,
    .key_pressed = No,
    .mouse_position = KeepMousePosition,
    .wait_box = NoWaitBox,
    .exit_program = NoExit,
    .set_game_speed = NoSpeedChange,

    .play_movie = NoMovie,
    .set_first_mission = NoFlag,
    .queue_theme = NoTicks,
    .apply_game_options = Nothing,
    .fade_to_game_palette = NoTicks,
    .set_game_palette = Nothing,
    .clear_screen = Nothing,
    .show_mouse = Nothing,
    .hide_mouse = Nothing,
    .mouse_hidden = No,
    .default_cursor = Nothing,
    .clear_keys = Nothing,
    .render_map = Nothing,
    .show_result = NoResult,
    .close_chat = Nothing,
    .mission_score_screen = Nothing,
    .multiplayer_score_screen = Nothing,
    .play_ending = NoTicks,
    .territory_map = Nothing,
    .briefing_box = FirstBriefingButton,

    .laser_beam = NoBeam,
    .coord_to_pixel = NoPixel,
    .draw_planned_path = NoPath,

    .radar_state = RadarNeverOpened,
    .radar_activate = NoRadarChange,
    .sell_mode_off = Nothing,
    .special_targeting_off = Nothing,
    .enter_observer = Nothing,
    .end_multiplayer_game = NoFlag,

    .draw_shape = NoShape,
    .fade_table = NoFadeTable,
    .build_radar_icons = NoRadarIcons,
};

FrontEndServices Installed = kNullServices;

// An entry given as null keeps its null form.
template <typename Entry>
void Take(Entry& installed, Entry given, Entry null_form) {
    installed = given != nullptr ? given : null_form;
}

}  // namespace

const FrontEndServices& FrontEnd() { return Installed; }

const FrontEndServices& NullFrontEndServices() { return kNullServices; }

void InstallFrontEndServices(const FrontEndServices& services) {
    Take(Installed.display_changed, services.display_changed, kNullServices.display_changed);
    Take(Installed.sidebar_add, services.sidebar_add, kNullServices.sidebar_add);
    Take(Installed.sidebar_recheck, services.sidebar_recheck, kNullServices.sidebar_recheck);
    Take(Installed.sidebar_set_factory, services.sidebar_set_factory, kNullServices.sidebar_set_factory);
    Take(Installed.sidebar_abandon, services.sidebar_abandon, kNullServices.sidebar_abandon);
    Take(Installed.shake_screen, services.shake_screen, kNullServices.shake_screen);
    Take(Installed.death_announce, services.death_announce, kNullServices.death_announce);
    Take(Installed.show_player_names, services.show_player_names, kNullServices.show_player_names);
    Take(Installed.after_load, services.after_load, kNullServices.after_load);
    Take(Installed.fade_palette, services.fade_palette, kNullServices.fade_palette);
    Take(Installed.speed_scaled_delay, services.speed_scaled_delay, kNullServices.speed_scaled_delay);

    Take(Installed.text, services.text, kNullServices.text);
    Take(Installed.message_box, services.message_box, kNullServices.message_box);
    Take(Installed.add_message, services.add_message, kNullServices.add_message);
    Take(Installed.show_hidden_page, services.show_hidden_page, kNullServices.show_hidden_page);
    Take(Installed.background, services.background, kNullServices.background);
    Take(Installed.play_while_waiting, services.play_while_waiting, kNullServices.play_while_waiting);
    Take(Installed.escape_pressed, services.escape_pressed, kNullServices.escape_pressed);
    Take(Installed.key_pressed, services.key_pressed, kNullServices.key_pressed);
    Take(Installed.mouse_position, services.mouse_position, kNullServices.mouse_position);
    Take(Installed.wait_box, services.wait_box, kNullServices.wait_box);
    Take(Installed.exit_program, services.exit_program, kNullServices.exit_program);
    Take(Installed.set_game_speed, services.set_game_speed, kNullServices.set_game_speed);

    Take(Installed.play_movie, services.play_movie, kNullServices.play_movie);
    Take(Installed.set_first_mission, services.set_first_mission, kNullServices.set_first_mission);
    Take(Installed.queue_theme, services.queue_theme, kNullServices.queue_theme);
    Take(Installed.apply_game_options, services.apply_game_options, kNullServices.apply_game_options);
    Take(Installed.fade_to_game_palette, services.fade_to_game_palette, kNullServices.fade_to_game_palette);
    Take(Installed.set_game_palette, services.set_game_palette, kNullServices.set_game_palette);
    Take(Installed.clear_screen, services.clear_screen, kNullServices.clear_screen);
    Take(Installed.show_mouse, services.show_mouse, kNullServices.show_mouse);
    Take(Installed.hide_mouse, services.hide_mouse, kNullServices.hide_mouse);
    Take(Installed.mouse_hidden, services.mouse_hidden, kNullServices.mouse_hidden);
    Take(Installed.default_cursor, services.default_cursor, kNullServices.default_cursor);
    Take(Installed.clear_keys, services.clear_keys, kNullServices.clear_keys);
    Take(Installed.render_map, services.render_map, kNullServices.render_map);
    Take(Installed.show_result, services.show_result, kNullServices.show_result);
    Take(Installed.close_chat, services.close_chat, kNullServices.close_chat);
    Take(Installed.mission_score_screen, services.mission_score_screen, kNullServices.mission_score_screen);
    Take(Installed.multiplayer_score_screen, services.multiplayer_score_screen,
         kNullServices.multiplayer_score_screen);
    Take(Installed.play_ending, services.play_ending, kNullServices.play_ending);
    Take(Installed.territory_map, services.territory_map, kNullServices.territory_map);
    Take(Installed.briefing_box, services.briefing_box, kNullServices.briefing_box);

    Take(Installed.laser_beam, services.laser_beam, kNullServices.laser_beam);
    Take(Installed.coord_to_pixel, services.coord_to_pixel, kNullServices.coord_to_pixel);
    Take(Installed.draw_planned_path, services.draw_planned_path, kNullServices.draw_planned_path);

    Take(Installed.radar_state, services.radar_state, kNullServices.radar_state);
    Take(Installed.radar_activate, services.radar_activate, kNullServices.radar_activate);
    Take(Installed.sell_mode_off, services.sell_mode_off, kNullServices.sell_mode_off);
    Take(Installed.special_targeting_off, services.special_targeting_off,
         kNullServices.special_targeting_off);
    Take(Installed.enter_observer, services.enter_observer, kNullServices.enter_observer);
    Take(Installed.end_multiplayer_game, services.end_multiplayer_game, kNullServices.end_multiplayer_game);

    Take(Installed.draw_shape, services.draw_shape, kNullServices.draw_shape);
    Take(Installed.fade_table, services.fade_table, kNullServices.fade_table);
    Take(Installed.build_radar_icons, services.build_radar_icons, kNullServices.build_radar_icons);
}
