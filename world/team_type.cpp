/*
 * Holds the team types: their pool, their reading from scenario text and the choice of one for a
 * side to build. ReadTeamTypes lists the keys of a section, allocates a type for each and has
 * ParseTeamType fill it field by field; if no type exists afterwards, ReadOldTeams reads the older
 * section. Values are positional, so every field must be consumed in order, even when its content
 * is dropped. PickTeamType later weighs the live types against what the side owns, and the
 * reference functions turn member types into numbers and back for records.
 */
#include "world/team_type.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/ini_profile.h"
#include "objects/target.h"
#include "objects/type_tables.h"
#include "world/house.h"

namespace {

// A name's place in this table is its mission number, so the order must match the TeamMission
// values.
constexpr const char* kTeamMissionNames[kTeamMissionCount] = {
    "Attack Base",  "Attack Units", "Attack Civil.", "Rampage", "Defend Base",   "Move",
    "Move to Cell", "Retreat",      "Guard",         "Loop",    "Attack Tarcom", "Unload",
};

constexpr int32_t kTeamTypeValueLength = 499;
constexpr int32_t kOldTeamValueLength = 255;
constexpr int32_t kKeyListLength = 8192;

// Packs the kind above the low byte and the id into it, with 0 for no type: kind number 3 with id
// 5 gives 3 * 256 + 5 = 773.
uint32_t TypeReference(const CombatType* type) {
    if (type == nullptr) return 0;
    return (static_cast<uint32_t>(type->Kind()) << 8) | static_cast<uint8_t>(type->id);
}

const CombatType* TypeOfReference(uint32_t reference) {
    if (reference == 0) return nullptr;
    const auto kind = static_cast<ObjectKind>((reference >> 8) & 0xFF);
    // Kinds that cannot be team members are refused, so a bad reference becomes null and makes
    // MemberField::Load fail.
    if (kind != ObjectKind::InfantryType && kind != ObjectKind::UnitType && kind != ObjectKind::AircraftType)
        return nullptr;
    return CombatTypeOfKind(kind, static_cast<int32_t>(reference & 0xFF));
}

const CombatType* TypeOfKindNamed(ObjectKind kind, const char* name) {
    // Type ids of every kind fit the 32 bits of a census mask; ids past a kind's table answer null.
    for (int32_t id = 0; id < 32; ++id) {
        const CombatType* type = CombatTypeOfKind(kind, id);
        if (type != nullptr && strcasecmp(type->IniName(), name) == 0) return type;
    }
    return nullptr;
}

// The fields of a scenario value, split at commas and colons as the C library's tokeniser does
// (empty fields are skipped).
class ValueFields {
  public:
    // Works on a private copy because the tokeniser writes zeros into the text. The length is
    // capped at the limit, so a terminator is added by hand.
    ValueFields(const char* value, int32_t limit) : text_(value, value + strnlen(value, limit)) {
        text_.push_back('\0');
        char* save = nullptr;
        for (const char* field = strtok_r(text_.data(), ",:", &save); field != nullptr;
             field = strtok_r(nullptr, ",:", &save)) {
            fields_.push_back(field);
        }
    }
    bool More() const { return at_ < fields_.size(); }
    // Past the last field this gives null, and Number gives 0, so a short value reads as zeros
    // instead of failing.
    const char* Text() { return More() ? fields_[at_++] : nullptr; }
    int32_t Number() {
        const char* text = Text();
        return text != nullptr ? static_cast<int32_t>(std::atoi(text)) : 0;
    }

  private:
    // The entries of fields_ point into this buffer, so it must not grow or move once it has been
    // split.
    std::vector<char> text_;
    std::vector<const char*> fields_;
    size_t at_ = 0;
};

// Reads the fields that both section formats begin with: house, five flags, priority, team limit
// and initial count.
void ReadHead(TeamType& type, ValueFields& fields) {
    type.house = HouseTypeFromName(fields.Text());
    for (int32_t bit = 1; bit <= 5; ++bit) {
        // Bits 1 to 5 are the masks 2, 4, 8, 16 and 32, in the order of the fields. Only the
        // lowest bit of a number counts, so 1 sets the flag and 2 clears it.
        type.Set(static_cast<uint8_t>(1u << bit), (fields.Number() & 1) != 0);
    }
    type.priority = fields.Number();
    type.max_teams = static_cast<uint8_t>(fields.Number());
    type.initial_count = static_cast<uint8_t>(fields.Number());
}

void AddMember(TeamType& type, const char* name, int32_t count) {
    const CombatType* member = TeamMemberTypeFromName(name);
    // Unknown names and entries beyond the table are dropped, and the accepted ones stay packed
    // from index 0.
    if (member == nullptr || type.member_count >= kTeamTypeMembers) return;
    type.members[type.member_count] = member;
    type.member_counts[type.member_count] = static_cast<uint8_t>(count);
    ++type.member_count;
}

}  // namespace

