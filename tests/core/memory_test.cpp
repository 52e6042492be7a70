#include "core/memory.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/memory_services.h"
#include "platform/settings.h"
#include "tests/support/exit_trap.h"

namespace {

// The bytes in front of a block, reached through the address so that the compiler does not take them
// for bytes outside the object.
const uint8_t* Before(const void* pointer, int distance) {
    return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(pointer) - distance);
}

std::array<uint8_t, 4> HeaderOf(const void* pointer) {
    std::array<uint8_t, 4> header{};
    std::memcpy(header.data(), Before(pointer, 4), 4);
    return header;
}

uint32_t U32Before(const void* pointer, int distance) {
    uint32_t value = 0;
    std::memcpy(&value, Before(pointer, distance), 4);
    return value;
}

// The check word of a plain heap block: the complement of the upper half of the heap's size word.
uint16_t CheckWordOf(const void* pointer) { return static_cast<uint16_t>(~(U32Before(pointer, 8) >> 16)); }

std::vector<std::string> reported;
void RecordReport(const char* text) { reported.emplace_back(text); }

class MemoryTest : public testing::Test {
  protected:
    void SetUp() override {
        reported.clear();
        MemErrorHandler = RecordReport;
    }
    void TearDown() override { MemErrorHandler = nullptr; }
};

