/*
 * Drives a mission object through AI() and its mission calls, and checks which handler runs on
 * which frame, how the current, queued and suspended missions trade places, how names map to
 * missions and which bytes a record holds. A subclass logs each handler's name with the global
 * GameFrame, so the order and the timing of dispatch show in one list of strings. The fixture sets
 * that frame to 1000 before a test builds its objects, and RunFrames moves it on.
 */
#include "objects/mission_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objects/object_fixture.h"

namespace {

// Records which handler ran at which frame; the Move handler answers `move_delay`, the others the
// base's 450.
class RecordingMissions : public MissionObject {
  public:
    explicit RecordingMissions(const ObjectType* type) : type_(type) {}
    const ObjectType* TypeOf() const override { return type_; }
    void Draw(int32_t, int32_t, int32_t) override {}

    // The base handler is an argument here, so it has finished before Log appends the name, and
    // its delay goes back to the dispatcher unchanged.
    int32_t MissionSleep() override { return Log("Sleep", MissionObject::MissionSleep()); }
    int32_t MissionAmbush() override { return Log("Ambush", MissionObject::MissionAmbush()); }
    int32_t MissionAttack() override { return Log("Attack", MissionObject::MissionAttack()); }
    int32_t MissionCapture() override { return Log("Capture", MissionObject::MissionCapture()); }
    int32_t MissionGuard() override { return Log("Guard", MissionObject::MissionGuard()); }
    int32_t MissionAreaGuard() override { return Log("AreaGuard", MissionObject::MissionAreaGuard()); }
    int32_t MissionHarvest() override { return Log("Harvest", MissionObject::MissionHarvest()); }
    int32_t MissionHunt() override { return Log("Hunt", MissionObject::MissionHunt()); }
    int32_t MissionTimedHunt() override { return Log("TimedHunt", MissionObject::MissionTimedHunt()); }
    int32_t MissionMove() override { return Log("Move", move_delay); }
    int32_t MissionRetreat() override { return Log("Retreat", MissionObject::MissionRetreat()); }
    int32_t MissionReturn() override { return Log("Return", MissionObject::MissionReturn()); }
    int32_t MissionStop() override { return Log("Stop", MissionObject::MissionStop()); }
    int32_t MissionUnload() override { return Log("Unload", MissionObject::MissionUnload()); }
    int32_t MissionEnter() override { return Log("Enter", MissionObject::MissionEnter()); }
    int32_t MissionConstruction() override {
        return Log("Construction", MissionObject::MissionConstruction());
    }
    int32_t MissionSelling() override { return Log("Selling", MissionObject::MissionSelling()); }
    int32_t MissionRepair() override { return Log("Repair", MissionObject::MissionRepair()); }
    int32_t MissionMissile() override { return Log("Missile", MissionObject::MissionMissile()); }

    std::vector<std::string> log;
    int32_t move_delay = 450;

