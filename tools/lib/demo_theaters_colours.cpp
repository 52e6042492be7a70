#include "tools/lib/demo_theaters_colours.h"

#include <array>

#include "world/tactical_map.h"

namespace {

// One ramp of the temperate art moved onto another run of the palette: source entries
// first .. first + count - 1 spread evenly over target entries to .. to + targetCount - 1.
struct RampMove {
    uint8_t first;
    uint8_t count;
    uint8_t to;
    uint8_t targetCount;
    bool groundOnly;  // rock and road: stone buildings and concrete keep their colours
};

// Ramps of the temperate art (tools/data/palette.txt): 64-71 sand, 72-79 grass, 80-95 foliage,
// 96-111 rock, 152-156 dry earth (roads), 200-206 water; targets are other runs of the same layout.
constexpr RampMove kDesert[] = {
    {72, 8, 64, 8, false},   // grass becomes sand
    {64, 8, 192, 6, false},  // the beach a paler sand
    {80, 4, 157, 2, false},  // sun-bleached tips of the plants
    {96, 16, 48, 16, true},  // red-brown rock
};
constexpr RampMove kWinter[] = {
    {72, 8, 144, 5, false},  // snow over the fields, a cold white-grey
    {64, 8, 40, 8, false},   // grey gravel shores
    {80, 3, 144, 3, false},  // snow on the lit tops of the trees
    {96, 2, 144, 2, true},   // snow on the crests of the rock
    {152, 5, 50, 5, true},   // muddy tracks
};
constexpr RampMove kJungle[] = {
    {72, 8, 82, 8, false},  // deep wet green
    {64, 8, 50, 8, false},  // mud banks
};

using Table = std::array<uint8_t, 256>;

Table MakeTable(const RampMove* moves, size_t count, Recolour what) {
    Table table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c);
    for (size_t m = 0; m < count; ++m) {
        const RampMove& move = moves[m];
        if (move.groundOnly && what != Recolour::kGround) continue;
        for (int i = 0; i < move.count; ++i)
            table[move.first + i] = static_cast<uint8_t>(move.to + i * move.targetCount / move.count);
    }
    return table;
}

const Table& TableOf(Theater theater, Recolour what) {
    static const Table identity = MakeTable(nullptr, 0, Recolour::kGround);
    static const Table tables[3][2] = {
        {MakeTable(kDesert, std::size(kDesert), Recolour::kGround),
         MakeTable(kDesert, std::size(kDesert), Recolour::kSurface)},
        {MakeTable(kWinter, std::size(kWinter), Recolour::kGround),
         MakeTable(kWinter, std::size(kWinter), Recolour::kSurface)},
        {MakeTable(kJungle, std::size(kJungle), Recolour::kGround),
         MakeTable(kJungle, std::size(kJungle), Recolour::kSurface)},
    };
    const int kind = what == Recolour::kGround ? 0 : 1;
    switch (theater) {
        case Theater::Desert: return tables[0][kind];
        case Theater::Winter: return tables[1][kind];
        case Theater::Jungle: return tables[2][kind];
        default: return identity;
    }
}

int TheaterIndex(Theater theater) {
    const int index = static_cast<int>(theater);
    return index >= 0 && index < 4 ? index : 2;
}

}  // namespace

const char* TheaterArchiveName(Theater theater) { return TheaterTable[TheaterIndex(theater)].archive; }

const char* TheaterFileExtension(Theater theater) { return TheaterTable[TheaterIndex(theater)].extension; }

char TheaterTableLetter(Theater theater) { return TheaterTable[TheaterIndex(theater)].archive[0]; }

Theater TheaterOfMember(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return Theater::None;
    const std::string base = name.substr(0, dot), extension = name.substr(dot + 1);
    for (int i = 0; i < 4; ++i) {
        const Theater theater = static_cast<Theater>(i);
        if (extension == TheaterTable[i].extension) return theater;
        if (extension == "PAL" && base == TheaterTable[i].archive) return theater;
        if (extension == "MRF" && !base.empty() && base[0] == TheaterTableLetter(theater)) return theater;
    }
    return Theater::None;
}

uint8_t TheaterColour(Theater theater, Recolour what, uint8_t colour) {
    return TableOf(theater, what)[colour];
}

void RecolourForTheater(Canvas& picture, Theater theater, Recolour what) {
    const Table& table = TableOf(theater, what);
    for (uint8_t& pixel : picture.Pixels()) pixel = table[pixel];
}
