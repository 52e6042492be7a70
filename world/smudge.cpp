/*
 * Keeps the ground marks as a type id and a data byte in the cells, and lays them through a
 * short-lived pool object. PlaceSmudge takes a Smudge from the pool and puts it down; MarkOnMap
 * then writes the cells with PutSmudgeIntoCells and deletes the object, which frees the slot for
 * the next one. ReadSmudges lays a scenario's marks by the same path and sets their data
 * afterwards. The smudge id indexes both SmudgeTypeTable and Types(), so the two must keep the
 * same order.
 */
#include "world/smudge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/mix_archive.h"
#include "objects/type_table.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/overlay.h"
#include "world/section_keys.h"
#include "world/transient_map_object.h"

// clang-format off
const std::array<SmudgeTypeRow, kSmudgeTypeCount> SmudgeTypeTable = {{
    // name   text  size    kind
    {"CR1",   70,  1, 1, kSmudgeCrater},  // 0
    {"CR2",   70,  1, 1, kSmudgeCrater},  // 1
    {"CR3",   70,  1, 1, kSmudgeCrater},  // 2
    {"CR4",   70,  1, 1, kSmudgeCrater},  // 3
    {"CR5",   70,  1, 1, kSmudgeCrater},  // 4
    {"CR6",   70,  1, 1, kSmudgeCrater},  // 5
    {"SC1",   71,  1, 1, 0},              // 6
    {"SC2",   71,  1, 1, 0},              // 7
    {"SC3",   71,  1, 1, 0},              // 8
    {"SC4",   71,  1, 1, 0},              // 9
    {"SC5",   71,  1, 1, 0},              // 10
    {"SC6",   71,  1, 1, 0},              // 11
    {"BIB1", 228,  4, 2, kSmudgeBib},     // 12
    {"BIB2", 228,  3, 2, kSmudgeBib},     // 13
    {"BIB3", 228,  2, 2, kSmudgeBib},     // 14
}};
// clang-format on

namespace {

// Sized for the largest rectangle in the table, the 4 × 2 cells of BIB1, plus the end marker. A
// larger type needs a larger buffer, as SmudgeOccupyList does not check the length.
int16_t OccupyListBuffer[4 * 2 + 1];

bool IsCraterSmudge(int32_t id) {
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    return row != nullptr && (row->flags & kSmudgeCrater);
}

// Built from the table on the first call. The array is returned writable because LoadSmudgeShapes
// stores the shape pointers in it.
std::array<SmudgeType, kSmudgeTypeCount>& Types() {
    static std::array<SmudgeType, kSmudgeTypeCount> types =
        TypesOfRows<SmudgeType, int8_t, kSmudgeTypeCount>(SmudgeTypeTable);
    return types;
}

}  // namespace

static_assert(kPoolLayouts[4].record_size == Smudge::kRecordSize);

SmudgeType::SmudgeType(int8_t typeId, const SmudgeTypeRow& typeRow)
    : ObjectType(typeRow.text, typeRow.name,
                 {.stored_bit1 = true, .stored_bit4 = true, .indestructible = true}, 0, 0),
      id(typeId),
      row(typeRow) {}

bool SmudgeType::CreateAndPlace(HouseId /*house*/, CellNumber cell) const {
    return CellOnMap(cell) && PlaceSmudge(id, CellToCoord(cell), HouseId::kNone);
}

GameObject* SmudgeType::CreateObject(HouseId /*house*/) const { return AllocateSmudge(id); }

const int16_t* SmudgeType::OccupyCellList(bool /*placement*/) const { return SmudgeOccupyList(id); }

const int16_t* SmudgeType::OverlapCellList() const { return SmudgeOccupyList(id); }

void SmudgeType::DrawSmudge(int32_t frame, int32_t x, int32_t y) const { ::DrawSmudge(id, frame, x, y); }

