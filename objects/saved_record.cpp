/*
 * Gathers the range tests for the combat-level values of a record into one answer, so that a
 * single bad mission, house or target fails them all.
 */
#include "objects/saved_record.h"

#include "objects/combat_object.h"

namespace {

bool MissionInRange(Mission mission) {
    const int32_t id = static_cast<int32_t>(mission);
    // The signed id lets -1 through beside the missions 0 to kMissionCount - 1.
    return id >= -1 && id < kMissionCount;
}

}  // namespace

bool CombatLevelsInRange(const CombatObject& object, Target coded_next, Target coded_trigger,
                         Target coded_contact) {
    return RecordHouseInRange(IndexOf(object.owner)) && MissionInRange(object.mission) &&
           MissionInRange(object.suspended_mission) && MissionInRange(object.queued_mission) &&
           RecordTargetInRange(object.target) && RecordTargetInRange(object.suspended_target) &&
           RecordTargetInRange(object.coded_cargo) && RecordTargetInRange(coded_next) &&
           RecordTargetOfKind(coded_trigger, TargetKind::Trigger) && RecordTargetInRange(coded_contact);
}
