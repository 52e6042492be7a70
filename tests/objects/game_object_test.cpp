/*
 * Exercises the base behaviour of a game object: placing, marking and removing it, damage,
 * selection, detaching, drawing and its saved record, with separate checks of type flags and
 * overlap marks. The fixture builds objects in pool slots, and the log read through Calls() keeps
 * redraws, draws, detaches and kills in the order they happen, so tests often empty it just before
 * the step they check. Pool order gives the log its numbers: the first unit is 2000, the second
 * 2001, the first infantry object 3000. Half strength, where a damage result changes, is 100 for
 * the default type.
 */
#include "objects/game_object.h"
#include "core/special_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "objects/type_flag_byte.h"
#include "objects/weapons.h"
#include "tests/objects/object_fixture.h"
#include "tests/objects/real_team.h"
#include "tests/support/object_lists.h"
#include "world/cell.h"
#include "world/game_state.h"
#include "world/trigger.h"

namespace {

using Lines = std::vector<std::string>;

// Adds two pools and a second house to the base fixture. The pools are members, so each test
// starts with empty ones and numbers its objects from 0 again.
class GameObjectTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ASSERT_TRUE(units_.SetPoolCapacity(32));
        ASSERT_TRUE(infantry_.SetPoolCapacity(8));
        // Threat is checked through the eyes of a side other than the objects' owners, so a second
        // house has to exist.
        watcher_ = AllocateHouse(HouseId::kBadGuy);
        ASSERT_NE(watcher_, nullptr);
    }
    void TearDown() override {
        for (auto* pool : {&units_, &infantry_}) {
            // The objects were made by placement new, so each needs its destructor called by hand
            // before its slot is freed. Freeing takes the object off the live list, which is why
            // element 0 is the next one each time round.
            while (pool->LiveCount() > 0) {
                TestObject* object = pool->LiveObjectAt(0);
                object->~TestObject();
                pool->FreeToPool(object);
            }
        }
        ResetPlansState();
        ObjectTest::TearDown();
    }

    TestObject* Make(const ObjectType* type, HouseId owner = HouseId::kGoodGuy,
                     TargetKind kind = TargetKind::Unit) {
        auto& pool = kind == TargetKind::Unit ? units_ : infantry_;
        // The slot is not checked for null, so a test must stay within 32 units and 8 infantry. A
        // kind other than Unit takes its slot from the infantry pool.
        return ::new (pool.AllocateFromPool()) TestObject(type, kind, owner);
    }
    // An object placed at the centre of cell (2, 3), with the calls of placing it forgotten.
    TestObject* Placed(const ObjectType* type, HouseId owner = HouseId::kGoodGuy) {
        // Several objects may be placed here in one test, all in cell 3 * 64 + 2 = 194; a
        // TestObject refuses a cell only when its blocked_cell names it.
        TestObject* object = Make(type, owner);
        EXPECT_TRUE(object->PlaceOnMap(MakeCoord(0x0280, 0x0380), 0));
        Calls().clear();
        return object;
    }

    // The threat that other sides' objects spread into the region of the cell, as computer side 1
    // sees it.
    int32_t WatchedThreat(CellNumber cell) const {
        // Threat changes are held back until applied, so the map is brought up to date before it
        // is read. The answer is the sum for the whole region, not for the single cell.
        ApplyPendingThreat();
        return watcher_->Threat()[RegionOfCell(cell)];
    }
    static bool Overlaps(CellNumber cell, const GameObject* object) {
        const Cell& marked = GameMap->CellAt(cell);
        return std::find(std::begin(marked.overlappers), std::end(marked.overlappers), object) !=
               std::end(marked.overlappers);
    }

    TestType type_;
    House* watcher_ = nullptr;
    TypedPool<TestObject> units_{TargetKind::Unit};
    TypedPool<TestObject> infantry_{TargetKind::Infantry};
};

