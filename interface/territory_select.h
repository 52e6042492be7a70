#pragma once

#include <cstdint>

// The territory screen between two campaign missions: a zoom onto the world map of the player's
// faction, a map on which the next territory is clicked, and a statistics box about the chosen
// country. The choice sets the direction and variant letters of the next scenario's name.

// One clickable country of a row: its palette index in the click map, the frame of the country shape
// that lights it, and the next scenario's direction and variant (255 asks for a random one).
struct TerritoryChoice {
    int32_t click_value;
    int32_t country_frame;
    uint8_t next_direction;
    uint8_t next_variant;
};
// The screen for one direction of the scenario just won.
struct TerritoryDirection {
    int32_t choices;  // 0: no screen
    int32_t zoom_frame_a;
    int32_t zoom_frame_b;
    TerritoryChoice choice[3];
};
struct TerritoryChoiceRow {
    TerritoryDirection direction[2];
};
// Row 0 is empty; rows 1 to 14 serve the first faction by scenario won, 15 to 26 the second.
constexpr int32_t kTerritoryRowCount = 27;
extern const TerritoryChoiceRow kTerritoryRows[kTerritoryRowCount];

// The row for a scenario won by a side (0 first faction, 1 second); null outside the table.
const TerritoryChoiceRow* TerritoryRowFor(int32_t scenario, int32_t side);
// The scenario after which the side's last choice is shown (14 or 12), and the last of its campaign.
constexpr int32_t TerritoryFinalScenario(int32_t side) { return side == 0 ? 14 : 12; }
constexpr int32_t CampaignLastScenario(int32_t side) { return side == 0 ? 15 : 13; }

// The countries of the territory maps: each country is the land nearest its site, and the data
// builder draws the maps, their click maps and the lit countries from these sites, so that the click
// map holds a country's click value at its site. The maps: the first faction's, the close-up of its
// last choice, the second faction's and the close-up of its last choice.
struct TerritorySite {
    int32_t click_value;
    int32_t x, y;
};
constexpr int32_t kTerritoryMaps = 4;
constexpr int32_t TerritoryMapOf(int32_t side, bool final) { return side * 2 + (final ? 1 : 0); }
constexpr int32_t kClickValueFirst = 128;
constexpr int32_t kTerritorySitesPerMap = 22;
// A map's sites; the rows after its last country have click value 0.
inline constexpr TerritorySite kTerritorySites[kTerritoryMaps][kTerritorySitesPerMap] = {
    {{128, 52, 52},  {129, 100, 44},  {130, 147, 38},  {131, 193, 47},  {132, 238, 40},  {133, 284, 54},
     {134, 34, 84},  {135, 80, 78},   {136, 126, 70},  {137, 171, 80},  {138, 214, 70},  {139, 261, 86},
     {140, 56, 114}, {141, 103, 106}, {142, 147, 110}, {143, 193, 112}, {144, 238, 104}, {145, 286, 118},
     {146, 80, 142}, {147, 127, 138}, {148, 175, 144}, {149, 222, 136}},
    {{128, 62, 60}, {129, 132, 52}, {130, 206, 64}, {131, 160, 110}, {132, 86, 122}, {133, 250, 120}},
    {{128, 62, 46},   {129, 116, 40},  {160, 90, 70},   {130, 164, 46},  {131, 210, 58},  {132, 44, 90},
     {133, 138, 84},  {134, 186, 94},  {135, 234, 92},  {136, 280, 98},  {137, 70, 122},  {138, 116, 118},
     {139, 162, 126}, {140, 210, 124}, {141, 256, 128}, {142, 140, 146}, {143, 188, 148}, {144, 234, 148},
     {145, 286, 140}, {146, 96, 146},  {147, 300, 66}},
    {{128, 58, 66}, {129, 120, 56}, {130, 186, 74}, {131, 132, 114}, {132, 240, 108}, {133, 70, 128}},
};
// The site of a click value on a map; (-1, -1) for a value the map does not hold.
struct TerritoryPoint {
    int32_t x, y;
};
constexpr TerritoryPoint TerritorySiteOf(int32_t map, int32_t click_value) {
    if (map < 0 || map >= kTerritoryMaps || click_value == 0) return {-1, -1};
    for (const TerritorySite& site : kTerritorySites[map]) {
        if (site.click_value == click_value) return {site.x, site.y};
    }
    return {-1, -1};
}

// Where each country shape is centred and the statistics box placed against: indexed by country
// frame + 18 × side. A country stands on the site of the first choice that lights it.
constexpr int32_t kCountryFramesPerSide = 18;
extern const int32_t kCountryX[2 * kCountryFramesPerSide];
extern const int32_t kCountryY[2 * kCountryFramesPerSide];

// The choice of the row that a click-map pixel selects, -1 none; `misses` counts the choices tried
// before (each plays the refusal sound).
int32_t TerritoryChoiceAt(const TerritoryDirection& direction, uint8_t pixel, int32_t* misses);

// The statistics rows by country number: first faction a name index and seven values, second faction
// a name index and nine.
constexpr int32_t kFirstStatRows = 22;
constexpr int32_t kSecondStatRows = 23;
extern const int32_t kFirstFactionStats[kFirstStatRows][8];
extern const int32_t kSecondFactionStats[kSecondStatRows][10];
// The second faction's row for a country number.
int32_t SecondFactionStatRow(int32_t country);
// Text 577 (below 30), 578 (30 to 69) or 579.
int32_t StatLevelText(int32_t percentage);

// Runs the screen for the scenario just won (ScenarioNumber) and the player's side; on a choice sets
// ScenarioDirection and ScenarioVariant.
void TerritorySelectScreen();
// The statistics box of a country, placed away from (x, y); waits for a key at its end.
void ShowTerritoryStats(int32_t country, int32_t x, int32_t y);
// For each tick, every fourth call rotates the palette's colours 249 to 254 down by one and shows it;
// then a 1-tick animated pause.
void RotateMapColors(int32_t ticks, uint8_t* palette);
