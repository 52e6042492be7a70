#include "world/save_game.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/random.h"
#include "objects/game_object.h"
#include "objects/saved_record.h"
#include "objects/target.h"
#include "platform/dos_files.h"
#include "world/base_plan.h"
#include "world/cell_map.h"
#include "world/display_layer.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/house_ai.h"
#include "world/logic_pass.h"
#include "world/overlay.h"
#include "world/plans_state.h"
#include "world/save_game_pools.h"
#include "world/scenario.h"
#include "world/scenario_start.h"
#include "world/tactical_map.h"
#include "world/theater.h"
#include "world/world_state.h"

namespace {

// The longest list a file may give: every object of every pool.
constexpr uint32_t kMaxListCount = 4096;
// The random generators follow the briefing's block: the library state, the table index and the
// three bytes of the shift register, padded to 12. The pad byte tells the layouts apart where a file
// cut short could pass for the other: zero after an Action movie name, the mark below without one.
constexpr uint32_t kRandomBlockSize = 12;
constexpr uint8_t kNoActionMovieMark = 0x1A;
// Last, the state of play that lives outside the objects: the crate timer (running byte, three pad
// bytes, start frame, duration), the count of crates on the map and the game checks of the last
// frames, which the peers of a network game compare.
constexpr uint32_t kPlayStateBlockSize = 16 + 4 * kGameCheckHistorySize;
constexpr uint8_t kNoTheaterByte = 0xFF;
constexpr size_t kSaveBufferReserve = 256 * 1024;

// The House pool, the one pool of this file's own; the rest come from the object pools' table.
bool SaveHouses(RecordStream& stream) { return HousePool.SavePool(stream); }
bool LoadHouses(RecordStream& stream) { return HousePool.LoadPool(stream); }
void EncodeHouses() { HousePool.EncodePoolPointers(); }
void DecodeHouses() { HousePool.DecodePoolPointers(); }
bool HouseReferencesSound() { return HousePool.ReferencesSound(); }

void SavedPools(PoolSlot out[kSavedPoolCount]) {
    SavedObjectPools(out);
    out[0] = {SaveHouses, LoadHouses, EncodeHouses, DecodeHouses, HouseReferencesSound};
}

// The pointer coding of every pool; the House pool is coded last and decoded first, the others in
// file order.
void EncodePools(const PoolSlot pools[kSavedPoolCount]) {
    for (int32_t i = 1; i < kSavedPoolCount; ++i) {
        pools[i].encode();
    }
    pools[0].encode();
}
void DecodePools(const PoolSlot pools[kSavedPoolCount]) {
    for (int32_t i = 0; i < kSavedPoolCount; ++i) {
        pools[i].decode();
    }
}

bool WriteBytes(RecordStream& stream, const void* data, uint32_t count) {
    return stream.WriteAll(data, count);
}
bool Write8(RecordStream& stream, uint8_t value) { return stream.WriteAll(&value, 1); }
bool Write16(RecordStream& stream, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return stream.WriteAll(bytes, 2);
}
bool Read8(RecordStream& stream, uint8_t& value) { return stream.ReadAll(&value, 1); }
bool Read16(RecordStream& stream, uint16_t& value) {
    uint8_t bytes[2];
    if (!stream.ReadAll(bytes, 2)) return false;
    value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}
bool ReadI32(RecordStream& stream, int32_t& value) {
    uint32_t raw = 0;
    if (!stream.ReadU32(raw)) return false;
    value = static_cast<int32_t>(raw);
    return true;
}

Target TargetOf(const GameObject* object) { return object != nullptr ? object->AsTarget() : kNoTarget; }

// A list as u32 count and count u32 Targets.
bool WriteObjectList(RecordStream& stream, const GrowingVector<GameObject*>& list) {
    if (!stream.WriteU32(static_cast<uint32_t>(list.Count()))) return false;
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (!stream.WriteU32(TargetOf(list[i]))) return false;
    }
    return true;
}
// Reads a list of object Targets, each in range.
bool ReadTargetList(RecordStream& stream, std::vector<Target>& out) {
    uint32_t count = 0;
    if (!stream.ReadU32(count) || count > kMaxListCount) return false;
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = 0;
        if (!stream.ReadU32(entry) || entry > 0xFFFFu) return false;
        const Target target = static_cast<Target>(entry);
        if (target == kNoTarget || TargetKindOf(target) == TargetKind::Cell || !RecordTargetInRange(target)) {
            return false;
        }
        out.push_back(target);
    }
    return true;
}
// Fills a list with the objects of the Targets; false when one names no live object or an object
// the list already holds (taking an object off a list takes its first entry only, so a second one
// would outlive the object).
bool RebuildList(GrowingVector<GameObject*>& list, const std::vector<Target>& targets) {
    list.Clear();
    std::vector<bool> listed(0x10000, false);
    for (const Target target : targets) {
        GameObject* object = TargetToObject(target);
        if (object == nullptr || listed[object->AsTarget()] || !list.Add(object)) return false;
        listed[object->AsTarget()] = true;
    }
    return true;
}

