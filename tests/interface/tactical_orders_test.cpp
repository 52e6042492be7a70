#include <gtest/gtest.h>

#include "tests/interface/battle_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/search_path.h"
#include "interface/cursor_layer.h"
#include "interface/tactical_map.h"
#include "interface/widget.h"
#include "objects/building.h"
#include "objects/building_type.h"
#include "objects/combat_object.h"
#include "objects/factory.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "objects/mission_id.h"
#include "objects/mobile_object.h"
#include "objects/target.h"
#include "objects/unit.h"
#include "objects/unit_type.h"
#include "platform/disc.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/cell.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_check.h"
#include "world/game_state.h"
#include "world/game_world.h"
#include "world/house.h"
#include "world/overlay.h"
#include "world/placement_cursor.h"

namespace {

TEST(MouseActionCursors, EveryActionHasItsCursorSeenAndUnseen) {
    struct Row {
        int32_t action;
        int32_t seen;
        int32_t unseen;
    };
    const Row rows[] = {{0, 0, 0},    {1, 18, 18},  {2, 17, 18},  {3, 19, 18},  {4, 20, 18},  {5, 22, 18},
                        {6, 22, 18},  {7, 21, 18},  {8, 21, 18},  {9, 19, 18},  {10, 25, 26}, {11, 23, 27},
                        {12, 24, 27}, {13, 27, 27}, {14, 26, 26}, {15, 32, 18}, {16, 29, 29}, {17, 30, 30},
                        {18, 31, 31}, {19, 33, 33}, {20, 0, 18},  {77, 0, 18}};
    for (const Row& row : rows) {
        EXPECT_EQ(MouseActionCursor(row.action, false, false), row.seen) << row.action;
        EXPECT_EQ(MouseActionCursor(row.action, true, false), row.unseen) << row.action;
        EXPECT_EQ(MouseActionCursor(row.action, false, true), row.seen) << row.action;
    }
    // An aircraft that may not fly there shows so even over the unseen.
    EXPECT_EQ(MouseActionCursor(MouseAction::kNoMove, true, true), 17);
    EXPECT_EQ(MouseActionCursor(MouseAction::kMove, true, true), 18);
}

TEST_F(TacticalOrders, TheActionUnderTheMouseAndItsCursorAndHelp) {
    const std::vector<GameObject*> tanks = Objects(ObjectKind::Unit, true);
    const std::vector<GameObject*> enemies = Objects(ObjectKind::Unit, false);
    const std::vector<GameObject*> bases = Objects(ObjectKind::Building, true);
    const std::vector<GameObject*> enemy_bases = Objects(ObjectKind::Building, false);
    ASSERT_FALSE(tanks.empty());
    ASSERT_FALSE(enemies.empty());
    ASSERT_FALSE(bases.empty());
    ASSERT_FALSE(enemy_bases.empty());
    GameObject* tank = tanks[0];
    const CellNumber open = static_cast<CellNumber>(30 * 64 + 24);  // open ground between the bases

    // Nothing selected: an object of a selectable type is selected, nothing else does anything.
    EXPECT_EQ(Map().ChooseMouseAction(CoordToCell(tank->coord), tank), MouseAction::kSelect);
    EXPECT_EQ(Map().ChooseMouseAction(open, nullptr), MouseAction::kNone);
    // With a tank selected, the tank decides.
    ASSERT_TRUE(tank->Select(VoiceReply::Spoken));
    EXPECT_EQ(Map().ChooseMouseAction(open, nullptr), MouseAction::kMove);
    EXPECT_EQ(Map().ChooseMouseAction(CoordToCell(enemies[0]->coord), enemies[0]), MouseAction::kAttack);
    EXPECT_EQ(Map().ChooseMouseAction(CoordToCell(enemy_bases[0]->coord), enemy_bases[0]),
              MouseAction::kAttack);
    // The special weapons replace whatever the selection would do; a pending placement replaces all.
    for (int32_t weapon = 1; weapon <= 3; ++weapon) {
        Map().SetTargetingMode(weapon);
        EXPECT_EQ(Map().ChooseMouseAction(open, nullptr), MouseAction::kSpecialWeapon1 + weapon - 1);
    }
    Map().SetTargetingMode(0);

    // The help: the player's own by name in the allied colour, the enemy's by what it is.
    struct Help {
        const GameObject* object;
        bool unseen;
        int32_t text;
        int32_t colour;
    };
    const Help helps[] = {
        {tank, false, tank->FullName(), 3},
        {bases[0], false, bases[0]->FullName(), 3},
        {enemies[0], false, 82, 6},
        {enemy_bases[0], false, 83, 6},
        {nullptr, true, 181, 5},
        {nullptr, false, 0, 0},
    };
    for (const Help& help : helps) {
        int32_t colour = -1;
        EXPECT_EQ(MouseHelpText(help.unseen, help.object, colour), help.text);
        EXPECT_EQ(colour, help.colour);
    }

    // Hovering sets the cursor of the action, from the unseen column over the shroud.
    LookAt(static_cast<CellNumber>(26 * 64 + 14));
    int32_t x = 0;
    int32_t y = 0;
    ScreenOf(Centre(open), x, y);
    Map().HandleViewMouse(kInputLeftUp, x, y, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 18);
    RevealWholeMap = false;
    Map().CellAt(open).flags &= static_cast<uint8_t>(~kCellVisible);
    Map().HandleViewMouse(kInputLeftUp, x, y, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 18) << "the move over the shroud";
    Map().SetTargetingMode(2);
    Map().HandleViewMouse(kInputLeftUp, x, y, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 30);
    // Above the view (the tab bar's rows) the tactical map has no say.
    Map().HandleViewMouse(kInputLeftUp, 100, 2, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 30);
}

TEST_F(TacticalOrders, ReleasesBecomeTheirExactEvents) {
    const std::vector<GameObject*> tanks = Objects(ObjectKind::Unit, true);
    const std::vector<GameObject*> bases = Objects(ObjectKind::Building, true);
    ASSERT_GE(tanks.size(), 2u);
    LookAt(static_cast<CellNumber>(30 * 64 + 10));
    const CellNumber open = static_cast<CellNumber>(33 * 64 + 20);
    GameEvent expected;
    const CellNumber own_wall = static_cast<CellNumber>(38 * 64 + 14);
    const CellNumber other_wall = static_cast<CellNumber>(38 * 64 + 16);

    // A move: each selected object's own order, as MEGAMISSION events in the selection's order.
    ASSERT_TRUE(tanks[0]->Select(VoiceReply::Spoken));
    ASSERT_TRUE(tanks[1]->Select(VoiceReply::Spoken));
    Sounds.clear();
    ClickOn(Centre(open));
    std::vector<GameEvent> moves(2);
    for (int32_t i = 0; i < 2; ++i) {
        MakeMegaMissionEvent(moves[static_cast<size_t>(i)],
                             SelectedList[static_cast<uint32_t>(i)]->AsTarget(),
                             static_cast<uint8_t>(Mission::Move), 0, CellToTarget(open));
    }
    ExpectQueued(moves, "move");
    EXPECT_EQ(Voices(), 1) << "only the first answers";
    OutgoingEventList.Reset();
    UnselectAll();

    // The special weapons at the cell.
    for (int32_t weapon = 1; weapon <= 3; ++weapon) {
        Map().SetTargetingMode(weapon);
        ClickOn(Centre(open));
        ExpectQueued(
            {MakeSpecialPlaceEvent(expected, EventType::SpecialPlace, weapon, static_cast<uint16_t>(open))},
            "weapon " + std::to_string(weapon));
        OutgoingEventList.Reset();
    }
    Map().SetTargetingMode(0);

    // Repair of a damaged building of the player's.
    LookAt(static_cast<CellNumber>(36 * 64 + 8));
    GameObject* building = nullptr;
    for (GameObject* candidate : bases) {
        int32_t x = 0, y = 0;
        if (Map().CoordToPixel(candidate->CenterCoord(), x, y) && x >= 0 && y >= 0 && x < 300 && y < 180)
            building = candidate;
    }
    ASSERT_NE(building, nullptr);
    building->strength = 100;
    Map().SetRepairMode(1);
    ASSERT_NE(Map().TacticalFlags() & TacticalMapBase::kRepairMode, 0);
    ClickOn(building->CenterCoord());
    expected = GameEvent();
    ExpectQueued({MakeTargetEvent(expected, EventType::Repair, building->AsTarget())}, "repair");
    OutgoingEventList.Reset();

    // Sell mode: a building, the player's own wall by its cell, another side's wall not at all.
    Map().SetSellMode(1);
    ASSERT_EQ(Map().TacticalFlags() & TacticalMapBase::kRepairMode, 0) << "one mode at a time";
    ClickOn(building->CenterCoord());
    expected = GameEvent();
    ExpectQueued({MakeTargetEvent(expected, EventType::Sell, building->AsTarget())}, "sell");
    OutgoingEventList.Reset();
    const int8_t wall = OverlayTypeFromName("SBAG");
    ASSERT_GE(wall, 0);
    Map().CellAt(own_wall).overlay = wall;
    Map().CellAt(own_wall).owner = LocalPlayerHouse();
    Map().CellAt(other_wall).overlay = wall;
    Map().CellAt(other_wall).owner = HouseIdOf(IndexOf(LocalPlayerHouse()) + 1);
    EXPECT_EQ(Map().ChooseMouseAction(own_wall, nullptr), MouseAction::kSell);
    EXPECT_EQ(Map().ChooseMouseAction(other_wall, nullptr), MouseAction::kNoSell);
    ClickOn(Centre(own_wall));
    expected = GameEvent();
    ExpectQueued({MakeTargetEvent(expected, EventType::Sell, static_cast<uint16_t>(own_wall | 0x1000))},
                 "wall");
    OutgoingEventList.Reset();
    ClickOn(Centre(other_wall));
    ExpectQueued({}, "another side's wall");
    int32_t x = 0;
    int32_t y = 0;
    ScreenOf(Centre(other_wall), x, y);
    Map().HandleViewMouse(kInputLeftUp, x, y, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 27);
    // A right press leaves the mode; the next one unselects.
    Map().HandleViewMouse(kInputRightPress, x, y, false);
    EXPECT_EQ(Map().TacticalFlags() & TacticalMapBase::kSellMode, 0);
}

TEST_F(TacticalOrders, TheHarvesterHarvestsTheMineralAndEntersTheRefinery) {
    GameObject* harvester = nullptr;
    for (GameObject* unit : Objects(ObjectKind::Unit, true)) {
        if (static_cast<CombatObject*>(unit)->CombatTypeOf()->id == UnitTypeFromName("HARV"))
            harvester = unit;
    }
    GameObject* refinery = nullptr;
    for (GameObject* building : Objects(ObjectKind::Building, true)) {
        if (static_cast<Building*>(building)->CombatTypeOf()->id == BuildingTypeFromName("PROC"))
            refinery = building;
    }
    ASSERT_NE(harvester, nullptr);
    ASSERT_NE(refinery, nullptr);
    ASSERT_TRUE(harvester->Select(VoiceReply::Spoken));
    Sounds.clear();
    // The rich field between the bases.
    const CellNumber mineral = static_cast<CellNumber>(19 * 64 + 30);
    LookAt(static_cast<CellNumber>(15 * 64 + 22));
    EXPECT_EQ(Map().ChooseMouseAction(mineral, nullptr), MouseAction::kHarvest);
    ClickOn(Centre(mineral));
    GameEvent expected;
    ExpectQueued({MakeMegaMissionEvent(expected, harvester->AsTarget(),
                                       static_cast<uint8_t>(Mission::Harvest), 0, CellToTarget(mineral))},
                 "harvest");
    OutgoingEventList.Reset();
    LookAt(static_cast<CellNumber>(38 * 64 + 14));
    EXPECT_EQ(Map().ChooseMouseAction(CoordToCell(refinery->CenterCoord()), refinery), MouseAction::kEnter);
    int32_t x = 0;
    int32_t y = 0;
    ScreenOf(refinery->CenterCoord(), x, y);
    Map().HandleViewMouse(kInputLeftUp, x, y, false);
    EXPECT_EQ(MapDisplay().CursorShape(), 19);
    Click(x, y);
    expected = GameEvent();
    ExpectQueued({MakeMegaMissionEvent(expected, harvester->AsTarget(), static_cast<uint8_t>(Mission::Enter),
                                       0, refinery->AsTarget())},
                 "enter");
}

TEST_F(TacticalOrders, APlacementIsPlacedWhereTheCursorShowsItOrRefusedAloud) {
    const std::vector<GameObject*> bases = Objects(ObjectKind::Building, true);
    GameObject* yard = nullptr;
    for (GameObject* building : bases) {
        if (static_cast<const Building*>(building)->CombatTypeOf()->id == BuildingTypeFromName("FACT"))
            yard = building;
    }
    ASSERT_NE(yard, nullptr);
    const CombatType* plant = BuildingTypeAt(BuildingTypeFromName("NUKE"));
    ASSERT_NE(plant, nullptr);
    GameObject* product = plant->CreateObject(LocalPlayerHouse());
    ASSERT_NE(product, nullptr);
    LookAt(static_cast<CellNumber>(34 * 64 + 8));
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    Map().Draw(true);
    const std::vector<uint8_t> bare(HiddenPage.Offset(), HiddenPage.Offset() + HiddenPage.Pitch() * 200);
    ASSERT_TRUE(BeginPlacementCursor(Map().Placement(), PlayerHouse, product, yard));
    // Next to the yard the plant may stand.
    const CellNumber near = static_cast<CellNumber>(CoordToCell(yard->coord) - 2 * 64 + 1);
    // The footprint is drawn over the ground where the plant would stand.
    Map().HandleViewMouse(kInputLeftUp, 100, 100, false);
    Map().Draw(true);
    std::vector<uint8_t> marked(HiddenPage.Offset(), HiddenPage.Offset() + HiddenPage.Pitch() * 200);
    ClickOn(Centre(near));
    ASSERT_TRUE(Map().Placement().PlacementAllowed());
    GameEvent expected;
    const int32_t at = Map().Placement().PlacementCell() + Map().Placement().PlacementOffset();
    EXPECT_EQ(at, near + Map().Placement().PlacementOffset());
    ExpectQueued({MakeKindEvent(expected, EventType::Place, 7, at)}, "place");
    OutgoingEventList.Reset();
    // Far from the base it may not: the speech says so and nothing is sent.
    const CellNumber far = static_cast<CellNumber>(35 * 64 + 20);
    Sounds.clear();
    ClickOn(Centre(far));
    EXPECT_FALSE(Map().Placement().PlacementAllowed());
    ExpectQueued({}, "refused");
    ASSERT_EQ(Sounds.size(), 1u);
    EXPECT_EQ(Sounds[0].kind, GameSoundKind::Speech);
    EXPECT_EQ(Sounds[0].id, 6);
    // A right press ends only the placement, and its squares go.
    Map().HandleViewMouse(kInputRightPress, 100, 100, false);
    EXPECT_EQ(PendingPlacement, nullptr);
    // The help the refusal left under the pointer is not the placement's.
    MapDisplay().HideHelp();
    Map().Draw(true);
    std::vector<uint8_t> plain(HiddenPage.Offset(), HiddenPage.Offset() + HiddenPage.Pitch() * 200);
    RestoreDrawSurface(previous);
    EXPECT_NE(marked, bare);
    EXPECT_EQ(plain, bare);
    delete product;
}

TEST_F(TacticalOrders, ADragOfFourPixelsIsAClickAndFiveDrawTheBand) {
    LookAt(static_cast<CellNumber>(33 * 64 + 10));
    const std::vector<GameObject*> units = Objects(ObjectKind::Unit, true);
    ASSERT_GE(units.size(), 2u);
    int32_t x = 0;
    int32_t y = 0;
    ScreenOf(units[0]->CenterCoord(), x, y);
    // Four pixels: the release is a click on the unit under the mouse.
    Map().HandleViewMouse(kInputLeftPress, x, y, false);
    Map().HandleViewMouse(kInputLeftHeld, x + 4, y + 4, false);
    EXPECT_EQ(Map().TacticalFlags() & TacticalMapBase::kBandShown, 0);
    Map().HandleViewMouse(kInputLeftRelease, x, y, false);
    ASSERT_EQ(SelectedList.Count(), 1);
    EXPECT_EQ(SelectedList[0], units[0]);
    UnselectAll();
    // Five: a band from the top-left of the view over everything in it.
    Sounds.clear();
    const int32_t left = Map().ViewX() + 1;
    const int32_t top = Map().ViewY() + 1;
    Map().HandleViewMouse(kInputLeftPress, left, top, false);
    Map().HandleViewMouse(kInputLeftHeld, left + 5, top, false);
    EXPECT_NE(Map().TacticalFlags() & TacticalMapBase::kBandShown, 0);
    Map().HandleViewMouse(kInputLeftHeld, 318, 198, false);
    Map().HandleViewMouse(kInputLeftRelease, 318, 198, false);
    EXPECT_EQ(Map().TacticalFlags() & (TacticalMapBase::kBandShown | TacticalMapBase::kBandPending), 0);
    // Only the player's objects of the ground layer other than buildings, every one of them in the band.
    int32_t expected = 0;
    const DisplayLayer& ground = DisplayLayers[0];
    for (int32_t i = 0; i < ground.Count(); ++i) {
        const GameObject* object = ground[static_cast<uint32_t>(i)];
        int32_t px = 0, py = 0;
        const bool inside = Map().CoordToPixel(object->CenterCoord(), px, py) && px >= 1 && py >= 1 &&
                            px <= 318 - Map().ViewX() && py <= 198 - Map().ViewY();
        const bool wanted = inside && object->Owner() == LocalPlayerHouse() &&
                            object->Kind() != ObjectKind::Building &&
                            object->TypeOf()->HasFlag(ObjectTypeFlag::kSelectable);
        EXPECT_EQ(object->IsSelected(), wanted)
            << static_cast<int>(object->Kind()) << " at " << px << "," << py;
        expected += wanted ? 1 : 0;
    }
    EXPECT_GE(expected, 3);
    EXPECT_EQ(SelectedList.Count(), expected);
    EXPECT_EQ(Voices(), 1) << "only the first speaks";
}

TEST_F(TacticalOrders, TheFootprintLeavesNoMarkBehindAndStaysInTheView) {
    static const int16_t kThreeByTwo[] = {0, 1, 2, 64, 65, 66, kCellListEnd};
    LookAt(static_cast<CellNumber>(20 * 64 + 10));
    Map().SetPlacementShape(kThreeByTwo);
    EXPECT_EQ(Map().Placement().PlacementOffset(), -(1 * 64 + 1));
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int32_t step = 0; step < 400; ++step) {
        if (next() % 5 == 0) {
            int32_t distance = 256;
            Map().ScrollMap(static_cast<Facing>(next() % 256), distance, true);
            Map().MakePendingPositionCurrent();
        }
        const int32_t x = static_cast<int32_t>(next() % 320);
        const int32_t y = 8 + static_cast<int32_t>(next() % 192);
        Map().HandleViewMouse(kInputLeftUp, x, y, false);
        // The footprint's top-left cell keeps inside the view.
        int32_t column = 0, row = 0, width = 0, height = 0;
        Map().ViewCells(column, row, width, height);
        const int32_t corner = Map().Placement().PlacementCell() + Map().Placement().PlacementOffset();
        ASSERT_GE(corner & 63, column);
        ASSERT_LT((corner & 63) + 3, column + width + 1);
        ASSERT_GE(corner >> 6, row);
    }
    // At the view's right edge the footprint's right column is the view's last.
    int32_t column = 0, row = 0, width = 0, height = 0;
    Map().ViewCells(column, row, width, height);
    Map().SetPlacementCell(static_cast<CellNumber>((row + 2) * 64 + column + width + 5));
    const int32_t corner = Map().Placement().PlacementCell() + Map().Placement().PlacementOffset();
    EXPECT_EQ((corner & 63) + 2, column + width - 1);
    Map().SetPlacementShape(nullptr);
    for (int32_t cell = 0; cell < kMapCellCount; ++cell)
        ASSERT_EQ(Map().CellAt(static_cast<CellNumber>(cell)).flags & kCellPlacementGrid, 0) << cell;
}

}  // namespace

