#pragma once

#include <cstdint>

#include "core/debug_check.h"
#include "core/game_build.h"
#include "objects/object_kind.h"
#include "objects/object_pool.h"
#include "objects/record_stream.h"
#include "world/game_state.h"
#include "world/house_slot.h"
#include "world/house_type.h"
#include "world/special_weapon.h"

class CombatType;
class GameObject;

// One side of the game: money and harvested mineral, power, alliances, unit and building limits,
// the five production slots, the three special weapons, the house flag of capture-the-flag games,
// losses and kills, the census of owned types that the build rules read, and the AI's timers. The
// record is written whole into saved games at its fixed 1751-byte layout.

namespace HouseFlag {
constexpr uint32_t kActive = 1u << 0;
constexpr uint32_t kHuman = 1u << 1;
constexpr uint32_t kProductionAllowed = 1u << 2;
constexpr uint32_t kAlerted = 1u << 3;
constexpr uint32_t kDiscovered = 1u << 4;  // pending its "House Discov." trigger event
constexpr uint32_t kStorageFull = 1u << 5;
constexpr uint32_t kDefeated = 1u << 6;
constexpr uint32_t kDestructScheduled = 1u << 7;
constexpr uint32_t kWinScheduled = 1u << 8;
constexpr uint32_t kLossScheduled = 1u << 9;
constexpr uint32_t kCiviliansEvacuated = 1u << 10;
constexpr uint32_t kRecheckBuildables = 1u << 11;
constexpr uint32_t kMapRevealed = 1u << 12;
constexpr uint32_t kAirstrikeGranted = 1u << 13;
constexpr uint32_t kNukePiece1 = 1u << 14;
constexpr uint32_t kNukePiece2 = 1u << 15;
constexpr uint32_t kNukePiece3 = 1u << 16;
constexpr uint32_t kHarvesterDelivery = 1u << 17;
constexpr uint32_t kNukePieces = kNukePiece1 | kNukePiece2 | kNukePiece3;
}  // namespace HouseFlag

// The census masks: per class, the snapshot (all, on the map) and the accumulator (all, on the map).
enum class CensusClass : int32_t { Building = 0, Unit = 1, Infantry = 2, Aircraft = 3 };
constexpr CensusClass kCensusClasses[] = {CensusClass::Building, CensusClass::Unit, CensusClass::Infantry,
                                          CensusClass::Aircraft};
struct CensusMasks {
    uint32_t all;
    uint32_t on_map;
    uint32_t acc_all;
    uint32_t acc_on_map;
};
// The census bit of a type id: the shift count is taken modulo 32, as the 32-bit shift does.
constexpr uint32_t CensusBit(int32_t type_id) { return 1u << (static_cast<uint32_t>(type_id) & 31u); }

// The production slots, by the ObjectKind of what they build.
enum class ProductionSlot : int32_t { Aircraft = 0, Infantry = 1, Vehicle = 2, Building = 3, Special = 4 };
constexpr int32_t kProductionSlots = 5;
constexpr int32_t kSpecialItemKind = 24;
// The slot of an ObjectKind number (1, 2 infantry; 3, 4 vehicles; 5, 6 aircraft; 7, 8 buildings; 24
// special items); -1 for any other.
int32_t ProductionSlotOf(int32_t kind);

// Special weapons by number.
enum SpecialWeapon : int32_t { kIonCannon = 1, kNuclearMissile = 2, kAirstrike = 3 };

constexpr int32_t kThreatRegions = 18;
constexpr int32_t kHouseNameLength = 12;
constexpr int32_t kHouseRecordSize = 1751;
constexpr int32_t kHousePoolCapacity = 12;

// Applies every spread of threat from a side that still waits (see SpreadThreatFromSide).
void ApplyPendingThreat();
// Counts every change of a side's human flag or alliances that goes through Set, FormAlliance,
// BreakAlliance or the record, so that the sides a spread of threat reaches are found again only
// after one. Code that writes the flags or the alliances through House::SetFlags or
// House::SetAllies calls NoteHouseStandingChanged after it.
inline void NoteHouseStandingChanged();

// True while a spread of threat from a side waits (the debug build's check of the tables' readers).
bool ThreatWaits();
inline void CheckNoThreatWaits() {
    DebugCheck("a threat table is read while spreads of threat wait", [] { return !ThreatWaits(); });
}

