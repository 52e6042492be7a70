#include "world/cell_map.h"

#include <algorithm>

#include "objects/game_object.h"
#include "world/game_state.h"

CellMap* GameMap = nullptr;

bool CellVisibleToPlayer(CellNumber cell) {
    return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellVisible) != 0;
}

bool CellMappedForPlayer(CellNumber cell) {
    return GameMap != nullptr && CellOnMap(cell) && (GameMap->CellAt(cell).flags & kCellMapped) != 0;
}

BitVector CellRedrawMap(kMapCellCount);

namespace {

constexpr int32_t Distance(int32_t dx, int32_t dy) {
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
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

}  // namespace

const int16_t* const RevealOffsets = kReveal.offsets;
const int16_t* const RevealRingEnd = kReveal.ringEnd;

int32_t CellDistance(CellNumber a, CellNumber b) {
    return Distance((a & 63) - (b & 63), (a >> 6) - (b >> 6));
}

int32_t RegionOfCell(CellNumber cell) { return (cell & 63) / 4 + ((cell >> 6) / 4) * 18 + 19; }

Cell& NeighbourCell(Cell& cell, int32_t facing) { return CellNeighbour(cell, facing); }

void CellMap::OneTimeInit() {
    ScreenLayer::OneTimeInit();
    cellsAcross_ = 64;
    cellsDown_ = 64;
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
    if (*offsets == 0x7FFE) ++offsets;
    for (; *offsets != kCellListEnd; ++offsets) {
        const int32_t number = cell + *offsets;
        if (CellOnMap(number)) CellRedraw(CellAt(static_cast<CellNumber>(number)), false);
    }
}

void CellMap::PlotRadarCell(CellNumber) { base_plot_reached_ = true; }

bool CellMap::PlotReachesBase(CellNumber cell) {
    base_plot_reached_ = false;
    PlotRadarCell(cell);
    return base_plot_reached_;
}

void CellMap::MakeViewMasks() const {
    ViewMasks masks;
    for (int32_t i = 0; i < 64; ++i) {
        if (!shows_view_ || ColumnInView(i)) masks.columns |= uint64_t{1} << i;
        if (!shows_view_ || RowInView(i)) masks.rows |= uint64_t{1} << i;
    }
    view_masks_ = masks;
    masks_shown_ = shows_view_;
    masks_coord_ = tactical_coord_;
    masks_width_ = view_width_;
    masks_height_ = view_height_;
}

int32_t CellMap::SeedMineralFields() {
    int32_t sum = 0;
    for (int32_t row = mapY_; row < mapY_ + mapHeight_ - 1; ++row) {
        // A row of cleared cells holds no minerals.
        const int32_t first = row * 64 + mapX_;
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

