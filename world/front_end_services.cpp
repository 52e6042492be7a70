#include "world/front_end_services.h"

namespace {

void NoDisplayChange(DisplayChange) {}
// Shared by death_announce, escape_pressed, key_pressed and mouse_hidden, so a different answer
// here would change all four.
bool No() { return false; }
void NoSidebarEntry(int32_t, int32_t) {}
void NoFactoryEntry(int32_t, int32_t, int32_t) {}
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
// Also stands in for queue_theme and play_ending, whose argument is a theme or a faction instead
// of ticks.
void NoTicks(int32_t) {}
void NoResult(int32_t, int32_t, int32_t) {}
int32_t FirstBriefingButton(const char*, int32_t, int32_t) { return 0; }

void NoBeam(Coordinate, Coordinate) {}
// Leaves x and y unwritten, so a caller may use them only after a true result.
bool NoPixel(Coordinate, int32_t&, int32_t&) { return false; }
void NoPath(GameObject&) {}

void NoShape(const uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t, const uint8_t*, const uint8_t*) {}
const uint8_t* NoFadeTable(const char*) { return nullptr; }
std::vector<uint8_t> NoRadarIcons(const uint8_t*, int32_t, int32_t) { return {}; }

// Entries must follow the order of the struct's members. One left out still compiles but becomes a
// null pointer, which callers do not test for.
constexpr FrontEndServices kNullServices = {
    .display_changed = NoDisplayChange,
    .sidebar_add = NoSidebarEntry,
    .sidebar_set_factory = NoFactoryEntry,
    .death_announce = No,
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

    .end_multiplayer_game = NoFlag,

    .draw_shape = NoShape,
    .fade_table = NoFadeTable,
    .build_radar_icons = NoRadarIcons,
};

// Copied from a constant, so it is filled before start-up code of other files can run.
FrontEndServices Installed = kNullServices;

}  // namespace

// The reference names the live table: one kept across an install sees the new entries.
const FrontEndServices& FrontEnd() { return Installed; }

const FrontEndServices& NullFrontEndServices() { return kNullServices; }

void InstallFrontEndServices(const FrontEndServices& services) { Installed = services; }
