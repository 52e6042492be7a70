/*
 * Holds the table of overlay types and writes overlays into map cells. CreateOverlay takes an
 * element of the overlay pool, and marking that object on the map runs PutOverlayIntoCell, which
 * picks the rules for a road, a wall or any other kind. The object then deletes itself, so what
 * lasts is the overlay id and data byte in the cell. The owner for a wall travels through the
 * shared OverlayPlacementOwner. The type objects are built from the table on first use, and
 * LoadOverlayShapes gives them their shapes and radar blocks for a theater.
 */
#include "world/overlay.h"

#include <cstdio>
#include <utility>

#include "core/mix_archive.h"
#include "core/special_options.h"
#include "objects/target.h"
#include "objects/type_table.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/section_keys.h"
#include "world/transient_map_object.h"

namespace {

// Short names that keep the table in columns. The first seven belong in the flags column, Cr and
// Tg in the objectFlags column. The two sets share values (T and Cr are both 0x01, M and Tg both
// 0x08), so a bit put in the wrong column compiles and means something else.
constexpr uint8_t T = kOverlayTheater;
constexpr uint8_t W = kOverlayWall;
constexpr uint8_t H = kOverlayHigh;
constexpr uint8_t M = kOverlayMineral;
constexpr uint8_t Wd = kOverlayWooden;
constexpr uint8_t C = kOverlayCrate;
constexpr uint8_t R = kOverlayRadar;
constexpr uint8_t Cr = kOverlayCrushable;
constexpr uint8_t Tg = kOverlayTargetable;

}  // namespace

