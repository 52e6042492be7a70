#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "world/cell.h"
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

// Creates the template at the cell and puts it down (the Template object's life): false for an
// unknown id or a cell off the map.
bool PlaceTemplate(uint8_t id, CellNumber cell);

// The scenario's TEMPLATE section: "cell=NAME" lines in the section's order. Names that match no
// type are skipped.
void ReadTemplates(const char* scenarioText);
