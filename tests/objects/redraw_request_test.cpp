#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "objects/aircraft.h"
#include "objects/building.h"
#include "objects/bullet.h"
#include "tests/objects/unit_fixture.h"
#include "world/cell.h"
#include "world/cell_map.h"
#include "world/house.h"

namespace {

// The frames spare the redraw request (MarkOnMap(MarkMode::Changed)) of an object already marked for
// redrawing (CombatObject::MarkChanged): every class of combat object must answer it with nothing.
class RedrawRequestTest : public UnitTest {
  protected:
    void SetUp() override {
        UnitTest::SetUp();
        ASSERT_TRUE(AircraftPool.SetPoolCapacity(kAircraftPoolCapacity));
        ASSERT_TRUE(BulletPool.SetPoolCapacity(kBulletPoolCapacity));
    }
    void TearDown() override {
        BulletPool.ResetPool();
        AircraftPool.ResetPool();
        UnitTest::TearDown();
    }
};

// The cells and which of them are marked for redrawing.
struct MapState {
    std::vector<Cell> cells;
    std::vector<bool> redraw;
    bool operator==(const MapState&) const = default;
};
MapState StateOf(CellMap& map) {
    MapState state;
    for (CellNumber cell = 0; cell < kMapCellCount; ++cell) {
        state.cells.push_back(map.CellAt(cell));
        state.redraw.push_back(IsCellMarkedForRedraw(cell));
    }
    return state;
}

// One object of the test, with its class's size for a copy of its bytes.
struct Case {
    const char* name;
    CombatObject* object;
    size_t size;
};

std::vector<uint8_t> BytesOf(const Case& c) {
    std::vector<uint8_t> bytes(c.size);
    std::memcpy(bytes.data(), static_cast<const void*>(c.object), c.size);
    return bytes;
}

TEST_F(RedrawRequestTest, AnObjectMarkedForRedrawingIsLeftAsItWas) {
    Unit* tank = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 10, 10);
    Unit* transport = Place(UnitTypeId::kCarrier, HouseId::kBadGuy, 12, 10);
    Infantry* soldier = CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy);
    ASSERT_TRUE(soldier->PlaceOnMap(CellToCoord(CellXY(14, 10)), 0));
    Aircraft* flying = CreateAircraft(AircraftId::kOrca, HouseId::kBadGuy);
    ASSERT_TRUE(flying->PlaceOnMap(CellToCoord(CellXY(16, 10)), 0));
    Aircraft* landed = CreateAircraft(AircraftId::kTransport, HouseId::kGoodGuy);
    landed->altitude = 0;
    ++ForcedPlacement;
    ASSERT_TRUE(landed->PlaceOnMap(CellToCoord(CellXY(18, 10)), 0));
    --ForcedPlacement;
    ++ScenarioSetupDepth;
    auto* building = new Building(BuildingId::kPyle, HouseId::kGoodGuy);
    ASSERT_TRUE(building->PlaceOnMap(CellToCoord(CellXY(20, 10)), 0));
    --ScenarioSetupDepth;
    // Selected, firing, tethered by radio and cloakable objects ask more of their marks elsewhere.
    tank->flags |= ObjectFlag::kSelected;
    soldier->action = InfantryAction::kFire;
    tank->contact = transport;
    transport->contact = tank;
    tank->SetCombatFlag(CombatFlag::kTethered, true);
    transport->SetCombatFlag(CombatFlag::kCloakable, true);

    const Case cases[] = {
        {"vehicle", tank, sizeof(Unit)},
        {"transport", transport, sizeof(Unit)},
        {"soldier", soldier, sizeof(Infantry)},
        {"aircraft in the air", flying, sizeof(Aircraft)},
        {"landed aircraft", landed, sizeof(Aircraft)},
        {"building", building, sizeof(Building)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatObject& object = *c.object;
        object.flags |= ObjectFlag::kRedraw;
        const std::vector<uint8_t> before = BytesOf(c);
        CellRedrawMap.ResetAll();
        const MapState map_before = StateOf(map_);
        EXPECT_FALSE(object.MarkOnMap(MarkMode::Changed));
        EXPECT_EQ(BytesOf(c), before);
        EXPECT_TRUE(StateOf(map_) == map_before);
        // Not yet marked, the request goes through.
        object.flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
        object.MarkChanged();
        EXPECT_TRUE(object.HasFlag(ObjectFlag::kRedraw));
    }
}

