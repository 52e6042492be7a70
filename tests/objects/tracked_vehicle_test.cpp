/*
 * Checks the way from an order to movement: a destination becomes a path of eight-way directions,
 * the path's next directions choose a track, and the track's steps carry the vehicle to head_to.
 * The first tests hold the track tables against map geometry and against a step-by-step
 * calculation; later ones run whole drives or call one stage alone. Where a stage is called alone,
 * the test first sets the path, destination or track_control that the stage reads. Orders, radio
 * messages, crushing, harvester loads and the landing craft are checked separately.
 */
#include "objects/tracked_vehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "objects/coordinate_math.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "tests/objects/vehicle_fixture.h"
#include "world/cell.h"
#include "world/event_queue.h"
#include "world/game_state.h"

namespace {

using TrackedTest = VehicleTest;

// Directions count from 0, north, in eighths of a turn, and each is worth 32 units of facing. A
// control's index is first * 8 + second. The test fixes the end cell and works back to where the
// track must start: for index 1, north then north-east, the end (32, 32) leads back to (31, 33)
// and then to (31, 34).
TEST_F(TrackedTest, EveryTrackStartsInTheCellItsDirectionsImplyAndEndsOnTheFinalFacing) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 5, 5);
    const CellNumber end = CellXY(32, 32);
    int32_t tracks = 0;
    for (int32_t first = 0; first < 8; ++first) {
        for (int32_t second = 0; second < 8; ++second) {
            const TrackControl& control = TrackControls[static_cast<size_t>(first * 8 + second)];
            // Track 0 marks a pair of directions that no track joins.
            if (control.track == 0) continue;
            SCOPED_TRACE(first * 8 + second);
            ++tracks;
            vehicle->track_control = static_cast<int8_t>(first * 8 + second);
            // Steps are placed relative to head_to, so the cell the vehicle was made in, (5, 5),
            // plays no part in the results.
            vehicle->head_to = CellToCoord(end);
            const TrackInfo& track = TrackAt(control.track);
            Coordinate at = 0;
            Facing body = 0;
            vehicle->TrackStepCoord(track.steps[0], at, body);
            int32_t start = end;
            // direction ^ 4 is the opposite direction, 5 for 1. A track that crosses a cell covers
            // two path steps, and both are undone here; other tracks undo only the first.
            if (control.flags & TrackFlag::kCrossesCell) start = PathStepCell(start, second ^ 4);
            start = PathStepCell(start, first ^ 4);
            EXPECT_EQ(CoordToCell(at), start);
            EXPECT_EQ(body, static_cast<Facing>(first * 32));
            vehicle->TrackStepCoord(track.steps[track.count - 1], at, body);
            EXPECT_EQ(body, control.final_facing);
            EXPECT_EQ(at, CellToCoord(end));
            // Only the last step sits on the end point.
            for (int32_t i = 1; i + 1 < track.count; ++i) ASSERT_NE(track.steps[i].offset, 0) << i;
            // The table holds one entry more than count says, with offset 0 as an end mark.
            EXPECT_EQ(track.steps[track.count].offset, 0);
            if (control.flags & TrackFlag::kCrossesCell) {
                // At the step numbered track.cell the vehicle must be in the cell between start
                // and end, which is (31, 33) in the example for index 1.
                vehicle->TrackStepCoord(track.steps[track.cell], at, body);
                EXPECT_EQ(CoordToCell(at), PathStepCell(end, second ^ 4)) << "cell point";
            }
        }
    }
    // Of the 64 pairs of directions, 40 have a track. Further down, track 0 and the number 99 both
    // answer with an empty track.
    EXPECT_EQ(tracks, 40);
    EXPECT_EQ(TrackAt(1).count, 24);
    EXPECT_EQ(TrackAt(5).count, 62);
    EXPECT_EQ(TrackAt(13).count, 24);
    EXPECT_EQ(TrackAt(0).count, 0);
    EXPECT_EQ(TrackAt(99).count, 0);
}

