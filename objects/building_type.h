#pragma once

#include <cstdint>

#include "objects/combat_type.h"
#include "world/game_state.h"
#include "world/theater.h"

// The static type records of every structure that can stand on the map: the production and defence
// buildings, the civilian buildings and the walls. The 65 records are built before the main function
// runs; every Building reads its rules (footprint, costs, power, storage, animation loops, factory
// role, drawing) from its record.

// Footprint codes, width x height in cells.
enum class BuildingSize : uint8_t {
    S1x1 = 0,
    S2x1 = 1,
    S1x2 = 2,
    S2x2 = 3,
    S2x3 = 4,
    S3x2 = 5,
    S3x3 = 6,
    S4x2 = 7
};
int32_t BuildingSizeWidth(BuildingSize size);
int32_t BuildingSizeHeight(BuildingSize size);
// A third of the height, Height * 256 / 3, in 1/256 cell.
inline int32_t BuildingSizeThirdHeight(BuildingSize size) {
    static constexpr int32_t kThird[8] = {85, 85, 170, 170, 256, 170, 256, 170};
    return kThird[static_cast<uint8_t>(size) & 7];
}
// The offset from the top-left coordinate to the centre, x and y in 1/256 cell.
void BuildingCentreOffset(BuildingSize size, int32_t& x, int32_t& y);

// The animation loops of a building.
enum class BuildingAnimState : uint8_t {
    BuildUp = 0,  // the build-up shape, played backward when sold
    Idle = 1,
    Active = 2,
    Aux1 = 3,  // the refinery's further loops
    Aux2 = 4,
    Aux3 = 5,
    None = 255,
};
constexpr int32_t kBuildingAnimStates = 6;

struct BuildingAnimControl {
    int32_t first;
    int32_t count;
    int32_t rate;
};

// One row of the animation table applied after the shapes are loaded.
struct BuildingAnimRow {
    uint8_t type;
    uint8_t state;
    int32_t first;
    int32_t count;
    int32_t rate;
};

// The building's own flag bits.
namespace BuildingTypeFlag {
constexpr uint8_t kBib = 0x01;          // a concrete foundation under the bottom row
constexpr uint8_t kWall = 0x02;         // becomes a wall overlay when placed
constexpr uint8_t kFactory = 0x04;      // can be made primary
constexpr uint8_t kOneDamaged = 0x08;   // the damaged look is the next-to-last frame
constexpr uint8_t kCapturable = 0x20;   //
constexpr uint8_t kSpeedScaled = 0x40;  // loop rates follow the game speed
}  // namespace BuildingTypeFlag

// Type ids that rules name.
namespace BuildingId {
constexpr int8_t kWeap = 0, kGtwr = 1, kAtwr = 2, kObli = 3, kHq = 4, kGun = 5, kFact = 6, kProc = 7,
                 kSilo = 8, kHpad = 9, kSam = 10, kAfld = 11, kNuke = 12, kNuk2 = 13, kHosp = 14, kPyle = 15,
                 kArco = 16, kFix = 17, kBio = 18, kHand = 19, kTmpl = 20, kEye = 21, kMiss = 22, kV01 = 23,
                 kV19 = 41, kV20 = 42, kV23 = 45, kV30 = 52, kV37 = 59, kSbag = 60, kCycl = 61, kBrik = 62,
                 kBarb = 63, kWood = 64;
}  // namespace BuildingId
constexpr int32_t kBuildingTypeCount = 65;

// Unit and aircraft type ids the buildings make or price in.
constexpr int32_t kHarvesterType = 10;
constexpr int32_t kMcvType = 16;
constexpr int32_t kCargoPlaneType = 3;
constexpr int32_t kOrcaType = 4;
constexpr int32_t kHeliType = 2;

// Smudge ids of the three bib sizes.
constexpr int8_t kBib1 = 12, kBib2 = 13, kBib3 = 14;

