/*
 * Sets up and clears the map's cells, loads their ground from the map file, reveals them to the
 * local player, and answers distance, threat and view questions about them. A cell number holds
 * the column in its low six bits and the row above them, so sums of numbers and offsets are tested
 * against the map before they index a cell. Revealing walks a table of rings built at compile
 * time. OneTimeInit has to run before the cells are used, and Init then empties them for each new
 * start.
 */
#include "world/cell_map.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "core/game_file.h"
#include "core/random.h"
#include "objects/game_object.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/tile_template.h"

CellMap* GameMap = nullptr;

bool CellVisibleToPlayer(CellNumber cell) {
    // The order of the tests matters: the cell is looked up only once the map exists and the
    // number is on it.
    return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellVisible) != 0;
}

bool CellMappedForPlayer(CellNumber cell) {
    return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellMapped) != 0;
}

void RevealAroundForPlayer(CellNumber cell, int32_t radius) {
    if (GameMap != nullptr) GameMap->RevealAround(false, radius, cell);
}
BitVector CellRedrawMap(kMapCellCount);

namespace {

constexpr int32_t Distance(int32_t dx, int32_t dy) {
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    // Whole-number division drops the half: 3 across and 4 down give 4 + 3 / 2 = 5.
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

struct RevealTable {
    int16_t offsets[309];
    int16_t ringEnd[kRevealRingCount];
};

constexpr RevealTable BuildRevealTable() {
    RevealTable table{};
    int n = 0;
    for (int ring = 0; ring < kRevealRingCount; ++ring) {
        for (int dy = -ring; dy <= ring; ++dy) {
            // A square of side 2 × ring + 1 is enough, since the distance is never less than the
            // larger difference. Ring 0 has 1 offset and ring 1 has 8, as a diagonal step also
            // measures 1, so ringEnd starts 1, 9.
            for (int dx = -ring; dx <= ring; ++dx) {
                if (Distance(dx, dy) == ring) table.offsets[n++] = static_cast<int16_t>(dy * 64 + dx);
            }
        }
        table.ringEnd[ring] = static_cast<int16_t>(n);
    }
    return table;
}

constexpr RevealTable kReveal = BuildRevealTable();
static_assert(kReveal.ringEnd[kRevealRingCount - 1] == 309);

// The scenario check takes the map bytes as signed values.
void StepCheck(uint32_t& check, uint8_t byte) {
    // The rotation makes the order of the bytes count. A byte of 0xFF subtracts one: a check of 1
    // becomes 2, then 1 again.
    check = std::rotl(check, 1) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

}  // namespace

const int16_t* const RevealOffsets = kReveal.offsets;
// The entry for ring k is also the index at which ring k + 1 starts.
const int16_t* const RevealRingEnd = kReveal.ringEnd;

int32_t CellDistance(CellNumber a, CellNumber b) {
    return Distance((a & 63) - (b & 63), (a >> 6) - (b >> 6));
}

// The 16 × 16 regions sit inside the border, so 19 skips the border row of 18 and one border
// column: cell 0 gives 19 and cell 4095 gives 15 + 270 + 19 = 304.
int32_t RegionOfCell(CellNumber cell) { return (cell & 63) / 4 + ((cell >> 6) / 4) * 18 + 19; }

int32_t RegionThreat(HouseId house, CellNumber cell) {
    const House* side = HouseAt(house);
    const int32_t region = RegionOfCell(cell);
    ApplyPendingThreat();
    const int32_t threat = side != nullptr && region >= 0 && region < kThreatRegions * kThreatRegions
                               ? side->Threat()[region]
                               : 0;
    // A visible cell never reports 0: without threat, or without such a house, it gives 1.
    if (threat == 0 && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellVisible)) return 1;
    return threat;
}

Cell& NeighbourCell(Cell& cell, int32_t facing) { return CellNeighbour(cell, facing); }

void CellMap::OneTimeInit() {
    ScreenLayer::OneTimeInit();
    cellsAcross_ = 64;
    cellsDown_ = 64;
    // Set before AllocCells, which takes the number of cells from it.
    cellCount_ = kMapCellCount;
    AllocCells();
    CellTriggers.Resize(kMapCellCount);
    for (uint32_t i = 0; i < CellTriggers.Size(); ++i) CellTriggers[i] = nullptr;
    if (CellRedrawMap.BitCount() < static_cast<uint32_t>(kMapCellCount)) CellRedrawMap.Resize(kMapCellCount);
}

void CellMap::Init() {
    ScreenLayer::Init();
    ClearCells();
    scanPosition_ = 0;
    // Makes the scan run forward again and leaves the other flag bits alone.
    scanFlags_ |= 1;
    growthCount_ = 0;
    spreadCount_ = 0;
    // Emptied whole: a saved game holds every entry, and a scenario must not save the last one's.
    std::fill(std::begin(growth_), std::end(growth_), int16_t{0});
    std::fill(std::begin(spread_), std::end(spread_), int16_t{0});
}

void CellMap::AllocCells() {
    Clear();
    Resize(static_cast<uint32_t>(cellCount_));
}

void CellMap::FreeCells() { Clear(); }

void CellMap::ClearCells() {
    reservedCounter_ = 0;
    // Resets the cells in place; the storage stays allocated, unlike in FreeCells.
    ClearCellRun(Items(), Size());
}

void CellMap::SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height) {
    mapX_ = x;
    mapY_ = y;
    mapWidth_ = width;
    mapHeight_ = height;
}