// A side's threat by region. The spreads from the sides wait apart until the threat is next read: a
// reader of the values calls ApplyPendingThreat first (the debug build checks that nothing waits at
// each element and walk).
class ThreatTable {
  public:
    static constexpr int32_t kCount = kThreatRegions * kThreatRegions;

    int32_t& operator[](int32_t region) {
        CheckNoThreatWaits();
        return values_[region];
    }
    const int32_t& operator[](int32_t region) const {
        CheckNoThreatWaits();
        return values_[region];
    }
    int32_t* begin() {
        CheckNoThreatWaits();
        return values_;
    }
    int32_t* end() { return values_ + kCount; }
    const int32_t* begin() const {
        CheckNoThreatWaits();
        return values_;
    }
    const int32_t* end() const { return values_ + kCount; }

    // The values as they stand, without what waits: for the spreading itself.
    int32_t* Stored() { return values_; }

  private:
    int32_t values_[kCount];
};

// The HouseType record of an id (0..9), for the record's type field.
inline HouseType* HouseTypeRecordAt(int32_t id) { return &HouseTypeAt(HouseIdOf(id)); }

class House {
  public:
    static constexpr uint32_t kRecordSize = kHouseRecordSize;

    // An empty record for a pool block to be read into.
    explicit House(NoInit) {}
    // A side of a HouseType id with its construction defaults.
    explicit House(HouseId id);

    // The side: its HouseType and its id, its name, and its flags (HouseFlag). A change of the human
    // flag through Set counts as a change of standing; a writer of the whole flags calls
    // NoteHouseStandingChanged.
    const HouseType& Type() const { return *type_; }
    HouseId Id() const { return HouseIdOf(type_->id); }
    const char* Name() const { return name_; }
    // The name, cut to kHouseNameLength - 1 letters, the rest of the field cleared.
    void SetName(const char* name);
    uint32_t Flags() const { return flags_; }
    void SetFlags(uint32_t flags) { flags_ = flags; }
    bool Has(uint32_t flag) const { return (flags_ & flag) != 0; }
    void Set(uint32_t flag, bool on) {
        if ((flag & HouseFlag::kHuman) != 0) NoteHouseStandingChanged();
        flags_ = on ? (flags_ | flag) : (flags_ & ~flag);
    }
    bool IsHuman() const { return Has(HouseFlag::kHuman); }
    bool IsDefeated() const { return Has(HouseFlag::kDefeated); }
    // The HouseType id whose rules and pictures the side follows.
    HouseId ActLike() const { return HouseIdOf(act_like_); }
    void SetActLike(HouseId id) { act_like_ = static_cast<uint8_t>(IndexOf(id)); }
    // The side's colour scheme and its colour remap (see HouseColorRemap).
    uint8_t Scheme() const { return scheme_; }
    void SetScheme(uint8_t scheme) { scheme_ = scheme; }
    const uint8_t* Remap() const { return remap_; }
    void SetRemap(const uint8_t* remap) { remap_ = remap; }
    // The alliances, a bit by HouseType id (CensusBit). A writer other than FormAlliance, BreakAlliance
    // and the record calls NoteHouseStandingChanged.
    uint32_t Allies() const { return allies_; }
    void SetAllies(uint32_t allies) { allies_ = allies; }

    // Economy: the credits and the harvested mineral in store (together the money on hand, see
    // MoneyOnHand) against the storage capacity, the credits the side started with, its totals spent
    // and harvested, and its power output and drain.
    int32_t Credits() const { return credits_; }
    void SetCredits(int32_t credits) { credits_ = credits; }
    int32_t Stored() const { return stored_; }
    void SetStored(int32_t stored) { stored_ = stored; }
    int32_t Capacity() const { return capacity_; }
    void SetCapacity(int32_t capacity) { capacity_ = capacity; }
    int32_t StartingCredits() const { return starting_credits_; }
    void SetStartingCredits(int32_t credits) { starting_credits_ = credits; }
    int32_t TotalSpent() const { return total_spent_; }
    void AddTotalSpent(int32_t amount) { total_spent_ += amount; }
    int32_t TotalHarvested() const { return total_harvested_; }
    void AddTotalHarvested(int32_t value) { total_harvested_ += value; }
    int32_t PowerOutput() const { return power_output_; }
    void SetPowerOutput(int32_t output) { power_output_ = output; }
    void AddPowerOutput(int32_t delta) { power_output_ += delta; }
    int32_t PowerDrain() const { return power_drain_; }
    void SetPowerDrain(int32_t drain) { power_drain_ = drain; }
    void AddPowerDrain(int32_t delta) { power_drain_ += delta; }

