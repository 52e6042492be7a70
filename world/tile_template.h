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

// Tile templates: blocks of 24 × 24 icons, one to eight across and down, that make the ground of the
// map. A cell names a template and an icon of it (row × width + column); a cell without a template
// shows the clear template. Each theater has one icon set per template, the type's shape data (null
// when the theater has none); its icon map marks the empty positions with 255.

constexpr int32_t kTemplateTypeCount = 216;
constexpr uint8_t kClearTemplate = 0;
constexpr uint8_t kEmptyIcon = 255;

// A row of the template table: the icons listed take the alternate land instead of the default one.
struct TemplateTypeRow {
    const char* name;
    uint8_t theaters;
    int32_t text;
    LandType land;
    uint8_t width;
    uint8_t height;
    LandType alternateLand;
    uint8_t alternateCount;
    std::array<uint8_t, 9> alternateIcons;
};

extern const std::array<TemplateTypeRow, kTemplateTypeCount> TemplateTypeTable;

// The static type of a template, one per table row. Its shape data is the icon set of the current
// theater (null when the theater has none).
class TileTemplateType : public ObjectType {
  public:
    TileTemplateType(uint8_t id, const TemplateTypeRow& row);

    ObjectKind Kind() const override { return ObjectKind::TileTemplateType; }
    // Templates cover whole cells: placed at the cell's corner.
    Coordinate FixupCoord(Coordinate coord) const override { return coord & 0xFF00FF00; }
    // A Template of this type put down at the cell; true when the template pool had an element.
    bool CreateAndPlace(HouseId house, CellNumber cell) const override;
    // A Template of this type off the map, null when the pool has no element.
    GameObject* CreateObject(HouseId house) const override;
    const int16_t* OccupyCellList(bool placement) const override;

    const uint8_t* IconSet() const { return static_cast<const uint8_t*>(shape_data); }

    uint8_t id;
    const TemplateTypeRow& row;  // theaters, default land, size and the alternate land's icons
};

// The type of an id, null past the table.
const TileTemplateType* TileTemplateTypeAt(uint8_t id);
// Called once at game initialisation: the types are built before that, so there is nothing to do.
void InitTemplateTypesOnce();

// The row of an id; an id outside the table acts as the clear template.
const TemplateTypeRow& TemplateRowOf(uint8_t id);
// The icon set of the current theater; null for an id outside the table or without a file.
const uint8_t* TemplateShape(uint8_t id);
void SetTemplateShape(uint8_t id, const uint8_t* shape);

// The id of the first type whose name equals the text ignoring case; 255 when none (or null).
uint8_t TemplateTypeFromName(const char* name);

// The land of an icon of a template (the clear template's land for an unknown id).
LandType TemplateLand(uint8_t id, uint8_t icon);

// True when the template's icon set marks the position empty, or the position lies past the
// template's size. False when the template has no icon set: its icons go unchecked.
bool TemplateIconIsEmpty(uint8_t id, uint8_t icon);

// True only when the icon lies inside the icon set's map and the map marks it empty (the map file's
// check): an icon past the map is kept as it stands.
bool TemplateIconMarkedEmpty(uint8_t id, uint8_t icon);

// The cell offsets of the non-empty icons ((i / width) × 64 + i % width), ended by kCellListEnd, in
// one buffer that the next call overwrites. A type without an icon set lists every position.
const int16_t* TemplateOccupyList(uint8_t id);

// Clears every type's shape and looks up "NAME.EXT" in the memory-held archives for each type of
// the theater.
void LoadTemplateShapes(Theater theater);

// Stamps the template into the cells of the playable rectangle that its non-empty icons cover, from
// the cell at its top-left corner: put down (the clear template stamps the cells as having none) or
// lifted (cells that still show this template's icon lose it). False when it has no icon set.
bool StampTemplate(uint8_t id, CellNumber cell, bool put);

// A template on the map lives only while it stamps itself into the cells: putting it down stamps it,
// and it then deletes itself at once, leaving the stamped cells as they are. Its pool holds a single
// element.
class Template : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = 30;

    // Off the map; see PlaceTemplate for putting one down.
    explicit Template(uint8_t typeId);
    explicit Template(NoInit tag);
    // While a game runs a template of a known type is taken off the map first.
    ~Template() override;

    ObjectKind Kind() const override { return ObjectKind::Template; }
    const ObjectType* TypeOf() const override { return type_; }
    // The cells draw the templates.
    void Draw(int32_t, int32_t, int32_t) override {}
    // Put down stamps the cells and deletes the template; lifted clears the cells that still show its
    // icons. False, doing nothing, without an icon set or when the object level refuses the mode.
    bool MarkOnMap(MarkMode mode) override;
    Target AsTarget() const override;

    // The record: the object levels' fields and the type; the last 6 bytes are unused.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        TypeOnlyRecordFields<TypeIdField<TileTemplateTypeAt, kTemplateTypeCount>, kRecordSize>(io, self,
                                                                                               self.type_);
    }

    const TileTemplateType* Type() const { return type_; }

    // Destroys the object and gives its slot back to the pool.
    void Delete();

  private:
    const TileTemplateType* type_ = nullptr;
};

inline TypedPool<Template>& TemplatePool = TheMap.templates;

// A template of the type off the map; null for an unknown id or while the pool's element is taken.
Template* AllocateTemplate(uint8_t typeId);
// Destroys a template (null: nothing) and frees its element.
void FreeTemplate(Template* object);

// Creates a template at the cell and puts it down, which stamps it into the cells and deletes it.
// True when the pool had an element; false for an unknown id or a cell off the map. Nothing is
// stamped while no game runs, or when the type has no icon set; the template is deleted then too.
bool PlaceTemplate(uint8_t id, CellNumber cell);

// The scenario's TEMPLATE section: "cell=NAME" lines in the section's order. Names that match no
// type are skipped.
void ReadTemplates(const char* scenarioText);