TEST_F(GameObjectTest, ANewObjectWaitsOffTheMap) {
    TestObject* object = Make(&type_);
    EXPECT_TRUE(object->IsActive());
    EXPECT_TRUE(object->IsOffMap());
    // An exact comparison: no other flag may be set on a new object.
    EXPECT_EQ(object->flags, ObjectFlag::kOffMap);
    EXPECT_EQ(object->coord, kNoCoordinate);
    EXPECT_EQ(object->strength, 255);
    EXPECT_EQ(object->next, nullptr);
    EXPECT_EQ(object->trigger, nullptr);
    EXPECT_EQ(object->FullName(), 100);
    EXPECT_EQ(object->GetMission(), Mission::None);
    EXPECT_FALSE(object->MarkDiscoveredBy(HouseId::kNone));
    EXPECT_TRUE(object->MarkDiscoveredBy(HouseId::kSpecial));
}

TEST_F(GameObjectTest, PlaceOnMapMarksAndJoinsTheLists) {
    TestObject* object = Make(&type_, HouseId::kMulti1);
    object->combat = true;
    object->threat = 7;
    // The type's fixup now clears the low byte of each axis, so 0x0244, 0x0366 becomes the cell's
    // corner 0x0200, 0x0300.
    type_.snap = true;
    ASSERT_TRUE(object->PlaceOnMap(MakeCoord(0x0244, 0x0366), 0));
    EXPECT_EQ(object->coord, MakeCoord(0x0200, 0x0300));  // the type's fixup
    // Compared whole, which also proves that the off-map flag is gone.
    EXPECT_EQ(object->flags, ObjectFlag::kMarked | ObjectFlag::kRedraw);
    EXPECT_EQ(Calls(), (Lines{"redraw"}));
    EXPECT_GT(WatchedThreat(194), 0);  // spread into the other sides' threat maps
    EXPECT_EQ(DisplayLayerHolding(object), 0);
    EXPECT_TRUE(InLogicList(object));

    // Not again, and not while no game runs.
    Calls().clear();
    EXPECT_FALSE(object->PlaceOnMap(MakeCoord(0x0580, 0x0580), 0));
    EXPECT_EQ(object->coord, MakeCoord(0x0200, 0x0300));
    TestObject* other = Make(&type_);
    // The second object is new and still off the map, so the stopped game is the only reason left
    // to refuse it.
    GameRunning = false;
    EXPECT_FALSE(other->PlaceOnMap(MakeCoord(0x0580, 0x0580), 0));
    EXPECT_TRUE(other->IsOffMap());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameObjectTest, PlaceOnMapTestsTheCellUnlessForced) {
    TestObject* object = Make(&type_);
    // The object refuses this one cell, and the forced placement further down uses the same cell
    // to show that the test is skipped.
    object->blocked_cell = 5 * 64 + 5;
    object->layer = -1;
    EXPECT_FALSE(object->PlaceOnMap(CellToCoord(5 * 64 + 5), 0));
    EXPECT_TRUE(object->IsOffMap());
    ForcedPlacement = 1;
    EXPECT_TRUE(object->PlaceOnMap(CellToCoord(5 * 64 + 5), 0));
    // Layer -1 joins no draw layer; no threat outside combat objects.
    EXPECT_EQ(Calls(), (Lines{"redraw"}));
    EXPECT_EQ(DisplayLayerHolding(object), -1);
    EXPECT_TRUE(InLogicList(object));
    EXPECT_EQ(WatchedThreat(5 * 64 + 5), 0);

    // Without the flag for running AI the type's objects are drawn but stay out of the logic list.
    TestType no_ai(ObjectTypeFlag::kSelectable);
    TestObject* quiet = Make(&no_ai);
    quiet->combat = true;
    quiet->threat = 7;
    // The object has combat and threat set, so only the game mode can explain the zero threat
    // checked below.
    GameType = GameMode::Ipx;  // no threat in multiplayer
    Calls().clear();
    EXPECT_TRUE(quiet->PlaceOnMap(CellToCoord(70), 0));
    EXPECT_EQ(Calls(), (Lines{"redraw"}));
    EXPECT_EQ(DisplayLayerHolding(quiet), 0);
    EXPECT_FALSE(InLogicList(quiet));
    EXPECT_EQ(WatchedThreat(70), 0);
}