// The drive reads its steps from tables: each control's placed steps are the ones TrackStepCoord
// works out from the track and the control's flags (and a vehicle on no control places the steps as
// they are), and each track's plain run ends at the first step from which the drive must stop.
TEST_F(TrackedTest, TheDrivesTablesAnswerAsTheTracksAndFlags) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 5, 5);
    vehicle->head_to = CellToCoord(CellXY(32, 32));
    for (int32_t control = -1; control < kTrackControlCount; ++control) {
        SCOPED_TRACE(control);
        vehicle->track_control = static_cast<int8_t>(control);
        const TrackInfo& track =
            TrackAt(control >= 0 ? TrackControls[static_cast<size_t>(control)].track : 0);
        // Compares all 64 entries, past track.count too, so both calculations must also agree on
        // the tail that lies behind the track's end.
        for (int32_t step = 0; step < 64; ++step) {
            Coordinate full = 0;
            Facing full_body = 0;
            vehicle->TrackStepCoord(track.steps[step], full, full_body);
            Coordinate at = 0;
            Facing body = 0;
            vehicle->StepCoordAt(step, at, body);
            ASSERT_EQ(at, full) << step;
            ASSERT_EQ(body, full_body) << step;
        }
    }
    for (int32_t t = 0; t < kTrackCount; ++t) {
        const TrackInfo& track = TrackAt(t);
        // A step is plain if it lies inside the track and is no end mark, cell point or jump
        // point. A zero in cell or jump means that the track has no such point, and step 0 may
        // have offset 0 without counting as an end mark.
        const auto plain = [&](int32_t step) {
            return step < track.count && !(step > 0 && track.steps[step].offset == 0) &&
                   !(track.cell > 0 && step == track.cell) && !(track.jump > 0 && step == track.jump);
        };
        for (int32_t step = 0; step < 64; ++step) {
            int32_t end = step;
            while (plain(end)) ++end;
            // A step that is not plain ends its run where it stands, and one past the track gives
            // track.count: with 24 steps, step 30 gives 24.
            if (!plain(step)) end = std::min(step, track.count);
            EXPECT_EQ(track.plain_end[step], end) << "track " << t << ", step " << step;
        }
    }
}

TEST_F(TrackedTest, SpeedEightTakesFourStepsInFiveFrames) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10);
    tank_.speed = 8;
    // The path and the track are set by hand, one step north, so no planning comes between the
    // frames.
    vehicle->path[0] = 0;
    vehicle->StartTrack(0, CellToCoord(CellXY(10, 9)));
    vehicle->SetSpeed(255);
    std::vector<int32_t> steps;
    for (int32_t frame = 0; frame < 10; ++frame) {
        const uint8_t before = vehicle->track_step;
        vehicle->DriveAlongTrack();
        steps.push_back(vehicle->track_step - before);
    }
    // The first frame moves nothing and the second takes a step, so progress short of a whole step
    // is carried over. Frames 6 to 10 show the steady rate of four steps in five frames.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 1, 1, 0, 1, 1, 1, 1, 0}));
}

// Column 13 is blocked for rows 6 to 11, so the straight line east is closed and the drive must go
// round. RunUntilIdle collects the cells on the way, and the checks search that list for jumps,
// rock and reservations left behind.
TEST_F(TrackedTest, DrivesCellByCellToItsDestination) {
    tank_.speed = 40;
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10, 64);
    // A wall across the line with a gap to the south.
    for (int32_t row = 6; row <= 11; ++row) map_.CellAt(CellXY(13, row)).land = LandType::Rock;
    vehicle->AssignDestination(CellToTarget(CellXY(16, 10)));
    std::vector<CellNumber> cells;
    ASSERT_TRUE(RunUntilIdle(*vehicle, 2000, &cells));
    EXPECT_EQ(vehicle->coord, CellToCoord(CellXY(16, 10)));
    EXPECT_FALSE(vehicle->IsDriving());
    for (size_t i = 1; i < cells.size(); ++i) {
        // A distance above 1 between neighbours in the list would mean that the vehicle skipped a
        // cell.
        EXPECT_LE(CellDistance(cells[i - 1], cells[i]), 1) << i;
        EXPECT_NE(map_.CellAt(cells[i]).land, LandType::Rock);
    }
    EXPECT_EQ(cells.front(), CellXY(10, 10));
    // No reservation is left behind (the cell it stands in is marked as a vehicle's).
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
        EXPECT_EQ(map_.CellAt(cells[i]).occupancy & kOccupiedByVehicle, 0) << cells[i];
    }
}

