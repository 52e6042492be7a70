#include "world/house.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/ini_profile.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "core/special_options.h"
#include "objects/aircraft.h"
#include "objects/anim.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/bullet.h"
#include "objects/combat_object.h"
#include "objects/combat_type.h"
#include "objects/coordinate_math.h"
#include "objects/damage.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/infantry.h"
#include "objects/live_objects.h"
#include "objects/mission_id.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "objects/unit.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/map_arrival.h"
#include "world/overlay.h"
#include "world/placement_cursor.h"
#include "world/reinforce.h"
#include "world/scenario.h"
#include "world/team.h"
#include "world/trigger.h"
#include "world/world_text.h"

HouseTypedPool HousePool;
uint32_t HouseStandingChanges = 0;
House* PlayerHouse = nullptr;

namespace {
constexpr int32_t kSiloType = 8;
constexpr int32_t kAllianceFormedText = 673;
constexpr int32_t kAllianceBrokenText = 674;
constexpr int32_t kDefeatedText = 298;
constexpr int32_t kDefeatedNamelessText = 691;
constexpr int32_t kMessageStyle = 0x4046;
// A line of the message list holds 57 characters and its terminator.
constexpr int32_t kMessageLineSize = 58;

bool BonusRules() { return SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode; }

void PutCountdown(RecordWriter& writer, const FrameCountdown& countdown) {
    writer.Put32(static_cast<uint32_t>(countdown.start));
    writer.Put32(static_cast<uint32_t>(countdown.duration));
}
FrameCountdown GetCountdown(RecordReader& reader) {
    FrameCountdown countdown;
    countdown.start = static_cast<int32_t>(reader.Get32());
    countdown.duration = static_cast<int32_t>(reader.Get32());
    return countdown;
}

// Visits every live object of a pool kind that a side owns.
template <typename Visit>
void ForEachOwned(TargetKind kind, int32_t owner, Visit visit) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* object = pool->LiveMapObjectAt(i);
        if (object != nullptr && object->IsActive() && object->Owner() == owner) visit(*object);
    }
}

// The census asks this of every object each frame: a combat object's type is always a combat type,
// so only other objects need the checked cast.
const CombatType* CombatTypeOf(const GameObject& object) {
    if (object.IsCombatObject()) return static_cast<const CombatObject&>(object).CombatTypeOf();
    return dynamic_cast<const CombatType*>(object.TypeOf());
}

// A text of the strings file with the side's name (and a second name) put in, added to the on-screen
// message list in the side's colour.
void Message(int32_t text, const House& house, const char* second, int32_t ticks) {
    const char* const names[2] = {house.name, second != nullptr ? second : ""};
    char line[kMessageLineSize];
    FormatDataText(line, sizeof line, WorldText(text), names, 2, nullptr, 0);
    FrontEnd().add_message(line, house.type->color1, kMessageStyle, ticks);
}

}  // namespace

// ---- Record and pool ----

House::House(int32_t id) {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    type = &HouseTypeAt(id);
    act_like = static_cast<uint8_t>(id);
    InitCharge(ion_cannon, 9000, 27, 26, 26, 16);
    InitCharge(airstrike, 7200, 34, kNoSpeech, 35, 35);
    InitCharge(nuclear_missile, 12600, 28, kNoSpeech, 35, 16);
    for (int32_t& slot : slots) slot = -1;
    built_it = -1;
    reserved_pair[0] = -1;
    reserved_pair[1] = 0;
    last_killer = static_cast<int8_t>(id);
    std::snprintf(name, sizeof name, "%s", "Computer");
    remap = type->remap;
    scheme = type->scheme;
    flags = HouseFlag::kActive | HouseFlag::kRecheckBuildables;
    NoteHouseStandingChanged();
    if (StartsWithNukePieces(GameBuild::Version())) flags |= HouseFlag::kNukePieces;
    FormAlliance(*this, id);
    harvester_delay.Set(0);
    strike.Set(0);
    end_delay.Set(0);
    maintenance.Set(900);
    ai_step.Set(90);
    time_step.Set(0);
    base_attacked.Set(1);
    low_power.Set(1);
    reserved_countdown.Set(1);
    storage_full.Set(1);
}

SpecialWeaponCharge* House::Charge(int32_t weapon) {
    switch (weapon) {
        case kIonCannon: return &ion_cannon;
        case kNuclearMissile: return &nuclear_missile;
        case kAirstrike: return &airstrike;
        default: return nullptr;
    }
}

void House::WriteRecord(RecordWriter& w) const {
    w.Put32(type->id);
    w.Put8(act_like);
    w.Put32(flags);
    PutCountdown(w, harvester_delay);
    ion_cannon.WriteRecord(w);
    airstrike.WriteRecord(w);
    nuclear_missile.WriteRecord(w);
    w.Put8(static_cast<uint8_t>(built_it));
    w.Put32(static_cast<uint32_t>(win_blockers));
    PutCountdown(w, strike);
    PutCountdown(w, end_delay);
    for (const CensusMasks& masks : census) {
        w.Put32(masks.all);
        w.Put32(masks.on_map);
        w.Put32(masks.acc_all);
        w.Put32(masks.acc_on_map);
    }
    for (int32_t value :
         {total_spent, total_harvested, live_units, live_buildings, max_unit, max_building, stored, credits,
          starting_credits, capacity, aircraft_factories, infantry_factories, vehicle_factories,
          construction_factories, starting_units, power_output, power_drain}) {
        w.Put32(static_cast<uint32_t>(value));
    }
    w.Put8(edge);
    for (int32_t slot : slots) w.Put32(static_cast<uint32_t>(slot));
    w.Put16(flag_location);
    w.Put16(flag_home);
    w.Put32(0);
    w.Put8(scheme);
    w.PutBytes(name, kHouseNameLength);
    for (int32_t count : units_killed) w.Put32(static_cast<uint32_t>(count));
    w.Put32(static_cast<uint32_t>(units_lost));
    for (int32_t count : buildings_killed) w.Put32(static_cast<uint32_t>(count));
    w.Put32(static_cast<uint32_t>(buildings_lost));
    w.Put8(static_cast<uint8_t>(last_killer));
    for (int32_t value : threat) w.Put32(static_cast<uint32_t>(value));
    w.Put32(static_cast<uint32_t>(reserved_pair[0]));
    w.Put32(static_cast<uint32_t>(reserved_pair[1]));
    w.Put16(nuke_cell);
    w.Put32(allies);
    for (const FrameCountdown* countdown : {&maintenance, &ai_step, &time_step, &base_attacked, &low_power,
                                            &reserved_countdown, &storage_full}) {
        PutCountdown(w, *countdown);
    }
}