TEST_F(GameObjectTest, MarkOnMapModes) {
    TestObject* object = Make(&type_, HouseId::kNeutral);
    object->combat = true;
    object->threat = 9;
    ASSERT_TRUE(object->PlaceOnMap(MakeCoord(0x0280, 0x0380), 0));
    Calls().clear();
    const int32_t threat = WatchedThreat(194);
    EXPECT_GT(threat, 0);
    // Put refuses an object that is already marked. Otherwise its threat would be added twice and
    // a single Lift would leave half of it behind.
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Put));  // already marked: no second threat
    EXPECT_EQ(WatchedThreat(194), threat);
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Changed));  // redraw flag still set
    object->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    EXPECT_TRUE(object->MarkOnMap(MarkMode::Changed));
    // The overlap marks of a selected object's list, taken up and put down.
    object->flags |= ObjectFlag::kSelected;
    // The selected flag was set by hand, so the overlap list is the one for a selected object,
    // which reaches cell 195, the right-hand neighbour of 194.
    EXPECT_TRUE(object->MarkOnMap(MarkMode::PutOverlap));
    EXPECT_TRUE(Overlaps(195, object));
    EXPECT_TRUE(object->MarkOnMap(MarkMode::LiftOverlap));
    EXPECT_FALSE(Overlaps(195, object));
    object->flags &= static_cast<uint8_t>(~ObjectFlag::kSelected);
    // A mode value of 7 is answered with false and leaves the mark in place, as the Lift after it
    // still succeeds.
    EXPECT_FALSE(object->MarkOnMap(static_cast<MarkMode>(7)));
    EXPECT_TRUE(object->MarkOnMap(MarkMode::Lift));
    EXPECT_EQ(WatchedThreat(194), 0);  // the threat taken back
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Lift));
    EXPECT_FALSE(object->MarkOnMap(MarkMode::LiftOverlap));  // not marked down
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Changed));
    // Of all the calls since the log was emptied, only the one Changed that succeeded asked for a
    // redraw.
    EXPECT_EQ(Calls(), (Lines{"redraw"}));

    object->flags |= ObjectFlag::kOffMap;
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Put));
    // The off-map flag is cleared again so that the last refusal comes from the inactive object
    // alone.
    object->flags &= static_cast<uint8_t>(~ObjectFlag::kOffMap);
    object->active = 0;
    EXPECT_FALSE(object->MarkOnMap(MarkMode::Put));
}

TEST_F(GameObjectTest, RemoveFromMapLeavesTheCellsTheListsAndTheSelection) {
    TestObject* object = Placed(&type_);
    ASSERT_TRUE(object->Select(VoiceReply::Silent));
    EXPECT_TRUE(Overlaps(195, object));
    Calls().clear();
    EXPECT_TRUE(object->RemoveFromMap());
    // A detach line names the receiver, the target being detached and the flag. The object is
    // itself in the unit pool, so it receives the news of its own removal.
    EXPECT_EQ(Calls(), (Lines{"detach 2000 2000 1"}));
    EXPECT_FALSE(Overlaps(195, object));
    EXPECT_EQ(object->overlap_marks.Count(), 0);
    EXPECT_EQ(DisplayLayerHolding(object), -1);
    EXPECT_FALSE(InLogicList(object));
    // Mark, redraw and selection flags must all be gone; a leftover mark would make the next
    // placement fail to mark the cells.
    EXPECT_EQ(object->flags, ObjectFlag::kOffMap);
    EXPECT_EQ(SelectedList.Count(), 0);
    EXPECT_FALSE(object->RemoveFromMap());
    // The object can be placed again.
    EXPECT_TRUE(object->PlaceOnMap(CellToCoord(9), 0));
}