    // Build rules and census: the census masks of each class, the side's live units (every mobile
    // object) and buildings against its limits, and its count of mobile objects once its multiplayer
    // starting force stands, against which its Timed Hunt units measure its losses (0, no such
    // hunting, for every other side).
    CensusMasks& Census(CensusClass kind) { return census_[static_cast<int32_t>(kind)]; }
    const CensusMasks& Census(CensusClass kind) const { return census_[static_cast<int32_t>(kind)]; }
    int32_t LiveUnits() const { return live_units_; }
    void SetLiveUnits(int32_t count) { live_units_ = count; }
    void AddLiveUnits(int32_t delta) { live_units_ += delta; }
    int32_t LiveBuildings() const { return live_buildings_; }
    void SetLiveBuildings(int32_t count) { live_buildings_ = count; }
    void AddLiveBuildings(int32_t delta) { live_buildings_ += delta; }
    int32_t MaxUnit() const { return max_unit_; }
    void SetMaxUnit(int32_t count) { max_unit_ = count; }
    int32_t MaxBuilding() const { return max_building_; }
    void SetMaxBuilding(int32_t count) { max_building_ = count; }
    int32_t StartingUnits() const { return starting_units_; }
    void SetStartingUnits(int32_t count) { starting_units_ = count; }

    // Production: the Factory pool index in each of the five slots (-1 none), the BuildingType id just
    // completed (-1 none) for the "Built It" triggers, and the side's count of factories of each product
    // kind.
    int32_t FactoryIndex(int32_t slot) const { return slots_[slot]; }
    void SetFactoryIndex(int32_t slot, int32_t index) { slots_[slot] = index; }
    int8_t BuiltIt() const { return built_it_; }
    void SetBuiltIt(int8_t type_id) { built_it_ = type_id; }
    int32_t AircraftFactories() const { return aircraft_factories_; }
    int32_t InfantryFactories() const { return infantry_factories_; }
    int32_t VehicleFactories() const { return vehicle_factories_; }
    int32_t ConstructionFactories() const { return construction_factories_; }
    void AddAircraftFactories(int32_t delta) { aircraft_factories_ += delta; }
    void AddInfantryFactories(int32_t delta) { infantry_factories_ += delta; }
    void AddVehicleFactories(int32_t delta) { vehicle_factories_ += delta; }
    void AddConstructionFactories(int32_t delta) { construction_factories_ += delta; }

    // Special weapons: the three charges (each worked by the charge operations, world/special_weapon.h),
    // the charge of a weapon number (null for another number), and the cell the missile launched
    // from the side's temple comes down on.
    SpecialWeaponCharge& IonCannon() { return ion_cannon_; }
    const SpecialWeaponCharge& IonCannon() const { return ion_cannon_; }
    SpecialWeaponCharge& Airstrike() { return airstrike_; }
    const SpecialWeaponCharge& Airstrike() const { return airstrike_; }
    SpecialWeaponCharge& NuclearMissile() { return nuclear_missile_; }
    const SpecialWeaponCharge& NuclearMissile() const { return nuclear_missile_; }
    SpecialWeaponCharge* Charge(int32_t weapon);
    uint16_t NukeCell() const { return nuke_cell_; }
    void SetNukeCell(uint16_t cell) { nuke_cell_ = cell; }

    // A side's end: the AllowWin triggers that still hold its win back, and the delay of its scheduled
    // win, loss or destruction.
    int32_t WinBlockers() const { return win_blockers_; }
    void AddWinBlocker() { ++win_blockers_; }
    void ReleaseWinBlocker() {
        if (win_blockers_ > 0) --win_blockers_;
    }
    const FrameCountdown& EndDelay() const { return end_delay_; }
    void SetEndDelay(int32_t frames) { end_delay_.Set(frames); }

