/*
 * Keeps an object's current, queued and suspended missions and runs the current one's handler from
 * AI each time the timer runs out. Assigning only queues a mission; CommenceMission makes it
 * current, while SetMission skips the queue. Overriding and restoring also go through the queue.
 */
#include "objects/mission_object.h"

MissionObject::MissionObject()
    : mission(Mission::None),
      suspended_mission(Mission::None),
      queued_mission(Mission::None),
      mission_status(0),
      mission_timer{static_cast<int32_t>(GameFrame), 0} {}

void MissionObject::RunMissionHandler() {
    if (strength == 0) return;
    // The handler's answer becomes the wait until its next run.
    const int32_t delay = RunHandler(mission);
    // A handler may end the object's life (a vehicle that deploys, a building sold): its slot keeps
    // only the cleared active flag then, and nothing more is written to it.
    if (!IsActive()) return;
    mission_timer.Set(delay);
}

int32_t MissionObject::RunHandler(Mission which) {
    switch (which) {
        case Mission::Attack: return MissionAttack();
        case Mission::Move: return MissionMove();
        case Mission::Retreat: return MissionRetreat();
        case Mission::Guard: return MissionGuard();
        case Mission::Enter: return MissionEnter();
        case Mission::Capture:
        case Mission::Sabotage: return MissionCapture();
        case Mission::Harvest: return MissionHarvest();
        case Mission::AreaGuard: return MissionAreaGuard();
        case Mission::Return: return MissionReturn();
        case Mission::Stop: return MissionStop();
        case Mission::Ambush: return MissionAmbush();
        case Mission::Hunt:
        case Mission::Rescue: return MissionHunt();
        case Mission::TimedHunt: return MissionTimedHunt();
        case Mission::Unload: return MissionUnload();
        case Mission::Construction: return MissionConstruction();
        case Mission::Selling: return MissionSelling();
        case Mission::Repair: return MissionRepair();
        case Mission::Missile: return MissionMissile();
        default: return MissionSleep();  // Sleep, Sticky, None and ids above 21
    }
}

void MissionObject::AssignMission(Mission next) {
    // Assigning the current mission changes nothing, so another mission already queued stays
    // queued.
    if (next != Mission::None && next != mission) queued_mission = next;
}

bool MissionObject::CommenceMission() {
    if (queued_mission == Mission::None) return false;
    mission = queued_mission;
    queued_mission = Mission::None;
    // A run-out timer lets the new handler run at the next AI call instead of waiting out the old
    // delay.
    mission_timer.Set(0);
    mission_status = 0;
    return true;
}

void MissionObject::SetMission(Mission next) {
    mission = next;
    queued_mission = Mission::None;
}

void MissionObject::OverrideMission(Mission next, Target /*target*/, Target /*destination*/) {
    // With Guard current and Move queued, overriding with Attack suspends Move. Only one mission
    // is held: a second override before Attack starts would suspend Attack in its place.
    suspended_mission = queued_mission != Mission::None ? queued_mission : mission;
    AssignMission(next);
}

bool MissionObject::RestoreMission() {
    if (suspended_mission == Mission::None) return false;
    AssignMission(suspended_mission);
    suspended_mission = Mission::None;
    return true;
}