TEST_F(GameObjectTest, TakeDamageResults) {
    // Warhead 4 takes the whole damage (up to 128) from every armour at the point of impact and half of
    // it 16 leptons away; no warhead takes nothing.
    constexpr int32_t kWhole = 4;
    // The damage is passed by reference: dealt is what the call leaves in it, which may be less
    // than what went in.
    struct Case {
        uint16_t strength;
        int32_t damage;
        int32_t warhead;
        int32_t distance;
        DamageResult expected;
        int32_t dealt;
        uint16_t strength_after;
    };
    // The half is 100, and BelowHalf is given only for the hit that crosses it: 100 to 99 does,
    // 101 to 100 does not, and 99 to 39 is plain Damaged. A hit that leaves exactly 1 is
    // LastPoint. With strength 0 the damage stays 60, because the call ends before the cut to the
    // strength.
    const Case cases[] = {
        {150, 60, kWhole, 0, DamageResult::BelowHalf, 60, 90},  // 150 is not below 100, 90 is
        {150, 40, kWhole, 0, DamageResult::Damaged, 40, 110},
        {80, 79, kWhole, 0, DamageResult::LastPoint, 79, 1},
        {150, 500, kWhole, 0, DamageResult::Destroyed, 150, 0},  // cut to the strength
        {150, 60, kNoWarhead, 0, DamageResult::None, 0, 150},    // modified to nothing
        {0, 60, kWhole, 0, DamageResult::None, 60, 0},           // already destroyed
        {150, 0, kWhole, 0, DamageResult::None, 0, 150},
        {99, 60, kWhole, 0, DamageResult::Damaged, 60, 39},  // already below half
        {100, 1, kWhole, 0, DamageResult::BelowHalf, 1, 99},
        {101, 1, kWhole, 0, DamageResult::Damaged, 1, 100},
        {2, 1, kWhole, 0, DamageResult::LastPoint, 1, 1},
        {150, 100, kWhole, 16, DamageResult::Damaged, 50, 100},  // modified to 50: 100 is not below 100
    };
    for (const Case& c : cases) {
        // A new object for each case, since a hit leaves its strength and flags changed. The
        // twelve cases fit in the pool of 32.
        TestObject* object = Placed(&type_);
        object->strength = c.strength;
        int32_t damage = c.damage;
        EXPECT_EQ(object->TakeDamage(damage, c.distance, c.warhead, nullptr), c.expected)
            << c.strength << " - " << c.damage;
        EXPECT_EQ(damage, c.dealt) << c.strength << " - " << c.damage;
        EXPECT_EQ(object->strength, c.strength_after) << c.strength << " - " << c.damage;
    }
}

TEST_F(GameObjectTest, TakeDamageReportsTheKillAndTripsTheTrigger) {
    TestObject* source = Placed(&type_, HouseId::kBadGuy);
    TestObject* object = Placed(&type_);
    object->strength = 150;
    // An "Attacked" trigger held by two: a trip lets this holder go and springs nothing yet; sprung,
    // the player would lose.
    Trigger* trigger = AllocateTrigger();
    ASSERT_NE(trigger, nullptr);
    ParseTrigger(*trigger, "Attacked,Lose,0,GoodGuy,None,1", "HIT");
    // The count is set by hand, so two holders are assumed although only this object points at the
    // trigger.
    trigger->holders = 2;
    object->trigger = trigger;

    int32_t damage = 10;
    EXPECT_EQ(object->TakeDamage(damage, 32, 5, nullptr), DamageResult::Damaged);  // no source: no trigger
    EXPECT_EQ(damage, 10);
    EXPECT_EQ(object->trigger, trigger);
    EXPECT_EQ(trigger->holders, 2);

    damage = 10;
    EXPECT_EQ(object->TakeDamage(damage, 0, 5, source), DamageResult::Damaged);
    EXPECT_EQ(object->trigger, nullptr);
    EXPECT_EQ(trigger->holders, 1);

    // The last holder: a trip now would spring it.
    object->trigger = trigger;
    // Selected so that the kill has a selection to undo. The trigger was put back without raising
    // its count, which stays at 1.
    ASSERT_TRUE(object->Select(VoiceReply::Silent));
    Calls().clear();
    damage = 1000;
    EXPECT_EQ(object->TakeDamage(damage, 0, 5, source), DamageResult::Destroyed);
    // Two hits of 10 took 150 down to 130, so 1000 is cut to 130.
    EXPECT_EQ(damage, 130);
    // The kill, the detaching (which unselects), no trigger, and no redraw of an unselected object.
    EXPECT_EQ(Calls(), (Lines{"kill 2001 by 2000", "detach 2000 2001 1", "detach 2001 2001 1"}));
    EXPECT_FALSE(object->IsSelected());
    EXPECT_FALSE(Overlaps(195, object));
    // A destroying hit does not trip the trigger, even with a source given; with one holder left
    // it would have sprung and scheduled the loss.
    EXPECT_EQ(object->trigger, trigger);
    EXPECT_EQ(trigger->holders, 1);
    EXPECT_FALSE(PlayerHouse->Has(HouseFlag::kLossScheduled));

    // The indestructible flag stops the damage before it reaches the strength, so the starting 255
    // remains.
    TestType immortal(ObjectTypeFlag::kIndestructible);
    TestObject* wall = Placed(&immortal);
    damage = 50;
    EXPECT_EQ(wall->TakeDamage(damage, 0, 5, source), DamageResult::None);
    EXPECT_EQ(wall->strength, 255);
}