// A cell is written unless its record is that of a cleared cell: beyond the template, overlay,
// smudge, occupants and the mapped, visible and trigger flags, a loaded map must also get back the
// cells that only keep another flag (a waypoint, a side's flag) or the side that last stood in them.
bool RecordIsSaved(const uint8_t* record) {
    static const auto clear = [] {
        std::array<uint8_t, kCellRecordSize> cleared{};
        WriteCellRecord(Cell{}, cleared.data());
        return cleared;
    }();
    return std::memcmp(record, clear.data(), kCellRecordSize) != 0;
}

Trigger* CellTriggerAt(uint32_t cell) { return cell < CellTriggers.Size() ? CellTriggers[cell] : nullptr; }

// The map block: theater, the map object's image, the saved cells. The cells' object slots hold
// Targets (the map is coded before this runs).
bool WriteMapBlock(RecordStream& stream) {
    const uint8_t theater =
        CurrentTheater == Theater::None ? kNoTheaterByte : static_cast<uint8_t>(CurrentTheater);
    if (!Write8(stream, theater)) return false;
    uint8_t image[kMapImageSize] = {};
    RecordWriter writer(image, sizeof image);
    GameMap->WriteImage(writer);
    if (writer.Overflowed()) return false;
    if (!stream.WriteU32(kMapImageSize) || !WriteBytes(stream, image, sizeof image)) return false;
    // The count of saved cells comes before their records: the cells to save are found first, then
    // encoded again as they are written.
    std::vector<uint16_t> saved;
    GameMap->ForEachUnclearedCell([&](const Cell& cell, uint32_t number) {
        uint8_t record[kCellRecordSize];
        WriteCellRecord(cell, record);
        if (RecordIsSaved(record)) saved.push_back(static_cast<uint16_t>(number));
        return true;
    });
    if (!stream.WriteU32(static_cast<uint32_t>(saved.size()))) return false;
    for (const uint16_t number : saved) {
        const Cell& cell = GameMap->CellAt(static_cast<CellNumber>(number));
        uint8_t record[kCellRecordSize];
        WriteCellRecord(cell, record);
        if (!Write16(stream, number) || !stream.WriteU32(kCellRecordSize) ||
            !WriteBytes(stream, record, kCellRecordSize)) {
            return false;
        }
        if ((cell.flags & kCellHasTrigger) != 0 &&
            !stream.WriteU32(TargetOfPoolElement(TargetKind::Trigger, CellTriggerAt(number)))) {
            return false;
        }
    }
    return true;
}

// The object Targets of a cell record just read, for the check after decoding.
struct SavedCellObjects {
    uint16_t cell;
    Target slots[4];
};

Target SlotTarget(const GameObject* slot) { return static_cast<Target>(reinterpret_cast<uintptr_t>(slot)); }

