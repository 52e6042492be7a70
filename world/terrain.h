#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/object_type.h"
#include "world/map_state.h"
#include "world/theater.h"

// Terrain objects: the trees, tree clumps, blossom trees and rocks that stand on the map. Each
// occupies and overlaps cells through its footprint, can carry a trigger, takes damage, burns,
// crumbles when destroyed; the blossom trees animate and seed the mineral around them.

constexpr int32_t kTerrainTypeCount = 32;
constexpr int32_t kTerrainPoolCapacity = 300;

// TerrainType flag bits.
constexpr uint8_t kTerrainBlossoms = 0x02;
constexpr uint8_t kTerrainSpawnsMinerals = 0x04;

// Terrain state bits.
constexpr uint8_t kTerrainOnFire = 0x01;
constexpr uint8_t kTerrainCrumbling = 0x02;
constexpr uint8_t kTerrainBlossoming = 0x04;
constexpr uint8_t kTerrainBlossomGrown = 0x08;
constexpr uint8_t kTerrainReleasing = 0x10;

// The warheads and animations terrain uses.
constexpr int32_t kFireWarhead = 3;
constexpr int32_t kBlossomWarhead = 9;
constexpr int32_t kAnimSmallFire = 37;
constexpr int32_t kAnimBigFire = 38;
constexpr int32_t kAnimBurnedOut = 35;

struct TerrainTypeRow {
    const char* name;
    uint8_t theaters;
    int32_t text;
    uint16_t strength;
    uint8_t armour;
    uint16_t centreX;  // the visual centre from the cell corner, in 1/256 cell
    uint16_t centreY;
    bool flammable;  // the trees; every other type is indestructible
    uint8_t flags;
    std::array<int16_t, 7> occupies;  // cell offsets ended by kCellListEnd
    std::array<int16_t, 7> overlaps;
};

extern const std::array<TerrainTypeRow, kTerrainTypeCount> TerrainTypeTable;

class TerrainType : public ObjectType {
  public:
    TerrainType(int8_t id, const TerrainTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::TerrainType; }
    Coordinate FixupCoord(Coordinate coord) const override { return coord & 0xFF00FF00; }
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    GameObject* CreateObject(HouseId house) const override;
    const int16_t* OccupyCellList(bool placement) const override;
    const int16_t* OverlapCellList() const override;

    int8_t id;
    uint8_t terrainFlags;
    Coordinate centreOffset;
    uint8_t theaters;
    const int16_t* occupies;
    const int16_t* overlaps;
    std::vector<uint8_t> radarIcons;  // footprint width and height, then 9 bytes a cell
};

// The type of an id read as a signed byte; null outside the table.
const TerrainType* TerrainTypeAt(int32_t id);
// The id of the first type whose name equals the text ignoring case; -1 when none (or null).
int8_t TerrainTypeFromName(const char* name);
void LoadTerrainShapes(Theater theater);
// Gives a type a shape of its own (a loaded theater's or a test's).
void SetTerrainShape(int8_t id, const uint8_t* shape);

class Terrain : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 38;

    // Off the map with the type's strength; see CreateTerrain for placing.
    explicit Terrain(int8_t typeId);
    explicit Terrain(NoInit tag);
    ~Terrain() override;

    Coordinate CenterCoord() const override;
    Coordinate TargetCoord() const override { return CenterCoord(); }
    PassResult CanEnterCell(CellNumber cell, int32_t facing) const override;
    void AI() override;
    ObjectKind Kind() const override { return ObjectKind::Terrain; }
    const ObjectType* TypeOf() const override { return type_; }
    Coordinate RenderCoord() const override { return coord; }
    Coordinate SortCoord() const override { return CenterCoord(); }
    bool RemoveFromMap() override;
    bool PlaceOnMap(Coordinate coord, Facing facing) override;
    void Draw(int32_t x, int32_t y, int32_t window) override;
    bool MarkOnMap(MarkMode mode) override;
    void Flash(int32_t) override {}
    DamageResult TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) override;
    Target AsTarget() const override;
    bool CatchFire() override;
    void FireOut() override;

    // The record: the object levels' fields, then this class's (29 bytes in all; the rest of
    // kRecordSize is 0). A type the table does not have refuses the record.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        GameObject::RecordFields(io, self);
        io.U16(self.frame_);
        io.U8(self.countdown_);
        io.U8(self.rate_);
        io.U32(self.type_, LookedUpTypeIdField<TerrainTypeAt>{});
        io.U8(self.state_);
    }

    const TerrainType& Type() const { return *type_; }
    uint16_t Frame() const { return frame_; }
    uint8_t State() const { return state_; }
    uint8_t Rate() const { return rate_; }

    // Destroys the object and gives its slot back to the pool.
    void Delete();

  private:
    void StartCrumbling();
    void AdvanceFrame();
    void Blossom();
    int32_t LastFrame() const;

    uint16_t frame_ = 0;
    uint8_t countdown_ = 0;
    uint8_t rate_ = 0;
    const TerrainType* type_ = nullptr;
    uint8_t state_ = 0;
};

inline TypedPool<Terrain>& TerrainPool = TheMap.terrain;

// Allocates a terrain object of the type and puts it on the map at the cell's centre (no placing for
// cell -1). Null when the pool is full, the id unknown, or the placement was refused (the object is
// then deleted at once).
Terrain* CreateTerrain(int8_t typeId, CellNumber cell);

// The 9-byte radar block of the part of the object covering the cell, null outside its footprint
// block.
const uint8_t* TerrainRadarIcon(const Terrain& terrain, CellNumber cell);

// The scenario's TERRAIN section: "cell=NAME,TRIGGER" lines in the section's order.
void ReadTerrains(const char* scenarioText);