TEST_F(GameObjectTest, SelectionBelongsToOneSide) {
    TestObject* first = Placed(&type_, HouseId::kGoodGuy);
    TestObject* second = Placed(&type_, HouseId::kGoodGuy);
    TestType leading(ObjectTypeFlag::kSelectable, 200, true);
    TestObject* leader = Placed(&leading, HouseId::kGoodGuy);
    ASSERT_TRUE(first->Select(VoiceReply::Silent));
    EXPECT_FALSE(first->Select(VoiceReply::Silent));
    ASSERT_TRUE(second->Select(VoiceReply::Silent));
    ASSERT_TRUE(leader->Select(VoiceReply::Silent));
    ASSERT_EQ(SelectedList.Count(), 3);
    // The leader was selected last and still comes first, moving the others down by one.
    EXPECT_EQ(SelectedList[0], leader);  // types that lead go first
    EXPECT_EQ(SelectedList[1], first);

    TestObject* enemy = Placed(&type_, HouseId::kSpecial);
    // The list holds objects of one side at a time, so the three selected before lose their flags
    // along with their places.
    ASSERT_TRUE(enemy->Select(VoiceReply::Silent));  // another side: the selection is emptied first
    EXPECT_EQ(SelectedList.Count(), 1);
    EXPECT_FALSE(first->IsSelected());
    EXPECT_FALSE(leader->IsSelected());
    EXPECT_TRUE(enemy->IsSelected());
    // A foreign selection is emptied even for an object of the same foreign side.
    TestObject* enemy_too = Placed(&type_, HouseId::kSpecial);
    ASSERT_TRUE(enemy_too->Select(VoiceReply::Silent));
    EXPECT_EQ(SelectedList.Count(), 1);

    // No flags at all, so the type is not selectable and Select refuses its object.
    TestType fixed(0);
    EXPECT_FALSE(Placed(&fixed)->Select(VoiceReply::Silent));

    PendingPlacement = first;
    // The refusal depends on the game version being built, so the expected value is asked from the
    // same rule. The lines below fix that rule by itself: V119 and V122 refuse, V107 and V118 do
    // not.
    EXPECT_EQ(second->Select(VoiceReply::Silent), !SelectRefusedWhilePlacing(GameBuild::Version()));
    PendingPlacement = nullptr;  // the object goes with the test
    EXPECT_TRUE(SelectRefusedWhilePlacing(GameVersion::V122));
    EXPECT_TRUE(SelectRefusedWhilePlacing(GameVersion::V119));
    EXPECT_FALSE(SelectRefusedWhilePlacing(GameVersion::V118));
    EXPECT_FALSE(SelectRefusedWhilePlacing(GameVersion::V107));
}

TEST_F(GameObjectTest, DetachAllKeepsThePlayersOwnSelection) {
    TestObject* own = Placed(&type_, HouseId::kGoodGuy);
    ASSERT_TRUE(own->Select(VoiceReply::Silent));
    // With false the player's own object stays selected, for example when it only drops out of
    // sight of others; true unselects it whoever owns it.
    own->DetachAll(false);
    EXPECT_TRUE(own->IsSelected());
    own->DetachAll(true);
    EXPECT_FALSE(own->IsSelected());

    // Same object and same argument as before, with only the player changed, so ownership alone
    // decides the result.
    SetPlayer(HouseId::kMulti2);  // now the object is someone else's
    ASSERT_TRUE(own->Select(VoiceReply::Silent));
    own->DetachAll(false);
    EXPECT_FALSE(own->IsSelected());
}

