/*
 * Builds one static table of infantry types from constant rows and answers the questions asked of
 * a type: its displayed name, the shape frame to draw, the building that can train it, and the
 * making of a soldier on the map. The table is filled during static initialisation, and a type's
 * id is its index in it. Lookups by id or by name hand out entries of that one table. The image
 * pointers are filled separately by the shape loader, which must run before they are used.
 */
#include "objects/infantry_type.h"

#include <strings.h>
#include <cstdio>
#include <utility>

#include "core/mix_archive.h"
#include "core/special_options.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/type_table.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/game_state.h"
#include "world/house.h"

namespace {

// The soldiers' layout (the rifleman's rows serve every soldier type).
constexpr InfantryFrameTable kSoldierFrames = {{
    {0, 1, 1},   {8, 1, 1},   {192, 1, 8},  {16, 6, 6},   {64, 8, 8},   {128, 2, 2},  {144, 4, 4},
    {176, 2, 2}, {192, 6, 8}, {256, 16, 0}, {272, 16, 0}, {288, 13, 0}, {292, 10, 0}, {301, 2, 0},
    {303, 6, 0}, {309, 2, 0}, {311, 4, 0},  {315, 5, 0},  {319, 2, 0},  {321, 4, 0},  {325, 5, 0},
    {330, 5, 0}, {382, 8, 0}, {398, 8, 0},  {398, 8, 0},  {406, 12, 0}, {418, 18, 0}, {436, 3, 3},
    {460, 3, 3}, {484, 3, 3}, {508, 3, 3},  {0, 1, 1},    {0, 1, 1},    {0, 1, 1},
}};

// The civilians' layout.
constexpr InfantryFrameTable kCivilianFrames = {{
    {0, 1, 1},   {0, 1, 1},   {0, 1, 1},    {56, 6, 6},  {205, 4, 4},  {0, 1, 1},    {8, 6, 6},
    {0, 1, 1},   {205, 4, 4}, {189, 10, 0}, {199, 6, 0}, {104, 3, 0},  {107, 7, 0},  {114, 2, 0},
    {116, 6, 0}, {122, 2, 0}, {124, 4, 0},  {128, 4, 0}, {133, 2, 0},  {135, 4, 0},  {139, 5, 0},
    {144, 3, 0}, {329, 8, 0}, {337, 8, 0},  {337, 8, 0}, {345, 12, 0}, {357, 18, 0}, {0, 0, 0},
    {0, 0, 0},   {0, 0, 0},   {0, 0, 0},    {199, 6, 0}, {237, 40, 0}, {277, 6, 0},
}};

constexpr uint32_t kCrawls = InfantryFlag::kCrawls;
constexpr uint32_t kCaptures = InfantryFlag::kCaptures;
constexpr uint32_t kFearful = InfantryFlag::kFearful;
constexpr uint32_t kFemale = InfantryFlag::kFemale;
constexpr uint32_t kVoice = InfantryFlag::kCivilianVoice;
// A single prerequisite bit, 0x200000, set only in the E5 and ZAXE rows.
constexpr int32_t kBit21 = 1 << 21;
constexpr int8_t kNone = kNoWeapon;
const InfantryFrameTable* const S = &kSoldierFrames;
const InfantryFrameTable* const C = &kCivilianFrames;

// clang-format off
const std::array<InfantryTypeRow, kInfantryTypeCount> kRows = {{
    // name      text str spd sight cost camp multi prereq  pts ammo owners weapon cflags flags                          fire
    {"E1",      101, 50, 8,  1, 100,  1,  1,  0,      10, -1, 1019, 3,     0x83, kCrawls,                          2, 2, S},
    {"E2",      102, 50, 10, 1, 160,  3,  1,  0,      10, -1, 1017, 8,     0x83, kCrawls,                          14, 6, S},
    {"E3",      103, 25, 6,  2, 300,  3,  2,  0,      10, -1, 1019, 4,     0x83, kCrawls,                          3, 3, S},
    {"E4",      104, 70, 10, 1, 200,  5,  1,  0,      10, -1, 1018, 5,     0x83, kCrawls,                          2, 0, S},
    {"E5",      105, 70, 8,  1, 300,  99, 7,  kBit21, 10, -1, 1018, 7,     0x83, kCrawls | kFearful,               2, 0, S},
    {"E6",      599, 25, 8,  2, 500,  2,  3,  0,      75, -1, 1019, kNone, 0x82, kCaptures,                        3, 3, S},
    {"ZAXE",    106, 80, 10, 5, 1000, 98, 7,  kBit21, 75, -1, 1019, 0,     0x83, kCrawls | kCaptures,              2, 2, S},
    {"C1",      218, 25, 10, 0, 10,   99, 99, 0,      1,  10, 1023, 2,     0x87, kFearful | kVoice,                2, 0, C},
    {"C2",      219, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"C3",      220, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFemale | kFearful | kVoice,      2, 0, C},
    {"C4",      221, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFemale | kFearful | kVoice,      2, 0, C},
    {"C5",      222, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"C6",      223, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"C7",      224, 5,  10, 0, 10,   99, 99, 0,      1,  10, 1023, 2,     0x87, kFearful | kVoice,                2, 0, C},
    {"C8",      225, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"C9",      226, 5,  10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"C10",     643, 50, 10, 0, 10,   99, 99, 0,      1,  0,  1023, kNone, 0x86, kFearful | kVoice,                2, 0, C},
    {"PELDRIM", 227, 50, 10, 0, 10,   99, 99, 0,      10, 0,  1023, kNone, 0x86, kFearful | kVoice,                0, 0, C},
    {"ORVANE",  655, 25, 10, 0, 10,   99, 99, 0,      0,  10, 1021, 2,     0x86, kFearful | kVoice,                2, 0, C},
    {"CHAN",    672, 25, 10, 0, 10,   99, 99, 0,      1,  10, 1021, kNone, 0x86, kFearful | kVoice,                2, 0, C},
}};
// clang-format on

CombatTraits TraitsOf(int8_t id, const InfantryTypeRow& row) {
    // The values are matched by position, so their order must follow the fields of CombatTraits.
    // The last one is kNone for every row, because a row has a column for one weapon only.
    return CombatTraits{id,
                        row.combat_flags,
                        row.sight,
                        row.cost,
                        row.campaign_level,
                        row.multiplayer_level,
                        row.prerequisites,
                        row.points,
                        row.speed,
                        row.ammo,
                        row.owners,
                        row.primary,
                        kNone};
}

// The row order fixes the ids: "E6" is the sixth row and so has id 5, which InfantryId names.
// Inserting or moving a row shifts the ids after it. The array must stay below kRows, since
// objects of one source file are initialised in order of definition, and it is not const because
// LoadInfantryShapes writes to its entries.
std::array<InfantryType, kInfantryTypeCount> Types =
    TypesOfRows<InfantryType, int8_t, kInfantryTypeCount>(kRows);

// Offsets relative to the object's own cell: just 0, then the end mark that stops whoever walks
// the list.
constexpr int16_t kOneCell[] = {0, kCellListEnd};
constexpr int32_t kGenericCivilianText = 35;

}  // namespace

