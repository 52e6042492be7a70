#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_set.h"
#include "tools/lib/draw_model.h"

// The shapes of everything that stands, drives, flies or bursts on the battlefield: buildings,
// infantry, vehicles, aircraft, projectiles and effects, each with its sidebar icon. Every family has
// its own generator file (demo_buildings, demo_infantry, demo_vehicles, demo_effects); this header
// holds what they share.

// Ramps of the palette the object art uses besides the general ones.
namespace object_ramps {
constexpr Ramp kSideLight{176, 8, 1};  // the side colours a house remap changes, bright to dark
constexpr Ramp kSideDark{184, 8, 1};
constexpr Ramp kConcrete{96, 16, 1};
constexpr Ramp kFire{233, 7, 1};   // yellow-white to brown-orange
constexpr Ramp kOrange{24, 8, 1};  // orange to dark brown
constexpr Ramp kSkin{207, 9, 1};
constexpr Ramp kDarkRed{216, 8, 1};
constexpr Ramp kBone{224, 8, 1};
constexpr Ramp kPaleSand{192, 6, 1};
constexpr Ramp kOlive{80, 16, 1};
}  // namespace object_ramps

// A box on the ground of a picture, in the picture's own pixels: the box covers columns x0 to x1 and
// rows r0 to r1 of the ground (as the map shows it from above) and rises from height z0 to z1. The
// model's turned facings are not used: buildings stand as they are drawn.
void AddGroundBox(Model& model, int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp);
// A roof ridge along x over the same kind of box: two slopes from the eaves at z0 to the ridge at z1.
void AddGroundRoof(Model& model, int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp);
// Draws such a model into a picture (shadow in the shadow colour to the south-east).
void DrawGroundModel(Canvas& canvas, const Model& model, bool shadow = true);

// Soot, scorch marks and holes over the drawn pixels of a picture (its damaged look); `amount` 0 to
// 255 says how much of it is burnt.
void ScorchPicture(Canvas& picture, int seed, int amount);
// A heap of rubble, broken concrete and burnt beams over the rows and columns given.
void DrawRubble(Canvas& picture, int x0, int y0, int x1, int y1, int seed);

// The sidebar icon of an object: its picture scaled to fit the 32 × 24 strip cell, over a dark
// backdrop with a bevelled frame.
Canvas SidebarIcon(const Canvas& picture);

// A member's keyframe file of the frames given, or of the icon of the picture given; false when there
// is nothing to store (a name without art).
bool FramesMember(const std::vector<Canvas>& frames, DemoBytes& out, std::string& error);
bool IconMember(const Canvas& picture, DemoBytes& out, std::string& error);

// Every object shape member of the game's main archive, in the order stored.
std::vector<DemoMember> ObjectShapeMembers();

// The families' members.
std::vector<DemoMember> BuildingShapeMembers();
std::vector<DemoMember> InfantryShapeMembers();
std::vector<DemoMember> VehicleShapeMembers();
std::vector<DemoMember> EffectShapeMembers();

// Draws the objects, read back from the built game archive, below `y` on the contact sheet: every
// vehicle at 8 of its facings with its turret, the aircraft, the infantry's actions, the buildings
// with their damaged and build-up frames and the effects.
bool DrawObjectSheet(Canvas& sheet, int& y, const std::vector<DemoFile>& files, std::string& error);