TEST_F(GameObjectTest, BroadcastDetachVisitsTeamsAndEveryPoolInOrder) {
    TestObject* unit = Placed(&type_);
    // Made but never placed, which shows that the broadcast goes through the pools and not through
    // the map.
    TestObject* soldier = Make(&type_, HouseId::kGoodGuy, TargetKind::Infantry);
    RealTeam team(HouseId::kBadGuy, {});
    ASSERT_NE(team.get(), nullptr);
    // Both of the team's fields hold the target, since each of them has to be cleared.
    team->attack_target = 0x1234;
    team->mission_target = 0x1234;
    Calls().clear();
    BroadcastDetach(0x1234, false);
    EXPECT_EQ(team->attack_target, kNoTarget);
    EXPECT_EQ(team->mission_target, kNoTarget);
    EXPECT_EQ(Calls(), (Lines{"detach 2000 1234 0", "detach 3000 1234 0"}));
    Calls().clear();
    // Target 0 stands for no target, so the broadcast ends before it reaches an object, even with
    // the flag true.
    BroadcastDetach(0, true);
    EXPECT_TRUE(Calls().empty());
    (void)unit;
    (void)soldier;
}

TEST_F(GameObjectTest, RenderDrawsMarkedObjectsWhenAsked) {
    TestObject* object = Placed(&type_);
    object->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    EXPECT_FALSE(object->Render(false));
    // True draws without the redraw flag; the false call before it had nothing to do.
    EXPECT_TRUE(object->Render(true));
    object->MarkForRedraw();
    object->MarkForRedraw();  // asks once
    // Drawing uses up the redraw request, so the flag has to be clear afterwards.
    EXPECT_TRUE(object->Render(false));
    EXPECT_FALSE(object->HasFlag(ObjectFlag::kRedraw));
    EXPECT_EQ(Calls(), (Lines{"draw 2000 2,3 window 2", "redraw", "draw 2000 2,3 window 2"}));

    Calls().clear();
    // An object outside the visible area is not drawn even when forced.
    PixelVisible() = false;
    EXPECT_FALSE(object->Render(true));
    PixelVisible() = true;
    SpecialOptions = kSpecialShowPaths;
    // The path is drawn for a selected object and goes before the object itself. Selecting asks
    // for a redraw, hence the log is emptied again.
    ASSERT_TRUE(object->Select(VoiceReply::Silent));
    Calls().clear();
    EXPECT_TRUE(object->Render(true));
    EXPECT_EQ(Calls(), (Lines{"path 2000", "draw 2000 2,3 window 2"}));

    object->RemoveFromMap();
    EXPECT_FALSE(object->Render(true));
    // A player defeated in a multiplayer game looks on: everything is drawn.
    GameType = GameMode::Ipx;
    PlayerHouse->Set(HouseFlag::kDefeated, true);
    // The object is off the map, unforced and without a redraw request, so only the onlooker rule
    // can draw it. The same call in a single-player game gives false.
    EXPECT_TRUE(object->Render(false));
    GameType = GameMode::Single;  // and not in a game of one player
    EXPECT_FALSE(object->Render(false));
}

TEST_F(GameObjectTest, SmallAnswersOfTheRoot) {
    TestType no_maximum(ObjectTypeFlag::kSelectable, 0);
    TestObject* object = Placed(&no_maximum);
    object->strength = 77;
    // With a maximum of 0 there is nothing to divide by, so the plain strength is returned.
    EXPECT_EQ(object->HealthRatio(), 77);
    object->SetType(&type_);
    object->strength = 150;
    // The ratio is in 256ths of the maximum: 150 * 256 / 200 = 192.
    EXPECT_EQ(object->HealthRatio(), 192);

    // Placing had set the redraw flag, so it is cleared to show that the bump message sets it.
    object->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
    EXPECT_EQ(object->ReceiveRadio(nullptr, RadioMessage::WeBumped, nullptr), RadioMessage::Roger);
    EXPECT_TRUE(object->HasFlag(ObjectFlag::kRedraw));
    EXPECT_EQ(object->ReceiveRadio(nullptr, RadioMessage::ComeIn, nullptr), RadioMessage::Static);

    const int16_t* occupy = object->OccupyCellList(false);
    // The list holds offsets from the object's own cell: a single 0, its own cell, and then the
    // end mark.
    EXPECT_EQ(occupy[0], 0);
    EXPECT_EQ(occupy[1], kCellListEnd);
    EXPECT_EQ(object->OverlapCellList()[0], kCellListEnd);
    int32_t width = 0, height = 0;
    type_.Dimensions(width, height);
    // Both sizes in one number: 10 * 100 + 10.
    EXPECT_EQ(width * 100 + height, 1010);
}

