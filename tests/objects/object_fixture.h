#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/game_object.h"
#include "objects/object_hooks.h"
#include "objects/object_pool.h"
#include "objects/target.h"

// A map object type and object for the tests, with every world hook filled by a recorder.

class TestType : public ObjectType {
  public:
    explicit TestType(uint8_t flags_value = ObjectTypeFlag::kSelectable | ObjectTypeFlag::kRunsAI,
                      uint16_t max_strength_value = 200, bool selects_first = false)
        : ObjectType(100, "TEST", false, false, false, false, false, false, false, false, max_strength_value,
                     1),
          selects_first_(selects_first) {
        flags = flags_value;
    }
    bool CreateAndPlace(int32_t, CellNumber) const override { return false; }
    GameObject* CreateObject(int32_t) const override { return nullptr; }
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

    explicit TestObject(const ObjectType* type, TargetKind kind = TargetKind::Unit, int32_t owner = 0)
        : type_(type), kind_(kind), owner_(owner) {}
    explicit TestObject(NoInit tag) : GameObject(tag) {}

    const ObjectType* TypeOf() const override { return type_; }
    int32_t Owner() const override { return owner_; }
    ObjectKind Kind() const override { return object_kind; }
    Target AsTarget() const override { return TargetOfPoolElement(kind_, this); }
    bool IsCombatObject() const override { return combat; }
    int32_t ThreatValue() const override { return threat; }
    int32_t Layer() const override { return layer; }
    PassResult CanEnterCell(CellNumber cell, int32_t) const override {
        return cell == blocked_cell ? PassResult::Blocked : PassResult::Free;
    }
    void Draw(int32_t x, int32_t y, int32_t window) override;
    void DetachTarget(Target target, bool all) override;
    void RecordKill(GameObject* killer) override;

    void WriteRecord(RecordWriter& writer) const { GameObject::WriteRecord(writer); }
    bool ReadRecord(RecordReader& reader) {
        GameObject::ReadRecord(reader);
        return !reader.Overflowed();
    }

    void SetOwner(int32_t owner) { owner_ = owner; }
    void SetType(const ObjectType* type) { type_ = type; }

    bool combat = false;
    int32_t threat = 0;
    int32_t layer = 0;
    CellNumber blocked_cell = -1;
    ObjectKind object_kind = ObjectKind::Unit;

  private:
    const ObjectType* type_ = nullptr;
    TargetKind kind_ = TargetKind::Unit;
    int32_t owner_ = 0;
};

// Fills ObjectHooks with recorders for the length of a test, and empties them afterwards. Each hook
// call appends a line to `calls`.
class HookedTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static std::vector<std::string>& Calls();
    static int32_t& PlayerHouse();
    static bool& PixelVisible();
    // The damage modifier: the damage times this, in 1/256.
    static int32_t& DamageScale();
};
