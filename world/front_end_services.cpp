#include "world/front_end_services.h"

namespace {

void NoDisplayChange(DisplayPart) {}
bool VoicesAlwaysOn() { return true; }
bool No() { return false; }
void NoSidebarEntry(int32_t, int32_t) {}
void NoFactoryEntry(int32_t, int32_t, int32_t) {}
void NoSidebarChange(int32_t) {}
void NoShake(int32_t) {}
void Nothing() {}
void NoFade(PaletteFade, int32_t) {}
int32_t UnscaledDelay(int32_t frames) { return frames; }

constexpr FrontEndServices kNullServices = {
    .display_changed = NoDisplayChange,
    .voices_on = VoicesAlwaysOn,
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
    Take(Installed.voices_on, services.voices_on, kNullServices.voices_on);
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
}
