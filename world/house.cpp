/*
 * Keeps the sides: makes and frees their records in HousePool, finds them by id or slot, changes
 * their alliances and colours, and fills them from the scenario text. ReadHouses is the way in for
 * a scenario; it allocates each side, whose constructor sets the defaults, and then overwrites
 * limits, credits, edge and allies. A side is known both by its HouseId, used for alliances and
 * types, and by its pool slot, used by events. Each change of an alliance mask is followed by
 * NoteHouseStandingChanged. While ScenarioSetupDepth is raised, alliances change without messages.
 */
#include "world/house.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/ini_profile.h"
#include "core/mix_archive.h"
#include "core/text_style.h"
#include "objects/game_object.h"
#include "world/front_end_services.h"
#include "world/game_session.h"
#include "world/map_arrival.h"
#include "world/scenario_state.h"
#include "world/world_text.h"

// A side's record and the pool of the sides, its alliances, the look-ups of a side by id, its colours,
// and the scenario's side sections.

HouseState TheHouses;

namespace {
constexpr int32_t kAllianceFormedText = 673;
constexpr int32_t kAllianceBrokenText = 674;
// A line of the message list holds 57 characters and its terminator.
constexpr int32_t kMessageLineSize = 58;
}  // namespace

void SideMessage(int32_t text, const House& house, const char* second, int32_t ticks) {
    // A null second name becomes an empty string, so the text always gets two names to fill in.
    const char* const names[2] = {house.Name(), second != nullptr ? second : ""};
    char line[kMessageLineSize];
    FormatDataText(line, sizeof line, WorldText(text), names, 2, nullptr, 0);
    FrontEnd().add_message(line, house.Type().color1, kPrintMessageLine, ticks);
}

// ---- Record and pool ----

House::House(HouseId id) {
    // Clears the whole record, so fields not set below start at zero. House therefore must not
    // gain virtual functions or members whose own constructors' work has to last, since this would
    // wipe it.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    type_ = &HouseTypeAt(id);
    act_like_ = static_cast<uint8_t>(IndexOf(id));
    InitCharge(ion_cannon_, 9000, 27, 26, 26, 16);
    InitCharge(airstrike_, 7200, 34, kNoSpeech, 35, 35);
    InitCharge(nuclear_missile_, 12600, 28, kNoSpeech, 35, 16);
    for (int32_t& slot : slots_) slot = -1;
    built_it_ = -1;
    reserved_pair_[0] = -1;
    reserved_pair_[1] = 0;
    last_killer_ = static_cast<int8_t>(id);
    std::snprintf(name_, sizeof name_, "%s", "Computer");
    remap_ = type_->remap;
    scheme_ = type_->scheme;
    flags_ = HouseFlag::kActive | HouseFlag::kRecheckBuildables;
    NoteHouseStandingChanged();
    // Comes after the plain assignment to flags_, which would otherwise drop this flag.
    if (StartsWithNukePieces(GameBuild::Version())) flags_ |= HouseFlag::kNukePieces;
    // Enters the side in its own alliance mask. FormAlliance may announce the change with the
    // side's name and its type's colour, so both are set before this call.
    FormAlliance(*this, id);
    harvester_delay_.Set(0);
    strike_.Set(0);
    end_delay_.Set(0);
    maintenance_.Set(900);
    ai_step_.Set(90);
    time_step_.Set(0);
    base_attacked_.Set(1);
    low_power_.Set(1);
    reserved_countdown_.Set(1);
    storage_full_.Set(1);
}

// The pointer leads into this record and is good only as long as the side is. Any other weapon
// number gives null, which callers have to expect.
SpecialWeaponCharge* House::Charge(int32_t weapon) {
    switch (weapon) {
        case kIonCannon: return &ion_cannon_;
        case kNuclearMissile: return &nuclear_missile_;
        case kAirstrike: return &airstrike_;
        default: return nullptr;
    }
}

void House::SetName(const char* name) {
    std::memset(name_, 0, sizeof name_);
    // Copies at most kHouseNameLength - 1 characters into the cleared buffer, so a longer name is
    // cut and still ends in a zero.
    std::strncpy(name_, name, kHouseNameLength - 1);
}

// Completes a side whose bytes were read back from a record. False means that the record was
// incomplete or its production slots are out of range, and the side must not be used then.
bool House::FinishRecord(const RecordReader& reader) {
    if (!reader.Whole()) return false;
    // The name came from the record, so its terminator is put in place rather than assumed.
    name_[kHouseNameLength - 1] = 0;
    // The remap is a pointer, and an address from an earlier run means nothing now, so it is found
    // again from the scheme or the type.
    remap_ = IsMultiplayer() ? SchemeRemap(scheme_) : type_->remap;
    NoteHouseStandingChanged();
    return ProductionSlotsInRange(*this);
}

