#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/demo_art.h"

// Shared pieces of the battlefield art: hashed noise (the same on every machine), dithered picks
// from colour lists that are not one run of the palette, and the frame makers of the terrain
// objects, smudges and overlays.

// A hashed byte (0 to 255) of a lattice point and a seed.
int HashByte(int x, int y, int seed);
// Smooth value noise of 0 to 255 on a lattice of `cell` pixels; with a period (a multiple of the
// cell) the noise repeats every `period` pixels in both directions, so tiles cut from it join.
int ValueNoise(int x, int y, int cell, int seed, int period = 0);

// The colour of level 0 (first, lightest) to 255 (last) in a list of entries, dithered between
// neighbours.
uint8_t DitherList(std::span<const uint8_t> entries, int level, int x, int y);

// The mineral's crystal colours, lightest first.
extern const uint8_t kCrystalColours[8];

struct TerrainTypeRow;
// A terrain type's footprint in cells: the bounding box of the cells it stands on and overlaps.
void TerrainFootprint(const TerrainTypeRow& row, int& width, int& height);

// Frames of the theater's objects, each frame one canvas of the type's size.
std::vector<Canvas> TerrainObjectFrames(const std::string& type);  // trees, clumps, blossom trees
std::vector<Canvas> SmudgeFrames(const std::string& type);         // craters, scorch marks, bibs
std::vector<Canvas> MineralFrames(int variant);                    // KR1 to KR12: the 12 stages
// The overlays that look the same in every theater (concrete, walls, road, crates, flag pole).
std::vector<Canvas> OverlayFrames(const std::string& type);
// The frame counts those overlays need.
int OverlayFrameCount(const std::string& type);

// The civilian buildings V01 to V37: a main shape of the building's size with its whole, damaged
// and rubble looks (V19 and V20 to V23 also animate). The name is "V01" ... "V37".
std::vector<Canvas> CivilianFrames(const std::string& type);
// Their footprints in cells.
void CivilianSize(int number, int& width, int& height);