std::vector<std::string> SectionKeys(const char* section, const char* ini_text) {
    // On the stack: a scenario reads three sections' keys, and the list needs no room of the heap.
    char list[kKeyListLength] = {};
    std::vector<std::string> keys;
    // Passing no key asks for the names of all keys in the section, as strings that end in a zero
    // each, with an empty string after the last.
    if (ProfileGetString(section, nullptr, "", list, kKeyListLength, ini_text) == nullptr) return keys;
    // Steps over each name and its zero: a list of A, zero, BC, zero, zero gives A and BC.
    for (const char* key = list; *key != '\0' && key < list + kKeyListLength; key += std::strlen(key) + 1) {
        keys.emplace_back(key);
    }
    return keys;
}

int32_t TeamMissionFromName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t id = 0; id < kTeamMissionCount; ++id) {
        if (strcasecmp(kTeamMissionNames[id], name) == 0) return id;
    }
    return -1;
}

const char* TeamMissionName(TeamMission mission) {
    const auto id = static_cast<uint32_t>(mission);
    // The unsigned comparison also turns negative numbers away.
    return id < kTeamMissionCount ? kTeamMissionNames[id] : nullptr;
}

TeamType::TeamType()
    : RootType(0, ""),
      flags(TeamTypeFlag::kAutocreate | TeamTypeFlag::kReinforce),
      temporary(false),
      priority(7),
      initial_count(0),
      max_teams(0),
      fourth(0),
      house(HouseId::kNone),
      mission_count(0),
      missions{},
      member_count(0),
      members{},
      member_counts{} {}

TeamType::TeamType(NoInit) : RootType(0, "") {}

// Being noexcept, it may return null for a full pool; the new expression then skips the
// constructor and yields null, which AllocateTeamType tests.
void* TeamType::operator new(size_t /*size*/) noexcept { return TeamTypePool.AllocateFromPool(); }

void TeamType::operator delete(void* element) {
    // The active mark is cleared while the slot still belongs to the type, before the pool takes
    // it back.
    static_cast<TeamType*>(element)->flags &= static_cast<uint8_t>(~TeamTypeFlag::kActive);
    TeamTypePool.FreeToPool(element);
}

int32_t TeamType::TotalMembers() const {
    int32_t total = 0;
    for (int32_t i = 0; i < member_count; ++i) total += member_counts[i];
    return total;
}

int32_t TeamType::EntryOf(const ObjectType* type) const {
    for (int32_t i = 0; i < member_count; ++i) {
        if (members[i] == type) return i;
    }
    return -1;
}

// Gives -1 for a slot that is not in use, which FreeTeamType relies on to ignore a type already
// freed.
int32_t TeamType::PoolIndex() const {
    const int32_t index = TeamTypePool.PoolIndexOf(this);
    return TeamTypePool.SlotInUse(static_cast<uint32_t>(index)) ? index : -1;
}

uint32_t TeamType::MemberField::Save(const CombatType* type) const {
    return listed ? TypeReference(type) : 0;
}

// An entry that is not listed loads as null and succeeds; a listed one must resolve to a real
// type.
bool TeamType::MemberField::Load(uint32_t reference, const CombatType*& type) const {
    type = listed ? TypeOfReference(reference) : nullptr;
    return !listed || type != nullptr;
}

// Checks a loaded record before marking it active. The house, both counts and each used mission
// number must be in range, since later code indexes tables with them.
bool TeamType::FinishRecord(const RecordReader& reader) {
    ini_name[kTeamTypeNameLength] = '\0';
    if (!reader.Whole() || IndexOf(house) < -1 || IndexOf(house) >= kHouseTypeCount) return false;
    if (mission_count < 0 || mission_count > kTeamTypeMissions || member_count > kTeamTypeMembers)
        return false;
    for (int32_t i = 0; i < mission_count; ++i) {
        if (static_cast<int32_t>(missions[i].mission) >= kTeamMissionCount) return false;
    }
    flags |= TeamTypeFlag::kActive;
    return true;
}

TeamType* AllocateTeamType() {
    // The pool gets its capacity on the first allocation, so no separate set-up call is needed.
    if (TeamTypePool.Capacity() == 0) TeamTypePool.SetPoolCapacity(kTeamTypePoolCapacity);
    auto* type = new TeamType();
    if (type != nullptr) type->flags |= TeamTypeFlag::kActive;
    return type;
}

void FreeTeamType(TeamType* type) {
    if (type == nullptr || type->PoolIndex() < 0) return;
    delete type;
}

void SetTeamTypeName(TeamType& type, const char* name) {
    // Clearing the whole field first leaves a terminator after a name that fills all
    // kTeamTypeNameLength characters, where strncpy adds none.
    std::memset(type.ini_name, 0, sizeof type.ini_name);
    if (name != nullptr) std::strncpy(type.ini_name, name, kTeamTypeNameLength);
}

TeamType* FindTeamType(const char* name) {
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < TeamTypePool.LiveCount(); ++i) {
        TeamType* type = TeamTypePool.LiveObjectAt(i);
        if (strcasecmp(type->Name(), name) == 0) return type;
    }
    return nullptr;
}

Target TeamTypeToTarget(const TeamType* type) { return TargetOfPoolElement(TargetKind::TeamType, type); }

