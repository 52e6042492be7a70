#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/theater.h"

// The theater's palette and colour tables: read by the tactical map when a theater is loaded, and
// looked up by name by everything that draws in the theater's colours (objects, cells, overlays, the
// power bar, the radar, the sidebar).

// The ten tables in the order they are read, with their sizes.
constexpr int32_t kTheaterTableCount = 10;
extern const char* const kTheaterTableNames[kTheaterTableCount];
constexpr size_t kTheaterTableSizes[kTheaterTableCount] = {256, 256,  256, 1280, 3328,
                                                           512, 1280, 512, 256,  256};
constexpr size_t kTheaterPaletteSize = 768;

struct TheaterColours {
    std::vector<uint8_t> palette;              // 768 bytes of 6-bit colours, empty when the theater has none
    std::vector<std::vector<uint8_t>> tables;  // in kTheaterTableNames order, empty when missing
    uint8_t radar_remap[256] = {};             // toward palette colour 15 by fraction 25
    uint8_t shape_table[256] = {};             // cleared at each load
};

// The colours of the theater loaded last.
extern TheaterColours CurrentTheaterColours;

// The table file of a theater: the first letter of its file root, the table name and ".MRF"
// ("TGREEN.MRF"). Cut to fit `size`.
void TheaterTableFileName(char* out, size_t size, Theater theater, const char* table);

// Reads the theater's palette ("%s.PAL" from the archives held in memory) and its ten tables through
// the file layer, each whole at its size; a table whose file is missing or short stays empty. The
// desert's green table gets 160 at entry 196. False, with everything empty, for Theater::None.
bool ReadTheaterColours(Theater theater, TheaterColours& colours);

// The table by name ("SHADE", "UNITS", ...), null when missing.
const uint8_t* TheaterColourTable(const TheaterColours& colours, const char* name);
// The same in the current theater's colours.
const uint8_t* CurrentTheaterTable(const char* name);