    // Losses and kills: the side's units and buildings killed of each side (by HouseType id), its own
    // units and buildings lost, and the HouseType id of the side that last killed one of its objects.
    int32_t UnitsKilled(HouseId victim) const { return units_killed_[IndexOf(victim)]; }
    void SetUnitsKilled(HouseId victim, int32_t count) { units_killed_[IndexOf(victim)] = count; }
    void CountUnitKilled(HouseId victim) { ++units_killed_[IndexOf(victim)]; }
    int32_t BuildingsKilled(HouseId victim) const { return buildings_killed_[IndexOf(victim)]; }
    void SetBuildingsKilled(HouseId victim, int32_t count) { buildings_killed_[IndexOf(victim)] = count; }
    void CountBuildingKilled(HouseId victim) { ++buildings_killed_[IndexOf(victim)]; }
    int32_t UnitsLost() const { return units_lost_; }
    void SetUnitsLost(int32_t count) { units_lost_ = count; }
    void CountUnitLost() { ++units_lost_; }
    int32_t BuildingsLost() const { return buildings_lost_; }
    void SetBuildingsLost(int32_t count) { buildings_lost_ = count; }
    void CountBuildingLost() { ++buildings_lost_; }
    HouseId LastKiller() const { return HouseIdOf(last_killer_); }
    void SetLastKiller(HouseId id) { last_killer_ = static_cast<int8_t>(IndexOf(id)); }

    // The flag of capture the flag: the Target of its carrier or its cell, and its home cell; 0 none.
    uint16_t FlagLocation() const { return flag_location_; }
    void SetFlagLocation(uint16_t location) { flag_location_ = location; }
    uint16_t FlagHome() const { return flag_home_; }
    void SetFlagHome(uint16_t cell) { flag_home_ = cell; }

    // The AI's clocks: its 90-frame step, its 900-frame maintenance, its 90-frame step of the "Time"
    // triggers, the wait for its next strike, the delay of its harvester's delivery, the pauses
    // between its announcements (base attacked, low power, storage full) and the Timed Hunt's
    // countdown. Each is restarted at the current frame for a count of frames.
    const FrameCountdown& AiStep() const { return ai_step_; }
    void SetAiStep(int32_t frames) { ai_step_.Set(frames); }
    const FrameCountdown& Maintenance() const { return maintenance_; }
    void SetMaintenance(int32_t frames) { maintenance_.Set(frames); }
    const FrameCountdown& TimeStep() const { return time_step_; }
    void SetTimeStep(int32_t frames) { time_step_.Set(frames); }
    const FrameCountdown& Strike() const { return strike_; }
    void SetStrike(int32_t frames) { strike_.Set(frames); }
    const FrameCountdown& HarvesterDelay() const { return harvester_delay_; }
    void SetHarvesterDelay(int32_t frames) { harvester_delay_.Set(frames); }
    const FrameCountdown& BaseAttackedPause() const { return base_attacked_; }
    void SetBaseAttackedPause(int32_t frames) { base_attacked_.Set(frames); }
    const FrameCountdown& LowPowerPause() const { return low_power_; }
    void SetLowPowerPause(int32_t frames) { low_power_.Set(frames); }
    const FrameCountdown& StorageFullPause() const { return storage_full_; }
    void SetStorageFullPause(int32_t frames) { storage_full_.Set(frames); }
    const FrameCountdown& HuntCountdown() const { return reserved_countdown_; }
    void SetHuntCountdown(int32_t frames) { reserved_countdown_.Set(frames); }
    // The side's home edge (an EdgeSource), where its reinforcements come in.
    uint8_t Edge() const { return edge_; }
    void SetEdge(uint8_t edge) { edge_ = edge; }

    // The side's threat by region (the AI's picture of where its enemies stand; see ThreatTable).
    ThreatTable& Threat() { return threat_; }
    const ThreatTable& Threat() const { return threat_; }