// Crushable, stored bit 1, selectable, targetable and run every frame (0x8F); armour class 0.
InfantryType::InfantryType(int8_t type_id, const InfantryTypeRow& row)
    : CombatType(row.text, row.name,
                 {.crushable = true, .stored_bit1 = true, .selectable = true, .targetable = true},
                 row.strength, 0, TraitsOf(type_id, row)),
      infantry_flags(row.flags),
      frames(row.frames),
      fire_standing(row.fire_standing),
      fire_prone(row.fire_prone) {}

// With the true-names option off, a civilian such as C1 shows text 35 instead of its own 218. The
// three ids listed here keep their own text whatever the option says.
int32_t InfantryType::FullName() const {
    const bool own_name = id == InfantryId::kC10 || id == InfantryId::kPeldrim || id == InfantryId::kOrvane;
    if (IsCivilian() && !own_name && !SpecialOptionOn(kSpecialTrueNames)) return kGenericCivilianText;
    return full_name;
}

// For soldiers, action 3 is {16, 6, 6}, so step 8 in direction 2 gives 16 + 8 % 6 + 6 * 2 = 30.
// Where per_direction is 0 the direction has no effect. Step and direction are not range checked,
// so callers must pass values that are not negative.
int32_t InfantryType::FrameOf(int32_t action, int32_t step, int32_t direction) const {
    if (action < 0 || action >= kInfantryActionCount) action = 0;
    const InfantryFrames& row = (*frames)[static_cast<size_t>(action)];
    // Some civilian actions have a count of 0; taking it as 1 avoids a division by zero and holds
    // the first frame.
    const int32_t count = row.count > 0 ? row.count : 1;
    return row.first + step % count + row.per_direction * direction;
}

