#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_set.h"
#include "world/theater.h"

// The battlefields: the members of each theater archive (the palette, every template the theater has
// as an icon set, its trees, rocks and other terrain objects, the smudges, the mineral in its growth
// stages, the civilian buildings and the colour tables), drawn once and put into each theater's
// colours (demo_theaters_colours.h), and the overlays every theater shares, which go in the game's
// main archive.

// Pixel values that the theater's TRANS table makes translucent: 12 levels from a light haze
// (kTranslucentFirst) to a thick one, for the smoke and flash art.
constexpr uint8_t kTranslucentFirst = 241;
constexpr int kTranslucentLevels = 12;

std::vector<DemoMember> TheaterMembers(Theater theater);
// The palette "%s.PAL" of the theater the name gives: the demo set's, with the radar's clear-land
// entry (kRadarClearLand) in the colour of the theater's clear ground, the middle of its grass.
bool MakeTheaterPalette(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error);
// The overlays every theater shares and V19, the one civilian building with a single shape.
std::vector<DemoMember> SharedMapMembers();

// The image of one temperate template (its icons laid out as the template stands); empty for an
// unknown name.
Canvas TemplatePicture(const std::string& name);

// Draws every theater's art, read back from the built files, below `y` on the sheet (moving `y` on).
bool DrawTheaterSheet(Canvas& sheet, int& y, const std::vector<DemoFile>& files, std::string& error);