bool House::ReadRecord(RecordReader& r) {
    const uint32_t id = r.Get32();
    if (id >= static_cast<uint32_t>(kHouseTypeCount)) return false;
    type = &HouseTypeAt(static_cast<int32_t>(id));
    act_like = r.Get8();
    flags = r.Get32();
    harvester_delay = GetCountdown(r);
    ion_cannon.ReadRecord(r);
    airstrike.ReadRecord(r);
    nuclear_missile.ReadRecord(r);
    built_it = static_cast<int8_t>(r.Get8());
    win_blockers = static_cast<int32_t>(r.Get32());
    strike = GetCountdown(r);
    end_delay = GetCountdown(r);
    for (CensusMasks& masks : census) {
        masks.all = r.Get32();
        masks.on_map = r.Get32();
        masks.acc_all = r.Get32();
        masks.acc_on_map = r.Get32();
    }
    for (int32_t* value :
         {&total_spent, &total_harvested, &live_units, &live_buildings, &max_unit, &max_building, &stored,
          &credits, &starting_credits, &capacity, &aircraft_factories, &infantry_factories,
          &vehicle_factories, &construction_factories, &starting_units, &power_output, &power_drain}) {
        *value = static_cast<int32_t>(r.Get32());
    }
    edge = r.Get8();
    for (int32_t& slot : slots) slot = static_cast<int32_t>(r.Get32());
    flag_location = r.Get16();
    flag_home = r.Get16();
    r.Skip(4);
    scheme = r.Get8();
    r.GetBytes(name, kHouseNameLength);
    name[kHouseNameLength - 1] = 0;
    remap = IsMultiplayer() ? SchemeRemap(scheme) : type->remap;
    for (int32_t& count : units_killed) count = static_cast<int32_t>(r.Get32());
    units_lost = static_cast<int32_t>(r.Get32());
    for (int32_t& count : buildings_killed) count = static_cast<int32_t>(r.Get32());
    buildings_lost = static_cast<int32_t>(r.Get32());
    last_killer = static_cast<int8_t>(r.Get8());
    for (int32_t& value : threat) value = static_cast<int32_t>(r.Get32());
    reserved_pair[0] = static_cast<int32_t>(r.Get32());
    reserved_pair[1] = static_cast<int32_t>(r.Get32());
    nuke_cell = r.Get16();
    allies = r.Get32();
    NoteHouseStandingChanged();
    for (FrameCountdown* countdown : {&maintenance, &ai_step, &time_step, &base_attacked, &low_power,
                                      &reserved_countdown, &storage_full}) {
        *countdown = GetCountdown(r);
    }
    for (int32_t slot : slots) {
        if (slot < -1 || slot >= kFactoryPoolCapacity) return false;
    }
    return true;
}

void SetPlayerHouse(House* house) {
    PlayerHouse = house;
    const int32_t index = HousePoolIndex(house);
    PlayerHouseIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
}

bool PlayerDefeatedInMultiplayer() {
    return IsMultiplayer() && PlayerHouse != nullptr && PlayerHouse->IsDefeated();
}

House* AllocateHouse(int32_t id) {
    if (HousePool.Capacity() == 0) HousePool.SetPoolCapacity(kHousePoolCapacity);
    void* slot = HousePool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) House(id);
}

void FreeHouse(House* house) {
    if (house == nullptr) return;
    house->Set(HouseFlag::kActive, false);
    if (house == PlayerHouse) SetPlayerHouse(nullptr);
    HousePool.FreeToPool(house);
}

void ResetHousePool() {
    if (HousePool.Capacity() == 0) HousePool.SetPoolCapacity(kHousePoolCapacity);
    HousePool.ResetPool();
    SetPlayerHouse(nullptr);
    ClearHouseTriggerLists();
}

House* FirstLiveHouseOf(int32_t id) {
    for (int32_t i = 0; i < HousePool.LiveCount(); ++i) {
        House* house = HousePool.LiveObjectAt(i);
        if (house->Id() == id) return house;
    }
    return nullptr;
}

constinit HouseIdIndex HousesByIdIndex;

void RemakeHouseIdIndex() {
    for (int32_t id = 0; id < kHouseTypeCount; ++id) HousesByIdIndex.by_id[id] = FirstLiveHouseOf(id);
    HousesByIdIndex.made_at = HousePool.LiveSetChanges();
}

int32_t HouseColorOf(int32_t id) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr ? house->type->color1 : 0;
}

void InitHousesOnce() {}
void HouseDetachTarget(House* /*house*/, Target /*target*/) {}
int32_t HousePoolIndex(const House* house) { return house == nullptr ? -1 : HousePool.PoolIndexOf(house); }

// ---- Money, storage, power ----

int32_t MoneyOnHand(const House& house) { return house.credits + house.stored; }

void ChargeMoney(House& house, int32_t amount) {
    const int32_t old_stored = house.stored;
    if (house.stored >= amount) {
        house.stored -= amount;
    } else {
        house.credits -= amount - house.stored;
        house.stored = 0;
    }
    house.total_spent += amount;
    RefreshStorageGauges(house, old_stored, house.capacity);
}

void AddCredits(House& house, int32_t amount) { house.credits += amount; }

void StoreHarvest(House& house, int32_t value) {
    const int32_t old_stored = house.stored;
    house.stored += value;
    if (house.stored > house.capacity) {
        house.stored = house.capacity;
        house.Set(HouseFlag::kStorageFull, true);
    }
    house.total_harvested += value;
    RefreshStorageGauges(house, old_stored, house.capacity);
}

int32_t ChangeStorageCapacity(House& house, StorageExcess excess_goes, int32_t delta) {
    const int32_t old_capacity = house.capacity;
    house.capacity += delta;
    if (house.capacity < 0) house.capacity = 0;
    int32_t returned = 0;
    if (house.stored > house.capacity) {
        const int32_t excess = house.stored - house.capacity;
        house.stored = house.capacity;
        if (excess_goes == StorageExcess::Returned) {
            returned = excess;
            house.Set(HouseFlag::kStorageFull, true);
        } else {
            house.credits += excess;
        }
    }
    RefreshStorageGauges(house, house.stored, old_capacity);
    return returned;
}

void RefreshStorageGauges(House& house, int32_t old_stored, int32_t old_capacity) {
    const int32_t before = old_capacity != 0 ? old_stored * 5 / old_capacity : 0;
    const int32_t after = house.capacity != 0 ? house.stored * 5 / house.capacity : 0;
    if (before == after) return;
    ForEachOwned(TargetKind::Building, house.Id(), [](GameObject& building) {
        const CombatType* type = CombatTypeOf(building);
        if (!building.IsOffMap() && type != nullptr && type->id == kSiloType)
            building.MarkOnMap(MarkMode::Changed);
    });
}

uint32_t PowerRatio(const House& house) {
    if (house.power_output == 0) return 0;
    if (house.power_drain == 0) return kFullPower;
    return static_cast<uint32_t>(house.power_output) * 256u / static_cast<uint32_t>(house.power_drain);
}

namespace {

// A threat's share for a region and for its neighbours at one and at two steps, each rounded toward
// zero and keeping the sign; or the sums of the shares of several threats.
struct ThreatShares {
    int32_t whole, half, quarter;