void CellMap::RefreshCells(CellNumber cell, const int16_t* offsets) {
    if (offsets == nullptr) return;
    // A leading 0x7FFE is passed over, not used as an offset.
    if (*offsets == 0x7FFE) ++offsets;
    for (; *offsets != kCellListEnd; ++offsets) {
        // Summed in 32 bits, so that a number off the map is caught before it is narrowed to a
        // CellNumber.
        const int32_t number = cell + *offsets;
        if (CellOnMap(number)) CellRedraw(CellAt(static_cast<CellNumber>(number)), false);
    }
}

void CellMap::PlotRadarCell(CellNumber) { base_plot_reached_ = true; }

// Clears the flag, then makes the virtual call: an override that does not pass the call down
// leaves the flag false.
bool CellMap::PlotReachesBase(CellNumber cell) {
    base_plot_reached_ = false;
    PlotRadarCell(cell);
    return base_plot_reached_;
}

void CellMap::MakeViewMasks() const {
    ViewMasks masks;
    for (int32_t i = 0; i < 64; ++i) {
        // A partly visible column counts too: with a corner x of 0x0580 and a width of 2560,
        // columns 5 to 15 get their bits, eleven in all. With no view shown, every bit is set.
        if (!shows_view_ || ColumnInView(i)) masks.columns |= uint64_t{1} << i;
        if (!shows_view_ || RowInView(i)) masks.rows |= uint64_t{1} << i;
    }
    view_masks_ = masks;
    // These are the values CurrentViewMasks compares; anything new that the view tests depend on
    // must be recorded here and compared there, or stale masks would be used.
    masks_shown_ = shows_view_;
    masks_coord_ = tactical_coord_;
    masks_width_ = view_width_;
    masks_height_ = view_height_;
}

bool CellMap::RevealCell(CellNumber cell, HouseId house) {
    if (!CellOnMap(cell) || house != LocalPlayerHouse()) return false;
    Cell& revealed = CellAt(cell);
    // True is given only for the first reveal; a cell already mapped is neither changed nor
    // redrawn.
    if (revealed.flags & kCellMapped) return false;
    revealed.flags |= kCellMapped | kCellVisible;
    CellRedraw(revealed, false);
    return true;
}

