#pragma once

#include <array>
#include <cstdint>

#include "objects/coordinate.h"
#include "world/cell.h"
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
void PutSmudgeIntoCells(int8_t id, Coordinate coord, int8_t owner);

// Creates a smudge at the coordinate and puts it on the map (the Smudge object's life): true when it
// could be created.
bool PlaceSmudge(int8_t id, Coordinate coord, int8_t owner);

// A bib's rectangle from the cell loses its smudge and owner, except cells that hold a wall.
void RemoveBibFromCells(int8_t id, CellNumber cell);

// The scenario's SMUDGE section: "key=NAME,cell[,data]" lines; cells outside the map are skipped.
void ReadSmudges(const char* scenarioText);