    ThreatShares(int32_t whole_part, int32_t half_part, int32_t quarter_part)
        : whole(whole_part), half(half_part), quarter(quarter_part) {}
    explicit ThreatShares(int32_t value) {
        const uint32_t magnitude =
            value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        auto share = [&](uint32_t shift) {
            const int32_t part = static_cast<int32_t>(magnitude >> shift);
            return value < 0 ? -part : part;
        };
        whole = share(0);
        half = share(1);
        quarter = share(2);
    }
};

[[gnu::always_inline]] inline void AddThreatShares(House& house, const ThreatShares& shares, int32_t region) {
    static constexpr int32_t kOffsets[9] = {-19, -18, -17, -1, 0, 1, 17, 18, 19};
    static constexpr int32_t kShifts[9] = {2, 1, 2, 1, 0, 1, 2, 1, 2};
    int32_t* const threat = house.threat.Stored();
    // Away from both ends of the table no offset needs the bounds test, and the nine sums are
    // written out.
    constexpr int32_t kReach = 19;
    if (region >= kReach && region < ThreatTable::kCount - kReach) {
        int32_t* const at = threat + region;
        at[-19] += shares.quarter;
        at[-18] += shares.half;
        at[-17] += shares.quarter;
        at[-1] += shares.half;
        at[0] += shares.whole;
        at[1] += shares.half;
        at[17] += shares.quarter;
        at[18] += shares.half;
        at[19] += shares.quarter;
        return;
    }
    const int32_t parts[3] = {shares.whole, shares.half, shares.quarter};
    for (int i = 0; i < 9; ++i) {
        const int32_t at = region + kOffsets[i];
        if (at < 0 || at >= ThreatTable::kCount) continue;
        threat[at] += parts[kShifts[i]];
    }
}

// The sides (a bit by id) that a spread of the owner's threat reaches as the sides stand now.
uint32_t SpreadRecipients(int32_t owner) {
    House* const* sides = HousesById();
    uint32_t recipients = 0;
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        if (id == owner) continue;
        const House* side = sides[id];
        if (side == nullptr || (side->IsHuman() && IsAlliedWithId(*side, owner))) continue;
        recipients |= 1u << id;
    }
    return recipients;
}

[[gnu::noinline]] void ApplySpreadFromSide(int32_t owner, int32_t value, int32_t region) {
    const ThreatShares shares(value);
    House* const* sides = HousesById();
    const uint32_t recipients = SpreadRecipients(owner);
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        if ((recipients >> id) & 1) AddThreatShares(*sides[id], shares, region);
    }
}

// The spreads of one side's threat that wait, with the sides they go to. The sums are kept as
// unsigned numbers, so that they wrap as the tables' own sums would. The sides are found again after
// any change of the sides' standing or of the pool's live set, which the two stamps tell.
struct PendingSpreads {
    uint32_t recipients = 0;
    uint32_t standing = ~0u;               // HouseStandingChanges when the sides were found
    uint64_t pool_changes = ~uint64_t{0};  // the pool's live set they were found in
    int32_t count = 0;                     // regions listed
    int16_t regions[ThreatTable::kCount];  // the listed regions, in the order of their first spread
    bool listed[ThreatTable::kCount] = {};
    uint32_t sums[ThreatTable::kCount][3] = {};  // whole, half, quarter
};

PendingSpreads ThePendingSpreads[kHouseTypeCount];
uint32_t PendingOwners = 0;  // a bit by owner id with regions listed

void ApplyPendingFrom(int32_t owner) {
    PendingSpreads& pending = ThePendingSpreads[owner];
    PendingOwners &= ~(1u << owner);
    assert(pending.pool_changes == HousePool.LiveSetChanges());
    House* const* sides = HousesById();
    for (int32_t n = 0; n < pending.count; ++n) {
        const int32_t region = pending.regions[n];
        uint32_t* const sums = pending.sums[region];
        pending.listed[region] = false;
        if ((sums[0] | sums[1] | sums[2]) != 0) {
            const ThreatShares shares(static_cast<int32_t>(sums[0]), static_cast<int32_t>(sums[1]),
                                      static_cast<int32_t>(sums[2]));
            for (int32_t id = 0; id < kHouseTypeCount; ++id) {
                if ((pending.recipients >> id) & 1) AddThreatShares(*sides[id], shares, region);
            }
        }
        sums[0] = sums[1] = sums[2] = 0;
    }
    pending.count = 0;
}

// Adds one spread to the sums of its region, listing the region at its first spread.
[[gnu::always_inline]] inline void AddPendingSpread(PendingSpreads& pending, int32_t owner, int32_t value,
                                                    int32_t region) {
    assert(pending.recipients == SpreadRecipients(owner));
    if (!pending.listed[region]) {
        pending.listed[region] = true;
        pending.regions[pending.count++] = static_cast<int16_t>(region);
        PendingOwners |= 1u << owner;
    }
    const ThreatShares shares(value);
    uint32_t* const sums = pending.sums[region];
    sums[0] += static_cast<uint32_t>(shares.whole);
    sums[1] += static_cast<uint32_t>(shares.half);
    sums[2] += static_cast<uint32_t>(shares.quarter);
}

// A spread after a change of the sides' standing or of the pool's live set: the sides it reaches are
// found again, and what waits for other sides goes to them first. Kept out of line, so that the
// common spread keeps no registers.
[[gnu::noinline]] void SpreadAfterNewStanding(int32_t owner, int32_t value, int32_t region) {
    PendingSpreads& pending = ThePendingSpreads[owner];
    const uint32_t recipients = SpreadRecipients(owner);
    if (pending.count != 0 && pending.recipients != recipients) ApplyPendingFrom(owner);
    pending.recipients = recipients;
    pending.standing = HouseStandingChanges;
    pending.pool_changes = HousePool.LiveSetChanges();
    AddPendingSpread(pending, owner, value, region);
}

}  // namespace

void SpreadThreat(House& house, int32_t value, int32_t region) {
    AddThreatShares(house, ThreatShares(value), region);
}

void ApplyPendingThreat() {
    while (PendingOwners != 0) ApplyPendingFrom(std::countr_zero(PendingOwners));
}

void SpreadThreatFromSide(int32_t owner, int32_t value, int32_t region) {
    if (value == 0) return;  // an object of no threat adds nothing anywhere
    if (static_cast<uint32_t>(owner) >= kHouseTypeCount ||
        static_cast<uint32_t>(region) >= ThreatTable::kCount)
        return ApplySpreadFromSide(owner, value, region);
    PendingSpreads& pending = ThePendingSpreads[owner];
    if (pending.standing != HouseStandingChanges || pending.pool_changes != HousePool.LiveSetChanges())
        return SpreadAfterNewStanding(owner, value, region);
    AddPendingSpread(pending, owner, value, region);
}

// ---- Alliances ----

bool IsAlliedWithHouse(const House& house, const House* other) {
    return other != nullptr && IsAlliedWithId(house, other->Id());
}
bool IsAlliedWithObject(const House& house, const GameObject* object) {
    return object != nullptr && IsAlliedWithId(house, object->Owner());
}