// The cells of the object's occupy and overlap lists that are not marked for redrawing.
std::vector<int32_t> CellsLeftUnmarked(const GameObject& object) {
    std::vector<int32_t> left;
    const CellNumber cell = CoordToCell(object.coord);
    for (const int16_t* list : {object.OccupyCellList(false), object.OverlapCellList()}) {
        for (; list != nullptr && *list != kCellListEnd; ++list) {
            const int32_t number = cell + *list;
            if (CellOnMap(number) && !IsCellMarkedForRedraw(static_cast<CellNumber>(number)))
                left.push_back(*list);
        }
    }
    return left;
}

// An object asks for its redraw when its picture changes, and the display repaints only the cells
// marked: every such request marks the cells under the object too, or the object is drawn over its
// own last picture (a turning turret over its last direction, a soldier's shadow over its shadow). A
// projectile asks at its old place and at its new one in the same tick.
TEST_F(RedrawRequestTest, EveryChangeOfAPictureMarksTheCellsUnderIt) {
    Unit* turret = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 10, 10);
    Unit* hull = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 14, 10);
    Unit* dish = Place(UnitTypeId::kRadarVehicle, HouseId::kGoodGuy, 18, 10);
    Unit* carrier = Place(UnitTypeId::kLightTank, HouseId::kGoodGuy, 22, 10);
    Infantry* soldier = CreateInfantry(InfantryId::kE1, HouseId::kGoodGuy);
    soldier->action = InfantryAction::kFire;  // firing, its picture reaches into the cells around
    ASSERT_TRUE(soldier->PlaceOnMap(CellToCoord(CellXY(26, 10)), 0));
    ++ScenarioSetupDepth;
    auto* silo = new Building(BuildingId::kSilo, HouseId::kGoodGuy);
    ASSERT_TRUE(silo->PlaceOnMap(CellToCoord(CellXY(30, 10)), 0));
    --ScenarioSetupDepth;
    // A shell flying east from a cell's centre, far from its target: in one tick it reaches into the
    // next cell.
    Unit* far = Place(UnitTypeId::kLightTank, HouseId::kBadGuy, 50, 10);
    Bullet* shell = CreateBullet(2);
    ASSERT_NE(shell, nullptr);
    shell->AssignBulletTarget(far->AsTarget());
    ASSERT_TRUE(shell->PlaceOnMap(CellToCoord(CellXY(34, 10)), 64));
    House& side = *HouseAt(HouseId::kGoodGuy);
    const struct {
        const char* name;
        GameObject* object;
        std::function<void()> change;
    } cases[] = {
        {"a soldier's redraw request", soldier, [&] { soldier->MarkChanged(); }},
        {"a turret turning", turret,
         [&] {
             turret->turret.desired = static_cast<Facing>(turret->turret.current + 64);
             turret->AI();
         }},
        {"a hull turning", hull,
         [&] {
             hull->facing.desired = static_cast<Facing>(hull->facing.current + 64);
             hull->AI();
         }},
        {"a radar dish spinning", dish, [&] { dish->AI(); }},
        {"the side's flag on its carrier", carrier,
         [&] {
             side.SetFlagLocation(carrier->AsTarget());
             RedrawHouseFlag(side);
         }},
        {"a silo's gauge", silo,
         [&] {
             side.SetCapacity(1000);
             side.SetStored(1000);
             RefreshStorageGauges(side, 0, 1000);
         }},
        {"a projectile's flight", shell, [&] { shell->AI(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.object->flags &= static_cast<uint8_t>(~ObjectFlag::kRedraw);
        CellRedrawMap.ResetAll();
        c.change();
        EXPECT_TRUE(c.object->HasFlag(ObjectFlag::kRedraw));
        EXPECT_EQ(CellsLeftUnmarked(*c.object), std::vector<int32_t>{});
    }
}

}  // namespace
