#pragma once

#include <cstdint>

#include "core/bit_vector.h"
#include "core/debug_check.h"
#include "core/vector.h"
#include "objects/coordinate.h"
#include "objects/record_stream.h"
#include "world/house_id.h"
#include "world/map_state.h"
#include "world/screen_layer.h"

class GameObject;
class Trigger;

// The cell-map level of the global map object: storage of the 64 × 64 cells and the map-wide
// operations (the playable rectangle, clearing, the map file, footprints, revealing, mineral growth
// and spread, threat regions, random crates, the closest object to a point, a consistency check).
// The tactical map, radar and the levels above derive from it; the operations marked as theirs have
// a plain body here that those levels override.
class CellMap : public ScreenLayer {
  public:
    static constexpr int32_t kCandidateCapacity = 50;
    static constexpr int32_t kScanStep = 30;

    void OneTimeInit() override;
    void Init() override;
    void EncodePointers() override;
    void DecodePointers() override;
    // This level's part of the map object's image in a saved game (the levels above add theirs after
    // calling it): the playable area, the cell counts, the mineral growth scan and the redraw flags.
    // ReadImage refuses counts, bounds and candidate cells out of range.
    virtual void WriteImage(RecordWriter& writer) const;
    virtual bool ReadImage(RecordReader& reader);

    virtual void AllocCells();
    virtual void FreeCells();
    virtual void ClearCells();
    virtual void GrowMinerals();
    virtual void SetMapBounds(int32_t x, int32_t y, int32_t width, int32_t height);

    // Whether any part of the cell lies in the tactical view; every cell while no level shows a view.
    bool IsCellInView(CellNumber cell) const {
        if (!shows_view_) return true;
        if (!CellOnMap(cell)) return false;
        return ColumnInView(cell & 63) && RowInView(cell >> 6);
    }

    // The view as one bit for each column and each row of the map: a cell of the map is in view exactly
    // where both its bits are set (IsCellInView's test is a column test and a row test), so that a walk
    // over many cells tests each with two bits, and a run of rows with none set at once. Worked out again
    // whenever the view has moved or been sized since it was last asked for.
    struct ViewMasks {
        uint64_t columns = 0;
        uint64_t rows = 0;
        bool Holds(CellNumber cell) const {
            return ((columns >> (cell & 63)) & (rows >> ((cell >> 6) & 63)) & 1u) != 0;
        }
        // Whether any row from `first` to `last` (0 to 63, first <= last) is in view.
        bool AnyRow(int32_t first, int32_t last) const {
            const uint64_t upto = last >= 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
            return (rows & upto & ~((uint64_t{1} << first) - 1)) != 0;
        }
    };
    const ViewMasks& CurrentViewMasks() const {
        if (masks_shown_ != shows_view_ || masks_coord_ != tactical_coord_ || masks_width_ != view_width_ ||
            masks_height_ != view_height_)
            MakeViewMasks();
        return view_masks_;
    }

    // Operations of the levels above that the cells call. Here: RefreshCells redraws the listed cells;
    // the radar and the tactical redraw bit do nothing; RevealCell marks the cell mapped and visible for
    // the player's house.
    virtual void RefreshCells(CellNumber cell, const int16_t* offsets);
    virtual void PlotRadarCell(CellNumber cell);
    // What the cells call when a cell's radar picture changes: PlotRadarCell, at a level that plots (and
    // says so); without one, no call.
    void PlotRadar(CellNumber cell) {
        if (plots_radar_) {
            PlotRadarCell(cell);
            return;
        }
        DebugCheck("a level plots the radar without setting plots_radar_",
                   [&] { return PlotReachesBase(cell); });
    }
    virtual bool RevealCell(CellNumber cell, HouseId house);
    virtual void FlagTacticalRedraw() {}

    Cell& CellAt(CellNumber cell) { return (*this)[static_cast<uint16_t>(cell)]; }
    const Cell& CellAt(CellNumber cell) const { return (*this)[static_cast<uint16_t>(cell)]; }