// Picks the heaviest type of this side that is still below its team limit, or null if there is
// none. On equal weights the earlier type in the pool wins.
TeamType* PickTeamType(const House& house, uint32_t unit_mask, uint32_t infantry_mask, bool alerted) {
    TeamType* best = nullptr;
    int32_t best_weight = 0;
    for (int32_t i = 0; i < TeamTypePool.LiveCount(); ++i) {
        TeamType* type = TeamTypePool.LiveObjectAt(i);
        if (type->Owner() != house.Id()) continue;
        // An alert-only type has a limit of 0 until the side is alerted, and the next test then
        // always skips it.
        const int32_t limit = type->Has(TeamTypeFlag::kAlertOnly) && !alerted ? 0 : type->max_teams;
        if (TeamTypeLiveTeams[type->PoolIndex()] >= limit) continue;
        bool owned = false;
        for (int32_t entry = 0; entry < type->member_count; ++entry) {
            const CombatType* member = type->members[entry];
            const uint32_t bit = CensusBit(member->id);
            if (member->Kind() == ObjectKind::UnitType && (unit_mask & bit) != 0) owned = true;
            if (member->Kind() == ObjectKind::InfantryType && (infantry_mask & bit) != 0) owned = true;
        }
        // Owning one listed vehicle or infantry type is enough for full weight; otherwise the
        // priority is halved. An unowned type of priority 9 weighs 4 and loses to an owned one of
        // priority 5.
        const int32_t weight = owned ? type->priority : type->priority / 2;
        if (best == nullptr || weight > best_weight) {
            best = type;
            best_weight = weight;
        }
    }
    return best;
}

const CombatType* TeamMemberTypeFromName(const char* name) {
    if (name == nullptr) return nullptr;
    const CombatType* found = nullptr;
    for (ObjectKind kind : {ObjectKind::InfantryType, ObjectKind::UnitType, ObjectKind::AircraftType}) {
        // The search goes on after a match, so a name shared between kinds resolves to the last:
        // aircraft before vehicle before infantry.
        if (const CombatType* type = TypeOfKindNamed(kind, name)) found = type;
    }
    return found;
}

// Takes the fields in order: the head, one number, the member pairs, the mission pairs and two
// optional flags. The name is set even when there is no value.
void ParseTeamType(TeamType& type, const char* value, const char* name) {
    SetTeamTypeName(type, name);
    if (value == nullptr) return;
    ValueFields fields(value, kTeamTypeValueLength);
    ReadHead(type, fields);
    type.fourth = static_cast<uint8_t>(fields.Number());
    const int32_t members = fields.Number();
    // The second condition ends the loop when the value lists fewer pairs than its count promises.
    for (int32_t i = 0; i < members && fields.More(); ++i) {
        // Taken in a statement of its own, because the order in which call arguments are evaluated
        // is not fixed and the name must be read before the count.
        const char* member = fields.Text();
        AddMember(type, member, fields.Number());
    }
    const int32_t missions = fields.Number();
    for (int32_t i = 0; i < missions && fields.More(); ++i) {
        const int32_t mission = TeamMissionFromName(fields.Text());
        const int32_t argument = fields.Number();
        // Goes on instead of stopping, so surplus pairs are still consumed and the flags after
        // them are read from the right place.
        if (type.mission_count >= kTeamTypeMissions) continue;
        type.missions[type.mission_count].mission = static_cast<TeamMission>(static_cast<uint8_t>(mission));
        type.missions[type.mission_count].argument = argument;
        ++type.mission_count;
    }
    // When these last fields are absent, the constructor's defaults stand, and both flags stay on.
    if (fields.More()) type.Set(TeamTypeFlag::kReinforce, fields.Number() != 0);
    if (fields.More()) type.Set(TeamTypeFlag::kAutocreate, fields.Number() != 0);
}

void ReadTeamTypes(const char* ini_text) {
    std::vector<char> value(kTeamTypeValueLength + 1, '\0');
    for (const std::string& key : SectionKeys("TeamTypes", ini_text)) {
        TeamType* type = AllocateTeamType();
        if (type == nullptr) break;
        ProfileGetString("TeamTypes", key.c_str(), "", value.data(), kTeamTypeValueLength + 1, ini_text);
        ParseTeamType(*type, value.data(), key.c_str());
    }
    // The older section is read only if the pool is still empty, so the two formats are not mixed.
    if (TeamTypePool.LiveCount() == 0) ReadOldTeams(ini_text);
}

void ReadOldTeams(const char* ini_text) {
    std::vector<char> value(kOldTeamValueLength + 1, '\0');
    for (const std::string& key : SectionKeys("Teams", ini_text)) {
        TeamType* type = AllocateTeamType();
        if (type == nullptr) break;
        ProfileGetString("Teams", key.c_str(), "", value.data(), kOldTeamValueLength + 1, ini_text);
        SetTeamTypeName(*type, key.c_str());
        ValueFields fields(value.data(), kOldTeamValueLength);
        ReadHead(*type, fields);
        fields.Number();  // the member count: the pairs that follow decide
        while (fields.More()) {
            const char* member = fields.Text();
            // A last name without a count is dropped.
            if (!fields.More()) break;
            AddMember(*type, member, fields.Number());
        }
    }
}