// `CompatibilityMode` (world/game_state.h) is set by the command line's switch for the old rules.
// Constant false: no switch sets it.
constexpr bool kDebugFlag = false;

class BuildingType : public CombatType {
  public:
    struct Row;
    explicit BuildingType(const Row& row);

    ObjectKind Kind() const override { return ObjectKind::BuildingType; }
    Coordinate FixupCoord(Coordinate coord) const override { return coord & 0xFF00FF00u; }
    int32_t FullName() const override;
    int32_t MaxPips() const override;
    void Dimensions(int32_t& width, int32_t& height) const override;
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    int32_t Cost() const override;
    GameObject* CreateObject(HouseId house) const override;
    const int16_t* OccupyCellList(bool with_bib) const override;
    const int16_t* OverlapCellList() const override;
    Building* FindFactory(HouseId house) const override { return FindFactory(house, false, false); }
    int32_t OwnCost() const override;
    int32_t RepairCost() const override;
    int32_t RepairStep() const override { return 5; }
    void FootprintCells(int32_t& width, int32_t& height) const override {
        width = Width();
        height = Height();
    }
    int32_t Storage() const override { return static_cast<int32_t>(storage); }
    uint8_t BuildingFlags() const override { return building_flags; }

    virtual bool CanPlaceAt(CellNumber cell) const;
    // Whether it would fit were `lifted` (an object standing where it would go) off the map.
    bool CanPlaceAtWithout(CellNumber cell, const GameObject* lifted) const;
    virtual const void* BuildupShape() const { return buildup_shape; }
    Building* FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const;

    // The bib under the building: its smudge type and the cell moved down to the bottom row; false when
    // the type has none (or the option for bib-less bases is on).
    bool BibInfo(CellNumber& cell, int8_t& smudge) const;
    void SetAnimControl(int32_t rate, int32_t count, int32_t first, int32_t state);

    bool Has(uint8_t flag) const { return (building_flags & flag) != 0; }
    int32_t Width() const { return BuildingSizeWidth(size); }
    int32_t Height() const { return BuildingSizeHeight(size); }
    const BuildingAnimControl& Anim(int32_t state) const { return anims[state < 0 || state > 5 ? 1 : state]; }

    uint8_t building_flags;
    uint8_t product_kind;  // ObjectKind numbering: 2 infantry, 4 units, 6 aircraft, 8 buildings, 0 none
    Coordinate exit_offset;
    const int16_t* exit_cells;
    uint8_t initial_facing;
    uint32_t storage;
    uint32_t power;
    uint32_t drain;
    BuildingSize size;
    BuildingAnimControl anims[kBuildingAnimStates];
    const int16_t* occupy;
    const int16_t* overlap;
    const void* buildup_shape = nullptr;
};

// The record of an id 0 to 64, null otherwise.
const BuildingType* BuildingTypeAt(int32_t id);
BuildingType* MutableBuildingTypeAt(int32_t id);
// The id of the first record whose name equals the text ignoring case; -1 for none or null.
int32_t BuildingTypeFromName(const char* name);

// The animation table applied after the shapes are loaded.
extern const BuildingAnimRow kBuildingAnimRows[29];

// Where the shapes come from: a loader by file name ("WEAPMAKE.SHP") and the frame count of a shape.
struct BuildingShapeSource {
    const void* (*load)(const char* file) = nullptr;
    int32_t (*frame_count)(const void* shape) = nullptr;
};
// The weapons factory's door overlay ("WEAP2").
extern const void* WeaponsFactoryDoorShape;
void LoadBuildingShapes(const BuildingShapeSource& source);
// The game's source: the members of the cached archives, counted as keyframe shapes.
BuildingShapeSource ArchivedBuildingShapes();
// The frame count of a loaded shape through the source's counter, 0 without one.
int32_t BuildingShapeFrames(const void* shape);
// Types with theater shapes load their main shape again with the theater's extension.
void LoadTheaterBuildingShapes(const BuildingShapeSource& source, Theater theater);
