/*
 * Hands single hand-built events to ExecuteEvent and checks what they do to the world. A fixture
 * fills a fake world with a few objects of two sides; its Run helper builds an event, stamps it
 * with a side, executes it and returns the calls the fake recorded as text, so a comparison checks
 * the calls, their arguments and their order together. An empty log means that the event was
 * ignored. Events that act on globals or the front end are checked there instead. Changes to the
 * fake's objects and to the globals last from one Run to the next within a test, so the order of
 * the steps matters.
 */
#include "world/event_execute.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/front_end_entry.h"
#include "world/game_session.h"
#include "world/lockstep.h"
#include "world/world_text.h"
#include "world_fakes.h"

namespace {

using Log = std::vector<std::string>;

// The top hex digit tells the kind of target (1 cell, 2 unit, 3 infantry, 4 building) and the rest
// is the index. The fake logs targets in decimal, so the expected texts below show kUnit as 8197,
// kInfantry as 12290, kBuilding as 16385, kEnemy as 8199 and kCell as 4096 + 300 = 4396.
constexpr Target kUnit = 0x2005;      // a unit of side 1
constexpr Target kInfantry = 0x3002;  // infantry of side 1
constexpr Target kBuilding = 0x4001;  // a building of side 1
constexpr Target kForeign = 0x4009;   // a building of side 2
constexpr Target kEnemy = 0x2007;     // a unit of side 2
constexpr Target kCell = 0x1000 | 300;

class ExecuteEventTest : public testing::Test {
  protected:
    void SetUp() override {
        // The reset comes first so that it cannot undo the fake world and the player's side set
        // after it. The player is side 1, the same side that Run stamps by default, so events
        // count as the player's own unless a test says otherwise.
        ResetWorldState();
        SetEventWorld(&world);
        PlayerHouseIndex = 1;
        world.objects[kUnit] = {ObjectKind::Unit, 1};
        world.objects[kInfantry] = {ObjectKind::Infantry, 1};
        world.objects[kBuilding] = {ObjectKind::Building, 1};
        world.objects[kForeign] = {ObjectKind::Building, 2};
        world.objects[kEnemy] = {ObjectKind::Unit, 2};
    }
    void TearDown() override { ResetWorldState(); }

    // Executes an event of side 1 built by `fill` and answers the calls it made.
    template <typename Fill>
    Log Run(Fill fill, int house = 1) {
        // Clearing the log makes the answer hold this event's calls alone. The side is stamped
        // after `fill`, so the one passed in stands whatever `fill` wrote; the frame is 0 because
        // ExecuteEvent is called directly here, with no queue to wait in.
        world.log.clear();
        GameEvent event;
        fill(event);
        event.SetFrameAndHouse(0, static_cast<uint8_t>(house));
        ExecuteEvent(event);
        return world.log;
    }
    Log Mega(Target object, int mission, Target attack, Target destination) {
        return Run([&](GameEvent& e) {
            MakeMegaMissionEvent(e, object, static_cast<uint8_t>(mission), attack, destination);
        });
    }

