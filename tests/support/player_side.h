#pragma once

#include <cstdint>

#include "world/house.h"

// Makes the side of a house type id the local player's for a test: the side the pool already holds
// for the id, or one made for it. Release leaves the game without a player and frees the side it
// made, unless the pool was emptied meanwhile.
class PlayerSide {
  public:
    PlayerSide() = default;
    ~PlayerSide() { Release(); }
    PlayerSide(const PlayerSide&) = delete;
    PlayerSide& operator=(const PlayerSide&) = delete;

    // kNone leaves the game without a player.
    House* Make(HouseId id) {
        Release();
        if (id == HouseId::kNone) return nullptr;
        House* house = HouseAt(id);
        if (house == nullptr) house = made_ = AllocateHouse(id);
        SetPlayerHouse(house);
        return house;
    }

    void Release() {
        SetPlayerHouse(nullptr);
        if (made_ != nullptr && StillLive(made_)) FreeHouse(made_);
        made_ = nullptr;
    }

  private:
    static bool StillLive(const House* house) {
        for (int32_t i = 0; i < HousePool.LiveCount(); ++i) {
            if (HousePool.LiveObjectAt(i) == house) return true;
        }
        return false;
    }

    House* made_ = nullptr;
};