  private:
    // Reads GameFrame at the moment of the call, so an entry such as "Sleep@1450" gives the frame
    // in which the handler ran, and hands `delay` through to become the handler's answer.
    int32_t Log(const char* name, int32_t delay) {
        log.push_back(std::string(name) + "@" + std::to_string(GameFrame));
        return delay;
    }
    // Borrowed: the type must outlive the object. The fixture's type_ does, as the objects are
    // locals of the test bodies.
    const ObjectType* type_;
};

class MissionTest : public ::testing::Test {
  protected:
    // The frame has to be set before a test constructs its object, because a new object's timer is
    // expected to start at the current frame.
    void SetUp() override { GameFrame = 1000; }
    void TearDown() override { GameFrame = 0; }
    // AI runs before the frame advances: three frames from 2000 run at 2000, 2001 and 2002 and
    // leave GameFrame at 2003, where the next call carries on.
    void RunFrames(RecordingMissions& object, uint32_t frames) {
        for (uint32_t i = 0; i < frames; ++i) {
            object.AI();
            ++GameFrame;
        }
    }
    TestType type_;
};

TEST_F(MissionTest, HandlersRunOnTheirFrames) {
    RecordingMissions object(&type_);
    EXPECT_EQ(object.mission, Mission::None);
    EXPECT_EQ(object.mission_timer.start, 1000);
    EXPECT_EQ(object.mission_timer.duration, 0);
    // The new timer has duration 0, so the first run is due at once. Each run answers 450, which
    // gives 1000, 1450 and 1900; the next would fall on 2350, beyond this stretch.
    RunFrames(object, 1000);  // frames 1000 to 1999
    EXPECT_EQ(object.log, (std::vector<std::string>{"Sleep@1000", "Sleep@1450", "Sleep@1900"}));

    object.log.clear();
    object.SetMission(Mission::Move);
    // SetMission leaves the timer alone, so without this Move would wait for the 450 frames set at
    // 1900 to run out at 2350.
    object.mission_timer.Set(0);
    object.move_delay = 1;
    RunFrames(object, 3);  // a handler answering 1 runs again next frame
    // The run at 2002 still answered 1, which makes 2003 due. An answer of 0 then gives 2003 and
    // 2004: one run for each AI call, not a repeat within the frame.
    object.move_delay = 0;
    RunFrames(object, 2);
    EXPECT_EQ(object.log,
              (std::vector<std::string>{"Move@2000", "Move@2001", "Move@2002", "Move@2003", "Move@2004"}));
    EXPECT_EQ(object.mission_timer.start, 2004);

    object.log.clear();
    // The last delay was 0, so the timer is due on each of these frames; only the missing strength
    // keeps the handlers from running.
    object.strength = 0;
    RunFrames(object, 10);
    EXPECT_TRUE(object.log.empty());
}

TEST_F(MissionTest, EachMissionRunsItsHandler) {
    // Indexed by mission id. Some ids share a handler: 5 runs Sleep like 0, 16 runs Capture like
    // 7, and 20 runs Hunt like 13.
    const char* expected[] = {"Sleep",   "Attack",  "Move",      "Retreat",   "Guard",   "Sleep",
                              "Enter",   "Capture", "Harvest",   "AreaGuard", "Return",  "Stop",
                              "Ambush",  "Hunt",    "TimedHunt", "Unload",    "Capture", "Construction",
                              "Selling", "Repair",  "Hunt",      "Missile"};
    // The range goes past both ends of the table on purpose: -1, 22 and 23 have no handler of
    // their own and must fall back to Sleep.
    for (int id = -1; id <= 23; ++id) {
        // A fresh object for each id has a timer that is due at frame 1000, so a single AI call is
        // enough to run the handler.
        RecordingMissions object(&type_);
        object.SetMission(static_cast<Mission>(id));
        object.AI();
        const std::string name = id >= 0 && id < 22 ? expected[id] : "Sleep";
        EXPECT_EQ(object.log, (std::vector<std::string>{name + "@1000"})) << id;
    }
}

TEST_F(MissionTest, AssignCommenceOverrideRestore) {
    RecordingMissions object(&type_);
    object.SetMission(Mission::Guard);
    // Status and timer get values other than their defaults, so that the reset by CommenceMission
    // further down can be seen.
    object.mission_status = 5;
    object.mission_timer = {10, 20};

    object.AssignMission(Mission::Guard);  // the current one: nothing
    object.AssignMission(Mission::None);
    EXPECT_EQ(object.queued_mission, Mission::None);
    // Neither assignment queued anything, so there is nothing to commence.
    EXPECT_FALSE(object.CommenceMission());

    object.AssignMission(Mission::Hunt);
    object.AssignMission(Mission::None);  // a queued mission stays queued
    object.AssignMission(Mission::Guard);
    // Assigning the current mission does not cancel a queued one either, so Hunt survives both
    // calls.
    EXPECT_EQ(object.queued_mission, Mission::Hunt);
    EXPECT_EQ(object.GetMission(), Mission::Guard);

    // Override while a mission is queued suspends the queued one.
    object.OverrideMission(Mission::Attack, 0, 0);
    EXPECT_EQ(object.suspended_mission, Mission::Hunt);
    EXPECT_EQ(object.queued_mission, Mission::Attack);

    // Commencing moves the queued mission to the current one and clears the status and the timer.
    // The timer changes from {10, 20} to {1000, 0}, so the new handler is due at once.
    EXPECT_TRUE(object.CommenceMission());
    EXPECT_EQ(object.mission, Mission::Attack);
    EXPECT_EQ(object.queued_mission, Mission::None);
    EXPECT_EQ(object.mission_status, 0);
    EXPECT_EQ(object.mission_timer.start, 1000);
    EXPECT_EQ(object.mission_timer.duration, 0);

    // Override with nothing queued suspends the current mission.
    object.OverrideMission(Mission::Retreat, 0, 0);
    EXPECT_EQ(object.suspended_mission, Mission::Attack);
    EXPECT_EQ(object.queued_mission, Mission::Retreat);
    // Restoring answers true because a mission was suspended, even though Attack is still current
    // and so does not replace Retreat in the queue. The suspended mission is used up, and the
    // second call answers false.
    EXPECT_TRUE(object.RestoreMission());
    EXPECT_EQ(object.queued_mission, Mission::Retreat);  // the suspended one is the current one
    EXPECT_EQ(object.suspended_mission, Mission::None);
    EXPECT_FALSE(object.RestoreMission());

    object.SetMission(Mission::Sleep);  // at once, the queue emptied, timer and status untouched
    object.mission_status = 3;
    object.SetMission(Mission::Hunt);
    EXPECT_EQ(object.mission, Mission::Hunt);
    EXPECT_EQ(object.queued_mission, Mission::None);
    EXPECT_EQ(object.mission_status, 3);

    object.SetMission(Mission::None);
    object.AssignMission(Mission::Move);
    EXPECT_EQ(object.GetMission(), Mission::Move);  // no current mission: the queued one
    // Written directly, because assigning None would leave the queued Move in place.
    object.queued_mission = Mission::None;
    EXPECT_EQ(object.GetMission(), Mission::None);
}

TEST(MissionFromName, MatchesWholeNamesWithoutRegardToCase) {
    struct Case {
        const char* name;
        Mission expected;
    };
    // The misses fail for different reasons: "Guardx" is longer than a name, "Guar" is shorter,
    // "Area  Guard" has a second space, and the empty and null names must answer None.
    const Case cases[] = {
        {"Sleep", Mission::Sleep},
        {"area guard", Mission::AreaGuard},
        {"AREA GUARD", Mission::AreaGuard},
        {"Timed Hunt", Mission::TimedHunt},
        {"missile", Mission::Missile},
        {"Guardx", Mission::None},
        {"Guar", Mission::None},
        {"", Mission::None},
        {nullptr, Mission::None},
        {"Area  Guard", Mission::None},
        {"Rescue", Mission::Rescue},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissionFromName(c.name), c.expected) << (c.name != nullptr ? c.name : "null");
    }
    // Going from id to name and back also proves the names distinct: if two ids shared one, the
    // lookup would return the same mission for both and one check would fail.
    for (int id = 0; id < kMissionCount; ++id) {
        EXPECT_EQ(MissionFromName(MissionName(static_cast<Mission>(id))), static_cast<Mission>(id));
    }
    EXPECT_EQ(MissionName(Mission::None), nullptr);
    EXPECT_STREQ(MissionName(Mission::Sticky), "Sticky");
}