bool ReadMapBlock(RecordStream& stream, std::vector<SavedCellObjects>& objects,
                  std::vector<std::pair<uint16_t, Target>>& triggers) {
    uint8_t theater = 0;
    if (!Read8(stream, theater) || (theater > 3 && theater != kNoTheaterByte)) return false;
    uint32_t size = 0;
    if (!stream.ReadU32(size) || size != kMapImageSize) return false;
    uint8_t image[kMapImageSize];
    if (!stream.ReadAll(image, sizeof image)) return false;
    RecordReader reader(image, sizeof image);
    if (!GameMap->ReadImage(reader)) return false;
    CurrentTheater = theater == kNoTheaterByte ? Theater::None : static_cast<Theater>(theater);
    // The theater's art comes with it: a game loaded from the main menu has had no scenario to load it.
    if (CurrentTheater != Theater::None) {
        GameMap->LoadTheater(theater);
        LoadTheaterShapes(CurrentTheater);
    }
    GameMap->ClearCells();
    uint32_t count = 0;
    if (!stream.ReadU32(count) || count > static_cast<uint32_t>(kMapCellCount)) return false;
    int32_t last = -1;
    for (uint32_t n = 0; n < count; ++n) {
        uint16_t number = 0;
        uint32_t record_size = 0;
        uint8_t record[kCellRecordSize];
        if (!Read16(stream, number) || !CellOnMap(number) || number <= last) return false;
        if (!stream.ReadU32(record_size) || record_size != kCellRecordSize ||
            !stream.ReadAll(record, sizeof record)) {
            return false;
        }
        last = number;
        Cell& cell = GameMap->CellAt(static_cast<CellNumber>(number));
        if (!ReadCellRecord(record, cell)) return false;
        SavedCellObjects saved{number,
                               {SlotTarget(cell.occupiers), SlotTarget(cell.overlappers[0]),
                                SlotTarget(cell.overlappers[1]), SlotTarget(cell.overlappers[2])}};
        for (int32_t i = 0; i < 4; ++i) {
            const uintptr_t raw = i == 0 ? reinterpret_cast<uintptr_t>(cell.occupiers)
                                         : reinterpret_cast<uintptr_t>(cell.overlappers[i - 1]);
            if (raw > 0xFFFFu || !RecordTargetInRange(saved.slots[i]) ||
                TargetKindOf(saved.slots[i]) == TargetKind::Cell) {
                return false;
            }
        }
        objects.push_back(saved);
        if ((cell.flags & kCellHasTrigger) != 0) {
            uint32_t trigger = 0;
            if (!stream.ReadU32(trigger) || trigger > 0xFFFFu ||
                !RecordTargetOfKind(static_cast<Target>(trigger), TargetKind::Trigger)) {
                return false;
            }
            triggers.emplace_back(number, static_cast<Target>(trigger));
        }
    }
    return true;
}

static_assert(sizeof ScoreRecord.bytes == kScoreRecordSize, "the score record is written whole");

bool WriteScoreAndBasePlan(RecordStream& stream) {
    return stream.WriteU32(kScoreRecordSize) && WriteBytes(stream, ScoreRecord.bytes, kScoreRecordSize) &&
           SaveBasePlan(TheBasePlan, stream);
}

// The score record is kept aside until the whole file is good; the base plan was reset before the load.
bool ReadScoreAndBasePlan(RecordStream& stream, uint8_t score[kScoreRecordSize]) {
    uint32_t size = 0;
    if (!stream.ReadU32(size) || size != kScoreRecordSize || !stream.ReadAll(score, kScoreRecordSize))
        return false;
    return LoadBasePlan(TheBasePlan, stream);
}

// A fixed-size text field, always terminated when read back.
bool WriteName(RecordStream& stream, const char* name, uint32_t size) {
    std::vector<uint8_t> field(size, 0);
    std::strncpy(reinterpret_cast<char*>(field.data()), name, size - 1);
    return WriteBytes(stream, field.data(), size);
}
bool ReadName(RecordStream& stream, char* name, uint32_t size) {
    if (!stream.ReadAll(name, size)) return false;
    name[size - 1] = '\0';
    return true;
}
// A name as the writer leaves it: its text, then zeros to the end of the field.
bool ReadPaddedName(RecordStream& stream, char* name, uint32_t size) {
    if (!stream.ReadAll(name, size)) return false;
    char* const end = static_cast<char*>(std::memchr(name, 0, size));
    return end != nullptr && std::all_of(end, name + size, [](char c) { return c == 0; });
}

// What the globals block read, put in place only when the whole file was good.
struct LoadedGlobals {
    HouseId player_house = HouseId::kNone;
    uint32_t frame = 0;
    std::vector<Target> selected;
    int32_t build_level = 0;
    int32_t grace_frames = 0;
    SavedScenarioState scenario;
    bool has_action = false;
    bool has_random = false;
    uint32_t random_state = 0;
    uint32_t random_index = 0;
    ShiftRegister shift{};
    bool has_play_state = false;
    CrateTimer crates;
    int32_t crate_count = 0;
    uint32_t checks[kGameCheckHistorySize] = {};
};

