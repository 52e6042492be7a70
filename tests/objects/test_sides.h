#pragma once

#include <cstdint>
#include <initializer_list>

#include "world/house.h"

// Real sides for the objects' tests: the house pool emptied and one side made for each HouseType id
// given, played by the computer, allied only with itself and without money. The pool is emptied
// again when they go. The objects ask these sides what the game's own sides would answer.
class TestSides {
  public:
    TestSides() = default;
    explicit TestSides(std::initializer_list<HouseId> ids) { Make(ids); }
    ~TestSides() { ResetHouseState(); }
    TestSides(const TestSides&) = delete;
    TestSides& operator=(const TestSides&) = delete;

    // Empties the pool and makes the sides anew.
    static void Make(std::initializer_list<HouseId> ids) {
        ResetHouseState();
        for (HouseId id : ids) AllocateHouse(id);
    }
    static House& Side(HouseId id) { return *HouseAt(id); }
    static void SetHuman(HouseId id, bool human = true) { Side(id).Set(HouseFlag::kHuman, human); }
    // Both sides take each other as allies.
    static void Ally(HouseId a, HouseId b) {
        FormAlliance(Side(a), b);
        FormAlliance(Side(b), a);
    }
    // The side's credits; nothing harvested is stored.
    static void SetMoney(HouseId id, int32_t credits) {
        Side(id).SetCredits(credits);
        Side(id).SetStored(0);
    }
    static int32_t MoneyOf(HouseId id) { return MoneyOnHand(Side(id)); }
};