TEST_F(GameObjectTest, NudgeMovesToAFreeNeighbour) {
    TestObject* object = Placed(&type_);
    const Coordinate start = object->coord;
    // The neighbour in direction 2 is closed off, while the one in direction 4 stays free.
    object->blocked_cell = CoordToCell(AdjacentCoord(2, start));
    // The answer is true although the object stays put, so a caller has to compare coordinates to
    // learn whether it moved.
    EXPECT_TRUE(object->NudgeToAdjacentCell(2));
    EXPECT_EQ(object->coord, start);
    EXPECT_TRUE(object->NudgeToAdjacentCell(4));
    // One row down, 0x0380 to 0x0480, keeping the position at the centre of the cell.
    EXPECT_EQ(object->coord, MakeCoord(0x0280, 0x0480));
}

TEST(RootType, KeepsEightCharactersOfItsName) {
    const TestType type;
    EXPECT_STREQ(type.IniName(), "TEST");
    EXPECT_EQ(type.Kind(), ObjectKind::RootType);
    EXPECT_EQ(type.OwnerMask(), 0xFFFFu);
    struct Named : RootType {
        Named(const char* name) : RootType(5, name) {}
    };
    // Longer names are cut at eight characters and a null name becomes an empty one, so IniName
    // can be used without a null check.
    EXPECT_STREQ(Named("ABCDEFGHIJ").IniName(), "ABCDEFGH");
    EXPECT_STREQ(Named(nullptr).IniName(), "");
    // Gives the abstract ObjectType the two overrides it needs to be built; only the flags worked
    // out from the traits are looked at.
    struct Packed : ObjectType {
        explicit Packed(const ObjectTypeTraits& traits) : ObjectType(1, "P", traits, 10, 2) {}
        bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
        GameObject* CreateObject(HouseId) const override { return nullptr; }
    };
    EXPECT_EQ(
        Packed(
            {.crushable = true, .selectable = true, .stored_bit4 = true, .flammable = true, .runs_ai = true})
            .flags,
        0x80 | 0x40 | 0x01 | 0x04 | 0x10);
    // Each trait alone sets its own bit.
    const struct {
        ObjectTypeTraits traits;
        uint8_t flag;
    } kEachTrait[] = {
        {{.crushable = true}, ObjectTypeFlag::kCrushable},
        {{.stored_bit1 = true}, ObjectTypeFlag::kStoredBit1},
        {{.selectable = true}, ObjectTypeFlag::kSelectable},
        {{.targetable = true}, ObjectTypeFlag::kTargetable},
        {{.stored_bit4 = true}, ObjectTypeFlag::kStoredBit4},
        {{.indestructible = true}, ObjectTypeFlag::kIndestructible},
        {{.flammable = true}, ObjectTypeFlag::kFlammable},
        {{.runs_ai = true}, ObjectTypeFlag::kRunsAI},
    };
    for (const auto& each : kEachTrait) EXPECT_EQ(Packed(each.traits).flags, each.flag);
    // A type table's flag byte comes back whole through its traits.
    for (int bits = 0; bits < 256; ++bits) {
        // Together with the table above, which ties each trait to its constant, all 256 values
        // show that no bit is lost or depends on another.
        EXPECT_EQ(Packed(TraitsOfFlagByte(static_cast<uint8_t>(bits))).flags, bits);
    }
}