void FormAlliance(House& house, int32_t id) {
    if (id == -1 || IsAlliedWithId(house, id)) return;
    if (ScenarioSetupDepth == 0 && (house.IsDefeated() || id == kHouseSpecial)) return;
    house.allies |= CensusBit(id);
    NoteHouseStandingChanged();
    if (!IsMultiplayer() || ScenarioSetupDepth != 0) return;
    for (TargetKind kind :
         {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft, TargetKind::Building}) {
        ForEachOwned(kind, house.Id(), [&](GameObject& object) {
            auto* combat = dynamic_cast<CombatObject*>(&object);
            if (combat == nullptr || object.IsOffMap()) return;
            GameObject* target = TargetToObject(combat->target);
            if (target != nullptr && target->IsCombatObject() && IsAlliedWithObject(house, target)) {
                combat->AssignTarget(kNoTarget);
            }
        });
    }
    const House* ally = HouseAt(id);
    Message(kAllianceFormedText, house, ally != nullptr ? ally->name : HouseTypeAt(id).ini_name, 1200);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

void BreakAlliance(House& house, int32_t id) {
    if (id == -1 || !IsAlliedWithId(house, id)) return;
    house.allies &= ~CensusBit(id);
    NoteHouseStandingChanged();
    if (House* other = HouseAt(id); other != nullptr && IsAlliedWithId(*other, house.Id())) {
        other->allies &= ~CensusBit(house.Id());
    }
    if (!IsMultiplayer() || ScenarioSetupDepth != 0) return;
    const House* other = HouseAt(id);
    Message(kAllianceBrokenText, house, other != nullptr ? other->name : HouseTypeAt(id).ini_name, 600);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

// ---- Questions by id ----

int32_t HouseActsLike(int32_t id) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr ? house->act_like : -1;
}

bool HouseIsDefeated(int32_t id) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr && house->IsDefeated();
}

int32_t HouseMoney(int32_t id) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr ? MoneyOnHand(*house) : 0;
}

void HouseSpend(int32_t id, int32_t credits) {
    if (House* house = HouseOfTypeId(id)) ChargeMoney(*house, credits);
}

bool HouseOwnsBuildingType(int32_t id, int32_t building_type) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr && (house->Census(CensusClass::Building).all & CensusBit(building_type)) != 0;
}

void MarkHouseDiscovered(int32_t id) {
    if (House* house = HouseOfTypeId(id)) house->Set(HouseFlag::kDiscovered, true);
}

void SetHouseLastKiller(int32_t id, int32_t killer) {
    if (House* house = HouseOfTypeId(id)) house->last_killer = static_cast<int8_t>(killer);
}

const uint8_t* HouseColorRemapOf(int32_t id, bool special) {
    const House* house = HouseOfTypeId(id);
    return house != nullptr ? HouseColorRemap(*house, true, special) : nullptr;
}

// ---- Build rules ----

namespace {

uint32_t WithEquivalences(uint32_t owned) {
    static constexpr int32_t kPairs[][2] = {{13, 12}, {19, 15}, {3, 2}, {20, 21}, {11, 0}, {10, 9}};
    uint32_t result = owned;
    for (const auto& pair : kPairs) {
        if (owned & CensusBit(pair[0])) result |= CensusBit(pair[1]);
    }
    return result;
}

}  // namespace

bool TypeAllowed(const House& house, int32_t id, const CombatType* type) {
    if (type == nullptr || !type->HasCombatFlag(CombatTypeFlag::kBuildable)) return false;
    if ((type->OwnerMask() & 0xFFFFu & CensusBit(id)) == 0) return false;
    if (!house.IsHuman()) return true;
    const ObjectKind kind = type->Kind();
    const bool unit = kind == ObjectKind::UnitType;
    const bool building = kind == ObjectKind::BuildingType;
    const int32_t type_id = type->id;
    uint32_t prerequisites = static_cast<uint32_t>(type->prerequisites);
    int32_t level = BuildLevel;
    const bool multiplayer_rules = IsMultiplayer() || BonusRules();
    if (!multiplayer_rules) {
        if (id == kHouseBadGuy && unit && type_id == 3 && level == 11) {
            prerequisites = CensusBit(22);
            level = type->scenario_level;
        }
        if (id == kHouseGoodGuy && unit && ((type_id == 2 && level < 7) || (type_id == 7 && level < 9))) {
            return false;
        }
        if (id == kHouseBadGuy && unit && type_id == 6) return false;
        if (house.Id() == kHouseGoodGuy && building && (type_id == 20 || type_id == 3)) return false;
        if (house.Id() == kHouseBadGuy && ((unit && type_id == 7) || (building && type_id == 21)))
            return false;
        if (id == kHouseBadGuy && level >= 12 && building && type_id == 13) level = type->scenario_level;
        if (id == kHouseBadGuy && building && type_id == 9) return false;
        if (id == kHouseGoodGuy && level < 8 && building && type_id == 60) return false;
        if (id == kHouseGoodGuy && level == 2) level = 1;
    }
    const uint32_t owned = WithEquivalences(house.Census(CensusClass::Building).on_map);
    if ((prerequisites & ~owned) != 0) return false;
    if (multiplayer_rules) return type->tech_level <= BuildLevel;
    return type->scenario_level <= level;
}

bool BuildingAllowed(const House& house, int32_t id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::BuildingType, type_id));
}
bool InfantryAllowed(const House& house, int32_t id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::InfantryType, type_id));
}
bool UnitAllowed(const House& house, int32_t id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::UnitType, type_id));
}
bool AircraftAllowed(const House& house, int32_t id, int32_t type_id) {
    return TypeAllowed(house, id, CombatTypeOfKind(ObjectKind::AircraftType, type_id));
}
bool SideMayBuild(int32_t side, int32_t id, const CombatType& type) {
    const House* house = HouseAt(side);
    return house == nullptr || TypeAllowed(*house, id, &type);
}

// ---- Census ----

