#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "objects/game_object.h"
#include "objects/object_type.h"
#include "tests/support/player_side.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"

// A cell map that records what it asks of the levels above it.
class RecordingMap : public CellMap {
  public:
    RecordingMap() { plots_radar_ = true; }
    bool RevealCell(CellNumber cell, HouseId house) override {
        revealed.push_back(cell);
        return CellMap::RevealCell(cell, house);
    }
    void PlotRadarCell(CellNumber cell) override { plotted.push_back(cell); }

    std::vector<CellNumber> revealed;
    std::vector<CellNumber> plotted;
};

// A type with given cell lists, for objects made in tests.
class TestType : public ObjectType {
  public:
    TestType() : ObjectType(0, "TEST", {.selectable = true, .targetable = true}, 100, 0) {}
    bool CreateAndPlace(HouseId, CellNumber) const override { return false; }
    GameObject* CreateObject(HouseId) const override { return nullptr; }
    const int16_t* OccupyCellList(bool) const override { return occupy.data(); }
    const int16_t* OverlapCellList() const override { return overlap.data(); }

    std::vector<int16_t> occupy = {0, kCellListEnd};
    std::vector<int16_t> overlap = {kCellListEnd};
};

// A map object of a chosen kind that stands where the test puts it (not in a pool).
class TestObject : public GameObject {
  public:
    explicit TestObject(ObjectKind kind, bool combat = true, HouseId owner = HouseId::kGoodGuy)
        : kind_(kind), combat_(combat), owner_(owner) {}

    ObjectKind Kind() const override { return kind_; }
    bool IsCombatObject() const override { return combat_; }
    HouseId Owner() const override { return owner_; }
    const ObjectType* TypeOf() const override { return &type; }
    void Draw(int32_t, int32_t, int32_t) override {}
    bool MarkOnMap(MarkMode mode) override {
        marks.push_back(mode);
        return true;
    }
    void Scatter(Coordinate threat, bool, ScatterScope) override { scattered.push_back(threat); }

    TestType type;
    std::vector<MarkMode> marks;
    std::vector<Coordinate> scattered;

  private:
    ObjectKind kind_;
    bool combat_;
    HouseId owner_;
};

// Each test gets a fresh, cleared map with the playable rectangle (1, 1, 62, 62), single play, no
// special options and no hooks.
class MapTest : public testing::Test {
  protected:
    void SetUp() override { SetUpOn(map_); }
    void TearDown() override;
    // Begins the world on a map of the test's own level instead of map_.
    void SetUpOn(CellMap& map);

    Cell& At(int32_t column, int32_t row) { return map_.CellAt(CellXY(column, row)); }
    Cell& At(int32_t cell) { return map_.CellAt(static_cast<CellNumber>(cell)); }

    RecordingMap map_;
    TestWorld world_;         // begun first in SetUp, ended last in TearDown
    PlayerSide player_side_;  // side 0 the local player's
};