    // The saved record. The HouseType pointer goes to the file as its id, the remap pointer as 0
    // (rebuilt from the scheme on load). A HouseType id outside 0..9 refuses the record. What waits
    // of the threat is applied before the tables are written or read.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U32(self.type_, TypeIdField<HouseTypeRecordAt, kHouseTypeCount>{});
        io.U8(self.act_like_);
        io.U32(self.flags_);
        CountdownFields(io, self.harvester_delay_);
        SpecialWeaponCharge::RecordFields(io, self.ion_cannon_);
        SpecialWeaponCharge::RecordFields(io, self.airstrike_);
        SpecialWeaponCharge::RecordFields(io, self.nuclear_missile_);
        io.U8(self.built_it_);
        io.U32(self.win_blockers_);
        CountdownFields(io, self.strike_);
        CountdownFields(io, self.end_delay_);
        for (auto& masks : self.census_) {
            io.U32(masks.all);
            io.U32(masks.on_map);
            io.U32(masks.acc_all);
            io.U32(masks.acc_on_map);
        }
        io.U32(self.total_spent_);
        io.U32(self.total_harvested_);
        io.U32(self.live_units_);
        io.U32(self.live_buildings_);
        io.U32(self.max_unit_);
        io.U32(self.max_building_);
        io.U32(self.stored_);
        io.U32(self.credits_);
        io.U32(self.starting_credits_);
        io.U32(self.capacity_);
        io.U32(self.aircraft_factories_);
        io.U32(self.infantry_factories_);
        io.U32(self.vehicle_factories_);
        io.U32(self.construction_factories_);
        io.U32(self.starting_units_);
        io.U32(self.power_output_);
        io.U32(self.power_drain_);
        io.U8(self.edge_);
        for (auto& slot : self.slots_) io.U32(slot);
        io.U16(self.flag_location_);
        io.U16(self.flag_home_);
        io.Zero(4);
        io.U8(self.scheme_);
        io.Bytes(self.name_);
        for (auto& count : self.units_killed_) io.U32(count);
        io.U32(self.units_lost_);
        for (auto& count : self.buildings_killed_) io.U32(count);
        io.U32(self.buildings_lost_);
        io.U8(self.last_killer_);
        ApplyPendingThreat();
        for (auto& value : self.threat_) io.U32(value);
        for (auto& value : self.reserved_pair_) io.U32(value);
        io.U16(self.nuke_cell_);
        io.U32(self.allies_);
        for (auto* countdown : {&self.maintenance_, &self.ai_step_, &self.time_step_, &self.base_attacked_,
                                &self.low_power_, &self.reserved_countdown_, &self.storage_full_}) {
            CountdownFields(io, *countdown);
        }
    }
    // Terminates the name, rebuilds the remap, counts the read alliances as a change of standing and
    // refuses a production slot outside the factories' pool.
    bool FinishRecord(const RecordReader& reader);

    void EncodePointers() {}
    void DecodePointers() {}

  private:
    // The side.
    const HouseType* type_;
    uint32_t flags_;
    char name_[kHouseNameLength];
    uint8_t act_like_;
    uint8_t scheme_;
    const uint8_t* remap_;
    uint32_t allies_;
    int32_t reserved_pair_[2];  // kept for the record, -1 and 0
    // Economy.
    int32_t credits_;
    int32_t stored_;
    int32_t capacity_;
    int32_t starting_credits_;
    int32_t total_spent_;
    int32_t total_harvested_;
    int32_t power_output_;
    int32_t power_drain_;
    // Build rules and census.
    CensusMasks census_[4];
    int32_t live_units_;
    int32_t live_buildings_;
    int32_t max_unit_;
    int32_t max_building_;
    int32_t starting_units_;
    // Production.
    int32_t slots_[kProductionSlots];
    int8_t built_it_;
    int32_t aircraft_factories_;
    int32_t infantry_factories_;
    int32_t vehicle_factories_;
    int32_t construction_factories_;
    // Special weapons.
    SpecialWeaponCharge ion_cannon_;
    SpecialWeaponCharge airstrike_;
    SpecialWeaponCharge nuclear_missile_;
    uint16_t nuke_cell_;
    // A side's end.
    int32_t win_blockers_;
    FrameCountdown end_delay_;
    // Losses and kills.
    int32_t units_killed_[kHouseTypeCount];
    int32_t buildings_killed_[kHouseTypeCount];
    int32_t units_lost_;
    int32_t buildings_lost_;
    int8_t last_killer_;
    // The flag.
    uint16_t flag_location_;
    uint16_t flag_home_;
    // The AI.
    FrameCountdown ai_step_;
    FrameCountdown maintenance_;
    FrameCountdown time_step_;
    FrameCountdown strike_;
    FrameCountdown harvester_delay_;
    FrameCountdown base_attacked_;
    FrameCountdown low_power_;
    FrameCountdown storage_full_;
    FrameCountdown reserved_countdown_;
    uint8_t edge_;
    // The threat.
    ThreatTable threat_;
};

