#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/game_object.h"
#include "objects/object_pool.h"
#include "objects/target.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"
#include "world/front_end_services.h"

// A map object type and object for the tests, on a real cell map with the real draw layers, logic
// list, sides and teams; the front end above is a recorder.

class TestType : public ObjectType {
  public:
    explicit TestType(uint8_t flags_value = ObjectTypeFlag::kSelectable | ObjectTypeFlag::kRunsAI,
                      uint16_t max_strength_value = 200, bool selects_first = false)
        : ObjectType(100, "TEST", {}, max_strength_value, 1), selects_first_(selects_first) {
        flags = flags_value;
    }
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }
    bool SelectsFirst() const override { return selects_first_; }
    // Snaps to the top-left corner of the cell, as whole-cell classes do.
    bool snap = false;
    Coordinate FixupCoord(Coordinate coord) const override { return snap ? coord & 0xFF00FF00u : coord; }

  private:
    bool selects_first_;
};

class TestObject : public GameObject {
  public:
    static constexpr uint32_t kRecordSize = kGameObjectRecordSize;

    explicit TestObject(const ObjectType* type, TargetKind kind = TargetKind::Unit,
                        HouseId owner = HouseId::kGoodGuy)
        : type_(type), kind_(kind), owner_(owner) {}
    explicit TestObject(NoInit tag) : GameObject(tag) {}

    const ObjectType* TypeOf() const override { return type_; }
    HouseId Owner() const override { return owner_; }
    ObjectKind Kind() const override { return object_kind; }
    Target AsTarget() const override { return TargetOfPoolElement(kind_, this); }
    bool IsCombatObject() const override { return combat; }
    int32_t ThreatValue() const override { return threat; }
    int32_t Layer() const override { return layer; }
    // A selected object marks the cell to the right of its own as well, so that selecting shows in
    // the cells' overlap marks.
    const int16_t* OverlapCellList() const override;
    PassResult CanEnterCell(CellNumber cell, int32_t) const override {
        return cell == blocked_cell ? PassResult::Blocked : PassResult::Free;
    }
    void Draw(int32_t x, int32_t y, int32_t window) override;
    void DetachTarget(Target target, bool all) override;
    void RecordKill(GameObject* killer) override;

    void SetOwner(HouseId owner) { owner_ = owner; }
    void SetType(const ObjectType* type) { type_ = type; }

    bool combat = false;
    int32_t threat = 0;
    int32_t layer = 0;
    CellNumber blocked_cell = -1;
    ObjectKind object_kind = ObjectKind::Unit;

  private:
    const ObjectType* type_ = nullptr;
    TargetKind kind_ = TargetKind::Unit;
    HouseId owner_ = HouseId::kGoodGuy;
};

// A game running on a real cell map whose playable area is cells (1, 1) to (62, 62), with side 0 the
// local player's. The front end's redraw notices and planned paths append a line each to `calls`, as
// the objects' drawing does; its pixel position of a coordinate is the coordinate's cell column and
// row, or none while PixelVisible is false. The draw layers and the logic list are emptied before and
// after.
class ObjectTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<std::string>& Calls();
    static bool& PixelVisible();
    // Makes the side of the id the local player's (-1 none).
    void SetPlayer(HouseId id) { player_.Make(id); }

    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown
    PlayerSide player_;

  private:
    FrontEndServices kept_front_end_{};
};