    FakeEventWorld world;
};

TEST_F(ExecuteEventTest, MegaMissionRunsItsStepsInOrder) {
    world.objects[kInfantry].in_team = true;
    // The object is freed from its old ties, radio contact and team, before it gets new orders.
    // The flash goes to the attack target, 8199, and not to the object that is ordered.
    EXPECT_EQ(Mega(kInfantry, 3, kEnemy, kCell),
              (Log{"EndRadioContact 12290", "RemoveFromTeam 12290", "Flash 8199 7", "AssignMission 12290 3",
                   "AssignTarget 12290 8199", "AssignDestination 12290 4396"}));
    // Tethered: the radio contact stays. No attack target: the destination is the aimed object.
    world.objects[kUnit].tethered = true;
    // RemoveFromTeam is missing because this unit is in no team. The empty attack target is still
    // assigned, as 0, which replaces any earlier target.
    EXPECT_EQ(Mega(kUnit, 1, 0, kEnemy), (Log{"Flash 8199 7", "AssignMission 8197 1", "AssignTarget 8197 0",
                                              "AssignDestination 8197 8199"}));
}

TEST_F(ExecuteEventTest, MegaMissionFlashesOnlyForTheOrderingSideAndItsAllies) {
    world.objects[kUnit].player_allied = false;
    Log log = Mega(kUnit, 3, kEnemy, 0);
    // Four calls are left without the flash: the end of the radio contact, the mission, the target
    // and the destination. With the flash there would be five, and it would stand at index 1,
    // where the next check looks for it.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "EndRadioContact 8197");
    SpecialOptions = kSpecialShowAllOrders;
    EXPECT_EQ(Mega(kUnit, 3, kEnemy, 0)[1], "Flash 8199 7");
    // A cell target has nothing to flash.
    SpecialOptions = 0;
    world.objects[kUnit].player_allied = true;
    EXPECT_EQ(Mega(kUnit, 3, kCell, 0).size(), 4u);
}

TEST_F(ExecuteEventTest, AreaGuardMakesTheTargetTheGuardSpotOfMobileObjectsOnly) {
    // For the unit the attack cell 4396 becomes both home and destination, and the target is
    // cleared to 0. The building, given the same order, keeps the cell as its target, gets no home
    // and has 0 as its destination.
    EXPECT_EQ(Mega(kUnit, kMissionAreaGuard, kCell, 0),
              (Log{"EndRadioContact 8197", "AssignMission 8197 9", "SetHome 8197 4396", "AssignTarget 8197 0",
                   "AssignDestination 8197 4396"}));
    EXPECT_EQ(Mega(kBuilding, kMissionAreaGuard, kCell, 0),
              (Log{"EndRadioContact 16385", "AssignMission 16385 9", "AssignTarget 16385 4396",
                   "AssignDestination 16385 0"}));
}

TEST_F(ExecuteEventTest, OrdersToGoneForeignOrDamagedTargetsDoNothing) {
    // The same order with the same unit works in the tests above, so only the `live` flag can stop
    // it here. It is set back at once because the later cases need kUnit alive: otherwise they
    // would be empty for the wrong reason.
    world.objects[kUnit].live = false;  // destroyed after the order was given
    EXPECT_TRUE(Mega(kUnit, 3, kEnemy, 0).empty());
    world.objects[kUnit].live = true;
    EXPECT_TRUE(Mega(kEnemy, 3, kUnit, 0).empty());  // another side's unit
    EXPECT_TRUE(Mega(0x2077, 3, 0, 0).empty());      // no such object
    EXPECT_TRUE(Mega(kUnit, 22, 0, 0).empty());      // no such mission
    // One bad target voids the whole order: the unit is not even given its mission, and its radio
    // contact stays.
    EXPECT_TRUE(Mega(kUnit, 3, 0x2099, 0).empty());  // a target that does not resolve
    EXPECT_TRUE(Run([](GameEvent& e) { MakeMegaMissionEvent(e, kUnit, 3, 0, 0); }, 12)
                    .empty());  // side past the pool
    EXPECT_TRUE(
        Run([](GameEvent& e) { MakeMegaMissionEvent(e, kUnit, 3, 0, 0); }, 5).empty());  // no such side
    // Repair and Primary do work on kBuilding, which is of the same kind, so for these two the
    // owner alone makes the difference.
    for (EventType type : {EventType::Idle, EventType::Scatter, EventType::Repair, EventType::Primary}) {
        SCOPED_TRACE(EventTypeNames[static_cast<int>(type)]);
        EXPECT_TRUE(Run([&](GameEvent& e) { MakeTargetEvent(e, type, kForeign); }).empty());
    }
}

TEST_F(ExecuteEventTest, TargetOrdersOnOwnObjects) {
    struct Case {
        EventType type;
        Target target;
        Log expected;
    };
    // Sell takes two paths: a building goes to ToggleSell, while a cell target sells the wall
    // there, logged as the side and the bare cell number 300 instead of the target 4396. Primary
    // is ignored for a unit even though its own side asks.
    const Case cases[] = {
        {EventType::Idle, kUnit, {"AssignDestination 8197 0", "AssignTarget 8197 0", "EnterIdleMode 8197"}},
        {EventType::Scatter, kInfantry, {"Scatter 12290"}},
        {EventType::Repair, kBuilding, {"ToggleRepair 16385"}},
        {EventType::Primary, kBuilding, {"TogglePrimary 16385"}},
        {EventType::Primary, kUnit, {}},
        {EventType::Sell, kBuilding, {"ToggleSell 16385"}},
        {EventType::Sell, kForeign, {}},
        {EventType::Sell, kCell, {"SellWallAt 1 300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(EventTypeNames[static_cast<int>(c.type)]) + " " + std::to_string(c.target));
        EXPECT_EQ(Run([&](GameEvent& e) { MakeTargetEvent(e, c.type, c.target); }), c.expected);
    }
    // Idle and scatter leave objects off the map and tethered objects alone.
    world.objects[kUnit].off_map = true;
    // Scatter is tried on the unit off the map and Idle on the tethered one. `off_map` is cleared
    // in between so that the tether alone explains the second empty log.
    EXPECT_TRUE(Run([](GameEvent& e) { MakeTargetEvent(e, EventType::Scatter, kUnit); }).empty());
    world.objects[kUnit].off_map = false;
    world.objects[kUnit].tethered = true;
    EXPECT_TRUE(Run([](GameEvent& e) { MakeTargetEvent(e, EventType::Idle, kUnit); }).empty());
}

TEST_F(ExecuteEventTest, SideAndProductionEventsCheckTheirFields) {
    struct Case {
        const char* name;
        void (*fill)(GameEvent&);
        Log expected;
    };
    // Kind events take the kind first and then the cell or type, but the fake logs side, cell or
    // type, then kind: Place with 7 and 40 would read "1 40 7". Place uses the low 16 bits of its
    // cell, so 0x77770FFF becomes 0x0FFF = 4095, the last cell of a 64 × 64 map, while 4096 is
    // refused and -1 passes as no cell. The other pairs mark limits too: type 19 of kind 5 is
    // accepted and 20 refused, game speed 7 accepted and 8 refused.
    const Case cases[] = {
        {"ally", [](GameEvent& e) { MakeValueEvent(e, EventType::Ally, 2); }, {"FormAlliance 1 2"}},
        {"ally past the pool", [](GameEvent& e) { MakeValueEvent(e, EventType::Ally, 12); }, {}},
        {"ally negative", [](GameEvent& e) { MakeValueEvent(e, EventType::Ally, -1); }, {}},
        {"destruct", [](GameEvent& e) { MakeEvent(e, EventType::Destruct); }, {"ScheduleHouseDestruction 1"}},
        {"place",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Place, 7, 0x77770FFF); },
         {"PlaceFinishedObject 1 4095 7"}},
        {"place at no cell",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Place, 3, -1); },
         {"PlaceFinishedObject 1 -1 3"}},
        {"place off the map", [](GameEvent& e) { MakeKindEvent(e, EventType::Place, 7, 4096); }, {}},
        {"place by the type's kind",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Place, 2, 40); },
         {"PlaceFinishedObject 1 40 2"}},
        {"place bad kind", [](GameEvent& e) { MakeKindEvent(e, EventType::Place, 9, 40); }, {}},
        {"produce",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Produce, 5, 19); },
         {"StartProduction 1 19 5"}},
        {"produce past the types", [](GameEvent& e) { MakeKindEvent(e, EventType::Produce, 5, 20); }, {}},
        {"produce building",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Produce, 7, 29); },
         {"StartProduction 1 29 7"}},
        {"suspend", [](GameEvent& e) { MakeKindEvent(e, EventType::Suspend, 1, 0); }, {"HoldProduction 1 1"}},
        {"abandon",
         [](GameEvent& e) { MakeKindEvent(e, EventType::Abandon, 3, 0); },
         {"CancelProduction 1 3"}},
        {"abandon bad kind", [](GameEvent& e) { MakeKindEvent(e, EventType::Abandon, 9, 0); }, {}},
        {"special weapon",
         [](GameEvent& e) { MakeSpecialPlaceEvent(e, EventType::SpecialPlace, 2, 100); },
         {"FireSpecialWeapon 1 100 2"}},
        {"special weapon 4",
         [](GameEvent& e) { MakeSpecialPlaceEvent(e, EventType::SpecialPlace, 4, 100); },
         {}},
        {"special weapon off the map",
         [](GameEvent& e) { MakeSpecialPlaceEvent(e, EventType::SpecialPlace, 1, 0xF000); },
         {}},
        {"game speed", [](GameEvent& e) { MakeValueEvent(e, EventType::GameSpeed, 7); }, {"SetGameSpeed 7"}},
        {"game speed 8", [](GameEvent& e) { MakeValueEvent(e, EventType::GameSpeed, 8); }, {}},
        {"deploy", [](GameEvent& e) { MakeEvent(e, EventType::Deploy); }, {}},
        {"a type past the list", [](GameEvent& e) { MakeEvent(e, static_cast<EventType>(40)); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.fill), c.expected);
    }
    // The Ally event is a toggle: the event that formed the alliance in the table breaks it once
    // the two sides are allied.
    world.allied[{1, 2}] = true;
    EXPECT_EQ(Run([](GameEvent& e) { MakeValueEvent(e, EventType::Ally, 2); }), Log{"BreakAlliance 1 2"});
}