namespace {

// Adds one object to its side's census accumulators: every active object that is not still being
// delivered counts, except that a human side in a single-player game counts only combat objects the
// player has discovered. An object known to be a combat object is asked nothing virtual.
template <typename Object>
[[gnu::always_inline]] inline void CountObject(const Object& object, CensusClass census,
                                               const CombatType* type, House* house, bool multiplayer) {
    if (house == nullptr || type == nullptr) return;
    if (!multiplayer && house->IsHuman()) {
        bool hidden = false;
        if constexpr (std::is_base_of_v<CombatObject, Object>) {
            hidden = !object.IsDiscoveredByPlayer();
        } else {
            hidden =
                object.IsCombatObject() && !static_cast<const CombatObject&>(object).IsDiscoveredByPlayer();
        }
        if (hidden) return;
    }
    CensusMasks& masks = house->Census(census);
    masks.acc_all |= CensusBit(type->id);
    if (!object.IsOffMap()) masks.acc_on_map |= CensusBit(type->id);
}

// The census walk over the game's own pool of a class, whose elements are all combat objects of
// exactly that class: their owner, arrival and type are read without a virtual call. Once both census
// bits of a side and type are set, a further object of that side and type can add nothing, whatever
// its state, and is passed by.
template <typename T>
bool CountGamePool(const TypedPool<T>& pool, TargetKind kind, CensusClass census, bool multiplayer) {
    House* const* sides = HousesById();
    uint32_t full[kHouseTypeCount] = {};
    return ForEachInSteadyGamePool(pool, kind, [&](const T& object) {
        const int32_t owner = object.CombatObject::Owner();
        if (owner < 0 || owner >= kHouseTypeCount) return;
        const auto* type = static_cast<const CombatType*>(object.T::TypeOf());
        if (type == nullptr) return;
        const uint32_t bit = CensusBit(type->id);
        if ((full[owner] & bit) != 0) return;
        if (!object.IsActive() || object.CombatObject::IsArriving()) return;
        House* house = sides[owner];
        CountObject(object, census, type, house, multiplayer);
        if (house == nullptr) return;
        const CensusMasks& masks = house->Census(census);
        if ((masks.acc_all & masks.acc_on_map & bit) != 0) full[owner] |= bit;
    });
}

// The same walk over whatever pool answers for a kind.
void CountAnyPool(TargetKind kind, CensusClass census, bool multiplayer) {
    const ObjectPool* pool = PoolOfKind(kind);
    if (pool == nullptr) return;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        const GameObject* object = pool->LiveMapObjectAt(i);
        if (object == nullptr || !object->IsActive() || object->IsArriving()) continue;
        const int32_t owner = object->Owner();
        if (owner < 0 || owner >= kHouseTypeCount) continue;
        CountObject(*object, census, CombatTypeOf(*object), HouseAt(owner), multiplayer);
    }
}

template <typename T>
void CountPool(const TypedPool<T>& pool, TargetKind kind, CensusClass census, bool multiplayer) {
    if (!CountGamePool(pool, kind, census, multiplayer)) CountAnyPool(kind, census, multiplayer);
}

}  // namespace

void TakeCensus() {
    const bool multiplayer = IsMultiplayer();
    CountPool(UnitPool, TargetKind::Unit, CensusClass::Unit, multiplayer);
    CountPool(InfantryPool, TargetKind::Infantry, CensusClass::Infantry, multiplayer);
    CountPool(AircraftPool, TargetKind::Aircraft, CensusClass::Aircraft, multiplayer);
    CountPool(BuildingPool, TargetKind::Building, CensusClass::Building, multiplayer);
}

void SnapshotCensus(House& house) {
    for (CensusMasks& masks : house.census) {
        masks.all = masks.acc_all;
        masks.on_map = masks.acc_on_map;
        masks.acc_all = 0;
        masks.acc_on_map = 0;
    }
}

// ---- Production ----

int32_t ProductionSlotOf(int32_t kind) {
    switch (kind) {
        case 1:
        case 2: return static_cast<int32_t>(ProductionSlot::Infantry);
        case 3:
        case 4: return static_cast<int32_t>(ProductionSlot::Vehicle);
        case 5:
        case 6: return static_cast<int32_t>(ProductionSlot::Aircraft);
        case 7:
        case 8: return static_cast<int32_t>(ProductionSlot::Building);
        case kSpecialItemKind: return static_cast<int32_t>(ProductionSlot::Special);
        default: return -1;
    }
}

namespace {

ObjectKind TypeKindOf(int32_t kind) {
    switch (ProductionSlotOf(kind)) {
        case static_cast<int32_t>(ProductionSlot::Infantry): return ObjectKind::InfantryType;
        case static_cast<int32_t>(ProductionSlot::Vehicle): return ObjectKind::UnitType;
        case static_cast<int32_t>(ProductionSlot::Aircraft): return ObjectKind::AircraftType;
        default: return ObjectKind::BuildingType;
    }
}

Factory* SlotFactory(const House& house, int32_t slot) {
    if (house.slots[slot] < 0) return nullptr;
    return FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house.slots[slot]));
}

// The slot and factory of a production kind; 2 for a kind without a slot, 3 for an empty slot, else 0.
int32_t FactoryOfKind(const House& house, int32_t kind, int32_t& slot, Factory*& factory) {
    slot = ProductionSlotOf(kind);
    if (slot < 0) return 2;
    factory = SlotFactory(house, slot);
    return factory == nullptr ? 3 : 0;
}

}  // namespace

int32_t StartProduction(House& house, int32_t type_id, int32_t kind) {
    const int32_t slot = ProductionSlotOf(kind);
    if (slot < 0) return 2;
    Factory* factory = SlotFactory(house, slot);
    if (factory == nullptr) {
        factory = AllocateFactory();
        if (factory == nullptr) return 3;
        house.slots[slot] = FactoryPool.PoolIndexOf(factory);
        bool set_up = false;
        if (kind == kSpecialItemKind) {
            set_up = SetSpecialItem(*factory, &house, type_id);
        } else {
            set_up = SetProductType(*factory, &house, CombatTypeOfKind(TypeKindOf(kind), type_id));
        }
        if (!set_up) {
            FreeFactory(factory);
            house.slots[slot] = -1;
            return 3;
        }
    } else if (FactoryIsRunning(*factory)) {
        return 3;
    }
    StartFactory(*factory);
    if (&house == PlayerHouse) {
        FrontEnd().sidebar_set_factory(type_id, kind, house.slots[slot]);
    }
    return 0;
}

int32_t HoldProduction(House& house, int32_t kind) {
    int32_t slot = -1;
    Factory* factory = nullptr;
    if (const int32_t refused = FactoryOfKind(house, kind, slot, factory)) return refused;
    SuspendFactory(*factory);
    if (&house == PlayerHouse) FrontEnd().display_changed(DisplayPart::Strips);
    return 0;
}

int32_t CancelProduction(House& house, int32_t kind) {
    int32_t slot = -1;
    Factory* factory = nullptr;
    if (const int32_t refused = FactoryOfKind(house, kind, slot, factory)) return refused;
    if (&house == PlayerHouse) {
        FrontEnd().sidebar_abandon(kind);
        if (kind == 7 || kind == 8) EndPendingPlacement();
    }
    AbandonFactory(*factory);
    DestroyFactory(*factory);
    FreeFactory(factory);
    house.slots[slot] = -1;
    return 0;
}

uint32_t ProducingOwnerMask(const House& house, int32_t kind) {
    const int32_t slot = ProductionSlotOf(kind);
    if (slot < 0 || house.slots[slot] < 0) return 0;
    const Factory* factory = FactoryPool.ObjectAtIndex(static_cast<uint32_t>(house.slots[slot]));
    const GameObject* product = factory != nullptr ? FactoryProduct(*factory) : nullptr;
    return product != nullptr ? product->TypeOf()->OwnerMask() : 0;
}