const SmudgeType* SmudgeTypeAt(int32_t id) {
    // The narrowing lets an id that was held in an unsigned byte work too: 255 becomes -1 and
    // gives null.
    const int8_t signedId = static_cast<int8_t>(id);
    return signedId >= 0 && signedId < kSmudgeTypeCount ? &Types()[signedId] : nullptr;
}

void InitSmudgeTypesOnce() {}

const SmudgeTypeRow* SmudgeRowOf(int32_t id) {
    return id >= 0 && id < kSmudgeTypeCount ? &SmudgeTypeTable[id] : nullptr;
}

bool IsBibSmudge(int32_t id) {
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    return row != nullptr && (row->flags & kSmudgeBib);
}

int8_t SmudgeTypeFromName(const char* name) {
    return static_cast<int8_t>(IndexOfName(SmudgeTypeTable, name));
}

// For BIB3, 2 × 2, the list is 0, 64, 1, 65 and the end marker; an unknown id gives the end marker
// alone.
const int16_t* SmudgeOccupyList(int8_t id) {
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    int n = 0;
    if (row != nullptr) {
        for (int x = 0; x < row->width; ++x) {
            for (int y = 0; y < row->height; ++y) OccupyListBuffer[n++] = static_cast<int16_t>(x + y * 64);
        }
    }
    OccupyListBuffer[n] = kCellListEnd;
    return OccupyListBuffer;
}

const uint8_t* SmudgeShape(int32_t id) {
    // SmudgeRowOf serves as the range check that has to come before Types() is indexed.
    return SmudgeRowOf(id) != nullptr ? static_cast<const uint8_t*>(Types()[id].shape_data) : nullptr;
}

void LoadSmudgeShapes(Theater theater) {
    for (SmudgeType& type : Types()) {
        char name[16];
        std::snprintf(name, sizeof name, "%s.%s", type.IniName(), TheaterExtension(theater));
        type.shape_data = RetrieveMixData(name);
    }
}

void DrawSmudge(int32_t id, int32_t frame, int32_t x, int32_t y) {
    FrontEnd().draw_shape(SmudgeShape(id), frame, x, y, kTacticalWindow, 0, nullptr, nullptr);
}

void PutSmudgeIntoCells(int8_t id, Coordinate coord, HouseId owner) {
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    if (row == nullptr) return;
    const CellNumber origin = CoordToCell(coord);
    for (int x = 0; x < row->width; ++x) {
        for (int y = 0; y < row->height; ++y) {
            const int32_t number = origin + x + y * 64;
            if (!GameMap->InMapBounds(number)) continue;
            Cell& cell = GameMap->CellAt(static_cast<CellNumber>(number));
            // A bib replaces any mark in the cell without asking whether the cell is clear. Its
            // pieces are numbered row by row although the loop runs by columns: in BIB1, x 3 and y
            // 1 give 1 * 4 + 3 = 7.
            if (row->flags & kSmudgeBib) {
                cell.smudge = id;
                cell.smudgeData = static_cast<uint8_t>(y * row->width + x);
                cell.owner = owner;
            } else if (IsCellClear(cell)) {
                // A crater on a crater keeps the look and adds one to the depth. The first hit
                // stores 0, the fifth reaches kMaxCraterDepth, and later ones change nothing.
                if (IsCraterSmudge(id) && IsCraterSmudge(cell.smudge)) {
                    if (cell.smudgeData < kMaxCraterDepth) ++cell.smudgeData;
                } else if (cell.smudge == kNoSmudge) {
                    // A new crater takes its id from the part of the cell the coordinate lies in,
                    // not from the id passed in; a scorch mark keeps its own id. This branch needs
                    // an unmarked cell, so neither kind replaces the other.
                    cell.smudge = IsCraterSmudge(id) ? static_cast<int8_t>(SubCellOfCoord(coord)) : id;
                    cell.smudgeData = 0;
                }
            }
            CellRedraw(cell, false);
        }
    }
}

Smudge::Smudge(int8_t typeId) : type_(SmudgeTypeAt(typeId)) {}

