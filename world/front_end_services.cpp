#include "world/front_end_services.h"

namespace {

void NoDisplayChange(DisplayPart) {}
bool VoicesAlwaysOn() { return true; }
void NoShake(int32_t) {}

constexpr FrontEndServices kNullServices = {NoDisplayChange, VoicesAlwaysOn, NoShake};

FrontEndServices Installed = kNullServices;

}  // namespace

const FrontEndServices& FrontEnd() { return Installed; }

const FrontEndServices& NullFrontEndServices() { return kNullServices; }

void InstallFrontEndServices(const FrontEndServices& services) {
    Installed.display_changed = services.display_changed ? services.display_changed : NoDisplayChange;
    Installed.voices_on = services.voices_on ? services.voices_on : VoicesAlwaysOn;
    Installed.shake_screen = services.shake_screen ? services.shake_screen : NoShake;
}