TEST_F(MissionTest, RecordOfTheMissionLevel) {
    RecordingMissions object(&type_);
    object.coord = 0x01020304;
    object.flags = ObjectFlag::kOffMap;
    object.strength = 300;
    object.SetMission(Mission::Hunt);
    object.queued_mission = Mission::Attack;
    object.mission_status = 2;
    // The four bytes differ from each other, so a wrong byte order would show in the record.
    object.mission_timer = {0x11223344, -1};
    // The pointer fields are encoded before the record is written. The copy below is not decoded,
    // and only its plain fields are compared.
    object.EncodePointers();
    uint8_t record[kMissionObjectRecordSize];
    RecordWriter writer(record, sizeof record);
    WriteRecordOf(writer, object);
    EXPECT_EQ(writer.Position(), kMissionObjectRecordSize);
    // Numbers are stored low byte first: strength 300 is 0x012C and becomes 2C 01. None is stored
    // as FF, and the duration -1 as four FF bytes. The rows of 9, 11, 4 and 8 bytes make 32.
    const std::vector<uint8_t> expected = {
        0x04, 0x03, 0x02, 0x01, 0x01, 0,    0,    0,    0,              // entity
        0x08, 0,    0,    0,    0,    0,    0,    0,    0, 0x2C, 0x01,  // flags, next, trigger, strength
        13,   0xFF, 1,    2,                                            // mission, suspended, queued, status
        0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF,
    };
    EXPECT_EQ(std::vector<uint8_t>(record, record + sizeof record), expected);

    RecordingMissions copy(&type_);
    RecordReader reader(record, sizeof record);
    ReadRecordInto(reader, copy);
    EXPECT_EQ(copy.mission, Mission::Hunt);
    EXPECT_EQ(copy.suspended_mission, Mission::None);
    EXPECT_EQ(copy.queued_mission, Mission::Attack);
    EXPECT_EQ(copy.mission_status, 2);
    EXPECT_EQ(copy.mission_timer.start, 0x11223344);
    EXPECT_EQ(copy.mission_timer.duration, -1);
    EXPECT_EQ(copy.strength, 300);
}

}  // namespace