// The pool of the sides. What waits of the threat is applied before its live set changes, so that it
// reaches the sides that were there when it was spread.
class HouseTypedPool final : public TypedPool<House> {
  public:
    bool SetPoolCapacity(int32_t count, void* buffer = nullptr) override {
        ApplyPendingThreat();
        return TypedPool<House>::SetPoolCapacity(count, buffer);
    }
    void* AllocateFromPool() override {
        ApplyPendingThreat();
        return TypedPool<House>::AllocateFromPool();
    }
    void ReleasePool() override {
        ApplyPendingThreat();
        TypedPool<House>::ReleasePool();
    }
    void FreeToPool(void* element) override {
        ApplyPendingThreat();
        TypedPool<House>::FreeToPool(element);
    }
    void ResetPool() override {
        ApplyPendingThreat();
        TypedPool<House>::ResetPool();
    }
};
// Every object that moves asks about each side several times (threat, alliances), so the sides are
// looked up in a table by id, made again from the live list whenever the pool's live set changes.
// A side's id is its type's, fixed when it is made or read.
struct HouseIdIndex {
    House* by_id[kHouseTypeCount] = {};
    uint64_t made_at = ~uint64_t{0};
};

// The spreads of one side's threat that wait (see SpreadThreatFromSide), with the sides they go to.
// The sums are kept as unsigned numbers, so that they wrap as the tables' own sums would. The sides
// are found again after any change of the sides' standing or of the pool's live set, which the two
// stamps tell.
struct PendingSpreads {
    uint32_t recipients = 0;
    uint32_t standing = ~0u;               // HouseBook::standing_changes when the sides were found
    uint64_t pool_changes = ~uint64_t{0};  // the pool's live set they were found in
    int32_t count = 0;                     // regions listed
    int16_t regions[ThreatTable::kCount];  // the listed regions, in the order of their first spread
    bool listed[ThreatTable::kCount] = {};
    uint32_t sums[ThreatTable::kCount][3] = {};  // whole, half, quarter
};

// What the sides keep for a game beside their pool, each at its starting value.
struct HouseBook {
    // The local player's side, null none. PlayerHouseIndex follows it (SetPlayerHouse keeps them
    // equal).
    House* player = nullptr;
    HouseIdIndex by_id;
    // See NoteHouseStandingChanged.
    uint32_t standing_changes = 0;
    PendingSpreads pending[kHouseTypeCount];
    uint32_t pending_owners = 0;  // a bit by owner id with regions listed
};

// The sides of a game: their pool and what they keep beside it, put back by ResetHouseState as the
// game begins (ResetGameState, world/world_state.h).
struct HouseState {
    HouseTypedPool pool;
    HouseBook book;
};
extern HouseState TheHouses;

inline HouseTypedPool& HousePool = TheHouses.pool;
inline House*& PlayerHouse = TheHouses.book.player;
inline void NoteHouseStandingChanged() { ++TheHouses.book.standing_changes; }

void SetPlayerHouse(House* house);
// The HouseType id of the local player's side, -1 without one.
inline HouseId LocalPlayerHouse() { return PlayerHouse != nullptr ? PlayerHouse->Id() : HouseId::kNone; }
// Whether the local player has been defeated in a multiplayer game and looks on (every object is then
// drawn every time).
bool PlayerDefeatedInMultiplayer();

// Pool operations. AllocateHouse constructs the side for the id; null when the pool is full.
House* AllocateHouse(HouseId id);
void FreeHouse(House* house);
// Empties the pool (giving it its capacity first) and gives the rest of the sides' state its starting
// values (the sides' trigger lists are the plans', world/plans_state.h).
void ResetHouseState();
void RemakeHouseIdIndex();
inline House* const* HousesById() {
    const HouseIdIndex& index = TheHouses.book.by_id;
    if (index.made_at != HousePool.LiveSetChanges()) RemakeHouseIdIndex();
    return index.by_id;
}
// The live side of a HouseType id; null for an id outside 0..kHouseTypeCount - 1 or without a side.
inline House* HouseAt(HouseId id) {
    const auto index = static_cast<uint32_t>(IndexOf(id));
    return index < static_cast<uint32_t>(kHouseTypeCount) ? HousesById()[index] : nullptr;
}
// The first colour of the side of a house type id, 0 when there is no such side.
int32_t HouseColorOf(HouseId id);
void InitHousesOnce();
void HouseDetachTarget(House* house, Target target);
// The live side in a pool slot; null for kNone, a slot past the pool or a free one.
House* HouseInSlot(HouseSlot slot);
// The pool slot of a side, kNone for null.
HouseSlot HouseSlotOf(const House* house);