namespace {

constexpr int32_t kSpeechCannotDeploy = 6;  // DEPLOY1
constexpr int32_t kExitPlaced = 2;          // ExitObject: the product stands outside

// The product leaves the building that made it (cell -1), or is put down at the centre of the cell
// with the builder's radio contact; false when it cannot be.
bool PlaceProduct(House& house, GameObject& product, CellNumber cell, int32_t kind) {
    Building* builder = product.FindFactoryFor();
    if (builder == nullptr) return false;
    if (cell == static_cast<CellNumber>(-1)) return builder->ExitObject(&product) == kExitPlaced;
    if (!product.IsCombatObject()) return false;
    auto& object = static_cast<CombatObject&>(product);
    const bool building = kind == static_cast<int32_t>(ObjectKind::Building) ||
                          kind == static_cast<int32_t>(ObjectKind::BuildingType);
    if (building && (product.Kind() != ObjectKind::Building ||
                     !PlacementTouchesBase(static_cast<const Building&>(product), cell))) {
        return false;
    }
    builder->TransmitRadio(RadioMessage::ComeIn, nullptr, &object);
    if (object.PlaceOnMap(CellToCoord(cell), 0)) return true;
    if (&house == PlayerHouse) SaySpeech(kSpeechCannotDeploy);
    builder->TransmitRadio(RadioMessage::OverAndOut, nullptr, &object);
    return false;
}

}  // namespace

int32_t PlaceFinishedObject(House& house, CellNumber cell, int32_t kind) {
    if (kind < 1 || kind > 8) return 1;
    const int32_t slot = ProductionSlotOf(kind);
    Factory* factory = SlotFactory(house, slot);
    if (factory == nullptr || !FactoryHasCompleted(*factory) || FactoryProduct(*factory) == nullptr) return 1;
    GameObject& product = *FactoryProduct(*factory);
    if (!PlaceProduct(house, product, cell, kind)) return 0;
    FactoryTakeCompleted(*factory);
    CancelProduction(house, kind);
    if (&house == PlayerHouse && cell != static_cast<CellNumber>(-1)) {
        PlaySoundAt(47, 0);
        EndPendingPlacement();
    }
    return 1;
}

// ---- Special weapons ----

namespace {

constexpr int32_t kIonBlastAnim = 59;     // IONSFX
constexpr int32_t kEdgeMissileType = 14;  // the multiplayer missile
constexpr int32_t kSpeechNuclearLaunch = 21;
constexpr int32_t kAirstrikeAircraftType = 1;  // the airstrike's bombers

}  // namespace

void IonBlast(House& house, CellNumber cell) {
    if (Anim* blast = CreateAnim(kIonBlastAnim, CellToCoord(cell)))
        blast->owner = static_cast<int8_t>(house.Id());
}

// The side's first live temple on the map takes the Missile mission; false when it has none.
bool LaunchFromTemple(House& house, CellNumber) {
    for (int32_t i = 0; i < BuildingPool.LiveCount(); ++i) {
        Building* temple = BuildingPool.LiveObjectAt(i);
        if (temple->owner != house.Id() || temple->CombatTypeOf()->id != BuildingId::kTmpl ||
            temple->IsOffMap())
            continue;
        temple->AssignMission(Mission::Missile);
        temple->CommenceMission();
        return true;
    }
    return false;
}

// The multiplayer missile falls from the top edge above the target's column, facing south.
void LaunchMissileFromEdge(House&, CellNumber cell) {
    Bullet* missile = CreateBullet(kEdgeMissileType);
    if (missile == nullptr) return;
    missile->strength = 1;
    missile->AssignBulletTarget(CellToTarget(cell));
    const Coordinate top = MakeCoord(static_cast<uint32_t>((cell % 64) * 256 + 128), 128);
    if (!missile->PlaceOnMap(top, 128)) {
        missile->Delete();
        return;
    }
    SaySpeech(kSpeechNuclearLaunch);
    PlaySoundNamed("NUKEMISL", top);
}

int32_t FireSpecialWeapon(House& house, CellNumber cell, int32_t weapon) {
    SpecialWeaponCharge* charge = house.Charge(weapon);
    if (charge == nullptr || !charge->IsReady()) return 1;
    switch (weapon) {
        case kIonCannon: IonBlast(house, cell); break;
        case kNuclearMissile:
            if (LaunchFromTemple(house, cell)) {
                house.nuke_cell = cell;
                house.Set(HouseFlag::kNukePieces, false);
            } else if (!IsMultiplayer()) {
                return 0;
            } else {
                LaunchMissileFromEdge(house, cell);
            }
            break;
        default: {
            int32_t count = IsMultiplayer() ? MultiplayerUnitCount / 5 : BuildLevel / 3;
            if (count < 1) count = 1;
            if (count > 3) count = 3;
            CreateAircraftForHouse(house, kAirstrikeAircraftType, count, Mission::Hunt, CellToTarget(cell),
                                   kNoTarget);
            break;
        }
    }
    if (&house == PlayerHouse) FrontEnd().special_targeting_off();
    UseCharge(*charge, &house == PlayerHouse);
    house.Set(HouseFlag::kRecheckBuildables, true);
    return 1;
}

bool ChooseSpecialWeaponTarget(House& house, int32_t weapon) {
    GameObject* best = nullptr;
    int32_t best_value = 0;
    const ObjectPool* pool = PoolOfKind(TargetKind::Building);
    if (pool == nullptr) return false;
    for (int32_t i = 0; i < pool->LiveCount(); ++i) {
        GameObject* building = pool->LiveMapObjectAt(i);
        if (building == nullptr || !building->IsActive() || building->IsOffMap() || building->strength == 0)
            continue;
        if (IsAlliedWithObject(house, building)) continue;
        const int32_t value = building->Value();
        if (best == nullptr || value > best_value) {
            best = building;
            best_value = value;
        }
    }
    if (best == nullptr) return false;
    FireSpecialWeapon(house, CoordToCell(best->CenterCoord()), weapon);
    return true;
}

void GainNukePiece(House& house, int32_t piece) {
    if (piece == -1) {
        if (!house.Has(HouseFlag::kNukePiece3)) {
            piece = 3;
        } else if (!house.Has(HouseFlag::kNukePiece2)) {
            piece = 2;
        } else {
            piece = 1;
        }
    }
    if (piece >= 1 && piece <= 3) house.Set(HouseFlag::kNukePiece1 << (piece - 1), true);
}

bool HasFullNuke(const House& house) {
    if (IsMultiplayer() || !house.IsHuman()) return true;
    return (house.flags & HouseFlag::kNukePieces) == HouseFlag::kNukePieces;
}

// ---- End of a side ----

int32_t ScheduledEndDelay(GameVersion build, bool compat107) {
    const int number = static_cast<int>(build);
    if (number <= 119) return 45;
    if (number == 120) return 15;
    return compat107 ? 45 : 15;
}

bool StartsWithNukePieces(GameVersion build) { return build != GameVersion::V118; }

namespace {

constexpr uint32_t kEndScheduled =
    HouseFlag::kWinScheduled | HouseFlag::kLossScheduled | HouseFlag::kDestructScheduled;

void StartEndDelay(House& house) {
    // The build-1.07 rules switch of the command line (-o) lengthens the delay in the builds that know it.
    house.end_delay.Set(ScheduledEndDelay(GameBuild::Version(), CompatibilityMode));
}

}  // namespace

