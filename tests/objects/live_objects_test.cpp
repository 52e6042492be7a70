#include "objects/live_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Slot {
    explicit Slot(NoInit) {}
    uint32_t value;
    void WriteRecord(RecordWriter& writer) const { writer.Put32(value); }
    bool ReadRecord(RecordReader& reader) {
        value = reader.Get32();
        return true;
    }
    void EncodePointers() {}
    void DecodePointers() {}
};

// What a visit does to the pool on meeting the element of a value.
enum class Act : uint8_t { None, FreeSelf, FreeNext, FreePrevious, FreeAllAfter, Take };

struct Walked {
    std::vector<uint32_t> visited, passed, live_after;
};

// Fills a fresh pool with the values 1 to `count`, then walks it, visiting the odd values, either by
// the full walk that tests each element as it visits or by the walk that passes the others over.
Walked Walk(bool wanted_walk, uint32_t count, uint32_t act_on, Act act) {
    TypedPool<Slot> pool(TargetKind::Team);
    EXPECT_TRUE(pool.SetPoolCapacity(static_cast<int32_t>(count) + 4));
    for (uint32_t v = 1; v <= count; ++v) static_cast<Slot*>(pool.AllocateFromPool())->value = v;
    Walked out;
    uint32_t taken = 100;
    const auto wanted = [](const Slot& s) { return (s.value & 1) != 0; };
    const auto visit = [&](Slot& s) {
        out.visited.push_back(s.value);
        if (s.value != act_on) return;
        const auto at = [&](int32_t i) { return pool.LiveObjectAt(i); };
        int32_t self = 0;
        while (at(self) != &s) ++self;
        switch (act) {
            case Act::None: break;
            case Act::FreeSelf: pool.FreeToPool(&s); break;
            case Act::FreeNext:
                if (at(self + 1)) pool.FreeToPool(at(self + 1));
                break;
            case Act::FreePrevious:
                if (self > 0) pool.FreeToPool(at(self - 1));
                break;
            case Act::FreeAllAfter:
                while (at(self + 1)) pool.FreeToPool(at(self + 1));
                break;
            case Act::Take: static_cast<Slot*>(pool.AllocateFromPool())->value = ++taken; break;
        }
    };
    const auto passed = [&](Slot& s) { out.passed.push_back(s.value); };
    bool typed = false;
    if (wanted_walk) {
        typed = ForEachWantedInGamePool(pool, TargetKind::Team, wanted, visit, passed);
    } else {
        typed = ForEachInGamePool(pool, TargetKind::Team, [&](Slot& s) { wanted(s) ? visit(s) : passed(s); });
    }
    EXPECT_TRUE(typed);
    for (int32_t i = 0; i < pool.LiveCount(); ++i) out.live_after.push_back(pool.LiveObjectAt(i)->value);
    return out;
}

// The walk that reads the live list again only after a visit meets every element the full walk meets,
// in the same order, whatever a visit takes or frees.
TEST(LiveObjects, AWalkOfTheWantedMeetsWhatTheFullWalkMeets) {
    struct Case {
        std::string what;
        uint32_t count, act_on;
        Act act;
    };
    const std::vector<Case> cases = {
        {"empty pool", 0, 1, Act::None},
        {"nothing changes", 6, 1, Act::None},
        {"the first frees itself", 6, 1, Act::FreeSelf},
        {"the last frees itself", 7, 7, Act::FreeSelf},
        {"a visit frees the element after it", 6, 3, Act::FreeNext},
        {"a visit frees every element after it", 6, 3, Act::FreeAllAfter},
        {"a visit frees the element before it", 6, 5, Act::FreePrevious},
        {"a visit takes an element", 6, 3, Act::Take},
        {"the last visit takes an element", 5, 5, Act::Take},
    };
    for (const Case& c : cases) {
        const Walked full = Walk(false, c.count, c.act_on, c.act);
        const Walked wanted = Walk(true, c.count, c.act_on, c.act);
        EXPECT_EQ(wanted.visited, full.visited) << c.what;
        EXPECT_EQ(wanted.passed, full.passed) << c.what;
        EXPECT_EQ(wanted.live_after, full.live_after) << c.what;
    }
}

TEST(LiveObjects, AWalkOfTheWantedRefusesAPoolThatDoesNotAnswerForTheKind) {
    TypedPool<Slot> unregistered;
    ASSERT_TRUE(unregistered.SetPoolCapacity(2));
    static_cast<Slot*>(unregistered.AllocateFromPool())->value = 1;
    int32_t met = 0;
    const auto count = [&](Slot&) { ++met; };
    EXPECT_FALSE(ForEachWantedInGamePool(
        unregistered, TargetKind::Team, [](const Slot&) { return true; }, count, count));
    EXPECT_EQ(met, 0);
}

}  // namespace