    int32_t MapX() const { return mapX_; }
    int32_t MapY() const { return mapY_; }
    int32_t MapWidth() const { return mapWidth_; }
    int32_t MapHeight() const { return mapHeight_; }
    int32_t CellsAcross() const { return cellsAcross_; }
    int32_t CellsDown() const { return cellsDown_; }
    int32_t CellCount() const { return cellCount_; }

    // Whether the cell lies in the playable area.
    bool InMapBounds(int32_t cell) const {
        if (!CellOnMap(cell)) return false;
        const int32_t column = cell & 63;
        const int32_t row = cell >> 6;
        return column >= mapX_ && column < mapX_ + mapWidth_ && row >= mapY_ && row < mapY_ + mapHeight_;
    }

    void RevealAround(bool incremental, int32_t radius, CellNumber cell);
    void PutFootprint(GameObject* object, CellNumber cell);
    void LiftFootprint(GameObject* object, CellNumber cell);
    void PutOverlapFootprint(GameObject* object, CellNumber cell);
    void LiftOverlapFootprint(GameObject* object, CellNumber cell);
    // Gives every object named by an overlap slot of a loaded map its record of those cells.
    void RecordOverlapMarks();
    // Reads "<name>.BIN": 4096 records {template, icon} in cell order. True when all were read.
    bool ReadMapBinary(uint32_t& check, const char* name);
    int32_t SeedMineralFields();
    bool DropRandomCrate();
    GameObject* ClosestObject(Coordinate coord);
    bool ValidateMap();
    // Calls visit(cell, number) in cell order for every cell outside the rows of cleared cells, which
    // no map-wide pass changes or refuses; stops, and gives false, when visit gives false.
    template <typename Visit>
    bool ForEachUnclearedCell(Visit&& visit);

    // The growth scan state (read by tests and the saved game).
    int32_t GrowthCount() const { return growthCount_; }
    int32_t SpreadCount() const { return spreadCount_; }
    const int16_t* GrowthCandidates() const { return growth_; }
    const int16_t* SpreadCandidates() const { return spread_; }
    int16_t ScanPosition() const { return scanPosition_; }
    bool ScanForward() const { return scanFlags_ & 1; }

  protected:
    // Set by a level that overrides PlotRadarCell, so that the cells' changes call it.
    bool plots_radar_ = false;

    // The view in cells when nobody has sized it.
    static constexpr int32_t kDefaultViewWidth = 10;
    static constexpr int32_t kDefaultViewHeight = 8;

    // The tactical view onto the map, kept at this level so that a cell's redraw can ask whether the
    // cell is in view without a call: whether a level above shows one, its top-left corner and its
    // size in leptons (256 a cell). The tactical level sets and saves them.
    bool shows_view_ = false;
    Coordinate tactical_coord_ = 0;
    int32_t view_width_ = kDefaultViewWidth * 256;
    int32_t view_height_ = kDefaultViewHeight * 256;

  private:
    // IsCellInView's two halves: the cell's corner against the view's corner with its fractions
    // dropped, as 16-bit differences.
    bool ColumnInView(int32_t column) const {
        const uint32_t corner_x = CoordX(tactical_coord_) & 0xFF00u;
        const uint16_t dx = static_cast<uint16_t>(column * 256 - corner_x);
        return dx <= static_cast<uint32_t>(view_width_ + 255);
    }
    bool RowInView(int32_t row) const {
        const uint32_t corner_y = CoordY(tactical_coord_) & 0xFF00u;
        const uint16_t dy = static_cast<uint16_t>(row * 256 - corner_y);
        return dy <= static_cast<uint32_t>(view_height_ + 255);
    }
    void MakeViewMasks() const;
    // Whether a plot of the cell reaches this level's PlotRadarCell: the debug build's check that a
    // level that does not say it plots has no PlotRadarCell of its own.
    bool PlotReachesBase(CellNumber cell);
    bool base_plot_reached_ = false;

