#pragma once

#include <cstdint>

#include "world/house.h"

// The only side in the pool, human, for a test of the build rules at a build level. The pool is
// emptied and the level put back when it goes.
class HumanSide {
  public:
    HumanSide(HouseId id, int32_t level) : level_(BuildLevel) {
        ResetHouseState();
        house_ = AllocateHouse(id);
        if (house_ != nullptr) house_->Set(HouseFlag::kHuman, true);
        BuildLevel = level;
    }
    ~HumanSide() {
        BuildLevel = level_;
        ResetHouseState();
    }
    HumanSide(const HumanSide&) = delete;
    HumanSide& operator=(const HumanSide&) = delete;

    House* operator->() const { return house_; }
    House& operator*() const { return *house_; }
    bool made() const { return house_ != nullptr; }

  private:
    House* house_;
    int32_t level_;
};