bool ReadGlobals(RecordStream& stream, LoadedGlobals& g) {
    SavedScenarioState& s = g.scenario;
    int32_t player_house = 0;
    int32_t scenario = 0;
    int32_t frame = 0;
    if (!ReadI32(stream, player_house) || !ReadI32(stream, scenario) || !ReadI32(stream, frame)) return false;
    if (!RecordHouseInRange(player_house)) return false;
    g.player_house = HouseIdOf(player_house);
    s.scenario_number = scenario;
    g.frame = static_cast<uint32_t>(frame);
    if (!ReadName(stream, s.win_movie, kSavedMovieNameSize) ||
        !ReadName(stream, s.lose_movie, kSavedMovieNameSize)) {
        return false;
    }
    if (!ReadTargetList(stream, g.selected)) return false;
    for (int16_t& waypoint : s.waypoints) {
        uint16_t cell = 0;
        if (!Read16(stream, cell)) return false;
        waypoint = static_cast<int16_t>(cell);
        if (waypoint != -1 && !CellOnMap(waypoint)) return false;
    }
    uint8_t direction = 0;
    uint8_t variant = 0;
    int32_t fraction = 0;
    if (!Read8(stream, direction) || !Read8(stream, variant) || !ReadI32(stream, s.carried_money) ||
        !ReadI32(stream, fraction) || !ReadI32(stream, g.build_level)) {
        return false;
    }
    s.direction = static_cast<int8_t>(direction);
    s.variant = static_cast<int8_t>(variant);
    s.carry_over_fraction = static_cast<uint32_t>(fraction);
    if (!ReadName(stream, s.brief_movie, kSavedMovieNameSize)) return false;
    for (uint16_t& bookmark : s.bookmarks) {
        if (!Read16(stream, bookmark) || (bookmark != 0xFFFF && !CellOnMap(bookmark))) return false;
    }
    return ReadI32(stream, g.grace_frames) && ReadName(stream, s.briefing, kSavedBriefingSize);
}

// The tail of the globals after the briefing, told apart by its length: nothing (a file that ends
// with the briefing), the Action movie name alone or with the generators (files made before the
// state of play was kept), the generators and the state of play without the name (builds before 1.20)
// or with it.
bool ReadGlobalsTail(RecordStream& stream, uint32_t bytes_left, LoadedGlobals& g) {
    constexpr uint32_t kName = kSavedMovieNameSize;
    const bool named = bytes_left == kName || bytes_left == kName + kRandomBlockSize ||
                       bytes_left == kName + kRandomBlockSize + kPlayStateBlockSize;
    const bool unnamed = bytes_left == kRandomBlockSize + kPlayStateBlockSize;
    if (bytes_left == 0) return true;
    if (!named && !unnamed) return false;
    if (named) {
        if (!ReadPaddedName(stream, g.scenario.action_movie, kName)) return false;
        g.has_action = true;
        bytes_left -= kName;
        if (bytes_left == 0) return true;
    }
    uint8_t pad[3];
    if (!stream.ReadU32(g.random_state) || !stream.ReadU32(g.random_index) || !Read8(stream, g.shift.s0) ||
        !Read8(stream, g.shift.s1) || !Read8(stream, g.shift.s2) || !stream.ReadAll(pad, 1) ||
        g.random_index > 255 || pad[0] != (named ? 0 : kNoActionMovieMark)) {
        return false;
    }
    g.has_random = true;
    bytes_left -= kRandomBlockSize;
    // Files made before the play-state block end here.
    if (bytes_left == 0) return true;
    uint8_t running = 0;
    int32_t start = 0;
    int32_t duration = 0;
    if (!Read8(stream, running) || !stream.ReadAll(pad, 3) || running > 1 || !ReadI32(stream, start) ||
        !ReadI32(stream, duration) || !ReadI32(stream, g.crate_count) || g.crate_count < 0 ||
        g.crate_count > kMapCellCount) {
        return false;
    }
    g.crates.running = running != 0;
    g.crates.countdown = {start, duration};
    for (uint32_t& check : g.checks) {
        if (!stream.ReadU32(check)) return false;
    }
    g.has_play_state = true;
    return true;
}