// The new object is not yet on the map; CreateAndPlace is the call that does both.
GameObject* InfantryType::CreateObject(HouseId house) const { return CreateInfantry(id, house); }

// Every test rejects a building before the primary flag is looked at, so a primary building that
// is busy or being sold loses to an ordinary one that passes.
Building* InfantryType::FindFactory(HouseId house, bool check_allowed, bool even_if_busy) const {
    Building* found = nullptr;
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* b = BuildingPool.LiveObjectAt(i);
        if (b == nullptr || b->IsOffMap() || b->owner != house || b->GetMission() == Mission::Selling)
            continue;
        if (b->Type()->product_kind != static_cast<uint8_t>(ObjectKind::InfantryType)) continue;
        // The mask keeps the shift within 0 to 15. E4's owners, 1018, have bits 0 and 2 clear, so
        // a building of design side 2 is refused and one of side 1 passes.
        if ((owners & (1u << (b->design_side & 15))) == 0) continue;
        if (check_allowed && !SideMayBuild(house, HouseIdOf(b->design_side), *this)) continue;
        if (!even_if_busy && b->contact != nullptr) continue;
        if (b->HasCombatFlag(CombatFlag::kPrimary)) return b;
        // Not returned yet, as a primary building may still follow; each later match replaces this
        // one.
        found = b;
    }
    return found;
}

// The cell and the map are checked before anything is created, so these early failures leave
// nothing to undo.
bool InfantryType::CreateAndPlace(HouseId house, CellNumber cell) const {
    if (!CellOnMap(cell) || GameMap == nullptr) return false;
    Infantry* infantry = CreateInfantry(id, house);
    if (infantry == nullptr) return false;
    const Cell& at = GameMap->CellAt(cell);
    const Coordinate spot = CellFreeSpot(at, false, CellToCoord(cell));
    // A spot of 0 means the cell has no room, and placement is then not tried.
    if (spot == 0 || !infantry->PlaceOnMap(spot, 64)) {
        // The soldier already exists here, so it must be deleted or it would stay behind without a
        // place on the map.
        infantry->Delete();
        return false;
    }
    return true;
}

// The list is static and shared by all infantry types; callers must not free it.
const int16_t* InfantryType::OccupyCellList(bool /*placement*/) const { return kOneCell; }

const InfantryType* InfantryTypeAt(int32_t id) {
    // Narrowing comes before the range check: 255 becomes -1 and yields null, while 256 becomes 0
    // and yields E1.
    const int8_t index = static_cast<int8_t>(id);
    if (index < 0 || index >= kInfantryTypeCount) return nullptr;
    return &Types[static_cast<size_t>(index)];
}

// The -1 for an unknown name can be passed straight to InfantryTypeAt, which answers null for it.
int32_t InfantryTypeFromName(const char* name) {
    if (name == nullptr) return -1;
    for (const InfantryType& type : Types) {
        if (strcasecmp(type.IniName(), name) == 0) return type.id;  // the first of equal names
    }
    return -1;
}

void LoadInfantryShapes() {
    for (InfantryType& type : Types) {
        char name[24];
        std::snprintf(name, sizeof name, "%s.SHP", type.IniName());
        type.shape_data = RetrieveMixData(name);
        // Only the first four letters are used: PELDRIM loads PELDICON.SHP, while the shorter E1
        // gives E1ICON.SHP. Types whose names share four letters would share an icon.
        std::snprintf(name, sizeof name, "%.4sICON.SHP", type.IniName());
        type.icon = RetrieveMixData(name);
    }
}