// Sets the pointer and the index together, as events carry the index. A negative slot number is
// stored as 0, which is also the first slot's index, so test PlayerHouse and not the index to
// learn whether a side is set.
void SetPlayerHouse(House* house) {
    PlayerHouse = house;
    const int32_t index = SlotNumber(HouseSlotOf(house));
    PlayerHouseIndex = static_cast<uint8_t>(index < 0 ? 0 : index);
}

bool PlayerDefeatedInMultiplayer() {
    return IsMultiplayer() && PlayerHouse != nullptr && PlayerHouse->IsDefeated();
}

// Sizes the pool on first use and builds the side in place in its slot. The pool owns the memory,
// so a side goes back through FreeHouse, not delete. Null means the pool had no slot to give.
House* AllocateHouse(HouseId id) {
    if (HousePool.Capacity() == 0) HousePool.SetPoolCapacity(kHousePoolCapacity);
    void* slot = HousePool.AllocateFromPool();
    if (slot == nullptr) return nullptr;
    return ::new (slot) House(id);
}

void FreeHouse(House* house) {
    if (house == nullptr) return;
    house->Set(HouseFlag::kActive, false);
    // The player's side is let go before its slot returns to the pool, so PlayerHouse never points
    // at a freed record.
    if (house == PlayerHouse) SetPlayerHouse(nullptr);
    HousePool.FreeToPool(house);
}

void ResetHouseState() {
    if (HousePool.Capacity() == 0) HousePool.SetPoolCapacity(kHousePoolCapacity);
    // The pool applies what waits of the threat as it empties, so nothing waits past this.
    HousePool.ResetPool();
    // The book holds the index by id, whose pointers lead into the pool just emptied, so it is
    // cleared too.
    TheHouses.book = {};
    SetPlayerHouse(nullptr);
}

void RemakeHouseIdIndex() {
    // The first live side of each id in the live list's order.
    HouseIdIndex& index = TheHouses.book.by_id;
    std::fill(std::begin(index.by_id), std::end(index.by_id), nullptr);
    // Walks backwards so that the last write wins for the earliest side: with the same id at
    // positions 0 and 3, position 3 is written first and position 0 then replaces it.
    for (int32_t i = HousePool.LiveCount() - 1; i >= 0; --i) {
        House* house = HousePool.LiveObjectAt(i);
        index.by_id[IndexOf(house->Id())] = house;
    }
    // Notes the pool's change count the index was made at; a different count later means the index
    // is out of date.
    index.made_at = HousePool.LiveSetChanges();
}

int32_t HouseColorOf(HouseId id) {
    const House* house = HouseAt(id);
    return house != nullptr ? house->Type().color1 : 0;
}

void InitHousesOnce() {}
void HouseDetachTarget(House* /*house*/, Target /*target*/) {}
House* HouseInSlot(HouseSlot slot) {
    const int32_t index = SlotNumber(slot);
    // Tested while the number is still signed, since a negative one would turn into a huge index
    // in the cast below.
    if (index < 0 || index >= kHousePoolCapacity) return nullptr;
    return HousePool.ObjectAtIndex(static_cast<uint32_t>(index));
}

HouseSlot HouseSlotOf(const House* house) {
    return house == nullptr ? HouseSlot::kNone : static_cast<HouseSlot>(HousePool.PoolIndexOf(house));
}

// ---- Alliances ----

bool IsAlliedWithHouse(const House& house, const House* other) {
    return other != nullptr && IsAlliedWithId(house, other->Id());
}
bool IsAlliedWithObject(const House& house, const GameObject* object) {
    return object != nullptr && IsAlliedWithId(house, object->Owner());
}

