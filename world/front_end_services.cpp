#include "world/front_end_services.h"

namespace {

void NoDisplayChange(DisplayPart) {}
bool VoicesAlwaysOn() { return true; }
void NoShake(int32_t) {}
void Nothing() {}

constexpr FrontEndServices kNullServices = {NoDisplayChange, VoicesAlwaysOn, NoShake, Nothing, Nothing};

FrontEndServices Installed = kNullServices;

}  // namespace

const FrontEndServices& FrontEnd() { return Installed; }

const FrontEndServices& NullFrontEndServices() { return kNullServices; }

void InstallFrontEndServices(const FrontEndServices& services) {
    Installed.display_changed = services.display_changed ? services.display_changed : NoDisplayChange;
    Installed.voices_on = services.voices_on ? services.voices_on : VoicesAlwaysOn;
    Installed.shake_screen = services.shake_screen ? services.shake_screen : NoShake;
    Installed.show_player_names = services.show_player_names ? services.show_player_names : Nothing;
    Installed.after_load = services.after_load ? services.after_load : Nothing;
}
