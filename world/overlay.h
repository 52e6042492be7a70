#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "objects/coordinate.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/object_type.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/map_state.h"
#include "world/theater.h"

// Overlays: what lies on a cell above the ground template (concrete, walls and fences, the mineral in
// twelve looks, roads, debris, the flag pole, crates). A cell holds one, as an OverlayType id and a
// data byte. Placing one applies the rules of its kind: roads double up, walls connect, minerals take
// a stage from their neighbours, concrete reshapes its neighbours.

constexpr int32_t kOverlayTypeCount = 30;

// Ids with fixed roles.
constexpr int8_t kOverlayConcrete = 0;
constexpr int8_t kOverlaySandbag = 1;
constexpr int8_t kOverlayCyclone = 2;
constexpr int8_t kOverlayBrick = 3;
constexpr int8_t kOverlayBarbed = 4;
constexpr int8_t kOverlayWood = 5;
constexpr int8_t kOverlayFirstMineral = 6;
constexpr int8_t kOverlayLastMineral = 17;
constexpr int8_t kOverlayRoad = 18;
constexpr int8_t kOverlayPlaceholder = 19;
constexpr int8_t kOverlayFlagPole = 27;
constexpr int8_t kOverlayWoodCrate = 28;
constexpr int8_t kOverlaySteelCrate = 29;

// Flag bits of the type table.
constexpr uint8_t kOverlayTheater = 0x01;  // one shape file per theater
constexpr uint8_t kOverlayWall = 0x02;
constexpr uint8_t kOverlayHigh = 0x04;  // stops projectiles that do not fly high
constexpr uint8_t kOverlayMineral = 0x08;
constexpr uint8_t kOverlayWooden = 0x10;
constexpr uint8_t kOverlayCrate = 0x20;
constexpr uint8_t kOverlayRadar = 0x40;  // drawn on the radar

// The crushable and targetable bits of the object-type flags.
constexpr uint8_t kOverlayCrushable = 0x01;
constexpr uint8_t kOverlayTargetable = 0x08;

struct OverlayTypeRow {
    const char* name;
    int32_t text;
    LandType land;
    int32_t damageStages;
    int32_t strength;
    uint8_t flags;
    uint8_t objectFlags;  // crushable and targetable
};

extern const std::array<OverlayTypeRow, kOverlayTypeCount> OverlayTypeTable;

// The static type of an overlay, one per table row.
class OverlayType : public ObjectType {
  public:
    OverlayType(int8_t id, const OverlayTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::OverlayType; }
    // Overlays cover whole cells: placed at the cell's corner.
    Coordinate FixupCoord(Coordinate coord) const override { return coord & 0xFF00FF00; }
    // An Overlay of this type put into the cell without owner; true when the overlay pool had an
    // element.
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    // An Overlay of this type off the map, null when the pool has no element.
    GameObject* CreateObject(HouseId house) const override;

    // Draws a frame of the shape centred in the cell whose top-left corner is at x, y.
    void DrawOverlayIcon(int32_t frame, int32_t x, int32_t y) const;
    // The 9-byte radar block (3 × 3 pixels) of a frame, null when there is none.
    const uint8_t* OverlayRadarIcon(int32_t frame) const;

    int8_t id;
    const OverlayTypeRow& row;        // land, damage stages, strength and the overlay flags
    std::vector<uint8_t> radarIcons;  // two header bytes, then 9 bytes a frame
};

// The type of an id read as a signed byte, null outside the table (none included).
const OverlayType* OverlayTypeAt(int32_t id);
// Called once at game initialisation: the types are built before that, so there is nothing to do.
void InitOverlayTypesOnce();

// The row of an id, null for an id outside the table (none included). Inline: the passability tests
// ask it of every cell they look at, and most cells have none.
inline const OverlayTypeRow* OverlayRowOf(int32_t id) {
    return id >= 0 && id < kOverlayTypeCount ? &OverlayTypeTable[id] : nullptr;
}
bool IsWallOverlay(int32_t id);
bool IsMineralOverlay(int32_t id);
bool IsCrateOverlay(int32_t id);
// The land an overlay gives its cell; clear (no say) for none or an unknown id.
LandType OverlayLand(int32_t id);

// The id of the first type whose name equals the text ignoring case; -1 when none (or null).
int8_t OverlayTypeFromName(const char* name);

// The keyframe shape of the current theater (null when absent or for an unknown id), and its radar
// icons (two header bytes, then 9 bytes a frame).
const uint8_t* OverlayShape(int32_t id);
const uint8_t* OverlayRadarIcon(int32_t id, int32_t frame);
void LoadOverlayShapes(Theater theater);

// The crates placed as overlays (the random drops of the cell map are not counted): `CrateCount`
// (world/game_state.h).

// Puts the overlay into the cell by the rules of its kind, the owner going to walls. False only for a
// refused wall.
bool PutOverlayIntoCell(int8_t id, CellNumber cell, HouseId owner);

// An overlay on the map lives only while it writes itself into its cell: putting it down applies the
// rules of its kind, and it then deletes itself at once. Its pool holds a single element, so nothing
// that asks for another overlay during a placement gets one.
class Overlay : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 30;

    // Off the map; see CreateOverlay for putting one down.
    explicit Overlay(int8_t typeId);
    // Also forgets the placement owner.
    explicit Overlay(NoInit tag);
    // While a game runs an overlay of a known type is taken off the map first.
    ~Overlay() override;

    ObjectKind Kind() const override { return ObjectKind::Overlay; }
    const ObjectType* TypeOf() const override { return type_; }
    // The cells draw the overlays.
    void Draw(int32_t, int32_t, int32_t) override {}
    // Only putting down does something (PutOverlayIntoCell with the placement owner), after which
    // the overlay deletes itself; false for a refused wall.
    bool MarkOnMap(MarkMode mode) override;

    // The record: the object levels' fields and the type; the last 6 bytes are unused.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        TypeOnlyRecordFields<TypeIdField<OverlayTypeAt, kOverlayTypeCount>, kRecordSize>(io, self,
                                                                                         self.type_);
    }

    const OverlayType* Type() const { return type_; }

    // Destroys the object and gives its slot back to the pool.
    void Delete();

  private:
    const OverlayType* type_ = nullptr;
};

// The overlays' pool and the owner the overlay being placed gives a wall's cell, of the map level's
// state.
inline TypedPool<Overlay>& OverlayPool = TheMap.overlays;
inline HouseIdByte& OverlayPlacementOwner = TheMap.overlay_placement_owner;

// An overlay of the type off the map; null for an unknown id or while the pool's element is taken.
Overlay* AllocateOverlay(int8_t typeId);
// Destroys an overlay (null: nothing) and frees its element.
void FreeOverlay(Overlay* object);

// Creates an overlay and puts it into the cell, the owner going to walls (CreateAndPlace of the
// type). True when the pool had an element; false, creating nothing, for an unknown id, a cell off
// the map, or while another overlay is being placed. Nothing is placed while no game runs.
bool CreateOverlay(int8_t id, CellNumber cell, HouseId owner);
// The concrete asked for in a cell (the partner of a concrete cell, or a gap).
void RequestConcrete(Cell& cell);

// The scenario's OVERLAY section: "cell=NAME" lines for cells 64 to 4032; crates are skipped while a
// multiplayer game is set up.
void ReadOverlays(const char* scenarioText);
