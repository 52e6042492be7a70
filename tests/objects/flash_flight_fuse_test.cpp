#include "objects/flash_flight_fuse.h"

#include <gtest/gtest.h>

#include <vector>

#include "objects/coordinate_math.h"

namespace {

TEST(FlashCounter, TogglesOnOddCountsAndStopsClear) {
    FlashCounter flash{0x80};
    flash.Load(7);
    EXPECT_EQ(flash.value, 0x87);  // the toggle is kept by loading
    std::vector<bool> toggles;
    while (flash.Step()) toggles.push_back(flash.Toggled());
    EXPECT_EQ(toggles, (std::vector<bool>{false, true, false, true, false, true, false}));  // counts 6 .. 0
    EXPECT_EQ(flash.value, 0);
    EXPECT_FALSE(flash.Step());
    flash.Load(0x85);
    EXPECT_EQ(flash.value, 0x05);
}

TEST(FlightPhysics, SetSpeedRoundsAndCaps) {
    FlightPhysics flight{};
    EXPECT_EQ(flight.SetSpeed(30, 255), 30);  // (7650 + 128) >> 8
    EXPECT_EQ(flight.SetSpeed(30, 128), 15);
    EXPECT_EQ(flight.SetSpeed(255, 255), 254);
    EXPECT_EQ(flight.SetSpeed(100000, 255), 0xFF);  // capped at 0xFFFFFF before the shift
    EXPECT_EQ(flight.speed, 0xFF);
    EXPECT_EQ(flight.SetSpeed(0, 255), 0);
}

TEST(FlightPhysics, MovesWholeTensAndRefusesLeavingTheMap) {
    FlightPhysics flight{0, 15};
    Coordinate coord = MakeCoord(0x2080, 0x2080);
    std::vector<int32_t> steps;
    for (int i = 0; i < 4; ++i) {
        const Coordinate before = coord;
        EXPECT_EQ(flight.Move(coord, 64), FlightResult::Moved);
        steps.push_back(CoordX(coord) - CoordX(before));
    }
    // 10, 20, 10, 20 along x, scaled by sin 64 = 127/128 and floored.
    EXPECT_EQ(steps, (std::vector<int32_t>{9, 19, 9, 19}));
    EXPECT_EQ(flight.accumulator, 0);

    FlightPhysics slow{0, 4};
    Coordinate still = MakeCoord(0x2080, 0x2080);
    EXPECT_EQ(slow.Move(still, 0), FlightResult::NoMove);  // 4: no whole ten yet
    EXPECT_EQ(slow.Move(still, 0), FlightResult::NoMove);
    EXPECT_EQ(slow.accumulator, 8);
    EXPECT_EQ(slow.Move(still, 0), FlightResult::Moved);  // 12: ten moved, 2 kept
    EXPECT_EQ(slow.accumulator, 2);
    EXPECT_EQ(CoordY(still), 0x2080 - 9);

    FlightPhysics stopped{3, 0};
    EXPECT_EQ(stopped.Move(still, 0), FlightResult::NoMove);
    EXPECT_EQ(stopped.accumulator, 3);

    // A step that moves nothing on the grid (distance 10 along 0 is floor(10 × 0 / 128) in x).
    FlightPhysics along{0, 10};
    Coordinate tiny = MakeCoord(0x2080, 0x2080);
    EXPECT_EQ(along.Move(tiny, 0), FlightResult::Moved);

    const struct {
        Coordinate from;
        Facing facing;
    } edges[] = {
        {MakeCoord(0x2080, 0x0005), 0},    // north past row 0
        {MakeCoord(0x0005, 0x2080), 192},  // west past column 0
        {MakeCoord(0x3FFB, 0x2080), 64},   // east past column 63
        {MakeCoord(0x2080, 0x3FFB), 128},  // south past row 63
    };
    for (const auto& edge : edges) {
        FlightPhysics fast{0, 20};
        Coordinate at = edge.from;
        EXPECT_EQ(fast.Move(at, edge.facing), FlightResult::Refused) << int(edge.facing);
        EXPECT_EQ(at, edge.from);
    }
}

TEST(Fuse, ArmsThenGoesOffByTimeOrProximity) {
    Fuse fuse{};
    fuse.Arm(MakeCoord(0x1000, 0x1000), MakeCoord(0x1400, 0x1000), 10, 20);
    EXPECT_EQ(fuse.timer, 20);  // cannot go off by time before it is armed
    EXPECT_EQ(fuse.arming, 20);
    EXPECT_EQ(fuse.last_distance, 0x400);
    for (int i = 0; i < 20; ++i) EXPECT_FALSE(fuse.Check(MakeCoord(0x1400, 0x1000))) << i;
    EXPECT_EQ(fuse.timer, 0);
    EXPECT_TRUE(fuse.Check(MakeCoord(0x1000, 0x1000)));  // time is up

    fuse.Arm(0, 0, 300, 400);
    EXPECT_EQ(fuse.timer, 255);
    EXPECT_EQ(fuse.arming, 255);
    fuse.Clear();
    EXPECT_EQ(fuse.timer + fuse.arming + fuse.target + fuse.last_distance, 0u);

    // Proximity: within 16 at once; within 256 once the distance grows again.
    const Coordinate target = MakeCoord(0x2000, 0x2000);
    fuse.Arm(MakeCoord(0x2000, 0x2400), target, 100, 0);
    EXPECT_FALSE(fuse.Check(MakeCoord(0x2000, 0x2100)));  // 256: too far for proximity
    EXPECT_FALSE(fuse.Check(MakeCoord(0x2000, 0x2040)));  // 64, closer
    EXPECT_FALSE(fuse.Check(MakeCoord(0x2000, 0x2020)));  // 32, closer still
    EXPECT_TRUE(fuse.Check(MakeCoord(0x2000, 0x1FD0)));   // 48: passed the closest approach
    fuse.Arm(MakeCoord(0x2000, 0x2400), target, 100, 0);
    EXPECT_TRUE(fuse.Check(MakeCoord(0x2000, 0x200F)));  // 15

    // Staying 256 or more away, it goes off only when the timer runs out.
    fuse.Arm(MakeCoord(0x2000, 0x2400), target, 5, 0);
    const Coordinate far[] = {MakeCoord(0x2000, 0x2200), MakeCoord(0x2000, 0x2300), MakeCoord(0x2000, 0x2100),
                              MakeCoord(0x2000, 0x2500)};
    for (const Coordinate at : far) EXPECT_FALSE(fuse.Check(at));
    EXPECT_TRUE(fuse.Check(MakeCoord(0x2000, 0x2600)));
}

TEST(EmbeddedRecords, FlightAndFuseBytes) {
    uint8_t bytes[13];
    RecordWriter writer(bytes, sizeof bytes);
    const FlightPhysics flight{-3, 0x2A};
    const Fuse fuse{7, 2, 0x11223344, 0xABCD};
    WriteRecordOf(writer, flight);
    WriteRecordOf(writer, fuse);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 13),
              (std::vector<uint8_t>{0xFD, 0xFF, 0xFF, 0xFF, 0x2A, 7, 2, 0x44, 0x33, 0x22, 0x11, 0xCD, 0xAB}));
    RecordReader reader(bytes, sizeof bytes);
    FlightPhysics flight_back{};
    Fuse fuse_back{};
    ReadRecordInto(reader, flight_back);
    ReadRecordInto(reader, fuse_back);
    EXPECT_EQ(flight_back.accumulator, -3);
    EXPECT_EQ(fuse_back.last_distance, 0xABCD);
    EXPECT_EQ(fuse_back.target, 0x11223344u);
    reader.Get8();
    EXPECT_TRUE(reader.Overflowed());
}

}  // namespace
