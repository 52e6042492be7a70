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

// The click map's regions: every click value owns a box of this grid on the map pictures, which the
// data builder paints in that palette index.
struct TerritoryRegion {
    int32_t x, y, width, height;
};
constexpr int32_t kClickValueFirst = 128;
constexpr TerritoryRegion TerritoryClickRegion(int32_t click_value) {
    const int32_t index = click_value == 160 ? 21 : click_value - kClickValueFirst;
    return {28 + (index % 6) * 46, 30 + (index / 6) * 30, 40, 24};
}

// Where each country shape is drawn and the statistics box placed against: indexed by country
// frame + 18 × side. A country stands on the region of the first choice that lights it.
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
