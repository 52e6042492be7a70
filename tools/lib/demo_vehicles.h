#pragma once

#include <span>
#include <string>
#include <vector>

#include "tools/lib/draw_canvas.h"

// The shapes of the ground vehicles, boats, dinosaurs and aircraft, with their turrets, dishes,
// rotors and the gunboat's wake.

struct VehicleArt {
    const char* name;
    int size;     // frames are size × size pixels
    bool turret;  // turret frames follow the 32 body frames
    bool icon;    // buildable: it has a sidebar icon
};
std::span<const VehicleArt> VehicleArtTable();

// Every frame of "NAME.SHP" in the layout the game's drawing reads: the body at 32 facings counter-
// clockwise from north, then the turret, dish, harvesting or door frames the type has.
std::vector<Canvas> VehicleFrames(const std::string& name);
// The vehicle as its sidebar icon shows it.
Canvas VehiclePicture(const std::string& name);
// The aircraft bodies (TRAN, A10, HELI, C17, ORCA), the rotors (LROTOR, RROTOR) and the wake (WAKE).
std::vector<Canvas> AircraftFrames(const std::string& name);
