/*
 * Loads a theater's palette and colour tables into a TheaterColours and finds the tables by name.
 * ReadTheaterColours copies the palette from a mix entry in memory, reads the tables as files
 * through ReadTable, and then patches one table and derives the radar remap. Names and tables are
 * matched by position, so the order of loading must stay that of kTheaterTableNames. Lookups
 * return pointers into the vectors, which the next load into the same object makes invalid.
 */
#include "interface/theater_colours.h"

#include <strings.h>

#include <cstdio>

#include "core/game_file.h"
#include "core/mix_archive.h"
#include "core/palette.h"
#include "world/tactical_map.h"

const char* const kTheaterTableNames[kTheaterTableCount] = {"GREEN", "YELLOW", "RED",   "MOUSE", "TRANS",
                                                            "WHITE", "SHADOW", "UNITS", "SHADE", "LIGHT"};

TheaterColours CurrentTheaterColours;

namespace {

constexpr int32_t kDesertGreenEntry = 196;
constexpr uint8_t kDesertGreenColour = 160;
constexpr int32_t kRadarRemapColour = 15;
constexpr int32_t kRadarRemapFraction = 25;

// The whole file at its table size; empty when it is missing or shorter.
std::vector<uint8_t> ReadTable(const char* name, size_t size) {
    GameFile file(name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return {};
    std::vector<uint8_t> table(size);
    const int32_t read = file.Read(table.data(), static_cast<int32_t>(size));
    file.Close();
    // A short file is refused whole; of a longer one just the first `size` bytes are taken.
    if (read != static_cast<int32_t>(size)) return {};
    return table;
}

}  // namespace

void TheaterTableFileName(char* out, size_t size, Theater theater, const char* table) {
    const char* root = theater == Theater::None ? "" : TheaterTable[static_cast<int>(theater)].archive;
    // "%1.1s" writes exactly one character: the first letter of the root, or a blank when the root
    // is empty, as for Theater::None.
    std::snprintf(out, size, "%1.1s%s.MRF", root, table);
}

bool ReadTheaterColours(Theater theater, TheaterColours& colours) {
    colours.palette.clear();
    colours.tables.clear();
    if (theater == Theater::None) return false;
    char name[24];
    std::snprintf(name, sizeof name, "%s.PAL", TheaterTable[static_cast<int>(theater)].archive);
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (LocateMixEntry(name, &data, nullptr, nullptr, &size) && data != nullptr &&
        size >= static_cast<int32_t>(kTheaterPaletteSize)) {
        colours.palette.assign(data, data + kTheaterPaletteSize);
    }
    for (int32_t i = 0; i < kTheaterTableCount; ++i) {
        TheaterTableFileName(name, sizeof name, theater, kTheaterTableNames[i]);
        // A missing table is added as an empty vector, or all later ones would answer to the wrong
        // name.
        colours.tables.push_back(ReadTable(name, kTheaterTableSizes[i]));
    }
    std::vector<uint8_t>& green = colours.tables[0];
    if (theater == Theater::Desert && !green.empty()) green[kDesertGreenEntry] = kDesertGreenColour;
    if (!colours.palette.empty())
        MakeFadeRemap(colours.palette.data(), colours.radar_remap, kRadarRemapColour, kRadarRemapFraction);
    for (uint8_t& entry : colours.shape_table) entry = 0;
    // Success even if the palette or some tables were not found; users have to check for empty
    // ones.
    return true;
}

const uint8_t* TheaterColourTable(const TheaterColours& colours, const char* name) {
    if (name == nullptr) return nullptr;
    for (size_t i = 0; i < colours.tables.size(); ++i) {
        if (strcasecmp(kTheaterTableNames[i], name) == 0)
            return colours.tables[i].empty() ? nullptr : colours.tables[i].data();
    }
    return nullptr;
}

const uint8_t* CurrentTheaterTable(const char* name) {
    return TheaterColourTable(CurrentTheaterColours, name);
}
