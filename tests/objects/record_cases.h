#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "objects/mobile_object.h"
#include "objects/object_pool.h"
#include "objects/record_stream.h"
#include "tests/support/test_world.h"
#include "world/cell_map.h"

// A table of changed records for a class's ReadRecord: each case writes its bytes over a good record
// at an offset and says whether the reader accepts the result.
struct RecordCase {
    const char* what;
    uint32_t offset;
    std::vector<uint8_t> bytes;
    bool accepted;
};

// Reads each case into a fresh slot of the pool, checks the answer and, for a refused record,
// calls `refused (object, what)` with what is left of the object; then frees the slot.
template <typename T, typename Refused>
void CheckRecordCases(TypedPool<T>& pool, const std::vector<uint8_t>& good,
                      std::initializer_list<RecordCase> cases, Refused refused) {
    for (const RecordCase& c : cases) {
        std::vector<uint8_t> bytes = good;
        if (!c.bytes.empty()) std::memcpy(bytes.data() + c.offset, c.bytes.data(), c.bytes.size());
        void* slot = pool.AllocateFromPool();
        ASSERT_NE(slot, nullptr);
        T* read = ::new (slot) T(NoInit{});
        RecordReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        const bool accepted = ReadRecordInto(reader, *read);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (!accepted) refused(*read, c.what);
        pool.FreeToPool(slot);
    }
}

// The bytes an object writes as its saved-game record, over a buffer of `fill`; the record must be
// written whole and not past its size.
template <typename T>
std::vector<uint8_t> RecordBytes(const T& object, uint8_t fill = 0xEE) {
    std::vector<uint8_t> bytes(T::kRecordSize, fill);
    RecordWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    WriteRecordOf(writer, object);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(writer.Position(), T::kRecordSize);
    return bytes;
}

// A real cell map as the game's map and every hook of the object levels empty: what the record tests
// of the moving classes start from. Each sizes its own pool.
class MobileRecordTest : public ::testing::Test {
  protected:
    void SetUp() override { world_.Begin(map_); }
    void TearDown() override { world_.End(); }

    CellMap map_;
    TestWorld world_;  // begun first in SetUp, ended last in TearDown
};
