#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/object_type.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/house_hooks.h"

namespace {}  // namespace

void InstallHouseHooks() {
    HouseHooks.ion_blast = IonBlast;
    HouseHooks.launch_from_temple = LaunchFromTemple;
}