TEST_F(GameObjectTest, RecordOfTheObjectLevels) {
    // The first unit is element 0 and the linked one element 1, which is where the 0x2001 in the
    // record comes from.
    TestObject* object = Placed(&type_);
    TestObject* linked = Placed(&type_);
    object->coord = 0x12345678;
    object->flags = 0x15;
    object->strength = 0x01F4;
    object->next = linked;
    // The links now hold target codes instead of addresses, so the comparisons after this go
    // through linked and copy, not through object->next.
    object->EncodePointers();
    uint8_t record[kGameObjectRecordSize + 1] = {};
    RecordWriter writer(record, kGameObjectRecordSize);
    WriteRecordOf(writer, *object);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(writer.Position(), kGameObjectRecordSize);
    // Twenty bytes, each value low byte first: strength 0x01F4 is written F4 01 and the link
    // 0x2001 is written 01 20.
    const std::vector<uint8_t> expected = {
        0x78, 0x56, 0x34, 0x12,  // coordinate
        0x01,                    // active
        0,    0,    0,    0,     // class identity
        0x15,                    // flags
        0x01, 0x20, 0,    0,     // next: unit 1
        0,    0,    0,    0,     // trigger: none
        0xF4, 0x01,              // strength
    };
    EXPECT_EQ(std::vector<uint8_t>(record, record + kGameObjectRecordSize), expected);

    // Built without setting its fields, so that every value compared below must have come from the
    // record.
    TestObject copy(NoInit{});
    RecordReader reader(record, kGameObjectRecordSize);
    ASSERT_TRUE(ReadRecordInto(reader, copy));
    // Turns the code 0x2001 back into a pointer by way of the unit pool, which works because the
    // linked object is still alive there.
    copy.DecodePointers();
    EXPECT_EQ(copy.coord, 0x12345678u);
    EXPECT_EQ(copy.flags, 0x15);
    EXPECT_EQ(copy.strength, 0x01F4);
    EXPECT_EQ(copy.next, linked);
    EXPECT_EQ(copy.trigger, nullptr);
}

// The record of an object's overlap marks, against a plain set of cells: after each step its cells are
// the set's in ascending order, its row and column bits those of its cells, and a cell past the
// capacity is refused.
TEST(OverlapMarks, KeepsItsCellsInOrderAndTheirRowsAndColumns) {
    struct Step {
        const char* name;
        bool add;
        CellNumber cell;
    };
    // The cells are chosen for shared rows and columns. 700, 640 and 699 all lie in row 10, and
    // 640 shares column 0 with cell 0, so removing 0 clears row 0 but must keep column 0. Later
    // 828 keeps column 60 alive when 700 goes, while 640 keeps row 10.
    const std::vector<Step> steps = {
        {"first", true, 700},
        {"before it", true, 640},
        {"between", true, 699},
        {"after", true, 4095},
        {"again", true, 699},
        {"corner", true, 0},
        {"last gone", false, 4095},
        {"first gone", false, 0},
        {"absent gone", false, 1234},
        {"middle gone", false, 699},
        {"same column", true, 12 * 64 + 60},
        {"same row", true, 11 * 64 + 3},
        {"row's other gone", false, 700},
        {"all but one", false, 640},
    };
    OverlapMarks marks;
    // A set is sorted and free of duplicates, which is just what the marks promise, so walking it
    // gives the expected order.
    std::set<CellNumber> model;
    const auto check = [&](const char* name) {
        // A failed ASSERT leaves only this lambda and the steps after it still run, so each
        // message carries the name of its step.
        ASSERT_EQ(marks.Count(), static_cast<int32_t>(model.size())) << name;
        uint64_t rows = 0;
        uint64_t columns = 0;
        int32_t i = 0;
        for (const CellNumber cell : model) {
            ASSERT_EQ(marks.At(i++), cell) << name;
            // A cell number is row * 64 + column: 700 sets bit 10 of the rows and bit 60 of the
            // columns.
            rows |= uint64_t{1} << (cell >> 6);
            columns |= uint64_t{1} << (cell & 63);
        }
        EXPECT_EQ(marks.Rows(), rows) << name;
        EXPECT_EQ(marks.Columns(), columns) << name;
    };
    for (const Step& step : steps) {
        if (step.add) {
            // Adding a cell that is already there also answers true, as the second 699 shows, and
            // changes nothing.
            EXPECT_TRUE(marks.Add(step.cell)) << step.name;
            model.insert(step.cell);
        } else {
            // Removing an absent cell such as 1234 must leave the cells and both sets of bits
            // alone.
            marks.Remove(step.cell);
            model.erase(step.cell);
        }
        check(step.name);
    }
    // Filled from the top down, every cell moves in past all the others.
    for (CellNumber cell = 4000; marks.Count() < OverlapMarks::kCapacity; cell -= 3) {
        ASSERT_TRUE(marks.Add(cell));
        model.insert(cell);
    }
    check("full");
    // A new cell finds no room when the record is full, but 4000 is already in it and needs none,
    // so that call succeeds.
    EXPECT_FALSE(marks.Add(1));
    EXPECT_TRUE(marks.Add(4000));
    check("past the capacity");
    marks.Clear();
    model.clear();
    check("cleared");
}

}  // namespace