// Due west is 192, which is 64 units from 0 the short way round. At no more than 5 units a frame
// the turn needs at least 64 / 5 = 12 frames, and the vehicle must stay in its cell until it is
// done.
TEST_F(TrackedTest, TurnsInPlaceAtTheCappedRateBeforeDriving) {
    tank_.speed = 40;
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 20, 20, 0);
    vehicle->rate = 5;
    vehicle->AssignDestination(CellToTarget(CellXY(17, 20)));  // due west
    Facing last = vehicle->facing.current;
    int32_t turning_frames = 0;
    // The frame limit keeps the loop from running on if the facing never reaches 192.
    while (vehicle->facing.current != 192 && turning_frames < 100) {
        ++GameFrame;
        vehicle->AI();
        // Facings wrap at 256. A turn from 0 to 251 looks like a difference of 251, but as a
        // signed byte it is -5, the real step.
        const int32_t step = static_cast<int8_t>(static_cast<uint8_t>(vehicle->facing.current - last));
        EXPECT_LE(std::abs(step), 5);
        EXPECT_EQ(CoordToCell(vehicle->coord), CellXY(20, 20));
        last = vehicle->facing.current;
        ++turning_frames;
    }
    EXPECT_EQ(vehicle->facing.current, 192);
    EXPECT_GE(turning_frames, 64 / 5);
    ASSERT_TRUE(RunUntilIdle(*vehicle, 2000));
    EXPECT_EQ(vehicle->coord, CellToCoord(CellXY(17, 20)));
}

TEST_F(TrackedTest, TrackChoiceFromThePath) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 20, 20, 0);
    vehicle->destination = CellToTarget(CellXY(21, 15));
    // North then north-east: the curve through the next cell, both steps consumed.
    vehicle->path[0] = 0;
    vehicle->path[1] = 1;
    vehicle->path[2] = 0;
    // The first two directions give control 0 * 8 + 1 = 1, whose track covers both. They are taken
    // off the path, so the third direction, north, moves up to path[0].
    vehicle->StartNextTrack(ScatterScope::ByOptions);
    EXPECT_EQ(vehicle->track_control, 1);
    EXPECT_EQ(TrackControls[1].track, 3);
    EXPECT_EQ(vehicle->path[0], 0);
    EXPECT_EQ(vehicle->path[1], kPathEnd);
    EXPECT_EQ(vehicle->head_to, CellToCoord(CellXY(21, 18)));
    // The next cell and the cell after it are reserved.
    EXPECT_NE(map_.CellAt(CellXY(21, 18)).occupancy & kOccupiedByVehicle, 0);
    EXPECT_NE(map_.CellAt(CellXY(20, 19)).occupancy & kOccupiedByVehicle, 0);
    vehicle->StopDrive();
    EXPECT_EQ(map_.CellAt(CellXY(21, 18)).occupancy & kOccupiedByVehicle, 0);
    EXPECT_EQ(map_.CellAt(CellXY(20, 19)).occupancy & kOccupiedByVehicle, 0);
    // North then south has no track: the path is emptied.
    vehicle->track_control = -1;
    vehicle->path[0] = 0;
    // North then south is control 0 * 8 + 4 = 4, a pair that no track joins.
    vehicle->path[1] = 4;
    vehicle->StartNextTrack(ScatterScope::ByOptions);
    EXPECT_FALSE(vehicle->OnTrack());
    EXPECT_FALSE(vehicle->HasPath());
}

TEST_F(TrackedTest, AtTheQuarterTurnsJumpPointAPathWithoutTrackFinishesTheTrack) {
    tank_.speed = 100;
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 20, 20, 0);
    vehicle->destination = CellToTarget(CellXY(21, 10));
    vehicle->path[0] = 0;
    vehicle->path[1] = 2;
    // Directions 0 and 2 are used up by the quarter turn and 6 stays in the path. To change tracks
    // at the jump point the drive would need control 2 * 8 + 6 = 22. That pair has no track, so
    // the vehicle follows the present one to its end in (21, 19), facing 64, which is east.
    vehicle->path[2] = 6;  // east then west: no track
    vehicle->StartNextTrack(ScatterScope::ByOptions);
    ASSERT_EQ(TrackControls[static_cast<size_t>(vehicle->track_control)].track, 4);
    vehicle->SetSpeed(255);
    // Calls only the drive and not AI(). The frame count ends the loop if the track never does.
    for (int32_t frame = 0; frame < 200 && vehicle->OnTrack(); ++frame) vehicle->DriveAlongTrack();
    EXPECT_FALSE(vehicle->OnTrack());
    EXPECT_EQ(vehicle->coord, CellToCoord(CellXY(21, 19)));
    EXPECT_EQ(vehicle->facing.current, 64);
}

