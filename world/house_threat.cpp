#include "world/house.h"

#include <bit>

// A side's threat by region: what its enemies' objects spread into it, and the spreads that wait.

namespace {

// A threat's share for a region and for its neighbours at one and at two steps, each rounded toward
// zero and keeping the sign; or the sums of the shares of several threats.
struct ThreatShares {
    int32_t whole, half, quarter;

    ThreatShares(int32_t whole_part, int32_t half_part, int32_t quarter_part)
        : whole(whole_part), half(half_part), quarter(quarter_part) {}
    explicit ThreatShares(int32_t value) {
        const uint32_t magnitude =
            value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        auto share = [&](uint32_t shift) {
            const int32_t part = static_cast<int32_t>(magnitude >> shift);
            return value < 0 ? -part : part;
        };
        whole = share(0);
        half = share(1);
        quarter = share(2);
    }
};

inline void AddThreatShares(House& house, const ThreatShares& shares, int32_t region) {
    static constexpr int32_t kOffsets[9] = {-19, -18, -17, -1, 0, 1, 17, 18, 19};
    static constexpr int32_t kShifts[9] = {2, 1, 2, 1, 0, 1, 2, 1, 2};
    int32_t* const threat = house.Threat().Stored();
    // Away from both ends of the table no offset needs the bounds test, and the nine sums are
    // written out.
    constexpr int32_t kReach = 19;
    if (region >= kReach && region < ThreatTable::kCount - kReach) {
        int32_t* const at = threat + region;
        at[-19] += shares.quarter;
        at[-18] += shares.half;
        at[-17] += shares.quarter;
        at[-1] += shares.half;
        at[0] += shares.whole;
        at[1] += shares.half;
        at[17] += shares.quarter;
        at[18] += shares.half;
        at[19] += shares.quarter;
        return;
    }
    const int32_t parts[3] = {shares.whole, shares.half, shares.quarter};
    for (int i = 0; i < 9; ++i) {
        const int32_t at = region + kOffsets[i];
        if (at < 0 || at >= ThreatTable::kCount) continue;
        threat[at] += parts[kShifts[i]];
    }
}

// The sides (a bit by id) that a spread of the owner's threat reaches as the sides stand now.
uint32_t SpreadRecipients(HouseId owner) {
    House* const* sides = HousesById();
    uint32_t recipients = 0;
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        if (id == IndexOf(owner)) continue;
        const House* side = sides[id];
        if (side == nullptr || (side->IsHuman() && IsAlliedWithId(*side, owner))) continue;
        recipients |= 1u << id;
    }
    return recipients;
}

[[gnu::noinline]] void ApplySpreadFromSide(HouseId owner, int32_t value, int32_t region) {
    const ThreatShares shares(value);
    House* const* sides = HousesById();
    const uint32_t recipients = SpreadRecipients(owner);
    for (int32_t id = 0; id < kHouseTypeCount; ++id) {
        if ((recipients >> id) & 1) AddThreatShares(*sides[id], shares, region);
    }
}

void ApplyPendingFrom(HouseId owner) {
    PendingSpreads& pending = TheHouses.book.pending[IndexOf(owner)];
    TheHouses.book.pending_owners &= ~(1u << IndexOf(owner));
    DebugCheck("spreads of threat wait for sides found in another live set of the pool",
               [&] { return pending.pool_changes == HousePool.LiveSetChanges(); });
    House* const* sides = HousesById();
    for (int32_t n = 0; n < pending.count; ++n) {
        const int32_t region = pending.regions[n];
        uint32_t* const sums = pending.sums[region];
        pending.listed[region] = false;
        if ((sums[0] | sums[1] | sums[2]) != 0) {
            const ThreatShares shares(static_cast<int32_t>(sums[0]), static_cast<int32_t>(sums[1]),
                                      static_cast<int32_t>(sums[2]));
            for (int32_t id = 0; id < kHouseTypeCount; ++id) {
                if ((pending.recipients >> id) & 1) AddThreatShares(*sides[id], shares, region);
            }
        }
        sums[0] = sums[1] = sums[2] = 0;
    }
    pending.count = 0;
}

// Adds one spread to the sums of its region, listing the region at its first spread.
inline void AddPendingSpread(PendingSpreads& pending, HouseId owner, int32_t value, int32_t region) {
    DebugCheck("the sides a spread of threat reaches changed without a note of their standing",
               [&] { return pending.recipients == SpreadRecipients(owner); });
    if (!pending.listed[region]) {
        pending.listed[region] = true;
        pending.regions[pending.count++] = static_cast<int16_t>(region);
        TheHouses.book.pending_owners |= 1u << IndexOf(owner);
    }
    const ThreatShares shares(value);
    uint32_t* const sums = pending.sums[region];
    sums[0] += static_cast<uint32_t>(shares.whole);
    sums[1] += static_cast<uint32_t>(shares.half);
    sums[2] += static_cast<uint32_t>(shares.quarter);
}

// A spread after a change of the sides' standing or of the pool's live set: the sides it reaches are
// found again, and what waits for other sides goes to them first. Kept out of line, so that the
// common spread keeps no registers.
[[gnu::noinline]] void SpreadAfterNewStanding(HouseId owner, int32_t value, int32_t region) {
    PendingSpreads& pending = TheHouses.book.pending[IndexOf(owner)];
    const uint32_t recipients = SpreadRecipients(owner);
    if (pending.count != 0 && pending.recipients != recipients) ApplyPendingFrom(owner);
    pending.recipients = recipients;
    pending.standing = TheHouses.book.standing_changes;
    pending.pool_changes = HousePool.LiveSetChanges();
    AddPendingSpread(pending, owner, value, region);
}

}  // namespace

void SpreadThreat(House& house, int32_t value, int32_t region) {
    AddThreatShares(house, ThreatShares(value), region);
}

void ApplyPendingThreat() {
    const uint32_t& owners = TheHouses.book.pending_owners;
    while (owners != 0) ApplyPendingFrom(HouseIdOf(std::countr_zero(owners)));
}

bool ThreatWaits() { return TheHouses.book.pending_owners != 0; }

void SpreadThreatFromSide(HouseId owner, int32_t value, int32_t region) {
    if (value == 0) return;  // an object of no threat adds nothing anywhere
    if (static_cast<uint32_t>(IndexOf(owner)) >= kHouseTypeCount ||
        static_cast<uint32_t>(region) >= ThreatTable::kCount)
        return ApplySpreadFromSide(owner, value, region);
    PendingSpreads& pending = TheHouses.book.pending[IndexOf(owner)];
    if (pending.standing != TheHouses.book.standing_changes ||
        pending.pool_changes != HousePool.LiveSetChanges())
        return SpreadAfterNewStanding(owner, value, region);
    AddPendingSpread(pending, owner, value, region);
}
