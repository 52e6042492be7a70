/*
 * Pins the byte layout of a saved vehicle and checks what loading accepts. FillLevels gives a
 * pooled vehicle known values, Record turns it into bytes, and the tests compare those bytes with
 * a fixed table, send them through a pool save and load, or alter them and read them back. Links
 * to other objects are stored as a kind and a slot index, so the pools must encode before saving
 * and decode after loading. The capacities chosen in SetUp also set the limits that the refusal
 * cases run into.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/object_pool.h"
#include "objects/target.h"
#include "objects/turret_vehicle.h"
#include "tests/objects/combat_fixture.h"
#include "tests/objects/record_cases.h"

// The saved-game records of the mobile, tracked and turret levels: their bytes, a round trip through
// a pool block with the team pointer coded, and the values a reader refuses.

namespace {

// One shared type serves every saved vehicle, so TypeOf needs no member and also works on a
// vehicle built with NoInit, which is given no type.
FakeCombatType& SavedVehicleType() {
    static FakeCombatType type(ObjectKind::Unit, 3, 0, kNoWeapon, CombatTypeFlag::kTurret);
    return type;
}

class SavedVehicle : public TargetingVehicle {
  public:
    static constexpr uint32_t kRecordSize = kTurretVehicleRecordSize;
    explicit SavedVehicle(HouseId owner_house) : TargetingVehicle(owner_house) {}
    // For a slot whose contents come from a record: the fields are not to be relied on until
    // ReadRecordInto has succeeded.
    explicit SavedVehicle(NoInit tag) : TargetingVehicle(tag) {}
    const ObjectType* TypeOf() const override { return &SavedVehicleType(); }
    ObjectKind Kind() const override { return ObjectKind::Unit; }
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
    int32_t Locomotion() const override { return 1; }
    int32_t RateOfTurn() const override { return 8; }
    uint8_t UnitFlags() const override { return 0; }
    bool Crushes() const override { return false; }
    static void operator delete(void* element) {
        if (ObjectPool* pool = PoolOfKind(TargetKind::Unit)) pool->FreeToPool(element);
    }
};

// Stands in for a team: only its pool slot matters to the coding.
struct FakeTeam {
    uint8_t bytes[16];
};

class VehicleRecordTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        // Links are checked against these capacities and not against the live objects: unit 5 in
        // FillLevels is accepted with a single vehicle alive because 5 is below 8, while team 9 is
        // refused because there are 4 slots.
        ASSERT_TRUE(vehicles_.SetPoolCapacity(8));
        ASSERT_TRUE(teams_.SetPoolCapacity(4));
    }
    void TearDown() override {
        vehicles_.ResetPool();
        teams_.ResetPool();
        CombatTest::TearDown();
    }
    SavedVehicle* MakeVehicle(HouseId house) {
        void* slot = vehicles_.AllocateFromPool();
        EXPECT_NE(slot, nullptr);
        return ::new (slot) SavedVehicle(house);
    }
    // Distinct values in every field of the three levels.
    static void FillLevels(SavedVehicle& v, Team* team) {
        v.mobile_flags = 0x44;
        v.speed = 0xC8;
        v.home_target = CellToTarget(0x123);
        v.destination = CellToTarget(0x456);
        v.suspended_destination = CellToTarget(0x789);
        v.team = team;
        v.spare_byte = 0x7E;
        // Coded, the word is the team link: the next member (unit 5) and the joined mark.
        v.spare_word = 0x00012005;
        const uint8_t path[kMobilePathLength] = {0, 1, 2, 3, 4, 5, 6, 7, kPathEnd};
        // The path covers each facing from 0 to 7 and ends with the end mark, filling the array
        // exactly.
        std::memcpy(v.path, path, sizeof path);
        v.path_countdown = {0x11223344, 15};
        v.retries = 9;
        v.second_countdown = {0x55667788, 0};
        v.head_to = 0x0A0B0C0D;
        v.load = 27;
        v.tracked_flags = 0x05;
        v.accumulator = 0x33;
        // 67 is the highest track control the reader takes; 68 is refused below.
        v.track_control = 67;
        v.track_step = 0x0C;
        v.reload = {0x01000002, 450};
        v.turret = {0xA0, 0xB0};
    }
    static std::vector<uint8_t> Record(const SavedVehicle& v) { return RecordBytes(v, 0); }

    TypedPool<SavedVehicle> vehicles_{TargetKind::Unit};
    TypedPool<FakeTeam> teams_{TargetKind::Team};
};

TEST_F(VehicleRecordTest, LevelsAboveTheCombatLevelHaveTheirFixedLayout) {
    // Each size includes the levels beneath it, so the tracked level adds 5 bytes and the turret
    // level 10. These totals also serve as the offsets at which the next level starts.
    EXPECT_EQ(kMobileUnitRecordSize, 132u);
    EXPECT_EQ(kTrackedVehicleRecordSize, 137u);
    EXPECT_EQ(kTurretVehicleRecordSize, 147u);

    SavedVehicle* v = MakeVehicle(HouseId::kBadGuy);
    FillLevels(*v, nullptr);
    // The pool does not encode pointers in this test, so the coded form is set by hand. Kind 11
    // with index 2 gives 0xB002, which the 32-bit slot holds as 02 B0 00 00.
    v->coded_team = static_cast<Target>(MakeTarget(TargetKind::Team, 2));
    const std::vector<uint8_t> bytes = Record(*v);
    // Drops the combat level and those below it, leaving 65 bytes: 50 mobile, 5 tracked and 10
    // turret.
    const std::vector<uint8_t> levels(bytes.begin() + kCombatObjectRecordSize, bytes.end());
    // Numbers are stored low byte first with no padding between fields. Cell 0x123 becomes 0x1123,
    // kind 1 in the top four bits, and is written 23 11; the reload value 450 is 0x1C2, written C2
    // 01.
    const std::vector<uint8_t> expected = {
        0x44, 0xC8,                                            // flags, speed
        0x23, 0x11, 0x56, 0x14, 0x89, 0x17,                    // home, destination, suspended (cell targets)
        0x02, 0xB0, 0x00, 0x00,                                // team as a Target in a 32-bit slot
        0x7E, 0x05, 0x20, 0x01, 0x00,                          // the byte and the team link
        0,    1,    2,    3,    4,    5,    6,    7,    0xFF,  // path
        0x44, 0x33, 0x22, 0x11, 15,   0,    0,    0,           // path countdown
        9,    0,    0,    0,                                   // retries
        0x88, 0x77, 0x66, 0x55, 0,    0,    0,    0,           // second countdown
        0x0D, 0x0C, 0x0B, 0x0A,                                // head-to
        27,   0x05, 0x33, 67,   0x0C,                          // load, flags, accumulator, control, step
        0x02, 0x00, 0x00, 0x01, 0xC2, 0x01, 0x00, 0x00,        // reload countdown
        0xA0, 0xB0,                                            // turret facing
    };
    EXPECT_EQ(levels, expected);

    // A buffer one byte short is noticed, not overrun.
    std::vector<uint8_t> shorter(SavedVehicle::kRecordSize - 1);
    RecordWriter writer(shorter.data(), static_cast<uint32_t>(shorter.size()));
    WriteRecordOf(writer, *v);
    EXPECT_TRUE(writer.Overflowed());
}

TEST_F(VehicleRecordTest, PoolBlockRoundTripRestoresFieldsAndTheTeam) {
    // Uses up slot 0 so that the team under test sits in slot 1, and a link wrongly decoded to the
    // first slot would show.
    teams_.AllocateFromPool();
    auto* team = reinterpret_cast<Team*>(teams_.AllocateFromPool());
    SavedVehicle* first = MakeVehicle(HouseId::kGoodGuy);
    SavedVehicle* second = MakeVehicle(HouseId::kBadGuy);
    FillLevels(*second, team);
    second->target = first->AsTarget();
    // A negative value has to come back as -1, not as the 255 its single byte would give if read
    // unsigned.
    first->track_control = -1;

    // Encoding comes before both the snapshot and the save, since the record carries the team's
    // coded form and not its address.
    vehicles_.EncodePoolPointers();
    EXPECT_EQ(second->coded_team, MakeTarget(TargetKind::Team, 1));
    const std::vector<uint8_t> before = Record(*second);
    MemoryRecordStream stream;
    ASSERT_TRUE(vehicles_.SavePool(stream));

    // Only the vehicles are cleared. The team pool stays as it was, so decoding slot 1 must give
    // the very same team pointer.
    vehicles_.ResetPool();
    MemoryRecordStream in(stream.Bytes());
    ASSERT_TRUE(vehicles_.LoadPool(in));
    // Stops the test here on a wrong count, because the lines below use the live objects at 0 and
    // 1.
    ASSERT_EQ(vehicles_.LiveCount(), 2);
    vehicles_.DecodePoolPointers();
    SavedVehicle* loaded = vehicles_.LiveObjectAt(1);
    EXPECT_EQ(loaded->team, team);
    // The target names a slot, so it must now lead to the reloaded first vehicle.
    EXPECT_EQ(TargetToObject(loaded->target), vehicles_.LiveObjectAt(0));
    EXPECT_EQ(vehicles_.LiveObjectAt(0)->track_control, -1);
    EXPECT_EQ(loaded->turret.desired, 0xB0);
    // Comparing whole records also covers the fields not checked one by one above.
    EXPECT_EQ(Record(*loaded), before);
}

TEST_F(VehicleRecordTest, ReaderRefusesValuesOutOfRange) {
    SavedVehicle* v = MakeVehicle(HouseId::kBadGuy);
    FillLevels(*v, nullptr);
    const std::vector<uint8_t> good = Record(*v);
    const uint32_t mobile = kCombatObjectRecordSize;
    const uint32_t tracked = kMobileUnitRecordSize;
    // Each case gives a name, an offset, the bytes to put there and whether the reader should
    // accept the result. The unchanged case shows that the base record is good, so a refusal comes
    // from the altered bytes. At mobile + 8, 09 B0 reads as 0xB009, team 9 of 4; at mobile + 13,
    // FF 2F reads as 0x2FFF, unit 4095 of 8. An early path end is accepted even though facings
    // follow it, and a zero link with a zero mark means no next member.
    CheckRecordCases(vehicles_, good,
                     {
                         {"unchanged", 0, {}, true},
                         {"path facing 8", mobile + 17, {8}, false},
                         {"path end early", mobile + 17, {kPathEnd}, true},
                         {"team of another kind", mobile + 8, {0x01, 0x20}, false},
                         {"team above 16 bits", mobile + 10, {0x01}, false},
                         {"team past the pool", mobile + 8, {0x09, 0xB0}, false},
                         {"next member of another kind", mobile + 13, {0x05, 0x40}, false},
                         {"next member past the pool", mobile + 13, {0xFF, 0x2F}, false},
                         {"joined mark 2", mobile + 15, {0x02}, false},
                         {"no next member, not joined", mobile + 13, {0, 0, 0, 0}, true},
                         {"destination of kind 13", mobile + 4, {0x00, 0xD0}, false},
                         {"home target kind 0 with an index", mobile + 2, {0x05, 0x00}, false},
                         {"load past the capacity", tracked, {kHarvesterCapacity + 1}, false},
                         {"track control 68", tracked + 3, {68}, false},
                         {"track control -1", tracked + 3, {0xFF}, true},
                         {"track control -2", tracked + 3, {0xFE}, false},
                         {"owner 12", kRadioObjectRecordSize + 21, {12, 0, 0, 0}, false},
                         {"owner -1", kRadioObjectRecordSize + 21, {0xFF, 0xFF, 0xFF, 0xFF}, true},
                         {"mission 22", kGameObjectRecordSize, {22}, false},
                         {"trigger of another kind", 14, {0x01, 0x20}, false},
                     },
                     [](SavedVehicle& read, const char* what) {
                         // A refused object never lived: no owner for its destructor to count off.
                         EXPECT_EQ(read.owner, HouseId::kNone) << what;
                     });
    // A record cut short is refused.
    RecordReader cut(good.data(), SavedVehicle::kRecordSize - 1);
    auto* read = ::new (vehicles_.AllocateFromPool()) SavedVehicle(NoInit{});
    // The bytes present are all good and just the last one, the turret's desired facing, is cut
    // off, so the refusal rests on length alone.
    EXPECT_FALSE(ReadRecordInto(cut, *read));
}

}  // namespace