// clang-format off
const std::array<OverlayTypeRow, kOverlayTypeCount> OverlayTypeTable = {{
    // name     text  land              stages strength flags          crushable, targetable
    {"CONC",    163, LandType::Road,    0,  0, R,               0},        // 0
    {"SBAG",    166, LandType::Wall,    1, 20, W | R,           Tg},       // 1
    {"CYCL",    167, LandType::Wall,    2, 10, W | R,           Cr | Tg},  // 2
    {"BRIK",    168, LandType::Wall,    3, 70, W | H | R,       Tg},       // 3
    {"BARB",    169, LandType::Wall,    1,  2, W | R,           Cr | Tg},  // 4
    {"WOOD",    170, LandType::Wall,    1,  2, W | Wd | R,      Cr | Tg},  // 5
    {"KR1",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 6
    {"KR2",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 7
    {"KR3",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 8
    {"KR4",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 9
    {"KR5",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 10
    {"KR6",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 11
    {"KR7",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 12
    {"KR8",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 13
    {"KR9",      66, LandType::Mineral, 0,  0, T | M | R,       0},        // 14
    {"KR10",     66, LandType::Mineral, 0,  0, T | M | R,       0},        // 15
    {"KR11",     66, LandType::Mineral, 0,  0, T | M | R,       0},        // 16
    {"KR12",     66, LandType::Mineral, 0,  0, T | M | R,       0},        // 17
    {"ROAD",    163, LandType::Road,    0,  0, R,               0},        // 18
    {"SQUISH",   69, LandType::Clear,   0,  0, 0,               0},        // 19
    {"V12",     129, LandType::Rock,    0,  0, T,               Cr},       // 20
    {"V13",     130, LandType::Rock,    0,  0, T,               Cr},       // 21
    {"V14",     131, LandType::Rock,    0,  0, T,               Cr},       // 22
    {"V15",     132, LandType::Rock,    0,  0, T,               Cr},       // 23
    {"V16",     133, LandType::Rock,    0,  0, T,               Cr},       // 24
    {"V17",     134, LandType::Rock,    0,  0, T,               Cr},       // 25
    {"V18",     135, LandType::Rock,    0,  0, T,               Cr},       // 26
    {"FPLS",    240, LandType::Clear,   0,  0, R,               0},        // 27
    {"WCRATE",  239, LandType::Clear,   0,  0, C,               0},        // 28
    {"SCRATE",  238, LandType::Clear,   0,  0, C,               0},        // 29
}};
// clang-format on

namespace {

std::array<OverlayType, kOverlayTypeCount>& Types() {
    // Built on the first call, so code that runs during static initialisation elsewhere cannot
    // meet a half-made array. The array index is the type id, which makes the row order of the
    // table binding.
    static std::array<OverlayType, kOverlayTypeCount> types =
        TypesOfRows<OverlayType, int8_t, kOverlayTypeCount>(OverlayTypeTable);
    return types;
}

}  // namespace

// Entry 5 of the pool layouts is the overlays' one; AllocateOverlay takes its capacity from the
// same entry, so the two indices must change together.
static_assert(kPoolLayouts[5].record_size == Overlay::kRecordSize);

// The row is kept by reference, so it must be a row of the lasting table and not a temporary copy.
OverlayType::OverlayType(int8_t typeId, const OverlayTypeRow& typeRow)
    : ObjectType(typeRow.text, typeRow.name,
                 {.crushable = (typeRow.objectFlags & kOverlayCrushable) != 0,
                  .stored_bit1 = true,
                  .targetable = (typeRow.objectFlags & kOverlayTargetable) != 0,
                  .stored_bit4 = true},
                 0, 0),
      id(typeId),
      row(typeRow) {}

bool OverlayType::CreateAndPlace(HouseId /*house*/, CellNumber cell) const {
    // The house is ignored: an overlay placed through its type has no owner, so a wall laid this
    // way leaves the cell's owner as it was.
    return CreateOverlay(id, cell, HouseId::kNone);
}

GameObject* OverlayType::CreateObject(HouseId /*house*/) const { return AllocateOverlay(id); }

void OverlayType::DrawOverlayIcon(int32_t frame, int32_t x, int32_t y) const {
    FrontEnd().draw_shape(static_cast<const uint8_t*>(shape_data), frame, x + 12, y + 12, kTacticalWindow,
                          0x20, nullptr, nullptr);
}

const uint8_t* OverlayType::OverlayRadarIcon(int32_t frame) const {
    if (frame < 0) return nullptr;
    // Skips the two header bytes, then 9 bytes for each earlier frame: frame 3 starts at 2 + 27 =
    // 29 and needs a vector of at least 38 bytes. A frame that would run past the end gives null,
    // as does every frame while the vector is empty.
    const size_t at = 2 + static_cast<size_t>(frame) * 9;
    return at + 9 <= radarIcons.size() ? radarIcons.data() + at : nullptr;
}

const OverlayType* OverlayTypeAt(int32_t id) {
    // Only the low byte counts, so 255 reads as -1 and gives null, while 256 reads as 0 and gives
    // the concrete type. OverlayRowOf does not narrow the id and refuses both.
    const int8_t signedId = static_cast<int8_t>(id);
    return signedId >= 0 && signedId < kOverlayTypeCount ? &Types()[signedId] : nullptr;
}

void InitOverlayTypesOnce() {}

bool IsWallOverlay(int32_t id) {
    const OverlayTypeRow* row = OverlayRowOf(id);
    return row != nullptr && (row->flags & kOverlayWall);
}

// Goes by the id range 6 to 17 and not by the mineral flag, so the mineral rows must stay together
// in the table.
bool IsMineralOverlay(int32_t id) { return id >= kOverlayFirstMineral && id <= kOverlayLastMineral; }

bool IsCrateOverlay(int32_t id) {
    const OverlayTypeRow* row = OverlayRowOf(id);
    return row != nullptr && (row->flags & kOverlayCrate);
}

LandType OverlayLand(int32_t id) {
    const OverlayTypeRow* row = OverlayRowOf(id);
    return row != nullptr ? row->land : LandType::Clear;
}

int8_t OverlayTypeFromName(const char* name) {
    return static_cast<int8_t>(IndexOfName(OverlayTypeTable, name));
}

const uint8_t* OverlayShape(int32_t id) {
    // The row lookup serves as the range check that has to come before the array is indexed.
    const OverlayType* type = OverlayRowOf(id) != nullptr ? &Types()[id] : nullptr;
    return type != nullptr ? static_cast<const uint8_t*>(type->shape_data) : nullptr;
}

const uint8_t* OverlayRadarIcon(int32_t id, int32_t frame) {
    return OverlayRowOf(id) != nullptr ? Types()[id].OverlayRadarIcon(frame) : nullptr;
}

void LoadOverlayShapes(Theater theater) {
    for (OverlayType& type : Types()) {
        char name[16];
        // Types with the theater flag take the theater's extension, the others SHP: CONC loads
        // CONC.SHP in every theater. A name cut to the buffer's 15 characters would look up a
        // different entry.
        std::snprintf(name, sizeof name, "%s.%s", type.IniName(),
                      (type.row.flags & kOverlayTheater) ? TheaterExtension(theater) : "SHP");
        type.shape_data = RetrieveMixData(name);
        type.radarIcons = FrontEnd().build_radar_icons(static_cast<const uint8_t*>(type.shape_data), 0, -1);
        // Points into the vector's own storage, so it must be set again after each assignment to
        // radarIcons.
        type.radar_icon = type.radarIcons.empty() ? nullptr : type.radarIcons.data();
    }
}

namespace {

// A road has two steps: on a clear cell without overlay it is laid with data 0, and a second one
// on top raises the data to 1. A third changes nothing. The result is true even when the cell is
// left alone.
bool PutRoad(Cell& cell) {
    const bool onRoad = cell.overlay == kOverlayRoad && cell.overlayData == 0;
    if (!onRoad && !(cell.overlay == kNoOverlay && IsCellClear(cell))) return true;
    cell.overlay = kOverlayRoad;
    cell.overlayData = onRoad ? 1 : 0;
    CellRedraw(cell, false);
    return true;
}

bool PutWall(Cell& cell, int8_t id, HouseId owner) {
    if (!IsCellClear(cell) || cell.overlay == kOverlayFlagPole) return false;
    cell.overlay = id;
    cell.overlayData = 0;
    CellRedraw(cell, false);
    // Runs after the new id is in the cell, since the update of the wall connections has to find
    // the wall there.
    CellWallUpdate(cell);
    // Without an owner the cell keeps the one it had.
    if (owner != HouseId::kNone) cell.owner = owner;
    CellRecalcLand(cell);
    return true;
}

void PutConcrete(Cell& cell) {
    cell.smudge = kNoSmudge;
    cell.smudgeData = 0;
    CellConcreteShape(cell);
    // Concrete goes by pairs of cells: the parity of the cell number picks the side, so cell 101
    // looks to facing 6 and cell 100 to facing 2. A partner that already has concrete is not asked
    // again, which also ends the exchange between the two.
    const bool odd = CellNumberOf(cell) & 1;
    Cell& partner = CellNeighbour(cell, odd ? 6 : 2);
    if (partner.overlay != kOverlayConcrete) RequestConcrete(partner);
    // The neighbours' shapes are worked out last, once this cell and its partner have their final
    // overlay.
    for (const int32_t facing : {0, 2, 4, 6}) CellConcreteShape(CellNeighbour(cell, facing));
}

void PutOther(Cell& cell, int8_t id) {
    // An existing overlay is never replaced here, except the placeholder.
    if (cell.overlay != kNoOverlay && cell.overlay != kOverlayPlaceholder) return;
    if (CellTerrainOccupier(cell) != nullptr || !LandRowOf(cell.land).buildable) return;
    if (IsCrateOverlay(id)) ++CrateCount;
    // The placeholder id itself is not stored; putting it down only redraws the cell and works out
    // its land again.
    if (!SpecialOptionOn(kSpecialNoOverlays) && id != kOverlayPlaceholder) {
        cell.overlay = id;
        cell.overlayData = 0;
    }
    CellRedraw(cell, false);
    if (OverlayLand(id) == LandType::Mineral) {
        // The mineral starts at data 1 before the growth stage is worked out from the cell.
        cell.overlayData = 1;
        CellGrowthStage(cell, false);
    }
    if (id == kOverlayConcrete) PutConcrete(cell);
    CellRecalcLand(cell);
}

}  // namespace

bool PutOverlayIntoCell(int8_t id, CellNumber number, HouseId owner) {
    // The map test must precede CellAt, which is given the number as it stands.
    if (OverlayRowOf(id) == nullptr || !CellOnMap(number)) return false;
    Cell& cell = GameMap->CellAt(number);
    if (id == kOverlayRoad) return PutRoad(cell);
    if (IsWallOverlay(id)) return PutWall(cell, id, owner);
    // PutOther reports nothing, so true here does not prove that the cell changed.
    PutOther(cell, id);
    return true;
}

Overlay::Overlay(int8_t typeId) : type_(OverlayTypeAt(typeId)) {}

Overlay::Overlay(NoInit tag) : GameObject(tag) {
    type_ = nullptr;
    OverlayPlacementOwner = HouseId::kNone;
}

Overlay::~Overlay() {
    // An overlay made by the NoInit constructor has no type yet and skips the removal.
    if (GameRunning && type_ != nullptr) RemoveFromMap();
}

void Overlay::Delete() { DestroyInPool(OverlayPool, *this); }

bool Overlay::MarkOnMap(MarkMode mode) {
    // The type is tested first because the placement below reads its id.
    if (mode != MarkMode::Put || type_ == nullptr || !GameObject::MarkOnMap(mode)) return false;
    // The rules run while this overlay still holds the pool's only element, so the concrete they ask
    // for in neighbouring cells is never created.
    const bool placed = PutOverlayIntoCell(type_->id, CoordToCell(coord), OverlayPlacementOwner);
    // Destroys this object, so no member may be touched afterwards; the result was saved in a
    // local for that reason.
    Delete();
    return placed;
}

Overlay* AllocateOverlay(int8_t typeId) {
    if (OverlayTypeAt(typeId) == nullptr) return nullptr;
    return ConstructInPool(OverlayPool, kPoolLayouts[5].capacity, typeId);
}

void FreeOverlay(Overlay* object) {
    if (object != nullptr) object->Delete();
}

bool CreateOverlay(int8_t id, CellNumber cell, HouseId owner) {
    // Tested before AllocateOverlay, so a cell off the map never takes the pool's element.
    if (!CellOnMap(cell)) return false;
    return PutDownWithOwner(OverlayPool, AllocateOverlay(id), OverlayPlacementOwner, owner,
                            CellToCoord(cell));
}

// Goes through the pool like any other overlay, so it does nothing while the element is taken.
void RequestConcrete(Cell& cell) { CreateOverlay(kOverlayConcrete, CellNumberOf(cell), HouseId::kNone); }

void ReadOverlays(const char* scenarioText) {
    for (const SectionLine& line : ReadSectionLines("OVERLAY", scenarioText, ",\r\n")) {
        const int8_t id = OverlayTypeFromName(line.value.c_str());
        if (id == kNoOverlay) continue;
        if (IsCrateOverlay(id) && GameType != GameMode::Single) continue;
        // With 64 cells to a row this leaves out the whole top row (0 to 63) and, as 4032 is 63 ×
        // 64, all but the first cell of row 63.
        if (line.keyNumber < 64 || line.keyNumber > 4032) continue;
        CreateOverlay(id, static_cast<CellNumber>(line.keyNumber), HouseId::kNone);
    }
}