Smudge::Smudge(NoInit tag) : GameObject(tag) { type_ = nullptr; }

Smudge::~Smudge() {
    if (GameRunning && type_ != nullptr) RemoveFromMap();
}

void Smudge::Delete() { DestroyInPool(SmudgePool, *this); }

bool Smudge::MarkOnMap(MarkMode mode) {
    if (mode != MarkMode::Put || type_ == nullptr || !GameObject::MarkOnMap(mode)) return false;
    PutSmudgeIntoCells(type_->id, coord, SmudgePlacementOwner);
    // This has to come last: it destroys the object, so no member may be used after it.
    Delete();
    return true;
}

Smudge* AllocateSmudge(int8_t typeId) {
    // An unknown id is turned away before it can take the pool's element.
    if (SmudgeTypeAt(typeId) == nullptr) return nullptr;
    return ConstructInPool(SmudgePool, kPoolLayouts[4].capacity, typeId);
}

void FreeSmudge(Smudge* object) {
    if (object != nullptr) object->Delete();
}

bool PlaceSmudge(int8_t id, Coordinate coord, HouseId owner) {
    if (coord == kNoCoordinate) return false;
    // MarkOnMap has no owner parameter and reads SmudgePlacementOwner instead, which is why that
    // variable is handed over together with the owner.
    return PutDownWithOwner(SmudgePool, AllocateSmudge(id), SmudgePlacementOwner, owner, coord);
}

void RemoveBibFromCells(int8_t id, CellNumber cell) {
    const SmudgeTypeRow* row = SmudgeRowOf(id);
    // Craters and scorch marks are left alone, since this only undoes what a bib wrote.
    if (row == nullptr || !(row->flags & kSmudgeBib)) return;
    for (int x = 0; x < row->width; ++x) {
        for (int y = 0; y < row->height; ++y) {
            const int32_t number = cell + x + y * 64;
            if (!CellOnMap(number)) continue;
            Cell& covered = GameMap->CellAt(static_cast<CellNumber>(number));
            if (IsWallOverlay(covered.overlay)) continue;
            covered.smudge = kNoSmudge;
            covered.smudgeData = 0;
            covered.owner = HouseId::kNone;
            CellRedraw(covered, false);
        }
    }
}

void ReadSmudges(const char* scenarioText) {
    for (const SectionLine& line : ReadSectionLines("SMUDGE", scenarioText, "\r\n")) {
        char fields[128];
        // strtok writes into its text, so it works on a copy; 128 bytes hold the longest value,
        // 127 characters, and its NUL.
        std::snprintf(fields, sizeof fields, "%s", line.value.c_str());
        const char* name = std::strtok(fields, ",");
        const char* cellText = std::strtok(nullptr, ",");
        const char* dataText = std::strtok(nullptr, ",");
        const int8_t id = SmudgeTypeFromName(name);
        // strtok returns null once the fields run out. A missing name then finds no type, and a
        // missing cell is tested for here.
        if (id == kNoSmudge || cellText == nullptr) continue;
        const long number = std::strtol(cellText, nullptr, 10);
        // The second test refuses numbers that do not survive narrowing: where long has 64 bits,
        // 4294967301 would pass the first test as cell 5.
        if (!CellOnMap(static_cast<int32_t>(number)) || number != static_cast<int16_t>(number)) continue;
        const CellNumber cell = static_cast<CellNumber>(number);
        if (!PlaceSmudge(id, CellToCoord(cell), HouseId::kNone)) continue;
        const int32_t data = dataText != nullptr ? std::atoi(dataText) : 0;
        Cell& placed = GameMap->CellAt(cell);
        // The cell may not hold this id even now: one that was not clear keeps its earlier mark,
        // and a crater may have been given another id. The data then stays as it is. For a bib
        // only the first cell gets the value.
        if (placed.smudge == id && data != 0) placed.smudgeData = static_cast<uint8_t>(data);
    }
}