// Money and storage.
int32_t MoneyOnHand(const House& house);
void ChargeMoney(House& house, int32_t amount);
void AddCredits(House& house, int32_t amount);
void StoreHarvest(House& house, int32_t value);
// What becomes of the mineral a lowered capacity no longer holds.
enum class StorageExcess : uint8_t {
    ToCredits,  // paid to the side
    Returned,   // handed back to the caller, the side's storage marked full
};
int32_t ChangeStorageCapacity(House& house, StorageExcess excess, int32_t delta);
void RefreshStorageGauges(House& house, int32_t old_stored, int32_t old_capacity);
// output * 256 / drain, unsigned; 0 without output, 256 without drain.
uint32_t PowerRatio(const House& house);
constexpr uint32_t kFullPower = 256;
// Adds the magnitude of the value, shifted by the neighbour's distance, to a region and its eight
// neighbours, keeping the sign.
void SpreadThreat(House& house, int32_t value, int32_t region);
// Spreads the threat of an object of side `owner` around a region into every other side of the
// scenario (ids 0-9) that exists, save the human sides allied to the owner. Every object that moves
// spreads its threat twice a step, and the threat is read far less often, so a spread from a side
// 0-9 into a region on the table waits: it is added to its side's sums for the region (its share for
// the region and for the neighbours at one and at two steps, summed as the tables would sum them),
// and the sums go into the tables when the threat is next looked at, or when the sides it goes to
// change (a side's flags or alliances, or the pool's live set). A lift and a put within one region
// thus cost nothing more.
void SpreadThreatFromSide(HouseId owner, int32_t value, int32_t region);

// Alliances.
inline bool IsAlliedWithId(const House& house, HouseId id) {
    return id != HouseId::kNone && (house.Allies() & CensusBit(IndexOf(id))) != 0;
}
bool IsAlliedWithHouse(const House& house, const House* other);
bool IsAlliedWithObject(const House& house, const GameObject* object);
// Forming an alliance in a multiplayer game turns the side's forces off the targets of its allies
// (ReleaseAlliedTargets).
void FormAlliance(House& house, HouseId id);
void BreakAlliance(House& house, HouseId id);
// Every combat object of the side on the map drops a target that belongs to an ally of the side
// (defined with the objects it reaches, world/house_alliances.cpp).
void ReleaseAlliedTargets(const House& house);

// The objects' questions about a side by its HouseType id. An id with no side (-1, or a side not in
// the pool) answers as no side: allied with nobody, not human, acting like no side (kNone), without
// colours. Other questions look the side up with HouseAt and ask it.
inline bool HousesAllied(HouseId a, HouseId b) {
    const House* house = HouseAt(a);
    return house != nullptr && IsAlliedWithId(*house, b);
}
inline bool HouseIsHuman(HouseId id) {
    const House* house = HouseAt(id);
    return house != nullptr && house->IsHuman();
}
HouseId HouseActsLike(HouseId id);
// The side's own colour remap (its special one for a flash); null for no side.
const uint8_t* HouseColorRemapOf(HouseId id, bool special);

// Build rules: `id` is the HouseType id whose rules apply.
bool TypeAllowed(const House& house, HouseId id, const CombatType* type);
bool BuildingAllowed(const House& house, HouseId id, int32_t type_id);
bool InfantryAllowed(const House& house, HouseId id, int32_t type_id);
bool UnitAllowed(const House& house, HouseId id, int32_t type_id);
bool AircraftAllowed(const House& house, HouseId id, int32_t type_id);
// The factory check: the side of a HouseType id may build the type under the rules of `id`. An
// owner without a side record has no rules to refuse it.
bool SideMayBuild(HouseId side, HouseId id, const CombatType& type);

// Census: every live unit, infantry, aircraft and building on the map ORs its type bit into its
// side's accumulators; each side's AI step copies them into the snapshots.
void TakeCensus();
void SnapshotCensus(House& house);
// True when the side's snapshot of what it owns (or of what it has on the map) holds the type.
inline bool CensusHas(const House& house, CensusClass kind, int32_t type_id, bool on_map) {
    const CensusMasks& masks = house.Census(kind);
    return ((on_map ? masks.on_map : masks.all) & CensusBit(type_id)) != 0;
}