// One-way: only this side's mask gains the ally, and the other side has to make its own call. An
// alliance that already stands returns early, so it is not announced twice.
void FormAlliance(House& house, HouseId id) {
    if (id == HouseId::kNone || IsAlliedWithId(house, id)) return;
    // During play a defeated side makes no alliances and nobody can ally with kSpecial; scenario
    // set-up may do both.
    if (ScenarioSetupDepth == 0 && (house.IsDefeated() || id == HouseId::kSpecial)) return;
    house.SetAllies(house.Allies() | CensusBit(IndexOf(id)));
    NoteHouseStandingChanged();
    if (!IsMultiplayer() || ScenarioSetupDepth != 0) return;
    // Runs after the mask is changed, so that the new ally already counts as one when targets are
    // released.
    ReleaseAlliedTargets(house);
    const House* ally = HouseAt(id);
    // A side without a record is named by its type's ini name instead.
    SideMessage(kAllianceFormedText, house, ally != nullptr ? ally->Name() : HouseTypeAt(id).ini_name, 1200);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

void BreakAlliance(House& house, HouseId id) {
    if (id == HouseId::kNone || !IsAlliedWithId(house, id)) return;
    house.SetAllies(house.Allies() & ~CensusBit(IndexOf(id)));
    NoteHouseStandingChanged();
    // Unlike forming, breaking works both ways: if A drops B while B still counts A as an ally,
    // B's bit for A is cleared as well.
    if (House* other = HouseAt(id); other != nullptr && IsAlliedWithId(*other, house.Id())) {
        other->SetAllies(other->Allies() & ~CensusBit(IndexOf(house.Id())));
    }
    if (!IsMultiplayer() || ScenarioSetupDepth != 0) return;
    const House* other = HouseAt(id);
    SideMessage(kAllianceBrokenText, house, other != nullptr ? other->Name() : HouseTypeAt(id).ini_name, 600);
    FrontEnd().display_changed(DisplayPart::TacticalMap);
}

// ---- Questions by id ----

HouseId HouseActsLike(HouseId id) {
    const House* house = HouseAt(id);
    return house != nullptr ? house->ActLike() : HouseId::kNone;
}

const uint8_t* HouseColorRemapOf(HouseId id, bool special) {
    const House* house = HouseAt(id);
    // Passes own as true, so kBadGuy gets its type's remap here and not scheme 1.
    return house != nullptr ? HouseColorRemap(*house, true, special) : nullptr;
}

// ---- Colours and announcements ----

const uint8_t* HouseColorRemap(const House& house, bool own, bool special) {
    if (special) return HouseTypeAt(HouseId::kSpecial).remap;
    if (IsMultiplayer()) return house.Remap();
    if (own || house.Id() != HouseId::kBadGuy) return house.Type().remap;
    return SchemeRemap(1);
}

const uint8_t* FlagShape() { return RetrieveMixData("FLAGFLY.SHP"); }

void AssignHouseColors(House& house, int32_t credits, int32_t side, int32_t scheme) {
    house.SetCredits(credits);
    house.SetStartingCredits(credits);
    house.SetActLike(HouseIdOf(side));
    // An invalid scheme leaves the colours as they were, but the credits and the side acted like
    // are already set by then.
    if (scheme < 0 || scheme >= kColorSchemeCount) return;
    house.SetScheme(static_cast<uint8_t>(scheme));
    house.SetRemap(SchemeRemap(scheme));
    // The message and map colours are read from the type, not the side, so they are written there.
    // The type is not part of the side's record, so the change outlasts the side.
    HouseType& type = HouseTypeAt(house.Id());
    type.color1 = kSchemeColors[scheme].color1;
    type.color2 = kSchemeColors[scheme].color2;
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
    for (HouseId id : kHouseIds) {
        House* house = AllocateHouse(id);
        // When no record can be had the reading stops here, and the sides already made stay in
        // place.
        if (house == nullptr) return;
        const char* section = HouseTypeAt(id).ini_name;
        // A missing key gives 75, which is raised to 150; a value of 200 stays 200. The building
        // limit follows the same rule.
        house->SetMaxUnit(AtLeast150(ProfileGetInt(section, "MaxUnit", 75, ini_text)));
        house->SetMaxBuilding(AtLeast150(ProfileGetInt(section, "MaxBuilding", 75, ini_text)));
        // Hundreds of credits: a count too large for the 32-bit credits gives the most they hold.
        const int64_t hundreds = ProfileGetInt(section, "Credits", 0, ini_text);
        // The product is taken in 64 bits so that it can be clamped before narrowing: 50 gives
        // 5000 credits, while 30000000 would be 3000000000 and is held at 2147483647.
        const int32_t credits =
            static_cast<int32_t>(std::clamp<int64_t>(hundreds * 100, INT32_MIN, INT32_MAX));
        house->SetCredits(credits);
        house->SetStartingCredits(credits);
        char buffer[128];
        ProfileGetString(section, "Edge", "", buffer, sizeof buffer, ini_text);
        house->SetEdge(static_cast<uint8_t>(EdgeFromName(buffer)));
        // In multiplayer the scenario's Allies entries are not read, so a side starts with no ally
        // from the text.
        if (IsMultiplayer()) continue;
        ProfileGetString(section, "Allies", "", buffer, sizeof buffer, ini_text);
        if (buffer[0] == 0) {
            // The default applies only when the list is empty; a kGoodGuy list that leaves out the
            // neutral side does not get it added.
            if (id == HouseId::kGoodGuy) FormAlliance(*house, HouseId::kNeutral);
            continue;
        }
        char* save = nullptr;
        // Cuts the buffer up in place. Commas, spaces and tabs all separate, and a run of them
        // counts once, so a comma followed by a space yields no empty name.
        for (char* name = strtok_r(buffer, ", \t", &save); name != nullptr;
             name = strtok_r(nullptr, ", \t", &save)) {
            const HouseId ally = HouseTypeFromName(name);
            // The alliance is stored by id, so the ally's own record may still be waiting for its
            // turn in this loop. Unknown names are passed over.
            if (ally != HouseId::kNone) FormAlliance(*house, ally);
        }
    }
}
