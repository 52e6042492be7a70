/*
 * Plants a reference to one vehicle in a field of another object, broadcasts that vehicle's detach
 * and checks that the field has let go. A table drives the one test: each row brings a function
 * that writes the field and another that reads it back. The loop builds its objects anew for each
 * row, and target fields pointing at a different vehicle show that the broadcast is selective. The
 * world is reset at the end of each pass, because SetUp runs once for the whole table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/bullet.h"
#include "objects/objects_state.h"
#include "tests/objects/unit_fixture.h"

namespace {

// A dying object's detach goes only to the objects of the game's pools whose fields may name it: every
// field that a class's DetachTarget compares must still be reached through the broadcast.
class BroadcastDetachTest : public UnitTest {
  protected:
    // A failed assertion here ends SetUp and keeps the test body from running.
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
        ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
        ASSERT_TRUE(AnimPool.SetPoolCapacity(kAnimPoolCapacity));
    }
};

struct Holder {
    Unit* unit;
    Infantry* soldier;
    Building* building;
    Bullet* bullet;
    Anim* anim;
};

// `name` must make `forgotten` false and the broadcast must make it true again. The test checks
// both, so a row whose two functions touch different fields fails.
struct DetachCase {
    std::string field;
    bool all;  // the broadcast's detach of everything, or of targets only
    std::function<void(Holder&, Unit& gone)> name;
    std::function<bool(const Holder&)> forgotten;
};

TEST_F(BroadcastDetachTest, EveryFieldThatNamesTheGoneObjectForgetsIt) {
    const std::vector<DetachCase> cases = {
        {"vehicle target", false, [](Holder& h, Unit& g) { h.unit->target = g.AsTarget(); },
         [](const Holder& h) { return h.unit->target == kNoTarget; }},
        {"vehicle suspended target", false,
         [](Holder& h, Unit& g) {
             h.unit->suspended_mission = Mission::Hunt;
             h.unit->suspended_target = g.AsTarget();
         },
         [](const Holder& h) { return h.unit->suspended_target == kNoTarget; }},
        {"vehicle home", false, [](Holder& h, Unit& g) { h.unit->home_target = g.AsTarget(); },
         [](const Holder& h) { return h.unit->home_target == kNoTarget; }},
        {"vehicle destination", false, [](Holder& h, Unit& g) { h.unit->destination = g.AsTarget(); },
         [](const Holder& h) { return h.unit->destination == kNoTarget; }},
        {"vehicle suspended destination", false,
         [](Holder& h, Unit& g) { h.unit->suspended_destination = g.AsTarget(); },
         [](const Holder& h) { return h.unit->suspended_destination == kNoTarget; }},
        {"vehicle radio contact", true, [](Holder& h, Unit& g) { h.unit->contact = &g; },
         [](const Holder& h) { return h.unit->contact == nullptr; }},
        {"soldier target", false, [](Holder& h, Unit& g) { h.soldier->target = g.AsTarget(); },
         [](const Holder& h) { return h.soldier->target == kNoTarget; }},
        {"soldier destination", false, [](Holder& h, Unit& g) { h.soldier->destination = g.AsTarget(); },
         [](const Holder& h) { return h.soldier->destination == kNoTarget; }},
        {"building target", false, [](Holder& h, Unit& g) { h.building->target = g.AsTarget(); },
         [](const Holder& h) { return h.building->target == kNoTarget; }},
        {"building demolisher", false, [](Holder& h, Unit& g) { h.building->demolisher = g.AsTarget(); },
         [](const Holder& h) { return h.building->demolisher == kNoTarget; }},
        {"building radio contact", true, [](Holder& h, Unit& g) { h.building->contact = &g; },
         [](const Holder& h) { return h.building->contact == nullptr; }},
        {"projectile target", true, [](Holder& h, Unit& g) { h.bullet->target = g.AsTarget(); },
         [](const Holder& h) { return h.bullet->target == kNoTarget; }},
        {"projectile firer", false, [](Holder& h, Unit& g) { h.bullet->firer = &g; },
         [](const Holder& h) { return h.bullet->firer == nullptr; }},
        {"animation attached", true, [](Holder& h, Unit& g) { h.anim->Attach(&g); },
         [](const Holder& h) { return h.anim->Attached() == nullptr; }},
    };
    for (const DetachCase& c : cases) {
        SCOPED_TRACE(c.field);
        Unit* gone = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 30, 30);
        // The building is constructed but not placed, so the broadcast cannot depend on finding it
        // in a map cell.
        Holder h{Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 10, 10),
                 CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy),
                 new Building(BuildingId::kPyle, HouseId::kGoodGuy), CreateBullet(0),
                 CreateAnim(0, CellToCoord(CellXY(5, 5)))};
        ASSERT_NE(gone, nullptr);
        ASSERT_NE(h.unit, nullptr);
        ASSERT_NE(h.soldier, nullptr);
        ASSERT_NE(h.bullet, nullptr);
        ASSERT_NE(h.anim, nullptr);
        // A bystander of every class names another object, so the broadcast passes it by.
        Unit* other = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 40, 40);
        // This has to come before the row's own write: afterwards it would overwrite the planted
        // reference in the three rows that test a `target` field.
        h.unit->target = h.soldier->target = h.building->target = other->AsTarget();
        c.name(h, *gone);
        // Proves that the reference was planted; a field that was empty from the start would
        // otherwise pass the check after the broadcast.
        EXPECT_FALSE(c.forgotten(h));
        BroadcastDetach(gone->AsTarget(), c.all);
        EXPECT_TRUE(c.forgotten(h));
        // In the "vehicle target" row this field held the gone vehicle and is now empty, which
        // `forgotten` has just checked.
        if (c.field != "vehicle target") {
            EXPECT_EQ(h.unit->target, other->AsTarget());
        }
        // In the "soldier target" row the field must be empty; in another row, such as "projectile
        // firer", it must still name the bystander.
        EXPECT_EQ(h.soldier->target, c.field == "soldier target" ? kNoTarget : other->AsTarget());

        // The next row places vehicles at the same cells (30, 30), (10, 10) and (40, 40), so
        // objects and map must be as new again.
        ResetObjectsState();
        EmptyObjectLists();
        map_.Init();
        map_.SetMapBounds(1, 1, 62, 62);
    }
}

}  // namespace