TEST_F(ExecuteEventTest, AnimationsFromOtherSidesAreHiddenUnlessAllOrdersShow) {
    // The player's side 1 has HouseType 5 in the fake.
    EXPECT_EQ(Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 5, 0x01000200); }),
              Log{"CreateAnim 71 16777728"});
    // 255 names no house in particular, so the animation is shown to everyone. House 6 differs
    // from the player's 5, so its animation is still created, but hidden.
    EXPECT_EQ(Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 255, 7); }), Log{"CreateAnim 71 7"});
    EXPECT_EQ(Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 6, 7); }), Log{"CreateHiddenAnim 71 7"});
    SpecialOptions = kSpecialShowAllOrders;
    EXPECT_EQ(Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 6, 7); }), Log{"CreateAnim 71 7"});
    // Animation type 80 is out of range. The next two coordinates each hold 0x4000 in one half,
    // first in y (the high half) and then in x, so both halves must be checked.
    EXPECT_TRUE(Run([](GameEvent& e) { MakeAnimationEvent(e, 80, 255, 7); }).empty());
    EXPECT_TRUE(
        Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 255, 0x40000080); }).empty());  // off the map
    EXPECT_TRUE(Run([](GameEvent& e) { MakeAnimationEvent(e, 71, 255, 0x00804000); }).empty());
}