namespace {

// One run of the first mission for 400 frames: a band over the whole view selects the starting forces
// and a click sends them to a cell; a power plant is bought (PRODUCE) and, once finished, placed next
// to the construction yard. With `mouse` the orders come from the mouse over the view; without, the
// test queues the events the orders stand for, at the same frames. Answers the game check of every
// frame.
struct OrderedRun {
    std::vector<uint32_t> checks;
    std::vector<GameEvent> mouse_events;  // what the mouse queued, in order
    std::vector<Target> selected;
    CellNumber placed_at = -1;
};

}  // namespace

class OrdersAsEvents : public TacticalOrders {
  protected:
    static constexpr CellNumber kView = static_cast<CellNumber>(33 * 64 + 9);
    static constexpr CellNumber kGoal = static_cast<CellNumber>(36 * 64 + 20);
    static constexpr uint32_t kOrderFrame = 3;

    void Run(bool mouse, OrderedRun& run, const OrderedRun* given) {
        ScenarioMapCapture capture;
        std::string error;
        ASSERT_TRUE(capture.Start(root_, "SCG01EA", error)) << error;
        OutgoingEventList.Reset();
        UnselectAll();
        LookAt(kView);
        PlayerHouse->SetCredits(PlayerHouse->Credits() + 5000);
        GameObject* yard = nullptr;
        for (GameObject* building : Objects(ObjectKind::Building, true)) {
            if (static_cast<Building*>(building)->CombatTypeOf()->id == BuildingTypeFromName("FACT"))
                yard = building;
        }
        ASSERT_NE(yard, nullptr);
        const int32_t plant = BuildingTypeFromName("NUKE");
        // The plant with its bib, three rows high, right above the yard.
        const CellNumber beside = static_cast<CellNumber>(CoordToCell(yard->coord) - 2 * 64 + 1);
        bool placing = false;

        for (uint32_t frame = 0; frame < 400; ++frame) {
            const int32_t before = OutgoingEventList.Count();
            if (GameFrame == kOrderFrame) {
                GameEvent produce;
                QueueEvent(MakeKindEvent(produce, EventType::Produce, 7, plant));
                if (mouse) {
                    Map().HandleViewMouse(kInputLeftPress, 1, Map().ViewY() + 1, false);
                    Map().HandleViewMouse(kInputLeftHeld, 318, 198, false);
                    Map().HandleViewMouse(kInputLeftRelease, 318, 198, false);
                    for (int32_t i = 0; i < SelectedList.Count(); ++i)
                        run.selected.push_back(SelectedList[static_cast<uint32_t>(i)]->AsTarget());
                    ClickOn(Centre(kGoal));
                } else {
                    for (const Target target : given->selected) {
                        GameEvent move;
                        QueueEvent(MakeMegaMissionEvent(move, target, static_cast<uint8_t>(Mission::Move), 0,
                                                        CellToTarget(kGoal)));
                    }
                }
            }
            const int32_t slot = PlayerHouse->FactoryIndex(static_cast<int32_t>(ProductionSlot::Building));
            Factory* factory = slot >= 0 ? static_cast<Factory*>(FactoryPool.PoolElementAt(slot)) : nullptr;
            // The plant is bought at once: its factory jumps to the last stage (alike in both runs).
            if (factory != nullptr && GameFrame == kOrderFrame + 1) {
                factory->stage = kFactoryStages - 1;
                factory->countdown = 1;
            }
            if (!placing && run.placed_at == -1 && factory != nullptr && FactoryHasCompleted(*factory)) {
                // The finished plant goes to the placement cursor, as the sidebar's click puts it there.
                placing = true;
                if (mouse) {
                    ASSERT_TRUE(
                        BeginPlacementCursor(Map().Placement(), PlayerHouse, FactoryProduct(*factory), yard));
                    int32_t x = 0;
                    int32_t y = 0;
                    ScreenOf(Centre(beside), x, y);
                    Map().HandleViewMouse(kInputLeftUp, x, y, false);
                    Map().HandleViewMouse(kInputLeftRelease, x, y, false);
                    run.placed_at = static_cast<CellNumber>(Map().Placement().PlacementCell() +
                                                            Map().Placement().PlacementOffset());
                } else {
                    run.placed_at = given->placed_at;
                    GameEvent place;
                    QueueEvent(MakeKindEvent(place, EventType::Place, 7, run.placed_at));
                }
            }
            if (mouse) {
                for (int32_t i = before; i < OutgoingEventList.Count(); ++i) {
                    if (OutgoingEventList.At(i).Type() != EventType::Produce)
                        run.mouse_events.push_back(OutgoingEventList.At(i));
                }
            }
            RunGameFrame();
            ComputeAndStoreGameCheck();
            run.checks.push_back(GameCheck);
        }
        EXPECT_EQ(PendingPlacement, nullptr);
        const GameObject* standing = CellFirstOccupier(Map().CellAt(run.placed_at));
        ASSERT_NE(standing, nullptr) << "the plant stands";
        EXPECT_EQ(standing->Kind(), ObjectKind::Building);
        EXPECT_EQ(static_cast<const Building*>(standing)->CombatTypeOf()->id, plant);
    }
};