bool ScheduleHouseDestruction(House& house) {
    if ((house.flags & kEndScheduled) == 0) {
        house.Set(HouseFlag::kDestructScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kDestructScheduled);
}

bool ScheduleWin(House& house) {
    if ((house.flags & kEndScheduled) == 0) {
        house.Set(HouseFlag::kWinScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kWinScheduled);
}

bool ScheduleLoss(House& house) {
    house.Set(HouseFlag::kWinScheduled, false);
    if (!house.Has(HouseFlag::kLossScheduled) && !house.Has(HouseFlag::kDestructScheduled)) {
        house.Set(HouseFlag::kLossScheduled, true);
        StartEndDelay(house);
    }
    return house.Has(HouseFlag::kLossScheduled);
}

void DestroyAllForces(House& house) {
    const int32_t owner = house.Id();
    auto blow_up = [](GameObject& object, int32_t rounds) {
        for (int32_t i = 0; i < rounds && object.IsActive() && !object.IsOffMap(); ++i) {
            ExplosionDamage(object.CenterCoord(), 32767, nullptr, 1);
        }
    };
    // Collect first: deleting changes the live lists.
    auto collect = [owner](TargetKind kind, GameObject** out, int32_t capacity) {
        int32_t count = 0;
        ForEachOwned(kind, owner, [&](GameObject& object) {
            if (!object.IsOffMap() && count < capacity) out[count++] = &object;
        });
        return count;
    };
    static GameObject* victims[300];
    int32_t count = collect(TargetKind::Unit, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        blow_up(*victims[i], 6);
        if (victims[i]->IsActive()) delete victims[i];
    }
    count = collect(TargetKind::Aircraft, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        int32_t damage = 32767;
        victims[i]->TakeDamage(damage, 0, 1, nullptr);
    }
    count = collect(TargetKind::Building, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        if (!victims[i]->IsActive()) continue;
        blow_up(*victims[i], 6);
        if (victims[i]->IsActive()) delete victims[i];
    }
    count = collect(TargetKind::Infantry, victims, 300);
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t round = 0; round < 6 && victims[i]->IsActive() && !victims[i]->IsOffMap(); ++round) {
            const int32_t warhead = RandomBetween(0, 3);
            ExplosionDamage(victims[i]->CenterCoord(), 32767, nullptr, warhead);
            if (victims[i]->IsActive()) {
                int32_t damage = 32767;
                victims[i]->TakeDamage(damage, 0, warhead, nullptr);
            }
        }
        if (victims[i]->IsActive()) delete victims[i];
    }
}

