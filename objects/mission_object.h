#pragma once

#include <cstdint>

#include "objects/game_object.h"
#include "world/game_state.h"

// The mission level of the object tree: the standing order of an object, one queued to start at the
// next opportunity, one suspended to be given back after an interruption, and the handler of the
// current mission run whenever its timer has run out. Each handler answers the number of game frames
// until it runs again; the handlers of this level do nothing and wait 450 frames.
class MissionObject : public GameObject {
  public:
    // No missions, status 0, and a timer that has run out, so that the first AI call runs a handler.
    MissionObject();
    explicit MissionObject(NoInit tag) : GameObject(tag) {}

    // Runs the current mission's handler when its timer has run out and the object has strength.
    // Queued missions are started by the concrete classes' own AI (CommenceMission) before this.
    // Every object's frame asks the timer, and nearly always it is still running: inline.
    void AI() override {
        if (mission_timer.RunOut()) RunMissionHandler();
    }
    // The current mission, or the queued one when there is none.
    Mission GetMission() const override { return mission != Mission::None ? mission : queued_mission; }

    // Queues a mission unless it is None or the current one.
    virtual void AssignMission(Mission next);
    // Starts the queued mission with a fresh timer and status; false when nothing is queued.
    virtual bool CommenceMission();
    virtual int32_t MissionSleep() { return kIdleFrames; }
    virtual int32_t MissionAmbush() { return kIdleFrames; }
    virtual int32_t MissionAttack() { return kIdleFrames; }
    virtual int32_t MissionCapture() { return kIdleFrames; }
    virtual int32_t MissionGuard() { return kIdleFrames; }
    virtual int32_t MissionAreaGuard() { return kIdleFrames; }
    virtual int32_t MissionHarvest() { return kIdleFrames; }
    virtual int32_t MissionHunt() { return kIdleFrames; }
    virtual int32_t MissionTimedHunt() { return kIdleFrames; }
    virtual int32_t MissionMove() { return kIdleFrames; }
    virtual int32_t MissionRetreat() { return kIdleFrames; }
    virtual int32_t MissionReturn() { return kIdleFrames; }
    virtual int32_t MissionStop() { return kIdleFrames; }
    virtual int32_t MissionUnload() { return kIdleFrames; }
    virtual int32_t MissionEnter() { return kIdleFrames; }
    virtual int32_t MissionConstruction() { return kIdleFrames; }
    virtual int32_t MissionSelling() { return kIdleFrames; }
    virtual int32_t MissionRepair() { return kIdleFrames; }
    virtual int32_t MissionMissile() { return kIdleFrames; }
    // Makes a mission current at once and empties the queue; timer and status stay.
    virtual void SetMission(Mission next);
    // Suspends the queued mission (or, with none queued, the current one) and queues `next`. The
    // target and destination are the combat level's.
    virtual void OverrideMission(Mission next, Target target, Target destination);
    // Queues the suspended mission again; false when none is suspended.
    virtual bool RestoreMission();

    // The record through this level: the object levels' fields, then this level's;
    // kMissionObjectRecordSize bytes in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        GameObject::RecordFields(io, self);
        io.U8(self.mission);
        io.U8(self.suspended_mission);
        io.U8(self.queued_mission);
        io.U8(self.mission_status);
        CountdownFields(io, self.mission_timer);
    }

    static constexpr int32_t kIdleFrames = 450;

    Mission mission;
    Mission suspended_mission;
    Mission queued_mission;
    uint8_t mission_status;  // the handlers' own step counter, 0 when a mission starts
    FrameCountdown mission_timer;

  private:
    // The rest of AI, for a timer that has run out.
    void RunMissionHandler();
    // The handler of a mission: Sticky shares Sleep's, Sabotage Capture's, Rescue Hunt's; ids above
    // 21, and none, run Sleep's.
    int32_t RunHandler(Mission which);
};

constexpr uint32_t kMissionObjectRecordSize = 32;