TEST_F(MemoryTest, HeaderRecordsTheFlagsOfEachKindOfBlock) {
    struct Case {
        int flags;
        uint8_t stored;
        bool check_word;  // plain heap block: bytes 2 and 3 hold the check word, else zero
    };
    const Case cases[] = {
        {kMemNormal, 0x01, true},
        {kMemClear, 0x02, true},
        {kMemNormal | kMemClear, 0x03, true},
        {kMemLock, 0x10, false},
        {kMemLock | kMemClear, 0x12, false},
        {kMemDos, 0x04, false},
        {kMemDos | kMemLock | kMemClear, 0x16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        void* block = MemAllocate(100, c.flags);
        ASSERT_NE(block, nullptr);
        const auto header = HeaderOf(block);
        EXPECT_EQ(header[0], c.stored);
        EXPECT_EQ(header[1], static_cast<uint8_t>(~c.stored));
        const uint16_t word = static_cast<uint16_t>(header[2] | header[3] << 8);
        EXPECT_EQ(word, c.check_word ? CheckWordOf(block) : 0);
        if (c.flags & kMemLock) {
            EXPECT_EQ(U32Before(block, 8), 100u);
        }
        MemRelease(block);
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(MemoryTest, ClearedBlocksAreZeroAndTheirCheckWordComesFromTheHeapSizeWord) {
    void* block = MemAllocate(100, kMemClear);
    ASSERT_NE(block, nullptr);
    const std::vector<uint8_t> zeros(100, 0);
    EXPECT_EQ(std::memcmp(block, zeros.data(), 100), 0);
    // 104 bytes from the heap: the upper half of the size word is 0, so the check word is FFFFh.
    EXPECT_EQ(HeaderOf(block), (std::array<uint8_t, 4>{0x02, 0xFD, 0xFF, 0xFF}));
    MemRelease(block);

    void* large = MemAllocate(0x30000, kMemNormal);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(CheckWordOf(large), static_cast<uint16_t>(~0x3u));
    MemRelease(large);
}

TEST_F(MemoryTest, LockedBlocksAreLockedUntilReleased) {
    const int64_t before = platform::LockedByteCount();
    void* block = MemAllocate(100, kMemLock);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HeaderOf(block), (std::array<uint8_t, 4>{0x10, 0xEF, 0, 0}));
    EXPECT_EQ(platform::LockedByteCount(), before + 100);
    MemRelease(block);
    EXPECT_EQ(platform::LockedByteCount(), before);
}

TEST_F(MemoryTest, DosRequestsBeyondSixteenBitsOfParagraphsFail) {
    // 65535 paragraphs hold 1,048,560 bytes: the block's 8 lead bytes, the header and the caller's.
    void* fits = MemAllocate(1048560 - 12, kMemDos);
    EXPECT_NE(fits, nullptr);
    MemRelease(fits);
    EXPECT_EQ(MemAllocate(1048560 - 11, kMemDos), nullptr);
    void* locked_fits = MemAllocate(1048560 - 16, kMemDos | kMemLock);
    EXPECT_NE(locked_fits, nullptr);
    MemRelease(locked_fits);
    EXPECT_EQ(MemAllocate(1048560 - 15, kMemDos | kMemLock), nullptr);
}

TEST_F(MemoryTest, DamagedHeaderIsReportedAndTheBlockLeftAlone) {
    auto* block = static_cast<uint8_t*>(MemAllocate(32, kMemNormal));
    ASSERT_NE(block, nullptr);
    const uint8_t saved = block[-1];
    block[-1] ^= 0x5A;  // the check word
    MemRelease(block);
    ASSERT_EQ(reported.size(), 1u);
    char expected[80];
    std::snprintf(expected, sizeof expected, "Error freeing pointer %p.  Header invalid!!!\n",
                  static_cast<void*>(block));
    EXPECT_EQ(reported[0], expected);
    EXPECT_EQ(reported[0].rfind("Error freeing pointer ", 0), 0u);

    // The flags byte no longer matching its complement is caught the same way.
    block[-1] = saved;
    block[-4] = kMemLock;
    MemRelease(block);
    EXPECT_EQ(reported.size(), 2u);

    // Nothing was freed: the bytes are still ours, and once repaired the block releases cleanly.
    std::memset(block, 0xAB, 32);
    block[-4] = kMemNormal;
    MemRelease(block);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(MemoryTest, DamagedHeaderWithoutAHandlerIsSilent) {
    MemErrorHandler = nullptr;
    auto* block = static_cast<uint8_t*>(MemAllocate(16, kMemLock));
    block[-2] = 1;  // bytes 2 and 3 of a locked block must be 0
    MemRelease(block);
    block[-2] = 0;
    MemRelease(block);
    EXPECT_TRUE(reported.empty());
}

TEST_F(MemoryTest, ReleaseOfNullDoesNothing) {
    MemRelease(nullptr);
    EXPECT_TRUE(reported.empty());
}

TEST_F(MemoryTest, OperatorNewGoesThroughTheAllocator) {
    auto* plain = new int(7);
    EXPECT_EQ(HeaderOf(plain)[0], kMemNormal);
    delete plain;

    auto* cleared = new (kMemClear) uint8_t[64];
    EXPECT_EQ(HeaderOf(cleared)[0], kMemNormal | kMemClear);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(cleared[i], 0);
    delete[] cleared;

    // The C++ heap's alignment is kept.
    for (int size : {1, 8, 24, 100}) {
        auto* bytes = new uint8_t[size];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
        delete[] bytes;
    }
    EXPECT_TRUE(reported.empty());
}

TEST_F(MemoryTest, OperatorNewOutOfMemoryTakesTheFatalPath) {
    EXPECT_EQ(CaptureExitCode([] {
                  volatile std::size_t huge = std::size_t{1} << 40;
                  void* never = ::operator new(huge);
                  ::operator delete(never);
              }),
              255);
    EXPECT_EQ(::operator new (std::size_t{1} << 40, std::nothrow), nullptr);
}

TEST_F(MemoryTest, FreeFiguresReportTheConfiguredFigure) {
    EXPECT_EQ(MemLargestFree(), 64u << 20);
    EXPECT_GE(MemLargestFree(), 5000000u);
    platform::SetSetting("FREE_MEMORY", "4000000");
    EXPECT_EQ(MemLargestFree(), 4000000u);
    EXPECT_EQ(MemTotalFree(), 4000000u);
    EXPECT_EQ(DpmiFreeMemory(), 4000000u);
    platform::SetSetting("FREE_MEMORY", "");
    // Recorded at the first allocation of the run, before the setting changed.
    EXPECT_EQ(MemStartFree(), 64u << 20);
}

TEST_F(MemoryTest, MemoryBlockOwnsWhatItAllocatesAndWrapsWhatItIsGiven) {
    const MemoryBlock empty;
    EXPECT_EQ(empty.Pointer(), nullptr);
    EXPECT_EQ(empty.Size(), 0);

    uint8_t buffer[16];
    const MemoryBlock wrapped(buffer, 16);
    EXPECT_EQ(wrapped.Pointer(), buffer);
    EXPECT_EQ(wrapped.Size(), 16);

    const MemoryBlock owned(1000);
    ASSERT_NE(owned.Pointer(), nullptr);
    EXPECT_EQ(owned.Size(), 1000);
    std::memset(owned.Pointer(), 1, 1000);  // usable; freed by the destructor (the leak check sees it)
    EXPECT_EQ(PtrAdd(owned.Pointer(), 10), static_cast<uint8_t*>(owned.Pointer()) + 10);
    EXPECT_EQ(MinUnsigned(3, 0xFFFFFFFFu), 3u);
}

// MemCopy against memmove over every size around the word threshold, every alignment of both ends,
// and both directions of overlap.
TEST(MemCopy, MatchesMemmoveForEverySizeAlignmentAndOverlap) {
    constexpr int kArena = 160;
    constexpr int kBase = 56;  // room for a destination up to 48 bytes either side of the source
    for (int size = 0; size <= 40; ++size) {
        for (int from = kBase; from < kBase + 8; ++from) {
            for (int destination = from - 48; destination <= from + 48; ++destination) {
                uint8_t expected[kArena];
                uint8_t actual[kArena];
                for (int i = 0; i < kArena; ++i) expected[i] = actual[i] = static_cast<uint8_t>(i * 7 + 1);
                std::memmove(expected + destination, expected + from, size);
                MemCopy(actual + from, actual + destination, static_cast<uint32_t>(size));
                ASSERT_EQ(std::memcmp(expected, actual, kArena), 0)
                    << "size " << size << " from " << from << " to " << destination;
            }
        }
    }
}

TEST(MemCopy, OverlappingTwentyBytesBothWays) {
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i);
    MemCopy(bytes, bytes + 3, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bytes[3 + i], i);
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i);
    MemCopy(bytes + 3, bytes, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bytes[i], i + 3);
}

TEST(MemCopy, NullOrSameAddressCopiesNothing) {
    uint8_t bytes[4] = {1, 2, 3, 4};
    MemCopy(nullptr, bytes, 4);
    MemCopy(bytes, nullptr, 4);
    MemCopy(bytes, bytes, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[3], 4);
}

}  // namespace
