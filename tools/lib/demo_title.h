#pragma once

#include "tools/lib/demo_art.h"
#include "tools/lib/draw_model.h"

// The title picture behind the main menu and the multiplayer dialogs: a dusk sky over hills and a
// plain, two tanks of the first side, and the game's name below the menu box (which covers x 85 to 236,
// y 0 to 135).

// A tank in model units (sixteenths of a pixel), `length` pixels long, facing north, its side-colour
// parts in the side ramp.
Model TankModel(int length);

Canvas TitlePicture(const DemoContext& context);