    // The view the masks were made for: at first no view shown, so every cell in view.
    mutable ViewMasks view_masks_ = {~uint64_t{0}, ~uint64_t{0}};
    mutable bool masks_shown_ = false;
    mutable Coordinate masks_coord_ = 0;
    mutable int32_t masks_width_ = kDefaultViewWidth * 256;
    mutable int32_t masks_height_ = kDefaultViewHeight * 256;

    void ScanForCandidates();
    void PickGrowth(int32_t picks);
    void PickSpread(int32_t picks);
    static void EnterCandidate(int16_t* list, int32_t& count, int16_t cell);
    void WalkFootprint(GameObject* object, CellNumber cell, bool put, bool occupy);

    int32_t mapX_ = 0;
    int32_t mapY_ = 0;
    int32_t mapWidth_ = 0;
    int32_t mapHeight_ = 0;
    int32_t reservedCounter_ = 0;
    int32_t cellsAcross_ = 0;
    int32_t cellsDown_ = 0;
    int32_t cellCount_ = 0;
    int16_t growth_[kCandidateCapacity] = {};
    int32_t growthCount_ = 0;
    int16_t spread_[kCandidateCapacity] = {};
    int32_t spreadCount_ = 0;
    int16_t scanPosition_ = 0;
    uint8_t scanFlags_ = 1;
};

template <typename Visit>
bool CellMap::ForEachUnclearedCell(Visit&& visit) {
    constexpr uint32_t kRowCells = 64;
    Cell* const cells = Items();
    const uint32_t count = Size();
    for (uint32_t row = 0; row < count; row += kRowCells) {
        const uint32_t across = count - row < kRowCells ? count - row : kRowCells;
        if (CellsAreCleared(cells + row, across)) continue;
        for (uint32_t number = row; number < row + across; ++number) {
            if (!visit(cells[number], number)) return false;
        }
    }
    return true;
}

// The one global map object; the display chain installs its instance, tests their own.
extern CellMap* GameMap;

// The cell-trigger vector: one Trigger pointer per cell, counted only while the cell's flag 0x10 is
// set. Sized by CellMap::OneTimeInit.
inline Vector<Trigger*>& CellTriggers = TheMap.cell_triggers;

// The tactical map's cell redraw bits: one bit per cell, set by CellRedraw; the tactical map draws
// the marked cells and clears them.
extern BitVector CellRedrawMap;

// Spreads an object's threat value (a negative value takes it back) into the other houses' threat
// maps around the cell; a cell off the map spreads nothing.
void AdjustThreatAroundCell(CellNumber cell, int32_t threat, HouseId house);

// The game map as the local player sees it: whether a cell is in sight now, whether it has been
// mapped, and the cells around one revealed to him. Without a map no cell is seen and nothing is
// revealed.
bool CellVisibleToPlayer(CellNumber cell);
bool CellMappedForPlayer(CellNumber cell);
void RevealAroundForPlayer(CellNumber cell, int32_t radius);

// The larger of the column and row differences plus half the smaller.
int32_t CellDistance(CellNumber a, CellNumber b);
// The cell's 4 × 4 threat region in an 18 × 18 grid with a border of one region.
int32_t RegionOfCell(CellNumber cell);
int32_t RegionThreat(HouseId house, CellNumber cell);
Cell& NeighbourCell(Cell& cell, int32_t facing);

// The text window of the tactical view, which cell and object drawing clip to.
constexpr int32_t kTacticalWindow = 2;

// The reveal rings: every offset with CellDistance exactly k, row by row, for k = 0..10, and the
// number of offsets up to and including each ring.
constexpr int32_t kRevealRingCount = 11;
extern const int16_t* const RevealOffsets;
extern const int16_t* const RevealRingEnd;