// The world between the header and the end of the file, read after the reset; nothing is decoded
// unless all of it was good.
bool ReadWorld(MemoryRecordStream& stream, uint32_t size, GameVersion build) {
    if (GameMap == nullptr) return false;
    std::vector<SavedCellObjects> cell_objects;
    std::vector<std::pair<uint16_t, Target>> cell_triggers;
    if (!ReadMapBlock(stream, cell_objects, cell_triggers)) return false;
    PoolSlot pools[kSavedPoolCount];
    SavedPools(pools);
    for (const PoolSlot& pool : pools) {
        if (!pool.load(stream)) return false;
    }
    std::vector<Target> logic;
    std::vector<Target> layers[kDisplayLayerCount];
    if (!ReadTargetList(stream, logic)) return false;
    for (std::vector<Target>& layer : layers) {
        if (!ReadTargetList(stream, layer)) return false;
    }
    uint8_t score[kScoreRecordSize];
    if (!ReadScoreAndBasePlan(stream, score)) return false;
    LoadedGlobals globals;
    if (!ReadGlobals(stream, globals)) return false;
    if (!ReadGlobalsTail(stream, size - stream.ReadPosition(), globals)) return false;

    // Every pointer back, and a check that each Target of the map and the lists names a live object.
    GameMap->DecodePointers();
    DecodePools(pools);
    for (const PoolSlot& pool : pools) {
        if (!pool.references_sound()) return false;
    }
    GameMap->RecordOverlapMarks();
    for (const SavedCellObjects& saved : cell_objects) {
        const Cell& cell = GameMap->CellAt(static_cast<CellNumber>(saved.cell));
        const GameObject* decoded[4] = {cell.occupiers, cell.overlappers[0], cell.overlappers[1],
                                        cell.overlappers[2]};
        for (int32_t i = 0; i < 4; ++i) {
            if (saved.slots[i] != kNoTarget && decoded[i] == nullptr) return false;
        }
    }
    for (const auto& [cell, trigger] : cell_triggers) {
        Trigger* object = TargetToTrigger(trigger);
        if (object == nullptr || cell >= CellTriggers.Size()) return false;
        CellTriggers[cell] = object;
    }
    if (!RebuildList(ObjectLogicList, logic)) return false;
    for (int32_t i = 0; i < kDisplayLayerCount; ++i) {
        if (!RebuildList(DisplayLayers[i], layers[i])) return false;
    }
    if (!RebuildList(SelectedList, globals.selected)) return false;
    House* player = HouseAt(globals.player_house);
    if (globals.player_house != HouseId::kNone && player == nullptr) return false;
    if (!RebuildSavedTables()) return false;

    SetPlayerHouse(player);
    GameFrame = globals.frame;
    BuildLevel = globals.build_level;
    StartGraceFrames = globals.grace_frames;
    const auto restore_generators = [&globals] {
        if (!globals.has_random) return;
        RandomLibraryState = globals.random_state;
        RandomTableIndex = globals.random_index;
        RandomShiftState = globals.shift;
    };
    restore_generators();
    if (globals.has_play_state) {
        CrateDrops = globals.crates;
        CrateCount = globals.crate_count;
        std::memcpy(GameCheckHistory, globals.checks, sizeof GameCheckHistory);
    }
    std::memcpy(ScoreRecord.bytes, score, kScoreRecordSize);
    // A build whose own files end with the briefing never reads a later build's Action movie name.
    const bool keeps_action = SavedGlobalsLayoutOf(build) == SavedGlobalsLayout::WithActionMovie;
    RestoreSavedScenario(globals.scenario, globals.has_action && keeps_action, globals.player_house);
    // Building the scenario's name again draws for a direction or variant the campaign left to chance:
    // the generators are set once more, so that the loaded game draws what the saved one would have.
    restore_generators();
    return true;
}

}  // namespace

namespace {

bool WriteWorld(RecordStream& stream, const char* description, const SavedScenarioState& scenario,
                const PoolSlot pools[kSavedPoolCount], SavedGlobalsLayout layout) {
    uint8_t header[kSaveDescriptionField];
    BuildSaveHeader(description, header);
    const uint8_t side = HouseIdByte(PlayerHouse != nullptr ? PlayerHouse->Id() : HouseId::kNone).Byte();
    if (!WriteBytes(stream, header, sizeof header) ||
        !stream.WriteU32(static_cast<uint32_t>(scenario.scenario_number)) || !Write8(stream, side) ||
        !stream.WriteU32(kSavedGameVersion)) {
        return false;
    }
    if (!WriteMapBlock(stream)) return false;
    for (int32_t i = 0; i < kSavedPoolCount; ++i) {
        if (!pools[i].save(stream)) return false;
    }
    if (!WriteObjectList(stream, ObjectLogicList)) return false;
    for (const DisplayLayer& layer : DisplayLayers) {
        if (!WriteObjectList(stream, layer)) return false;
    }
    return WriteScoreAndBasePlan(stream) && SaveMiscGlobals(stream, layout);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return platform::WriteFileDurably(path, bytes.data(), bytes.size());
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, uint32_t limit) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes.clear();
    uint8_t chunk[16384];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > limit) ok = false;
        if (got < sizeof chunk || !ok) break;
    }
    ok = ok && std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