void DeclareHouseDefeated(House& house) {
    house.Set(HouseFlag::kDefeated, true);
    if (&house == PlayerHouse) {
        // The defeated player looks on: every cell counts as seen, and his chat and orders read the
        // side's defeat.
        RevealWholeMap = true;
        FrontEnd().enter_observer();
        FrontEnd().display_changed(DisplayPart::WholeScreen);
        Message(kDefeatedText, house, nullptr, 600);
    } else if (house.IsHuman()) {
        Message(house.name[0] != 0 ? kDefeatedText : kDefeatedNamelessText, house, nullptr, 600);
    }
    int32_t undefeated = 0;
    int32_t humans = 0;
    bool all_allied = true;
    // Every multiplayer side in play counts, computer players' too: the players' sides are drawn at
    // random from all of them, so the first "player count" sides need not be the players'.
    const int32_t last = kHouseMulti1 + MultiHouseCount;
    for (int32_t id = kHouseMulti1; id < last && id < kHouseTypeCount; ++id) {
        const House* side = HouseAt(id);
        if (side == nullptr || side->IsDefeated()) continue;
        ++undefeated;
        if (side->IsHuman()) ++humans;
        for (int32_t other = kHouseMulti1; other < last && other < kHouseTypeCount; ++other) {
            const House* peer = HouseAt(other);
            if (peer != nullptr && !peer->IsDefeated() && !IsAlliedWithHouse(*side, peer)) all_allied = false;
        }
    }
    if (all_allied || undefeated <= 1 || humans == 0) {
        const bool won = PlayerHouse != nullptr && !PlayerHouse->IsDefeated();
        FrontEnd().end_multiplayer_game(won);
    }
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

void DeleteHouseAndAssets(House* house) {
    if (house == nullptr) return;
    const int32_t owner = house->Id();
    static GameObject* doomed[300];
    for (TargetKind kind :
         {TargetKind::Unit, TargetKind::Infantry, TargetKind::Aircraft, TargetKind::Building}) {
        int32_t count = 0;
        ForEachOwned(kind, owner, [&](GameObject& object) {
            if (count < 300) doomed[count++] = &object;
        });
        for (int32_t i = 0; i < count; ++i) delete doomed[i];
    }
    // The triggers and team types (with their teams) of the side go through the triggers' code.
    DeleteHouseTriggersAndTeams(*house);
    FreeHouse(house);
}

void RecordHouseLoss(int32_t victim, int32_t killer, bool building, bool counts) {
    House* lost = (victim >= 0 && victim < kHouseTypeCount) ? HouseAt(victim) : nullptr;
    House* winner = (killer >= 0 && killer < kHouseTypeCount) ? HouseAt(killer) : nullptr;
    if (lost != nullptr && counts) {
        if (building) {
            ++lost->buildings_lost;
        } else {
            ++lost->units_lost;
        }
    }
    if (lost != nullptr && winner != nullptr) lost->last_killer = static_cast<int8_t>(killer);
    if (winner != nullptr && victim >= 0 && victim < kHouseTypeCount) {
        if (building) {
            ++winner->buildings_killed[victim];
        } else {
            ++winner->units_killed[victim];
        }
    }
}

void RecordHouseCapture(int32_t new_owner, int32_t old_owner, bool building) {
    House* capturer = (new_owner >= 0 && new_owner < kHouseTypeCount) ? HouseAt(new_owner) : nullptr;
    if (capturer == nullptr || old_owner < 0 || old_owner >= kHouseTypeCount) return;
    if (building) {
        ++capturer->buildings_killed[old_owner];
    } else {
        ++capturer->units_killed[old_owner];
    }
}

// ---- House flag ----

void DropHouseFlag(House& house, bool clear_home, Target flag) {
    if (TargetKindOf(flag) == TargetKind::Cell) {
        const CellNumber cell = TargetToCellNumber(flag);
        if (GameMap != nullptr && GameMap->InMapBounds(cell)) CellRemoveFlag(GameMap->CellAt(cell));
    } else if (auto* carrier = dynamic_cast<Unit*>(TargetToObject(flag))) {
        carrier->DetachFlag();
    }
    if (house.flag_location == flag) house.flag_location = 0;
    if (clear_home && house.flag_home != 0 && GameMap != nullptr) {
        GameMap->CellAt(house.flag_home).overlay = kNoOverlay;
        FrontEnd().display_changed(DisplayPart::WholeScreen);
        house.flag_home = 0;
    }
}

bool PlantHouseFlag(House& house, bool as_home, CellNumber cell) {
    if (GameMap == nullptr || !GameMap->InMapBounds(cell)) return false;
    DropHouseFlag(house, as_home, house.flag_location);
    const int8_t id = static_cast<int8_t>(house.Id());
    CellNumber placed = cell;
    bool done = CellPlaceFlag(GameMap->CellAt(cell), id);
    if (!done) {
        const bool forwards = RandomBetween(0, 1) == 0;
        for (int32_t distance = 1; distance <= 31 && !done; ++distance) {
            const int32_t start = RandomBetween(0, 7);
            for (int32_t step = 0; step < 8 && !done; ++step) {
                const int32_t direction = (start + (forwards ? step : -step) + 8) & 7;
                const Coordinate at =
                    MoveCoord(distance * 256, static_cast<Facing>(direction * 32), CellToCoord(cell));
                if ((at & 0xC000C000u) != 0) continue;
                const CellNumber candidate = CoordToCell(at);
                if (!GameMap->InMapBounds(candidate)) continue;
                if (CellPlaceFlag(GameMap->CellAt(candidate), id)) {
                    done = true;
                    placed = candidate;
                }
            }
        }
    }
    if (!done) return false;
    house.flag_location = CellToTarget(placed);
    if (as_home || house.flag_home == 0) {
        GameMap->CellAt(placed).overlay = kFlagPoleOverlay;
        house.flag_home = placed;
    }
    return true;
}

void RedrawHouseFlag(const House& house) {
    const Target flag = house.flag_location;
    if (TargetKindOf(flag) == TargetKind::Cell) {
        const CellNumber cell = TargetToCellNumber(flag);
        if (GameMap != nullptr && CellOnMap(cell)) CellRedraw(GameMap->CellAt(cell), cell, false);
    } else if (GameObject* carrier = TargetToObject(flag)) {
        carrier->MarkOnMap(MarkMode::Changed);
    }
}

bool HandFlagToUnit(House& house, bool clear_home, GameObject* unit) {
    if (unit == nullptr || unit->IsOffMap()) return false;
    DropHouseFlag(house, clear_home, house.flag_location);
    if (auto* vehicle = dynamic_cast<Unit*>(unit)) vehicle->AttachFlag(house.Id());
    house.flag_location = unit->AsTarget();
    return true;
}

// ---- Walls ----

void SellWallAt(House& house, CellNumber cell_number) {
    if (cell_number == 0 || cell_number >= 4096 || GameMap == nullptr) return;
    Cell& cell = GameMap->CellAt(cell_number);
    if (!IsWallOverlay(cell.overlay) || cell.owner != house.Id()) return;
    // Overlays 1..5 are the walls of building types 60..64.
    if (cell.overlay >= 1 && cell.overlay <= 5) {
        if (const CombatType* wall = CombatTypeOfKind(ObjectKind::BuildingType, 59 + cell.overlay)) {
            AddCredits(house, wall->Cost() / 2);
        }
    }
    cell.overlay = kNoOverlay;
    cell.overlayData = 0;
    cell.owner = kNoHouse;
    CellWallUpdate(cell);
    for (int32_t facing : {0, 2, 4, 6}) CellWallUpdate(CellNeighbour(cell, facing));
    CellRecalcLand(cell);
    CellRedraw(cell, false);
    BroadcastDetach(CellToTarget(cell_number), true);
}

// ---- Colours and announcements ----

const uint8_t* HouseColorRemap(const House& house, bool own, bool special) {
    if (special) return HouseTypeAt(kHouseSpecial).remap;
    if (IsMultiplayer()) return house.remap;
    if (own || house.Id() != kHouseBadGuy) return house.type->remap;
    return SchemeRemap(1);
}

const uint8_t* FlagShape() { return RetrieveMixData("FLAGFLY.SHP"); }

void AssignHouseColors(House& house, int32_t credits, int32_t side, int32_t scheme) {
    house.credits = credits;
    house.starting_credits = credits;
    house.act_like = static_cast<uint8_t>(side);
    if (scheme < 0 || scheme >= kColorSchemeCount) return;
    house.scheme = static_cast<uint8_t>(scheme);
    house.remap = SchemeRemap(scheme);
    HouseType& type = HouseTypeAt(house.Id());
    type.color1 = kSchemeColors[scheme].color1;
    type.color2 = kSchemeColors[scheme].color2;
}

void AnnounceBaseAttacked(House& house) {
    if (!house.base_attacked.RunOut()) return;
    if (PlayerHouse == nullptr || house.type != PlayerHouse->type) return;
    SaySpeech(18);
    house.base_attacked.Set(1800);
    TripHouseTriggersAttacked(house);
}

TeamType* PickTeamToCreate(House& house, bool alerted) {
    return PickTeamType(house, house.Census(CensusClass::Unit).all, house.Census(CensusClass::Infantry).all,
                        alerted && house.Has(HouseFlag::kAlerted));
}

// ---- Scenario sections ----

namespace {

// A side's home edge: the source of the name, and north for a name the sources do not have.
int32_t EdgeFromName(const char* name) {
    const int32_t source = SourceFromName(name);
    return source >= 0 ? source : 0;
}

int32_t AtLeast150(int32_t value) { return value >= 150 ? value : 150; }

}  // namespace

void ReadHouses(const char* ini_text) {
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        House* house = AllocateHouse(id);
        if (house == nullptr) return;
        const char* section = HouseTypeAt(id).ini_name;
        house->max_unit = AtLeast150(ProfileGetInt(section, "MaxUnit", 75, ini_text));
        house->max_building = AtLeast150(ProfileGetInt(section, "MaxBuilding", 75, ini_text));
        // Hundreds of credits: a count too large for the 32-bit credits gives the most they hold.
        const int64_t hundreds = ProfileGetInt(section, "Credits", 0, ini_text);
        const int32_t credits =
            static_cast<int32_t>(std::clamp<int64_t>(hundreds * 100, INT32_MIN, INT32_MAX));
        house->credits = credits;
        house->starting_credits = credits;
        char buffer[128];
        ProfileGetString(section, "Edge", "", buffer, sizeof buffer, ini_text);
        house->edge = static_cast<uint8_t>(EdgeFromName(buffer));
        if (IsMultiplayer()) continue;
        ProfileGetString(section, "Allies", "", buffer, sizeof buffer, ini_text);
        if (buffer[0] == 0) {
            if (id == kHouseGoodGuy) FormAlliance(*house, kHouseNeutral);
            continue;
        }
        char* save = nullptr;
        for (char* name = strtok_r(buffer, ", \t", &save); name != nullptr;
             name = strtok_r(nullptr, ", \t", &save)) {
            const int32_t ally = HouseTypeFromName(name);
            if (ally != -1) FormAlliance(*house, ally);
        }
    }
}

void CountFactories(int32_t id, int32_t kind, int32_t delta) {
    House* house = HouseAt(id);
    if (house == nullptr) return;
    switch (static_cast<ObjectKind>(kind)) {
        case ObjectKind::AircraftType: house->aircraft_factories += delta; break;
        case ObjectKind::InfantryType: house->infantry_factories += delta; break;
        case ObjectKind::UnitType: house->vehicle_factories += delta; break;
        case ObjectKind::BuildingType: house->construction_factories += delta; break;
        default: break;
    }
}
