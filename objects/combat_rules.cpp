/*
 * Plain arithmetic for build times, sale refunds, muzzle animations and target choice, worked out
 * from the arguments and constants alone, so no call depends on an earlier one.
 */
#include "objects/combat_rules.h"

#include <algorithm>

#include "core/special_options.h"

int32_t BuildTimeFor(int32_t own_cost, bool is_building_type, bool is_vehicle_type, uint16_t owner_mask,
                     bool single_play, uint32_t special_options, bool for_local_player) {
    int32_t t = own_cost;
    if (single_play && (special_options & kOptionEvenBuildTimes) == 0 && is_building_type &&
        !for_local_player) {
        t = (special_options & kSpecialGentleComputer) != 0 ? (t + 4000) / 2 : (t + 2000) / 2;
    }
    if (is_vehicle_type && (owner_mask & 1u) == 0) t -= t / 4;
    return t;
}

int32_t RefundFor(int32_t own_cost, int32_t cargo_fullness, bool human_side) {
    // Adding 128 rounds before the shift: fullness 128 gives 89728 >> 8 = 350, of which half, 175,
    // is refunded.
    const uint32_t load = std::min<uint32_t>(static_cast<uint32_t>(cargo_fullness) * 700u + 128u, 0xFFFFFFu);
    int32_t refund = own_cost + static_cast<int32_t>(load >> 8) / 2;
    if (human_side) refund /= 2;
    return refund;
}

int MuzzleAnimFor(uint8_t muzzle, uint8_t firing_facing) {
    if (muzzle == kMuzzleFlameN || muzzle == kMuzzleChemN || muzzle == kMuzzleMinigun) {
        // Adding 16 rounds to the nearest eighth, and the cast wraps 250 to 10, giving variant 0
        // instead of 8.
        return muzzle + (static_cast<uint8_t>(firing_facing + 16) >> 5);
    }
    return muzzle;
}

int32_t TargetWorth(int32_t value, int32_t kills, int32_t distance, int32_t range_limit) {
    int32_t worth = value + kills;
    // The test keeps the divisor at least 1; limit 1024 turns distance 800 into 200.
    if (range_limit >= 256) distance /= range_limit / 256;
    if (distance != 0) worth /= distance;
    if (value != 0) worth = std::max(worth, 2);
    return worth;
}