// A global, because RecordMessage is installed as a plain function and has no fixture to write to.
// The test that uses it must clear it first.
std::vector<std::string> Messages;
void RecordMessage(const char* text, int32_t color, int32_t style, int32_t ticks) {
    Messages.push_back(std::string(text) + "|" + std::to_string(color) + "|" + std::to_string(style) + "|" +
                       std::to_string(ticks));
}

TEST_F(ExecuteEventTest, GameWideEvents) {
    Messages.clear();
    SetFrontEndEntry(&FrontEndServices::add_message, RecordMessage);
    SetFrontEndEntry(&FrontEndServices::text, [](int32_t n) {
        return n == kSpecialOptionsText ? "%s changed the options %x %d%%" : "";
    });
    Run([](GameEvent& e) { MakeSpecialEvent(e, 0x00000600); });
    EXPECT_EQ(SpecialOptions, 0x600u);
    // Only %s and %d are substituted; other directives stand as they are.
    EXPECT_EQ(Messages, std::vector<std::string>{"Blue changed the options %x %|11|16454|1200"});

    Run([](GameEvent& e) { MakeEvent(e, EventType::Options); });
    EXPECT_EQ(DialogRequest, 1);

    GameEvent lead;
    // Byte 12 of the event carries the new value, which goes straight into FrameLead.
    MakeEvent(lead, EventType::ResponseTime).PutU8(12, 9);
    ExecuteEvent(lead);
    EXPECT_EQ(FrameLead, 9);

    // Set to true first, so that the false checked below must come from the event.
    GameRunning = true;
    EXPECT_EQ(Run([](GameEvent& e) { MakeEvent(e, EventType::Exit); }), Log{"PlayExitSpeech"});
    EXPECT_FALSE(GameRunning);
}

TEST(FormatDataText, SubstitutesOnlyStringsAndNumbers) {
    char out[32];
    const char* strings[] = {"Ann", "hi"};
    const int32_t numbers[] = {-45};
    // The strings and numbers are used up in order: the last %s and %d find none left and print
    // nothing, while %n and %p are copied as text and take no argument.
    FormatDataText(out, sizeof out, "%s: %s %d %n %p %s%d", strings, 2, numbers, 1);
    EXPECT_STREQ(out, "Ann: hi -45 %n %p ");
    FormatDataText(out, 8, "%s%s%s", strings, 2, nullptr, 0);
    EXPECT_STREQ(out, "Annhi");
    // The size includes the closing zero, so 4 bytes hold "abc".
    FormatDataText(out, 4, "abcdef", nullptr, 0, nullptr, 0);
    EXPECT_STREQ(out, "abc");
}

}  // namespace