void CellMap::RevealAround(bool incremental, int32_t radius, CellNumber cell) {
    if (!InMapBounds(cell) || radius <= 0 || radius > 10) return;
    // An incremental reveal covers the two outermost rings: radius 3 starts at RevealRingEnd[1] =
    // 9, the first offset of ring 2. Only the centre must lie in the playable area; the cells
    // revealed need only be on the map.
    const int32_t first = incremental && radius > 1 ? RevealRingEnd[radius - 2] : 0;
    const int32_t end = RevealRingEnd[radius];
    const HouseId house = LocalPlayerHouse();
    for (int32_t i = first; i < end; ++i) {
        const int32_t target = cell + RevealOffsets[i];
        if (!CellOnMap(target)) continue;
        // An offset that runs past the map's side lands at the other side of a neighbouring row, at
        // least 64 - 10 columns off; every other lies at its ring's distance, within the radius.
        const int32_t columnDifference = (target & 63) - (cell & 63);
        if (columnDifference > radius || columnDifference < -radius) continue;
        if (CellAt(static_cast<CellNumber>(target)).flags & kCellMapped) continue;
        RevealCell(static_cast<CellNumber>(target), house);
    }
}

bool CellMap::ReadMapBinary(uint32_t& check, const char* name) {
    char fileName[64];
    std::snprintf(fileName, sizeof fileName, "%s.BIN", name);
    GameFile file(fileName);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return false;
    int32_t cells = 0;
    for (; cells < kMapCellCount; ++cells) {
        // A file that ends early gives false, but the cells read up to then keep their new ground.
        uint8_t record[2];
        if (file.Read(record, 2) != 2) break;
        uint8_t templateType = record[0];
        uint8_t icon = record[1];
        // An icon marked empty in its template is stored as no template. The check below takes the
        // replaced values, not the bytes of the file.
        if (templateType != kClearTemplate && templateType != kNoTemplate &&
            TemplateIconMarkedEmpty(templateType, icon)) {
            templateType = kNoTemplate;
            icon = 0;
        }
        Cell& cell = CellAt(static_cast<CellNumber>(cells));
        cell.templateType = templateType;
        cell.icon = icon;
        // Needs the new template and icon in place, since the land is worked out from them.
        CellRecalcLand(cell);
        StepCheck(check, templateType);
        StepCheck(check, icon);
    }
    file.Close();
    return cells == kMapCellCount;
}

int32_t CellMap::SeedMineralFields() {
    int32_t sum = 0;
    for (int32_t row = mapY_; row < mapY_ + mapHeight_ - 1; ++row) {
        // A row of cleared cells holds no minerals.
        const int32_t first = row * 64 + mapX_;
        // Both ends of the row must be on the map, because the comparison reads the whole run as
        // one block of memory.
        if (mapWidth_ > 0 && CellOnMap(first) && CellOnMap(first + mapWidth_ - 1) &&
            CellsAreCleared(&CellAt(static_cast<CellNumber>(first)), static_cast<uint32_t>(mapWidth_))) {
            continue;
        }
        for (int32_t column = mapX_; column < mapX_ + mapWidth_; ++column) {
            const int32_t number = row * 64 + column;
            if (CellOnMap(number)) sum += CellGrowthStage(CellAt(static_cast<CellNumber>(number)), true);
        }
    }
    return sum;
}

bool CellMap::DropRandomCrate() {
    const int32_t savedDepth = ScenarioSetupDepth;
    // Held at 0 while the crate is placed. The loop has no early return, so the saved depth is put
    // back whether or not a crate was dropped.
    ScenarioSetupDepth = 0;
    bool dropped = false;
    for (int tries = 0; tries < 100 && !dropped; ++tries) {
        const int32_t column = RandomBetween(mapX_, mapX_ + mapWidth_ - 1);
        const int32_t row = RandomBetween(mapY_, mapY_ + mapHeight_ - 1);
        const int32_t number = row * 64 + column;
        // A rejected spot still uses up one of the 100 tries, so a crowded map may get no crate
        // and the result is then false.
        if (!CellOnMap(number)) continue;
        Cell& cell = CellAt(static_cast<CellNumber>(number));
        if (!IsCellClear(cell) || cell.overlay != kNoOverlay) continue;
        cell.overlay = kOverlayWoodCrate;
        cell.overlayData = 0;
        CellRedraw(cell, false);
        dropped = true;
    }
    ScenarioSetupDepth = savedDepth;
    return dropped;
}
