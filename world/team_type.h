#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/combat_type.h"
#include "objects/object_pool.h"
#include "objects/object_type.h"
#include "objects/record_stream.h"
#include "world/plans_state.h"

class Team;
class House;

// A scenario's recipe for a team: its side, the vehicles, infantry and aircraft it needs and how
// many of each, how urgent it is, how many such teams may live at once, and the script of missions
// the team carries out once assembled. Read from [TeamTypes] (or the older [Teams]); triggers and
// reinforcements name them, and the computer sides pick among them.

enum class TeamMission : uint8_t {
    AttackBase = 0,
    AttackUnits = 1,
    AttackCivilians = 2,
    Rampage = 3,
    DefendBase = 4,
    Move = 5,
    MoveToCell = 6,
    Retreat = 7,
    Guard = 8,
    Loop = 9,
    AttackTarcom = 10,
    Unload = 11,
};
constexpr int32_t kTeamMissionCount = 12;
// The mission of a name (case ignored), -1 when unknown or null.
int32_t TeamMissionFromName(const char* name);
const char* TeamMissionName(TeamMission mission);

// Bits of the flag byte.
namespace TeamTypeFlag {
constexpr uint8_t kActive = 1u << 0;
constexpr uint8_t kAvoidThreat = 1u << 1;  // members route around threat stronger than the team
constexpr uint8_t kStored2 = 1u << 2;      // read and kept
constexpr uint8_t kSuicide = 1u << 3;      // members do not react to attackers
constexpr uint8_t kAlertOnly = 1u << 4;    // built only while the side is alerted
constexpr uint8_t kStored5 = 1u << 5;      // read and kept
constexpr uint8_t kAutocreate = 1u << 6;   // the computer side's production counts its needs
constexpr uint8_t kReinforce = 1u << 7;    // keeps recruiting once running; regroups at a third
}  // namespace TeamTypeFlag

constexpr int32_t kTeamTypeMembers = 5;
constexpr int32_t kTeamTypeMissions = 20;
constexpr int32_t kTeamTypeNameLength = 8;

struct TeamMissionStep {
    TeamMission mission;
    int32_t argument;
};

class TeamType : public RootType {
  public:
    static constexpr uint32_t kRecordSize = 159;

    TeamType();
    explicit TeamType(NoInit);
    ~TeamType() override = default;

    // Team types live in their pool; deleting one gives its slot back.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* element);

    bool Has(uint8_t flag) const { return (flags & flag) != 0; }
    void Set(uint8_t flag, bool on) {
        flags = on ? static_cast<uint8_t>(flags | flag) : static_cast<uint8_t>(flags & ~flag);
    }
    const char* Name() const { return ini_name; }
    // The members the type asks for, over every entry.
    int32_t TotalMembers() const;
    // The first entry whose type is the given one, -1 none.
    int32_t EntryOf(const ObjectType* type) const;
    // The pool slot, -1 when the type is not in the pool.
    int32_t PoolIndex() const;

    // A member type as its reference: the type's ObjectKind in the high byte of the low word, its id
    // in the low byte. An entry past the member count is 0 and reads as none; a listed one that names
    // no infantry, vehicle or aircraft type refuses the record.
    struct MemberField {
        bool listed;
        uint32_t Save(const CombatType* type) const;
        bool Load(uint32_t reference, const CombatType*& type) const;
    };

    // The record, kRecordSize bytes.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.Bytes(self.ini_name);
        io.U32(self.full_name);
        io.Zero(4);  // the class identity
        io.U8(self.flags);
        io.U8(self.temporary, LowBitField{});
        io.Zero(2);
        io.U32(self.priority);
        io.U8(self.initial_count);
        io.U8(self.max_teams);
        io.U8(self.fourth);
        io.U8(self.house);
        io.U32(self.mission_count);
        for (auto& step : self.missions) {
            io.U8(step.mission);
            io.U32(step.argument);
        }
        io.U8(self.member_count);
        for (int32_t i = 0; i < kTeamTypeMembers; ++i) {
            io.U32(self.members[i], MemberField{i < self.member_count});
        }
        io.Bytes(self.member_counts);
    }
    // Refuses a side, mission count, member count, mission or member type out of range.
    bool FinishRecord(const RecordReader& reader);
    void EncodePointers() {}
    void DecodePointers() {}

    uint8_t flags;
    bool temporary;  // deleted with the last team made from it
    int32_t priority;
    uint8_t initial_count;
    uint8_t max_teams;
    uint8_t fourth;
    HouseIdByte house;  // the side whose teams the type makes, HouseId::kNone for none
    HouseId Owner() const { return house; }
    int32_t mission_count;
    TeamMissionStep missions[kTeamTypeMissions];
    uint8_t member_count;
    const CombatType* members[kTeamTypeMembers];
    uint8_t member_counts[kTeamTypeMembers];
};

// The pool and the live teams of each team-type slot stand in the sides' plans (TeamTypePool,
// TeamTypeLiveTeams: world/plans_state.h).

TeamType* AllocateTeamType();
void FreeTeamType(TeamType* type);
void SetTeamTypeName(TeamType& type, const char* name);
TeamType* FindTeamType(const char* name);
Target TeamTypeToTarget(const TeamType* type);
// What a type's teams are and need is reckoned with the teams (world/team.cpp): CreateTeamFromType,
// DestroyTeamsOfType and TeamNeeds.
// A team of the type for the live House of its side; null when the maximum of live teams is reached
// (ignored during scenario setup), the pool is full or the side has no live House.
Team* CreateTeamFromType(TeamType* type);
void DestroyTeamsOfType(TeamType* type);
// The type a computer side should form next; null none.
TeamType* PickTeamType(const House& house, uint32_t unit_mask, uint32_t infantry_mask, bool alerted);
// Adds to `weights` (one per type id of the kind, `count` of them) what the side's live teams and its
// autocreate team types need of a type kind, for the computer's choice of production.
void TeamNeeds(const House& house, ObjectKind kind, int32_t* weights, int32_t count);

// The member type of a name: an infantry type, then a vehicle type, then an aircraft type (a later
// match wins); null for a name that no type has.
const CombatType* TeamMemberTypeFromName(const char* name);

// The key names of a scenario section in their order (the readers of teams and triggers walk them).
std::vector<std::string> SectionKeys(const char* section, const char* ini_text);

void ParseTeamType(TeamType& type, const char* value, const char* name);
void ReadTeamTypes(const char* ini_text);
void ReadOldTeams(const char* ini_text);
