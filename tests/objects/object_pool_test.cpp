/*
 * Checks a fixed-capacity pool: which slot an allocation takes, the order of the live list, the
 * saved block and its malformed forms, and the registry that finds a pool by kind. Two orders
 * matter throughout. A slot index says where an element lies in the buffer, while the live list
 * keeps the order of allocation, and the two part as soon as a freed slot is used again.
 */
#include "objects/object_pool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pooled element with a 4-byte record; the value 0xDEADBEEF is a record the class refuses.
struct Slot {
    static constexpr uint32_t kRecordSize = 4;
    // Leaves the fields as they are, so a test sees the bytes the pool itself put into the slot.
    explicit Slot(NoInit) {}
    uint32_t value;
    // Not part of the record. It makes the element 16 bytes and shows whether freeing or
    // allocating changes bytes beyond the value.
    uint32_t padding[3];
    void WriteRecord(RecordWriter& writer) const { writer.Put32(value); }
    // The value is stored before it is judged, so a refused record has already been written to its
    // slot.
    bool ReadRecord(RecordReader& reader) {
        value = reader.Get32();
        return value != 0xDEADBEEF;
    }
    // Stands for pointer encoding with a shift that is easy to see, so the tests can tell which
    // elements the pool passed it on to.
    void EncodePointers() { value += 1000; }
    void DecodePointers() { value -= 1000; }
};

// Answers null when the pool has no free slot, and then writes no value.
Slot* Allocate(TypedPool<Slot>& pool, uint32_t value) {
    auto* slot = static_cast<Slot*>(pool.AllocateFromPool());
    if (slot != nullptr) slot->value = value;
    return slot;
}

// Lists slot indexes in live-list order, so {0, 2, 1} means that slot 1 was allocated last.
std::vector<int32_t> LiveIndexes(const TypedPool<Slot>& pool) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < pool.LiveCount(); ++i) out.push_back(pool.PoolIndexOf(pool.LiveObjectAt(i)));
    return out;
}

std::vector<uint32_t> LiveValues(const TypedPool<Slot>& pool) {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < pool.LiveCount(); ++i) out.push_back(pool.LiveObjectAt(i)->value);
    return out;
}