// Production (results: 0 done, 1 nothing to place, 2 bad kind, 3 nothing to do or failed).
int32_t StartProduction(House& house, int32_t type_id, int32_t kind);
int32_t HoldProduction(House& house, int32_t kind);
int32_t CancelProduction(House& house, int32_t kind);
// The owner mask of the type the side is producing in its slot of a kind; 0 when it produces nothing
// there.
uint32_t ProducingOwnerMask(const House& house, int32_t kind);
int32_t PlaceFinishedObject(House& house, CellNumber cell, int32_t kind);
// True when every production slot of the side holds a factory of the factories' pool, or none (-1).
bool ProductionSlotsInRange(const House& house);

// Special weapons.
int32_t FireSpecialWeapon(House& house, CellNumber cell, int32_t weapon);
// False when no building of a side not allied with this one stands: then nothing is fired.
bool ChooseSpecialWeaponTarget(House& house, int32_t weapon);
// What the weapons do: the ion cannon's blast at the cell, owned by the side; the side's first live
// temple on the map takes the Missile mission (false when it has none); the multiplayer missile from
// the top edge above the cell, with its speech and sound.
void IonBlast(House& house, CellNumber cell);
bool LaunchFromTemple(House& house, CellNumber cell);
void LaunchMissileFromEdge(House& house, CellNumber cell);
void GainNukePiece(House& house, int32_t piece);
bool HasFullNuke(const House& house);

// End of a side.
bool ScheduleHouseDestruction(House& house);
bool ScheduleWin(House& house);
bool ScheduleLoss(House& house);
void DestroyAllForces(House& house);
void DeclareHouseDefeated(House& house);
void DeleteHouseAndAssets(House* house);
// The delay of a scheduled end in frames for a build and the -o switch.
int32_t ScheduledEndDelay(GameVersion build, bool compat107);
// Build 1.18 starts a side without the nuclear pieces.
bool StartsWithNukePieces(GameVersion build);

// Kill and loss counts of an object's death (killer -1 none; `counts` false keeps the victim's loss
// count) and of a capture.
void RecordHouseLoss(HouseId victim, HouseId killer, bool building, bool counts);
void RecordHouseCapture(HouseId new_owner, HouseId old_owner, bool building);

// The house flag of capture the flag. Drop: the carrier drops it or its cell loses it, and with
// `clear_home` the home pole goes too. Plant: at the cell or, when that cell is taken, on the nearest
// ring (1..31 cells) that has room; false when nowhere. Hand: the unit on the map carries it.
void DropHouseFlag(House& house, bool clear_home, Target flag);
bool PlantHouseFlag(House& house, bool as_home, CellNumber cell);
bool HandFlagToUnit(House& house, bool clear_home, GameObject* unit);
// The flag's carrier, or the cell it lies on, is drawn again.
void RedrawHouseFlag(const House& house);
constexpr int8_t kFlagPoleOverlay = 27;

// Sells a wall of the side standing in a cell: half the wall type's price back, the overlay gone and
// the walls around it reconnected.
void SellWallAt(House& house, CellNumber cell);

// Colours.
const uint8_t* HouseColorRemap(const House& house, bool own, bool special);
// The flag a side's flag home flies and its carrier shows (FLAGFLY.SHP); null when no archive holds it.
const uint8_t* FlagShape();
void AssignHouseColors(House& house, int32_t credits, int32_t side, int32_t scheme);

// A text of the strings file with the side's name (and a second name) put in, added to the on-screen
// message list in the side's colour.
void SideMessage(int32_t text, const House& house, const char* second, int32_t ticks);

// The player's side, once its pause has run out, hears that its base is under attack and springs its
// triggers of an attack (defined with the side's frame, world/house_frame.cpp).
void AnnounceBaseAttacked(House& house);
// The side's count of factories of a product kind (ObjectKind type numbering) changes by delta; a
// missing side and other kinds count nothing.
void CountFactories(HouseId id, int32_t kind, int32_t delta);

// Reads the ten side sections of a scenario and creates the ten sides in id order.
void ReadHouses(const char* ini_text);