// An empty buffer with room for a large world, so that writing does not grow it step by step.
std::vector<uint8_t> EmptySaveBuffer() {
    std::vector<uint8_t> buffer;
    buffer.reserve(kSaveBufferReserve);
    return buffer;
}

bool SlotPath(int32_t slot, std::string& path) {
    char name[16];
    return SavedGameName(slot, name) && platform::ResolveDosName(name, path);
}

}  // namespace

void BuildSaveHeader(const char* description, uint8_t out[kSaveDescriptionField]) {
    std::memset(out, 0, kSaveDescriptionField);
    const char* text = description != nullptr ? description : "";
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kSaveDescriptionLength)) length = kSaveDescriptionLength;
    std::memcpy(out, text, length);
    out[length] = '\r';
    out[length + 1] = '\n';
    out[length + 2] = 0;
    out[length + 3] = 0x1A;
}

bool SavedGameName(int32_t slot, char out[16]) {
    if (slot < 0 || slot > 999) return false;
    std::snprintf(out, 16, "SAVEGAME.%03d", static_cast<int>(slot));
    return true;
}

SavedGlobalsLayout SavedGlobalsLayoutOf(GameVersion build) {
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V120)
               ? SavedGlobalsLayout::WithActionMovie
               : SavedGlobalsLayout::WithoutActionMovie;
}

bool SaveMiscGlobals(RecordStream& stream, SavedGlobalsLayout layout) {
    SavedScenarioState s;
    GatherSavedScenario(s);
    const int32_t player = IndexOf(LocalPlayerHouse());
    bool ok = stream.WriteU32(static_cast<uint32_t>(player)) &&
              stream.WriteU32(static_cast<uint32_t>(s.scenario_number)) && stream.WriteU32(GameFrame) &&
              WriteName(stream, s.win_movie, kSavedMovieNameSize) &&
              WriteName(stream, s.lose_movie, kSavedMovieNameSize) && WriteObjectList(stream, SelectedList);
    for (const int16_t waypoint : s.waypoints) ok = ok && Write16(stream, static_cast<uint16_t>(waypoint));
    ok = ok && Write8(stream, static_cast<uint8_t>(s.direction)) &&
         Write8(stream, static_cast<uint8_t>(s.variant)) &&
         stream.WriteU32(static_cast<uint32_t>(s.carried_money)) && stream.WriteU32(s.carry_over_fraction) &&
         stream.WriteU32(static_cast<uint32_t>(BuildLevel)) &&
         WriteName(stream, s.brief_movie, kSavedMovieNameSize);
    for (const uint16_t bookmark : s.bookmarks) ok = ok && Write16(stream, bookmark);
    ok = ok && stream.WriteU32(static_cast<uint32_t>(StartGraceFrames)) &&
         WriteName(stream, s.briefing, kSavedBriefingSize);
    const bool named = layout == SavedGlobalsLayout::WithActionMovie;
    if (named) ok = ok && WriteName(stream, s.action_movie, kSavedMovieNameSize);
    // The generators, so that a loaded game draws the numbers the saved one would have drawn.
    const uint8_t pad = named ? 0 : kNoActionMovieMark;
    ok = ok && stream.WriteU32(RandomLibraryState) && stream.WriteU32(RandomTableIndex) &&
         Write8(stream, RandomShiftState.s0) && Write8(stream, RandomShiftState.s1) &&
         Write8(stream, RandomShiftState.s2) && Write8(stream, pad);
    // The state of play outside the objects, so that crates fall and network peers compare as before.
    const uint8_t zeros[3] = {};
    ok = ok && Write8(stream, CrateDrops.running ? 1 : 0) && WriteBytes(stream, zeros, sizeof zeros) &&
         stream.WriteU32(static_cast<uint32_t>(CrateDrops.countdown.start)) &&
         stream.WriteU32(static_cast<uint32_t>(CrateDrops.countdown.duration)) &&
         stream.WriteU32(static_cast<uint32_t>(CrateCount));
    for (const uint32_t check : GameCheckHistory) ok = ok && stream.WriteU32(check);
    return ok;
}

