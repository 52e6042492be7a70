#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/object_type.h"
#include "world/cell.h"
#include "world/map_state.h"
#include "world/theater.h"

// Smudges: the marks on the ground (craters, scorch marks, the concrete bibs in front of buildings).
// A cell holds one, as a SmudgeType id and a data byte (crater depth or bib piece).

constexpr int32_t kSmudgeTypeCount = 15;
constexpr uint8_t kSmudgeCrater = 0x01;
constexpr uint8_t kSmudgeBib = 0x02;
constexpr uint8_t kMaxCraterDepth = 4;

struct SmudgeTypeRow {
    const char* name;
    int32_t text;
    int32_t width;
    int32_t height;
    uint8_t flags;
};

extern const std::array<SmudgeTypeRow, kSmudgeTypeCount> SmudgeTypeTable;

// The static type of a smudge, one per table row.
class SmudgeType : public ObjectType {
  public:
    SmudgeType(int8_t id, const SmudgeTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::SmudgeType; }
    // A Smudge of this type laid at the cell's centre without owner; true when the smudge pool had an
    // element. (A smudge keeps the exact coordinate it is given: craters take their look from it.)
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    // A Smudge of this type off the map, null when the pool has no element.
    GameObject* CreateObject(HouseId house) const override;
    // The width × height rectangle (SmudgeOccupyList), for both lists.
    const int16_t* OccupyCellList(bool placement) const override;
    const int16_t* OverlapCellList() const override;

    // Draws a frame of the shape at x, y of the tactical view window (no remap).
    void DrawSmudge(int32_t frame, int32_t x, int32_t y) const;

    int8_t id;
    const SmudgeTypeRow& row;  // size and the crater and bib flags
};

// The type of an id read as a signed byte, null outside the table (none included).
const SmudgeType* SmudgeTypeAt(int32_t id);
// Called once at game initialisation: the types are built before that, so there is nothing to do.
void InitSmudgeTypesOnce();

// The row of an id, null for an id outside the table (none included).
const SmudgeTypeRow* SmudgeRowOf(int32_t id);
bool IsBibSmudge(int32_t id);

// The id of the first type whose name equals the text ignoring case; -1 when none (or null).
int8_t SmudgeTypeFromName(const char* name);

// The cells of the type's rectangle, column by column (x + y × 64), ended by kCellListEnd, in one
// buffer that the next call overwrites.
const int16_t* SmudgeOccupyList(int8_t id);

const uint8_t* SmudgeShape(int32_t id);
void LoadSmudgeShapes(Theater theater);
// Draws the frame of the type's shape at x, y of the tactical view window (no remap).
void DrawSmudge(int32_t id, int32_t frame, int32_t x, int32_t y);

// Lays the smudge at the exact coordinate: a bib gives the cells of its rectangle their pieces and
// the owner; a crater or scorch mark marks clear cells (a crater deepens a crater). Cells outside the
// playable rectangle are skipped.
void PutSmudgeIntoCells(int8_t id, Coordinate coord, HouseId owner);

// A smudge on the map lives only while it writes itself into the cells: putting it down lays it, and
// it then deletes itself at once. Its pool holds a single element.
class Smudge : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 30;

    // Off the map; see PlaceSmudge for laying one.
    explicit Smudge(int8_t typeId);
    explicit Smudge(NoInit tag);
    // While a game runs a smudge of a known type is taken off the map first.
    ~Smudge() override;

    ObjectKind Kind() const override { return ObjectKind::Smudge; }
    const ObjectType* TypeOf() const override { return type_; }
    // The cells draw the smudges.
    void Draw(int32_t, int32_t, int32_t) override {}
    // Only putting down does something (PutSmudgeIntoCells with the placement owner), after which the
    // smudge deletes itself.
    bool MarkOnMap(MarkMode mode) override;

    // The record: the object levels' fields and the type; the last 6 bytes are unused.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        TypeOnlyRecordFields<TypeIdField<SmudgeTypeAt, kSmudgeTypeCount>, kRecordSize>(io, self, self.type_);
    }

    const SmudgeType* Type() const { return type_; }

    // Destroys the object and gives its slot back to the pool.
    void Delete();

  private:
    const SmudgeType* type_ = nullptr;
};

// The smudges' pool and the owner the smudge being laid gives a bib's cells, of the map level's state.
inline TypedPool<Smudge>& SmudgePool = TheMap.smudges;
inline HouseIdByte& SmudgePlacementOwner = TheMap.smudge_placement_owner;

// A smudge of the type off the map; null for an unknown id or while the pool's element is taken.
Smudge* AllocateSmudge(int8_t typeId);
// Destroys a smudge (null: nothing) and frees its element.
void FreeSmudge(Smudge* object);

// Creates a smudge and lays it at the exact coordinate, the owner going to a bib's cells. True when
// the pool had an element; false for an unknown id or no coordinate. Nothing is laid while no game
// runs.
bool PlaceSmudge(int8_t id, Coordinate coord, HouseId owner);

// A bib's rectangle from the cell loses its smudge and owner, except cells that hold a wall.
void RemoveBibFromCells(int8_t id, CellNumber cell);

// The scenario's SMUDGE section: "key=NAME,cell[,data]" lines; cells outside the map are skipped.
void ReadSmudges(const char* scenarioText);