TEST_F(TrackedTest, HarvesterLoad) {
    FakeCombatType harvester{ObjectKind::Unit, UnitTypeId::kHarvester, kNoWeapon};
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 5, 5);
    EXPECT_EQ(vehicle->CargoFullness(), 0);
    // Built with placement new in a slot of the vehicle pool, with the harvester type instead of
    // the fixture's tank.
    void* slot = vehicles_.AllocateFromPool();
    auto* carrier = ::new (slot) TestVehicle(&harvester, HouseId::kGoodGuy);
    carrier->load = 14;
    EXPECT_EQ(carrier->CargoFullness(), 128);
    // A call takes one off load and returns an amount for it; with load at 0 it returns 0.
    EXPECT_EQ(carrier->OffloadBale(), 25);
    EXPECT_EQ(carrier->load, 13);
    carrier->owner = HouseId::kSpecial;  // a computer side
    EXPECT_EQ(carrier->OffloadBale(), 708);
    carrier->load = 0;
    EXPECT_EQ(carrier->OffloadBale(), 0);
}

TEST_F(TrackedTest, CrushesEnemyInfantryButNotAllies) {
    FakeCombatType soldier{ObjectKind::Infantry, 0, 0};
    soldier.flags |= ObjectTypeFlag::kCrushable;
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 30, 30);
    Combatant* enemy = Make(soldier, HouseId::kBadGuy, 30, 30);
    Combatant* friendly = Make(soldier, HouseId::kGoodGuy, 30, 30);
    // Both soldiers stand in the vehicle's cell, 100 units east and 60 units west of its centre,
    // and share one crushable type. The friendly one is even nearer, so only its side can spare
    // it.
    enemy->coord = MakeCoord(30 * 256 + 128 + 100, 30 * 256 + 128);
    friendly->coord = MakeCoord(30 * 256 + 128 - 60, 30 * 256 + 128);
    const int32_t before = infantry_.LiveCount();
    vehicle->CrushInCell(CellXY(30, 30), false, ScatterScope::ByOptions);
    // Counts the live infantry instead of asking enemy, whose slot has gone back to the pool by
    // now.
    EXPECT_EQ(infantry_.LiveCount(), before - 1);
    EXPECT_TRUE(friendly->IsActive());
    // Not a crushing type: nothing happens.
    Combatant* second = Make(soldier, HouseId::kBadGuy, 31, 30);
    vehicle->crusher = false;
    vehicle->CrushInCell(CellXY(31, 30), false, ScatterScope::ByOptions);
    EXPECT_TRUE(second->IsActive());
}

// Commands are judged by what lands in the queue: a move carries its cell as destination, an
// attack carries it as target.
TEST_F(TrackedTest, OrdersBecomeMissionEvents) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10);
    vehicle->CommandOnCell(MouseAction::kMove, CellXY(12, 12), VoiceReply::Silent);
    ASSERT_EQ(QueuedOrders().size(), 1u);
    EXPECT_EQ(QueuedOrders()[0].object, vehicle->AsTarget());
    EXPECT_EQ(QueuedOrders()[0].mission, Mission::Move);
    EXPECT_EQ(QueuedOrders()[0].destination, CellToTarget(CellXY(12, 12)));
    vehicle->CommandOnCell(MouseAction::kAttack, CellXY(13, 12), VoiceReply::Silent);
    ASSERT_EQ(QueuedOrders().size(), 2u);
    EXPECT_EQ(QueuedOrders()[1].mission, Mission::Attack);
    EXPECT_EQ(QueuedOrders()[1].target, CellToTarget(CellXY(13, 12)));
    // The outgoing list is full: the order is refused.
    FillOutgoingLeaving(0);
    EXPECT_FALSE(
        vehicle->OrderMission(Mission::Move, kNoTarget, CellToTarget(CellXY(1, 1)), VoiceReply::Silent));
    // Another side's vehicle cannot be ordered onto an object.
    ResetEventQueues();
    TestVehicle* other = Vehicle(HouseId::kBadGuy, 14, 14);
    other->CommandOnObject(MouseAction::kMove, vehicle, VoiceReply::Silent);
    // The full list was emptied just before, so an empty queue means that the order was turned
    // down and not that room ran out.
    EXPECT_TRUE(QueuedOrders().empty());
    vehicle->CommandOnObject(MouseAction::kMove, other, VoiceReply::Silent);
    ASSERT_EQ(QueuedOrders().size(), 1u);
    EXPECT_EQ(QueuedOrders()[0].destination, other->AsTarget());
}

