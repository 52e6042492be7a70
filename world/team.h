#pragma once

#include <cstddef>
#include <cstdint>

#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/record_stream.h"
#include "world/game_state.h"
#include "world/team_type.h"

class MobileUnit;
class House;

// A live group of vehicles, infantry and aircraft of one side built from a TeamType. It recruits the
// side's free objects of the member types, gathers them round its centre, and once complete runs the
// type's mission script. It regroups when it falls apart and is deleted when its script ends or its
// last member is gone. The logic pass steps every team once a frame.

namespace TeamFlag {
constexpr uint16_t kStartNow = 1u << 0;
constexpr uint16_t kStarted = 1u << 1;
constexpr uint16_t kFull = 1u << 2;
constexpr uint16_t kUnderStrength = 1u << 3;
constexpr uint16_t kStrengthChanged = 1u << 4;  // or the members have not gathered
constexpr uint16_t kRegrouping = 1u << 5;
constexpr uint16_t kRecount = 1u << 6;
constexpr uint16_t kActive = 1u << 7;  // running its script
constexpr uint16_t kAdvance = 1u << 8;
constexpr uint16_t kSuspended = 1u << 9;
}  // namespace TeamFlag

constexpr int32_t kTeamPoolCapacity = 60;
// The frames of one unit of a team mission's time limit.
constexpr int32_t kTeamTimeUnit = 90;
// The frames a disbanded team waits before it recruits again.
constexpr int32_t kTeamSuspension = 1800;

class Team : public Entity {
  public:
    static constexpr uint32_t kRecordSize = 69;

    Team(TeamType* type, House* house);
    explicit Team(NoInit tag) : Entity(tag) {}
    ~Team() override;

    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t, void* slot) noexcept { return slot; }
    static void operator delete(void* element);

    ObjectKind Kind() const { return ObjectKind::Team; }
    HouseId Owner() const override;
    void AI() override { RunTeamAI(); }
    // One frame of the team. The team may delete itself.
    void RunTeamAI();

    bool Has(uint16_t flag) const { return (flags & flag) != 0; }
    void Set(uint16_t flag, bool on) {
        flags = on ? static_cast<uint16_t>(flags | flag) : static_cast<uint16_t>(flags & ~flag);
    }
    // The current mission step, null before the first or past the last.
    const TeamMissionStep* CurrentMission() const;

    // The record, kRecordSize bytes. Pointers go to the file as the type's Target, the House's
    // HouseType id and the first member's Target; a team always names its type and a live side.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U32(self.coord);
        io.U8(self.active);
        io.Zero(3);
        io.Zero(4);  // the class identity
        io.Coded(self.coded_type, self.type, Reference::MustName);
        io.Coded(self.coded_house, self.house, Reference::MustName);
        io.U16(self.flags);
        io.Zero(2);
        io.U16(self.centre);
        io.U16(self.closest);
        io.U16(self.mission_target);
        io.U16(self.attack_target);
        io.U32(self.member_count);
        io.U32(self.threat);
        CountdownFields(io, self.suspension);
        io.U32(self.mission_index);
        CountdownFields(io, self.time_limit);
        io.Coded(self.coded_first, self.first_member);
        io.Bytes(self.recruited);
    }
    // Refuses a side outside the table, or a type that is no TeamType.
    bool FinishRecord(const RecordReader& reader);
    void EncodePointers();
    void DecodePointers();

    TeamType* type = nullptr;
    House* house = nullptr;
    uint16_t flags = 0;
    CellNumber centre = 0;
    CellNumber closest = 0;  // the joined member's cell closest to the attack target
    Target mission_target = kNoTarget;
    Target attack_target = kNoTarget;
    int32_t member_count = 0;
    int32_t threat = 0;
    FrameCountdown suspension{-1, 0};
    int32_t mission_index = -1;
    FrameCountdown time_limit{0, 0};
    MobileUnit* first_member = nullptr;
    uint8_t recruited[kTeamTypeMembers] = {};

  private:
    // The steps of RunTeamAI; each returns false when the team has been deleted or the frame ends.
    bool Recount();
    bool RetreatWhenUnderStrength();
    void Start();
    bool Advance();
    void MissionStep();

    Target coded_type = kNoTarget;
    Target coded_first = kNoTarget;
    HouseIdByte coded_house = HouseId::kNone;
};

// The pool stands in the sides' plans (TeamPool: world/plans_state.h).

Team* AllocateTeam(TeamType* type, House* house);
void FreeTeam(Team* team);
// Each team type's count of live teams made again from the live teams, as a loaded game needs it.
void RecountTeamTypeTeams();
// True when every team's member chain, followed from its first member, holds only its own members
// and exactly its member count of them, and every object that names a team is in that team's chain:
// what a loaded game must hold before a team walks its members (a team with members always has a
// first one).
bool TeamMemberChainsAreSound();
Target TeamToTarget(const Team* team);

// Members. The next-member link and the joined mark of each member are kept here, by the member's
// pool kind and index.
MobileUnit* NextTeamMember(const MobileUnit& member);
bool IsTeamMemberJoined(const MobileUnit& member);
void SetTeamMemberJoined(MobileUnit& member, bool joined);
void SetNextTeamMember(MobileUnit& member, MobileUnit* next);
// The team of an object, null when it is not a member (or not a mobile object).
Team* TeamOf(const GameObject& object);
// True when the object belongs to a team whose type asks for routes around threat; the team's threat
// sum is handed back then.
bool TeamAsksForSafeRoutes(const GameObject& object, int32_t& threat);

bool AddTeamMember(Team& team, int32_t entry, GameObject* object);
bool RemoveTeamMember(Team& team, int32_t entry, GameObject* object);
int32_t RecruitTeamMembers(Team& team, int32_t entry);
bool IsTeamMember(const Team& team, const GameObject* object);
void ComputeTeamCenter(Team& team);
void SetTeamTarget(Team& team, Target target);
void TeamDetachTarget(Team& team, Target target);
// Every team forgets the target as its attack and mission target.
void DetachFromEveryTeam(Target target);
void TeamMemberAttacked(Team& team, GameObject* attacker, bool forced, GameObject* victim);
void DisbandTeamsBelowPriority(int32_t priority);
void ForceTeamStart(Team& team);

// The member orders.
void TeamCatchUp(Team& team);
void TeamAttack(Team& team);
bool TeamGather(Team& team);
void TeamMove(Team& team);
void TeamRegroup(Team& team);
void TeamUnload(Team& team);

// Every live team runs its AI, in live-list order.
void RunAllTeams();
