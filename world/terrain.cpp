/*
 * Runs the trees, rocks and blossom trees of the map, from the table of their types to the
 * frame-by-frame life of each piece. The types are built from the table on first use, and
 * LoadTerrainShapes then gives them the current theater's pictures, whose frame counts the
 * animation reads. CreateTerrain takes a pool slot and places the piece; TakeDamage, CatchFire,
 * FireOut and Blossom change its state bits and set a frame rate, and AI, called over and over,
 * advances the frame. A destroyed piece crumbles until AI reaches the last frame and deletes it,
 * so nothing may touch a piece after its AI call without knowing it still lives.
 */
#include "world/terrain.h"
#include "objects/anim.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "objects/damage.h"
#include "objects/target.h"
#include "objects/type_table.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_state.h"
#include "world/section_keys.h"

namespace {

// Ends each offset list in the rows below. The arrays hold seven entries and the unused ones are
// 0, which is a real offset (the piece's own cell), so a list without this mark would be read on
// into them. Offsets count cells on a map 64 wide: 64 is one row down, 65 one down and one right.
constexpr int16_t kEnd = kCellListEnd;

}  // namespace

// clang-format off
const std::array<TerrainTypeRow, kTerrainTypeCount> TerrainTypeTable = {{
    // name   theaters text strength armour centre   trees flags                occupies        overlaps
    {"T01", k__TW, 38, 600, 1, 117, 437, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 0
    {"T02", k__TW, 38, 600, 1, 117, 469, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 1
    {"T03", k__TW, 38, 600, 1, 128, 480, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 2
    {"T04", kD___, 38, 600, 1, 85, 96, true, 0, {0, kEnd}, {kEnd}},  // 3
    {"T05", k__TW, 38, 600, 1, 160, 437, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 4
    {"T06", k__TW, 38, 600, 1, 170, 394, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 5
    {"T07", k__TW, 38, 600, 1, 160, 437, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 6
    {"T08", kD_TW, 38, 600, 1, 149, 234, true, 0, {0, kEnd}, {1, kEnd}},  // 7
    {"T09", kD___, 38, 600, 1, 117, 234, true, 0, {0, kEnd}, {1, kEnd}},  // 8
    {"T10", k__TW, 38, 600, 1, 266, 458, true, 0, {64, 65, kEnd}, {0, 1, kEnd}},  // 9
    {"T11", k__TW, 38, 600, 1, 245, 469, true, 0, {64, 65, kEnd}, {0, 1, kEnd}},  // 10
    {"T12", k__TW, 38, 600, 1, 149, 384, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 11
    {"T13", k__TW, 38, 600, 1, 202, 426, true, 0, {64, kEnd}, {0, 1, 65, kEnd}},  // 12
    {"T14", k__TW, 38, 600, 1, 202, 426, true, 0, {64, 65, kEnd}, {0, 1, kEnd}},  // 13
    {"T15", k__TW, 38, 600, 1, 202, 426, true, 0, {64, 65, kEnd}, {0, 1, kEnd}},  // 14
    {"T16", k__TW, 38, 600, 1, 138, 384, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 15
    {"T17", k__TW, 38, 600, 1, 192, 469, true, 0, {64, kEnd}, {0, 65, kEnd}},  // 16
    {"T18", kD___, 38, 600, 1, 352, 426, true, 0, {65, kEnd}, {0, 1, 2, 64, 66, kEnd}},  // 17
    {"SPLIT2", k__TW, 635, 600, 1, 192, 469, false, kTerrainBlossoms | kTerrainSpawnsMinerals, {64, kEnd}, {0, 1, 65, kEnd}},  // 18
    {"SPLIT3", kD_TW, 635, 600, 1, 192, 469, false, kTerrainBlossoms | kTerrainSpawnsMinerals, {64, kEnd}, {0, 1, 65, kEnd}},  // 19
    {"TC01", k__TW, 38, 600, 1, 298, 437, false, 0, {64, 65, kEnd}, {0, 1, 66, kEnd}},  // 20
    {"TC02", k__TW, 38, 600, 1, 405, 437, false, 0, {1, 64, 65, kEnd}, {0, 2, 66, kEnd}},  // 21
    {"TC03", k__TW, 38, 600, 1, 352, 373, false, 0, {0, 1, 64, 65, kEnd}, {2, kEnd}},  // 22
    {"TC04", k__TW, 38, 600, 1, 469, 522, false, 0, {64, 65, 66, 128, kEnd}, {0, 1, 2, 67, 129, 130, kEnd}},  // 23
    {"TC05", k__TW, 38, 600, 1, 522, 618, false, 0, {2, 64, 65, 66, 129, 130, kEnd}, {0, 1, 67, 128, 131, kEnd}},  // 24
    {"ROCK1", kD___, 28, 1000, 3, 352, 437, false, 0, {64, 65, kEnd}, {0, 1, 2, 66, kEnd}},  // 25
    {"ROCK2", kD___, 28, 1000, 3, 256, 245, false, 0, {0, 1, kEnd}, {2, kEnd}},  // 26
    {"ROCK3", kD___, 28, 1000, 3, 213, 416, false, 0, {64, 65, kEnd}, {0, 1, 66, kEnd}},  // 27
    {"ROCK4", kD___, 28, 1000, 3, 128, 213, false, 0, {0, kEnd}, {1, kEnd}},  // 28
    {"ROCK5", kD___, 28, 1000, 3, 181, 202, false, 0, {0, kEnd}, {1, kEnd}},  // 29
    {"ROCK6", kD___, 28, 1000, 3, 298, 426, false, 0, {64, 65, 66, kEnd}, {0, 1, kEnd}},  // 30
    {"ROCK7", kD___, 28, 1000, 3, 608, 234, false, 0, {0, 1, 2, 3, kEnd}, {4, kEnd}},  // 31
}};
// clang-format on

namespace {

constexpr int16_t kOwnCell[] = {0, kCellListEnd};
constexpr int16_t kNoCells[] = {kCellListEnd};

// Built once, on the first call, and kept changeable because the shapes and radar icons are filled
// in later.
std::array<TerrainType, kTerrainTypeCount>& Types() {
    static std::array<TerrainType, kTerrainTypeCount> types =
        TypesOfRows<TerrainType, int8_t, kTerrainTypeCount>(TerrainTypeTable);
    return types;
}

}  // namespace

// The footprint pointers point into the row itself, so the row must outlive the type; the rows of
// the static table do.
TerrainType::TerrainType(int8_t typeId, const TerrainTypeRow& row)
    : ObjectType(row.text, row.name,
                 {.stored_bit1 = true,
                  .stored_bit4 = true,
                  .indestructible = !row.flammable,
                  .flammable = row.flammable,
                  .runs_ai = true},
                 row.strength, row.armour),
      id(typeId),
      terrainFlags(row.flags),
      centreOffset(MakeCoord(row.centreX, row.centreY)),
      theaters(row.theaters),
      occupies(row.occupies.data()),
      overlaps(row.overlaps.data()) {}

bool TerrainType::CreateAndPlace(HouseId /*house*/, CellNumber cell) const {
    if (TerrainPool.LiveCount() >= TerrainPool.Capacity()) return false;
    CreateTerrain(id, cell);
    return true;
}

// Cell -1 makes the piece without placing it, so the caller has to put it on the map.
GameObject* TerrainType::CreateObject(HouseId /*house*/) const { return CreateTerrain(id, -1); }

const int16_t* TerrainType::OccupyCellList(bool /*placement*/) const {
    return occupies != nullptr ? occupies : kOwnCell;
}

const int16_t* TerrainType::OverlapCellList() const { return overlaps != nullptr ? overlaps : kNoCells; }

const TerrainType* TerrainTypeAt(int32_t id) {
    // The narrowing makes a stored byte of 255 read as -1, and so as no type.
    const int8_t signedId = static_cast<int8_t>(id);
    return signedId >= 0 && signedId < kTerrainTypeCount ? &Types()[signedId] : nullptr;
}

int8_t TerrainTypeFromName(const char* name) {
    return static_cast<int8_t>(IndexOfName(TerrainTypeTable, name));
}

void LoadTerrainShapes(Theater theater) {
    for (TerrainType& type : Types()) {
        // Cleared before the theater test, so a type absent from the new theater keeps no picture
        // of the old one and Draw skips it.
        type.shape_data = nullptr;
        if (!(type.theaters & TheaterBit(theater))) continue;
        char name[16];
        std::snprintf(name, sizeof name, "%s.%s", type.IniName(), TheaterExtension(theater));
        type.shape_data = RetrieveMixData(name);
        type.radarIcons.clear();
        if (type.shape_data != nullptr) {
            type.radarIcons =
                FrontEnd().build_radar_icons(static_cast<const uint8_t*>(type.shape_data), 0, 1);
        }
        // Points into the vector's own buffer, so it must be set again whenever the icons are
        // replaced.
        type.radar_icon = type.radarIcons.empty() ? nullptr : type.radarIcons.data();
    }
}

// The shape lasts until the next LoadTerrainShapes, which resets each type; the radar icons are
// left as they were.
void SetTerrainShape(int8_t id, const uint8_t* shape) {
    if (id >= 0 && id < kTerrainTypeCount) Types()[id].shape_data = shape;
}

Terrain::Terrain(int8_t typeId) : type_(TerrainTypeAt(typeId)) {
    strength = type_ != nullptr ? type_->max_strength : 0;
}

Terrain::Terrain(NoInit tag) : GameObject(tag) {
    frame_ = 0;
    countdown_ = 0;
    rate_ = 0;
    type_ = nullptr;
    state_ = 0;
    strength = 0;
}

Terrain::~Terrain() {
    if (GameRunning && type_ != nullptr) RemoveFromMap();
}

// Runs the destructor by hand because the piece was built in a pool slot with placement new. The
// object is gone afterwards, so a caller must return without reading its fields.
void Terrain::Delete() {
    this->~Terrain();
    active &= static_cast<uint8_t>(~1u);
    TerrainPool.FreeToPool(this);
}

Terrain* CreateTerrain(int8_t typeId, CellNumber cell) {
    if (TerrainTypeAt(typeId) == nullptr) return nullptr;
    void* slot = TerrainPool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    Terrain* terrain = new (slot) Terrain(typeId);
    // PlaceOnMap refuses a type that does not belong to the current theater; the slot then goes
    // back to the pool.
    if (cell != -1 && !terrain->PlaceOnMap(CellToCoord(cell), 0)) {
        terrain->Delete();
        return nullptr;
    }
    return terrain;
}

// The halves are added separately so that a carry in one cannot spill into the other. For T01 the
// offset is 117, 437: from a cell corner at 2560, 1280 the centre is 2677, 1717, which lies in the
// row below, the one T01 occupies.
Coordinate Terrain::CenterCoord() const {
    const Coordinate offset = type_ != nullptr ? type_->centreOffset : 0;
    return MakeCoord(CoordX(coord) + CoordX(offset), CoordY(coord) + CoordY(offset));
}

PassResult Terrain::CanEnterCell(CellNumber cell, int32_t /*facing*/) const {
    if (!CellOnMap(cell) || type_ == nullptr) return PassResult::Blocked;
    for (const int16_t* offset = type_->OccupyCellList(false); *offset != kCellListEnd; ++offset) {
        // Summed in 32 bits and tested before narrowing, so a footprint running past the map's end
        // is refused. Only occupied cells must be clear; overlapped ones are not looked at.
        const int32_t number = cell + *offset;
        if (!CellOnMap(number) || !IsCellClear(GameMap->CellAt(static_cast<CellNumber>(number))))
            return PassResult::Blocked;
    }
    return PassResult::Free;
}

bool Terrain::RemoveFromMap() {
    const CellNumber cell = CoordToCell(coord);
    // Done before the base call, while the position still tells where the piece stands.
    if (CellOnMap(cell) && !IsOffMap())
        GameMap->CellAt(cell).occupancy &= static_cast<uint8_t>(~kOccupiedByTerrain);
    return GameObject::RemoveFromMap();
}

bool Terrain::PlaceOnMap(Coordinate place, Facing facing) {
    if (type_ == nullptr || !(type_->theaters & TheaterBit(CurrentTheater))) return false;
    return GameObject::PlaceOnMap(place, facing);
}

bool Terrain::MarkOnMap(MarkMode mode) {
    // When the base refuses the mark, the footprint stays untouched.
    if (!GameObject::MarkOnMap(mode)) return false;
    const CellNumber cell = CoordToCell(coord);
    switch (mode) {
        case MarkMode::Lift: GameMap->LiftFootprint(this, cell); break;
        case MarkMode::Put: GameMap->PutFootprint(this, cell); break;
        default:
            // The picture reaches beyond the occupied cells, so a changed frame has to refresh the
            // overlapped ones too.
            GameMap->RefreshCells(cell, OccupyCellList(false));
            GameMap->RefreshCells(cell, OverlapCellList());
            break;
    }
    return true;
}

void Terrain::Draw(int32_t x, int32_t y, int32_t window) {
    if (type_ == nullptr || type_->shape_data == nullptr) return;
    int32_t frame;
    if ((state_ & kTerrainCrumbling) || (type_->terrainFlags & kTerrainBlossoms)) {
        // Crumbling frames start at shape frame 1, after the intact picture in frame 0. With 10
        // frames, frame_ 8 draws the last one, 9, and AI deletes the piece when frame_ reaches 9.
        frame = frame_ + ((state_ & kTerrainCrumbling) ? 1 : 0);
    } else {
        frame = strength < 2 ? 1 : 0;
    }
    FrontEnd().draw_shape(static_cast<const uint8_t*>(type_->shape_data), frame, x, y, window, 0x1100,
                          FrontEnd().fade_table("LIGHT"), FrontEnd().fade_table("UNITS"));
}

DamageResult Terrain::TakeDamage(int32_t& damage, int32_t distance, int32_t warhead, GameObject* source) {
    // A burning piece takes harm from fire alone. The caller's damage is zeroed too, so it sees
    // that nothing was done.
    if (((state_ & kTerrainOnFire) && warhead != kFireWarhead) || warhead == 0 ||
        TypeOf()->HasFlag(ObjectTypeFlag::kIndestructible)) {
        damage = 0;
        return DamageResult::None;
    }
    const DamageResult result = GameObject::TakeDamage(damage, distance, warhead, source);
    // Must come before the destroyed test: a tree killed by fire is then already burning, so it
    // does not crumble here but waits for FireOut. A tree killed by another warhead crumbles at
    // once.
    if (damage != 0 && warhead == kFireWarhead) CatchFire();
    if (result == DamageResult::Destroyed) {
        DetachAll(true);
        if (state_ & kTerrainOnFire) {
            DetachAnimsFrom(this);
        } else {
            StartCrumbling();
        }
    }
    return result;
}

Target Terrain::AsTarget() const { return TargetOfPoolElement(TargetKind::Terrain, this); }

bool Terrain::CatchFire() {
    // Refusing a piece that already burns keeps a second pair of flames from being attached.
    if ((state_ & (kTerrainCrumbling | kTerrainOnFire)) || !TypeOf()->HasFlag(ObjectTypeFlag::kFlammable))
        return false;
    const Coordinate sort = SortCoord();
    // Y grows downwards, so the flames sit 80/256 and 224/256 of a cell above the centre.
    CreateAttachedAnim(kAnimBigFire, MakeCoord(CoordX(sort), CoordY(sort) - 80), this);
    CreateAttachedAnim(kAnimSmallFire, MakeCoord(CoordX(sort), CoordY(sort) - 224), this, 15);
    state_ |= kTerrainOnFire;
    return true;
}

void Terrain::FireOut() {
    state_ &= static_cast<uint8_t>(~kTerrainOnFire);
    // A tree with strength left survives the fire and can catch fire again, since its burning bit
    // is now clear.
    if ((state_ & kTerrainCrumbling) || strength != 0) return;
    DetachAll(true);
    MarkOnMap(MarkMode::Changed);
    StartCrumbling();
    CreateAnim(kAnimBurnedOut, CenterCoord());
}

void Terrain::StartCrumbling() {
    // A second call must not restart the animation. At rate 2 a shape of 10 frames is gone after
    // 18 AI calls.
    if (state_ & kTerrainCrumbling) return;
    state_ |= kTerrainCrumbling;
    countdown_ = 2;
    rate_ = 2;
    frame_ = 0;
}

int32_t Terrain::LastFrame() const {
    return KeyframeCount(static_cast<const uint8_t*>(type_->shape_data)) - 1;
}

void Terrain::AI() {
    // Rate 0 means a still picture; testing it first keeps the countdown from wrapping below 0.
    if (rate_ != 0 && --countdown_ == 0) {
        ++frame_;
        countdown_ = rate_;
        MarkOnMap(MarkMode::Changed);
        if ((state_ & kTerrainCrumbling) && frame_ >= LastFrame()) {
            Delete();
            return;
        }
    }
    if (type_->terrainFlags & kTerrainBlossoms) Blossom();
}

// Walks a blossom tree through its phases, each marked by a bit that stays set: dormant, growing,
// grown and resting, releasing. It runs after AI has advanced the frame, so it sees each new frame
// in the same call.
void Terrain::Blossom() {
    const auto scaledRate = [] { return static_cast<uint8_t>(FrontEnd().speed_scaled_delay(1)); };
    if (!(state_ & kTerrainBlossoming)) {
        if (RandomBetween(1, 5000) == 1) {
            state_ |= kTerrainBlossoming;
            frame_ = 1;
            rate_ = scaledRate();
            countdown_ = rate_;
        }
        return;
    }
    if (!(state_ & kTerrainBlossomGrown)) {
        // Growth stops here and the picture holds, as rate 0 halts AI's counting, until a random
        // byte of 255 (one chance in 256 a call) starts the release.
        if (frame_ == 22) {
            state_ |= kTerrainBlossomGrown;
            rate_ = 0;
            countdown_ = 0;
        }
        return;
    }
    if (!(state_ & kTerrainReleasing)) {
        if (RandomShiftByte() == 255) {
            state_ |= kTerrainReleasing;
            rate_ = scaledRate();
            countdown_ = rate_;
        }
        return;
    }
    if (frame_ >= LastFrame()) {
        ExplosionDamage(SortCoord(), 5, this, kBlossomWarhead);
        // Later releases loop from frame 30, not from the growth frames. An odd random byte ends
        // the run and rests the tree at 30; an even one leaves the rate alone, so the frames play
        // on to another burst.
        frame_ = 30;
        if (RandomShiftByte() & 1) {
            state_ &= static_cast<uint8_t>(~kTerrainReleasing);
            rate_ = 0;
            countdown_ = 0;
        }
    }
}

const uint8_t* TerrainRadarIcon(const Terrain& terrain, CellNumber cell) {
    const std::vector<uint8_t>& icons = terrain.Type().radarIcons;
    if (icons.size() < 2) return nullptr;
    const int32_t width = icons[0];
    const int32_t height = icons[1];
    const CellNumber origin = CoordToCell(terrain.coord);
    // Column and row are compared apart, so a cell left of the origin in a lower row gives a
    // negative dx and is refused.
    const int32_t dx = (cell & 63) - (origin & 63);
    const int32_t dy = (cell >> 6) - (origin >> 6);
    if (dx < 0 || dy < 0 || dx >= width || dy >= height) return nullptr;
    // Skips the two size bytes, then 9 bytes a cell, row by row. In a block 3 wide, the cell one
    // right and one down starts at 2 + (1 * 3 + 1) * 9 = 38.
    const size_t at = 2 + static_cast<size_t>(dy * width + dx) * 9;
    // Guards against data shorter than its width and height call for.
    return at + 9 <= icons.size() ? icons.data() + at : nullptr;
}