bool WriteGameTo(RecordStream& stream, const char* description, GameVersion build) {
    if (GameMap == nullptr) return false;
    SavedScenarioState scenario;
    GatherSavedScenario(scenario);
    PoolSlot pools[kSavedPoolCount];
    SavedPools(pools);
    // Pointers become Targets for the records, and come back whatever the writing gave.
    GameMap->EncodePointers();
    EncodePools(pools);
    const bool ok = WriteWorld(stream, description, scenario, pools, SavedGlobalsLayoutOf(build));
    GameMap->DecodePointers();
    DecodePools(pools);
    return ok;
}

LoadOutcome ReadGameFrom(RecordStream& stream, uint32_t size, GameVersion build) {
    // The whole file is read into memory first: the globals' tail is known by what is left.
    std::vector<uint8_t> bytes;
    if (size > kSavedGameMaxSize) return LoadOutcome::Refused;
    bytes.resize(size);
    if (!stream.ReadAll(bytes.data(), size)) return LoadOutcome::Refused;
    MemoryRecordStream in(std::move(bytes));
    uint8_t header[kSaveDescriptionField];
    uint32_t scenario = 0;
    uint8_t side = 0;
    uint32_t version = 0;
    if (!in.ReadAll(header, sizeof header) || !in.ReadU32(scenario) || !Read8(in, side)) return LoadOutcome::Refused;
    // The version is checked before anything changes.
    if (!in.ReadU32(version) || version != kSavedGameVersion) return LoadOutcome::Refused;
    ResetGameState();
    if (!RequireGameDisc(SavedGameDisc(scenario, side, IsMultiplayer(), build))) return LoadOutcome::RefusedAfterReset;
    if (!ReadWorld(in, size, build)) {
        ResetGameState();
        return LoadOutcome::RefusedAfterReset;
    }
    // The sidebar offers what the loaded side may build (its build level among the rules), quietly:
    // a save of a game in play loads with the strips it showed.
    if (PlayerHouse != nullptr) {
        ScenarioSetupDepth = 1;
        OfferPlayerBuildables();
    }
    ScenarioSetupDepth = 0;
    FrontEnd().display_changed(DisplayPart::GameLoaded);
    return LoadOutcome::Loaded;
}

bool SaveGameToPath(const std::string& path, const char* description) {
    MemoryRecordStream stream(EmptySaveBuffer());
    if (!WriteGameTo(stream, description)) return false;
    return WriteFile(path, stream.Bytes());
}

LoadOutcome LoadGameFromPath(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes, kSavedGameMaxSize)) return LoadOutcome::Refused;
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    MemoryRecordStream stream(std::move(bytes));
    return ReadGameFrom(stream, size);
}

bool WriteSavedGame(int32_t slot, const char* description) {
    std::string path;
    return SlotPath(slot, path) && SaveGameToPath(path, description);
}

LoadOutcome ReadSavedGame(int32_t slot) {
    std::string path;
    return SlotPath(slot, path) ? LoadGameFromPath(path) : LoadOutcome::Refused;
}

bool ReadSaveDescription(int32_t slot, char* description, int32_t& scenario, int32_t& side) {
    std::string path;
    if (!SlotPath(slot, path)) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t header[kSaveDescriptionField + 9];
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!read) return false;
    // The text ends at its zero; the line end before it is cut.
    char text[kSaveDescriptionLength + 3] = {};
    std::memcpy(text, header, sizeof text - 1);
    size_t length = std::strlen(text);
    if (length >= 2 && text[length - 2] == '\r' && text[length - 1] == '\n') length -= 2;
    if (length > static_cast<size_t>(kSaveDescriptionLength)) length = kSaveDescriptionLength;
    std::memcpy(description, text, length);
    description[length] = '\0';
    const uint8_t* p = header + kSaveDescriptionField;
    scenario = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    side = p[4];
    const uint32_t version = p[5] | p[6] << 8 | p[7] << 16 | static_cast<uint32_t>(p[8]) << 24;
    return version == kSavedGameVersion;
}
