#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_set.h"

// The temperate battlefield: the members of TEMPERAT.MIX (the palette, every temperate template as an
// icon set, the trees and other terrain objects, the smudges, the mineral in its growth stages, the
// civilian buildings and the colour tables) and the overlays every theater shares, which go in the
// game's main archive.

// Pixel values that the theater's TRANS table makes translucent: 12 levels from a light haze
// (kTranslucentFirst) to a thick one, for the smoke and flash art.
constexpr uint8_t kTranslucentFirst = 241;
constexpr int kTranslucentLevels = 12;

std::vector<DemoMember> TemperateMembers();
// The overlays every theater shares and V19, the one civilian building with a single shape.
std::vector<DemoMember> SharedMapMembers();

// The image of one template (its icons laid out as the template stands); empty for an unknown name.
Canvas TemplatePicture(const std::string& name);

// Draws the theater's art, read back from the built files, below `y` on the sheet (moving `y` on).
bool DrawTheaterSheet(Canvas& sheet, int& y, const std::vector<DemoFile>& files, std::string& error);
