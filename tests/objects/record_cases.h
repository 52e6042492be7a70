#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "objects/object_pool.h"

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
        const bool accepted = read->ReadRecord(reader);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (!accepted) refused(*read, c.what);
        pool.FreeToPool(slot);
    }
}