TEST_F(TrackedTest, RadioMoveToItsOwnCell) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10);
    TestVehicle* caller = Vehicle(HouseId::kGoodGuy, 11, 10);
    int32_t place = CellToTarget(CellXY(10, 10));
    // The vehicle is already in that cell, so there is nowhere to drive and it answers NowWhat.
    // Another cell gets Roger and becomes the destination.
    EXPECT_EQ(vehicle->ReceiveRadio(caller, RadioMessage::MoveToLocation, &place), RadioMessage::NowWhat);
    place = CellToTarget(CellXY(12, 10));
    EXPECT_EQ(vehicle->ReceiveRadio(caller, RadioMessage::MoveToLocation, &place), RadioMessage::Roger);
    EXPECT_EQ(vehicle->destination, CellToTarget(CellXY(12, 10)));
    int32_t asked = 0;
    // The argument is passed by address because it also carries answers: asked starts at 0 and
    // comes back holding the vehicle's destination.
    EXPECT_EQ(vehicle->ReceiveRadio(caller, RadioMessage::NeedToMove, &asked), RadioMessage::UnableToComply);
    EXPECT_EQ(asked, CellToTarget(CellXY(12, 10)));
    EXPECT_EQ(vehicle->ReceiveRadio(caller, RadioMessage::RepairOneStep, &asked),
              RadioMessage::UnableToComply);
}

TEST_F(TrackedTest, BlockedFarDestinationIsReplacedByAFreeNeighbourTowardTheMover) {
    TestVehicle* vehicle = Vehicle(HouseId::kGoodGuy, 10, 10);
    map_.CellAt(CellXY(16, 10)).land = LandType::Rock;
    vehicle->destination = CellToTarget(CellXY(16, 10));
    ASSERT_TRUE(vehicle->PlanPath());
    int32_t cell = CoordToCell(vehicle->coord);
    // Follows the planned directions from the vehicle's cell to see where they lead. The length
    // limit covers a path that fills the array without an end mark.
    for (int32_t i = 0; i < kMobilePathLength && vehicle->path[i] != kPathEnd; ++i) {
        cell = PathStepCell(cell, vehicle->path[i]);
    }
    EXPECT_EQ(cell, CellXY(15, 10));
    // Within three cells the blocked goal is kept: the path stops short of it.
    map_.CellAt(CellXY(12, 10)).land = LandType::Rock;
    vehicle->destination = CellToTarget(CellXY(12, 10));
    ASSERT_TRUE(vehicle->PlanPath());
    // A single step east, to (11, 10), the last free cell before the rock at (12, 10).
    EXPECT_EQ(vehicle->path[0], 2);
    EXPECT_EQ(vehicle->path[1], kPathEnd);
    // Planning has set this countdown, so it must still be running right after the call.
    EXPECT_FALSE(vehicle->path_countdown.RunOut());
}

}  // namespace

namespace {

TEST_F(TrackedTest, LandingCraftLeavesOnlyByAClearLane) {
    FakeCombatType craft{ObjectKind::Unit, UnitTypeId::kLandingCraft, kNoWeapon};
    TestVehicle* boat = Vehicle(craft, HouseId::kGoodGuy, 20, 59, 128);
    FakeCombatType soldier{ObjectKind::Infantry, 0, 0};
    // The blocker stands one column east of the boat and three rows south, so the lane that must
    // be clear is wider than the boat's own column.
    Combatant* blocker = Make(soldier, HouseId::kGoodGuy, 21, 62);
    boat->LandingCraftLeave();
    EXPECT_FALSE(boat->HasTrackedFlag(TrackedFlag::kLeavingMap));
    EXPECT_FALSE(TargetIsSet(boat->destination));
    blocker->RemoveFromMap();
    boat->LandingCraftLeave();
    EXPECT_TRUE(boat->HasTrackedFlag(TrackedFlag::kLeavingMap));
    // The way out runs straight south in the boat's own column, from row 59 to row 63.
    EXPECT_EQ(boat->destination, CellToTarget(CellXY(20, 63)));
}

}  // namespace
