/*
 * Checks a fixed array, a list that grows on top of it, a removal helper for plain arrays, and a
 * packed bit array. A vector owns its elements or wraps a caller's buffer, and the growing list
 * keeps a count of active elements apart from the array's size. The bit array holds one selected
 * bit in a cache that goes to the storage when another is selected, so its tests select -1 to
 * flush before they read raw words.
 */
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bit_vector.h"

namespace {

// Stops at Count(), not Size(), so values left in the array behind the active ones do not show up.
std::vector<uint32_t> Active(const GrowingVector<uint32_t>& list) {
    std::vector<uint32_t> values;
    for (int i = 0; i < list.Count(); ++i) values.push_back(list[static_cast<uint32_t>(i)]);
    return values;
}

TEST(Vector, OwnsOrWrapsItsBufferAndResizesKeepingTheFront) {
    Vector<uint32_t> owned(4);
    EXPECT_TRUE(owned.Owned());
    EXPECT_EQ(owned.Size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) owned[i] = i + 1;
    ASSERT_TRUE(owned.Resize(6));
    EXPECT_EQ(owned[3], 4u);
    ASSERT_TRUE(owned.Resize(2));
    EXPECT_EQ(owned.Size(), 2u);
    EXPECT_EQ(owned[1], 2u);

    uint32_t buffer[3] = {7, 8, 9};
    // Just two elements exist by now, so 1 and 2 replace 7 and 8 while the third slot keeps the
    // buffer's own 9.
    ASSERT_TRUE(owned.Resize(3, buffer));  // copies into the given buffer and wraps it
    EXPECT_FALSE(owned.Owned());
    EXPECT_EQ(owned.Items(), buffer);
    EXPECT_EQ(buffer[0], 1u);
    EXPECT_EQ(buffer[2], 9u);
    owned.Clear();
    EXPECT_EQ(owned.Size(), 0u);
    EXPECT_EQ(owned.Items(), buffer);  // a wrapped buffer stays referenced

    ASSERT_TRUE(owned.Resize(0));
    const Vector<uint32_t> empty;
    EXPECT_EQ(empty.Items(), nullptr);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(Vector, CopiesCompareAndFind) {
    uint32_t buffer[3] = {5, 6, 5};
    Vector<uint32_t> wrapped(3, buffer);
    Vector<uint32_t> copy(wrapped);
    EXPECT_TRUE(copy.Owned());
    // The copy gets memory of its own, which is why writing 4 into it below leaves the wrapped
    // buffer without a 4.
    EXPECT_NE(copy.Items(), buffer);
    EXPECT_TRUE(copy == wrapped);
    copy[2] = 4;
    EXPECT_FALSE(copy == wrapped);
    EXPECT_EQ(wrapped.Find(5), 0);
    EXPECT_EQ(wrapped.Find(4), -1);
    // Goes by address: the same value also stands at index 0, where Find stops.
    EXPECT_EQ(wrapped.IndexOf(&buffer[2]), 2);
    copy = Vector<uint32_t>();
    EXPECT_EQ(copy.Size(), 0u);
    EXPECT_FALSE(copy.Owned());
}

// An element type that is not compared by contents: found by address, vectors equal by size.
struct Cell {
    uint8_t bytes[33] = {};
    Cell() { bytes[0] = 0xC0; }
};

}  // namespace

// Stands outside the unnamed namespace because a specialization has to be declared in a namespace
// enclosing its template. It must also come before the first use of Vector<Cell>, which would
// otherwise pick up the general version.
template <>
struct VectorElement<Cell> {
    static constexpr bool kByAddress = true;
};

namespace {

TEST(Vector, CellsAreConstructedFoundByAddressAndEqualBySize) {
    // Zeroed raw bytes, so a 0xC0 found in them can only come from the Cell constructor. The
    // alignment makes them fit to hold Cells.
    alignas(Cell) uint8_t storage[sizeof(Cell) * 2];
    std::memset(storage, 0, sizeof storage);
    Vector<Cell> wrapped(2, reinterpret_cast<Cell*>(storage));
    EXPECT_EQ(storage[sizeof(Cell)], 0xC0);  // constructed in place
    Vector<Cell> cells(2);
    cells[1].bytes[5] = 9;
    // Byte 5 of the second cell differs, yet the vectors are equal because both hold two elements.
    EXPECT_TRUE(cells == wrapped);
    EXPECT_EQ(cells.Find(cells[1]), 1);
    const Cell same_contents = cells[1];
    EXPECT_EQ(cells.Find(same_contents), -1);
}

// Two-field elements compare both fields.
struct PlanEntry {
    uint8_t kind;
    int32_t place;
    bool operator==(const PlanEntry&) const = default;
};

TEST(GrowingVector, GrowsByTheStepFromAnEmptyStartAndKeepsItsValues) {
    GrowingVector<uint32_t> list;
    EXPECT_EQ(list.Step(), 10);
    // The first Add finds no room and makes the array one step long, 10. The eleventh value fills
    // no free slot either and takes it to 20.
    ASSERT_TRUE(list.Add(100));
    EXPECT_EQ(list.Size(), 10u);
    for (uint32_t i = 1; i < 10; ++i) ASSERT_TRUE(list.Add(100 + i));
    EXPECT_EQ(list.Size(), 10u);
    ASSERT_TRUE(list.Add(110));
    EXPECT_EQ(list.Size(), 20u);
    EXPECT_EQ(list.Count(), 11);
    for (uint32_t i = 0; i <= 10; ++i) EXPECT_EQ(list[i], 100 + i);

    GrowingVector<PlanEntry> plan;
    ASSERT_TRUE(plan.Add({1, 500}));
    ASSERT_TRUE(plan.Add({1, 501}));
    EXPECT_EQ(plan.Find({1, 501}), 1);
    // The place matches the entry at index 1, but the kind does not.
    EXPECT_EQ(plan.Find({2, 501}), -1);
}

TEST(GrowingVector, FullListsThatCannotGrowRefuse) {
    uint32_t buffer[5];
    GrowingVector<uint32_t> wrapped(5, buffer);
    for (uint32_t i = 0; i < 5; ++i) ASSERT_TRUE(wrapped.Add(i));
    // The list may not replace a buffer it only wraps, so a sixth value is refused and the count
    // stays at 5.
    EXPECT_FALSE(wrapped.Add(5));
    EXPECT_FALSE(wrapped.AddHead(5));
    EXPECT_EQ(wrapped.Count(), 5);

    GrowingVector<uint32_t> fixed(1);
    // With a step of 0 even a list that owns its array cannot grow past its first size.
    fixed.SetStep(0);
    ASSERT_TRUE(fixed.Add(1));
    EXPECT_FALSE(fixed.Add(2));
}

TEST(GrowingVector, FindAndDeleteSeeOnlyTheActiveElements) {
    GrowingVector<uint32_t> list;
    for (uint32_t value : {1u, 2u, 3u, 4u}) list.Add(value);
    // Takes an index, while Delete takes a value. Removing the last active element just lowers the
    // count from 4 to 3.
    EXPECT_TRUE(list.DeleteAt(3));
    EXPECT_EQ(list[3], 4u);  // still in the array, beyond the count
    EXPECT_EQ(list.Find(4), -1);
    EXPECT_FALSE(list.Delete(9));
    EXPECT_FALSE(list.DeleteAt(-1));
    // Index 3 now equals the count, so it is refused although the array still holds a 4 there.
    EXPECT_FALSE(list.DeleteAt(3));
    EXPECT_EQ(Active(list), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_TRUE(list.Delete(1));
    EXPECT_TRUE(list.AddHead(7));
    EXPECT_EQ(Active(list), (std::vector<uint32_t>{7, 2, 3}));
}

TEST(GrowingVector, ResizeAndClearLowerTheCount) {
    GrowingVector<uint32_t> list;
    for (uint32_t i = 0; i < 8; ++i) list.Add(i);
    ASSERT_TRUE(list.Resize(20));
    EXPECT_EQ(list.Count(), 8);
    // The array becomes shorter than the 8 active elements, so the count drops with it; growing to
    // 20 above left it alone.
    ASSERT_TRUE(list.Resize(5));
    EXPECT_EQ(list.Count(), 5);
    GrowingVector<uint32_t> copy(list);
    EXPECT_EQ(copy.Size(), 5u);
    EXPECT_EQ(copy.Count(), 0);  // the array is copied, not the count
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(RemoveFromArray, RemovesTheFirstOccurrence) {
    uint32_t values[4] = {3, 5, 3, 9};
    uint32_t count = 4;
    // The count is passed by reference and lowered here. The later values move down one place, so
    // the second 3 survives at index 1.
    RemoveFromArray(values, count, 3);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(values, values + 3), (std::vector<uint32_t>{5, 3, 9}));
    RemoveFromArray(values, count, 42);
    EXPECT_EQ(count, 3u);
    uint32_t high_only = 0x10000;  // the low 16 bits of the count are 0: nothing happens
    RemoveFromArray(values, high_only, 5);
    EXPECT_EQ(values[0], 5u);
    RemoveFromArray(nullptr, count, 5);
    EXPECT_EQ(count, 3u);
}

// Copies the four bytes out, which avoids reading the byte storage through a pointer of another
// type. The word must be below WordCount(). A bit still in the cache is not seen here.
uint32_t StorageWord(const BitVector& bits, uint32_t word) {
    uint32_t value = 0;
    std::memcpy(&value, bits.Storage() + 4 * word, 4);
    return value;
}

TEST(BitVector, StorageHoldsWholeZeroedWordsForItsBytes) {
    // 40 bits take 5 bytes, and the storage is rounded up to 2 words of 4 bytes.
    BitVector bits(40);
    EXPECT_EQ(bits.ByteCount(), 5u);
    EXPECT_EQ(bits.WordCount(), 2u);
    EXPECT_EQ(StorageWord(bits, 0), 0u);
    EXPECT_EQ(StorageWord(bits, 1), 0u);
    bits.SetAll();
    EXPECT_EQ(StorageWord(bits, 0), 0xFFFFFFFFu);
    EXPECT_EQ(StorageWord(bits, 1), 0xFFu);  // the padding stays clear
    bits.SelectBit(39);
    EXPECT_EQ(bits.CachedValue(), 1);
    // Bit 39 is bit 7 of word 1, so clearing it turns 0xFF into 0x7F, but only once the next
    // selection writes it back.
    bits.SetCachedValue(0);
    bits.SelectBit(-1);
    EXPECT_EQ(StorageWord(bits, 1), 0x7Fu);
    EXPECT_EQ(bits.CachedIndex(), -1);
}

TEST(BitVector, CachedBitReachesTheStorageOnlyWhenAnotherIsSelected) {
    BitVector bits(64);
    bits.SelectBit(5);
    bits.SetCachedValue(1);
    bits.SelectBit(5);  // the same bit: not read again
    EXPECT_EQ(bits.CachedValue(), 1);
    EXPECT_EQ(StorageWord(bits, 0), 0u);
    // Moving to bit 33 writes bit 5 out first. Bit 33 itself is bit 1 of word 1.
    bits.SelectBit(33);
    EXPECT_EQ(StorageWord(bits, 0), 1u << 5);
    bits.SetCachedValue(1);
    bits.SelectBit(64);  // beyond the bits: counts as -1
    EXPECT_EQ(StorageWord(bits, 1), 1u << 1);
    EXPECT_EQ(bits.CachedIndex(), -1);

    bits.SelectBit(0);
    bits.SetCachedValue(1);
    bits.ResetAll();  // drops the cache without writing it
    // Selecting another bit would write a bit still cached, so a zero word proves that the 1 set
    // for bit 0 was dropped.
    bits.SelectBit(1);
    EXPECT_EQ(StorageWord(bits, 0), 0u);
}

TEST(BitVector, ResizeKeepsOldBitsAndClearsNewOnes) {
    BitVector bits(8);
    bits.SetAll();
    ASSERT_TRUE(bits.Resize(16));
    EXPECT_EQ(bits.BitCount(), 16u);
    // Growing leaves the last new bit selected, with the value 0.
    EXPECT_EQ(bits.CachedIndex(), 15);
    EXPECT_EQ(bits.CachedValue(), 0);
    bits.SelectBit(-1);
    EXPECT_EQ(StorageWord(bits, 0), 0xFFu);

    // 300 bits need 38 bytes, rounded up to 10 words. The words after the first must read as zero,
    // old bits staying in word 0.
    ASSERT_TRUE(bits.Resize(300));
    bits.SelectBit(-1);
    EXPECT_EQ(bits.WordCount(), 10u);
    for (uint32_t word = 1; word < 10; ++word) EXPECT_EQ(StorageWord(bits, word), 0u);

    BitVector copy(bits);
    EXPECT_EQ(copy.BitCount(), 300u);
    EXPECT_EQ(StorageWord(copy, 0), 0xFFu);

    ASSERT_TRUE(bits.Resize(0));
    EXPECT_EQ(bits.BitCount(), 0u);
    EXPECT_EQ(bits.Storage(), nullptr);
}

TEST(BitVector, CopyTakesTheOthersCache) {
    BitVector a(32);
    a.SelectBit(3);
    a.SetCachedValue(1);
    BitVector b(8);
    // Bit 3 was set in the cache and not flushed by a new selection. If the assignment took the
    // storage alone, that bit would be missing from b.
    b = a;
    EXPECT_EQ(b.CachedIndex(), 3);
    EXPECT_EQ(b.CachedValue(), 1);
    b.SelectBit(-1);
    EXPECT_EQ(StorageWord(b, 0), 1u << 3);
}

}  // namespace