TEST_F(OrdersAsEvents, TheMouseOrdersPlayExactlyAsTheirEvents) {
    OrderedRun by_mouse;
    Run(true, by_mouse, nullptr);
    ASSERT_GE(by_mouse.selected.size(), 3u);
    ASSERT_NE(by_mouse.placed_at, -1);
    // What the mouse queued is byte for byte what the test makes of the same orders.
    std::vector<GameEvent> expected;
    for (const Target target : by_mouse.selected) {
        expected.emplace_back();
        MakeMegaMissionEvent(expected.back(), target, static_cast<uint8_t>(Mission::Move), 0,
                             CellToTarget(kGoal));
    }
    ASSERT_EQ(by_mouse.mouse_events.size(), expected.size() + 1);
    for (size_t i = 0; i < expected.size(); ++i) {
        // The same type, side and data; the stamp's frame is that of the order.
        EXPECT_EQ(by_mouse.mouse_events[i].Frame(), kOrderFrame);
        expected[i].SetFrameAndHouse(kOrderFrame, expected[i].HouseIndex());
        EXPECT_EQ(Bytes(by_mouse.mouse_events[i]), Bytes(expected[i])) << i;
    }
    EXPECT_EQ(by_mouse.mouse_events.back().Type(), EventType::Place);
    EXPECT_EQ(by_mouse.mouse_events.back().U16(kEventData + 1), by_mouse.placed_at);

    OrderedRun by_events;
    Run(false, by_events, &by_mouse);
    ASSERT_EQ(by_events.checks.size(), by_mouse.checks.size());
    for (size_t i = 0; i < by_mouse.checks.size(); ++i)
        ASSERT_EQ(by_events.checks[i], by_mouse.checks[i]) << "frame " << i;
}