TEST(ObjectPool, ReusesTheLowestFreeSlotAndKeepsAllocationOrder) {
    TypedPool<Slot> pool;
    ASSERT_TRUE(pool.SetPoolCapacity(3));
    Slot* a = Allocate(pool, 1);
    Slot* b = Allocate(pool, 2);
    Slot* c = Allocate(pool, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool.AllocateFromPool(), nullptr);  // full: nothing changes
    EXPECT_EQ(pool.LiveCount(), 3);

    b->padding[1] = 0x12345678;
    pool.FreeToPool(b);
    EXPECT_EQ(b->padding[1], 0x12345678u);  // freeing leaves the bytes
    pool.FreeToPool(b);                     // a double free does nothing
    EXPECT_EQ(pool.LiveCount(), 2);

    Slot* d = static_cast<Slot*>(pool.AllocateFromPool());
    // Slot 1 is the only free one, so the new element gets the address b had.
    EXPECT_EQ(d, b);
    EXPECT_EQ(pool.PoolIndexOf(d), 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(d);
    // Freeing kept the bytes, so it is allocation that clears the slot: the 0x12345678 in the
    // padding is gone too.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(Slot)), std::vector<uint8_t>(sizeof(Slot), 0));
    d->value = 4;
    EXPECT_EQ(LiveValues(pool), (std::vector<uint32_t>{1, 3, 4}));  // the gap closed, d last
    EXPECT_EQ(LiveIndexes(pool), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(pool.LiveObjectAt(3), nullptr);
    EXPECT_EQ(pool.LiveObjectAt(-1), nullptr);

    // This looks up by slot, not by place in the live list: c lies in slot 2 but is second in the
    // list, at place 1.
    EXPECT_EQ(pool.ObjectAtIndex(2), c);
    pool.FreeToPool(a);
    EXPECT_EQ(pool.ObjectAtIndex(0), nullptr);  // free slot
    EXPECT_EQ(pool.ObjectAtIndex(3), nullptr);  // past the capacity
    EXPECT_EQ(pool.PoolElementAt(3), nullptr);
    // The address of a slot is answered even when the slot is free, whereas ObjectAtIndex answers
    // null for it.
    EXPECT_EQ(pool.PoolElementAt(0), a);
}

TEST(ObjectPool, RefusesForeignPointersAndEmptyCapacities) {
    TypedPool<Slot> pool;
    EXPECT_EQ(pool.PoolIndexOf(nullptr), -1);
    ASSERT_TRUE(pool.SetPoolCapacity(0));
    EXPECT_EQ(pool.AllocateFromPool(), nullptr);

    ASSERT_TRUE(pool.SetPoolCapacity(40));  // more than one word of the free-slot map
    std::vector<Slot*> slots;
    for (uint32_t i = 0; i < 40; ++i) slots.push_back(Allocate(pool, i));
    EXPECT_EQ(pool.AllocateFromPool(), nullptr);
    // Freed in descending order, so getting 33 before 35 shows that the lowest free slot wins, not
    // the one freed last.
    pool.FreeToPool(slots[35]);
    pool.FreeToPool(slots[33]);
    EXPECT_EQ(pool.PoolIndexOf(pool.AllocateFromPool()), 33);
    EXPECT_EQ(pool.PoolIndexOf(pool.AllocateFromPool()), 35);

    Slot outside(NoInit{});
    pool.FreeToPool(&outside);
    // The address lies inside the buffer but one byte past the start of slot 3, so a range check
    // alone would not refuse it.
    pool.FreeToPool(reinterpret_cast<uint8_t*>(slots[3]) + 1);  // not the start of an element
    EXPECT_EQ(pool.LiveCount(), 40);

    pool.ResetPool();
    EXPECT_EQ(pool.LiveCount(), 0);
    EXPECT_EQ(pool.Capacity(), 40);
    // The reset empties the pool but keeps its buffer, so the first allocation returns the same
    // address as before.
    EXPECT_EQ(pool.AllocateFromPool(), slots[0]);

    // The caller's storage, aligned for the elements. It is declared after the pool and so ends
    // before it, but ReleasePool has let go of it by then.
    alignas(16) uint8_t buffer[2 * sizeof(Slot)];
    ASSERT_TRUE(pool.SetPoolCapacity(2, buffer));
    EXPECT_FALSE(pool.OwnsBuffer());
    EXPECT_EQ(pool.AllocateFromPool(), static_cast<void*>(buffer));
    pool.ReleasePool();
    EXPECT_EQ(pool.Capacity(), 0);
    EXPECT_EQ(pool.AllocateFromPool(), nullptr);
}

TEST(PoolBlock, RoundTripRestoresLiveOrderAndIndexes) {
    TypedPool<Slot> pool;
    ASSERT_TRUE(pool.SetPoolCapacity(4));
    Slot* a = Allocate(pool, 0x11);
    Allocate(pool, 0x22);
    Allocate(pool, 0x33);
    pool.FreeToPool(a);
    // Slot 0 is used again, which makes the live order 1, 2, 0. A block saved in slot order would
    // differ from the expected bytes.
    Allocate(pool, 0x44);  // slot 0, last in the live list

    MemoryRecordStream stream;
    ASSERT_TRUE(pool.SavePool(stream));
    const std::vector<uint8_t> expected = {
        3, 0, 0, 0,                             // live count
        1, 0, 0, 0, 4, 0, 0, 0, 0x22, 0, 0, 0,  // index, record size, record
        2, 0, 0, 0, 4, 0, 0, 0, 0x33, 0, 0, 0,  //
        0, 0, 0, 0, 4, 0, 0, 0, 0x44, 0, 0, 0,  //
    };
    EXPECT_EQ(stream.Bytes(), expected);

    TypedPool<Slot> loaded;
    ASSERT_TRUE(loaded.SetPoolCapacity(4));
    ASSERT_TRUE(loaded.LoadPool(stream));
    EXPECT_EQ(LiveIndexes(loaded), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(LiveValues(loaded), (std::vector<uint32_t>{0x22, 0x33, 0x44}));
    // This takes the last free slot and adds a fourth element with value 0, which the encoding
    // below then covers as well.
    EXPECT_EQ(loaded.PoolIndexOf(loaded.AllocateFromPool()), 3);

    loaded.EncodePoolPointers();
    // 0x22 is 34 and becomes 1034, 0x33 gives 1051, 0x44 gives 1068, and the element just added
    // gives 1000.
    EXPECT_EQ(LiveValues(loaded), (std::vector<uint32_t>{1034, 1051, 1068, 1000}));
    loaded.DecodePoolPointers();
    EXPECT_EQ(LiveValues(loaded), (std::vector<uint32_t>{0x22, 0x33, 0x44, 0}));

    TypedPool<Slot> empty;
    ASSERT_TRUE(empty.SetPoolCapacity(2));
    MemoryRecordStream empty_block;
    ASSERT_TRUE(empty.SavePool(empty_block));
    // An empty pool still writes its count, four zero bytes.
    EXPECT_EQ(empty_block.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(PoolBlock, MalformedBlocksFailWithoutTouchingOtherSlots) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t live_after;
    };
    // Each block is loaded into a pool of two slots. A failure keeps the records read before it:
    // in "slot taken twice" the first record fills slot 1, the second names slot 1 again, and one
    // element stays live. The refused record spells 0xDEADBEEF low byte first.
    const Case cases[] = {
        {"no count", {2, 0}, 0},
        {"count above the capacity", {3, 0, 0, 0}, 0},
        {"short index", {1, 0, 0, 0, 1, 0}, 0},
        {"index past the capacity", {1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}, 0},
        {"huge index", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 9, 0, 0, 0}, 0},
        {"slot taken twice",
         {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0},
         1},
        {"record of another size", {1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 0}, 0},
        {"short record", {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 9, 0}, 0},
        {"refused record", {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE}, 0},
        {"fewer records than counted", {2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        TypedPool<Slot> pool;
        ASSERT_TRUE(pool.SetPoolCapacity(2));
        MemoryRecordStream stream(c.bytes);
        EXPECT_FALSE(pool.LoadPool(stream)) << c.what;
        EXPECT_EQ(pool.LiveCount(), c.live_after) << c.what;
        // Counted apart from the live list, so a slot left marked as taken by a failed record
        // would show as a difference.
        int32_t in_use = 0;
        for (uint32_t i = 0; i < 2; ++i) in_use += pool.SlotInUse(i);
        EXPECT_EQ(in_use, c.live_after) << c.what;
    }
}

TEST(PoolRegistry, TheLatestPoolOfAKindResolvesUntilItGoes) {
    // The game's own pool of the kind, when the program links one, is the one displaced.
    ObjectPool* const game_pool = PoolOfKind(TargetKind::Team);
    {
        // Constructing a pool with a kind registers it, and the end of its scope removes it, so
        // the blocks set how long each pool answers.
        TypedPool<Slot> outer(TargetKind::Team);
        EXPECT_EQ(PoolOfKind(TargetKind::Team), &outer);
        {
            TypedPool<Slot> inner(TargetKind::Team);
            EXPECT_EQ(PoolOfKind(TargetKind::Team), &inner);
        }
        EXPECT_EQ(PoolOfKind(TargetKind::Team), &outer);
        TypedPool<Slot> unregistered;
        EXPECT_EQ(PoolOfKind(TargetKind::Team), &outer);
        EXPECT_EQ(outer.MapObjectAt(0), nullptr);  // not a pool of map objects
    }
    EXPECT_EQ(PoolOfKind(TargetKind::Team), game_pool);

    // Pools that go out of order leave the chain intact.
    auto* first = new TypedPool<Slot>(TargetKind::Team);
    auto* second = new TypedPool<Slot>(TargetKind::Team);
    delete first;
    EXPECT_EQ(PoolOfKind(TargetKind::Team), second);
    delete second;
    // The lookup must pass over the deleted first pool and get back to the one that was there
    // before both.
    EXPECT_EQ(PoolOfKind(TargetKind::Team), game_pool);
}

}  // namespace
