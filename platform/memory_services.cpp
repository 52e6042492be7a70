/*
 * Backs the extender's memory calls with the host heap and keeps two atomic counters, one
 * numbering blocks and one tallying locked bytes.
 */
#include "platform/memory_services.h"

#include <atomic>
#include <cstdlib>

#include "platform/settings.h"

namespace platform {
namespace {

constexpr int64_t kDefaultFreeMemory = int64_t{64} << 20;

std::atomic<uint32_t> last_selector{0};
std::atomic<int64_t> locked_bytes{0};

}  // namespace

int64_t FreeMemoryFigure() {
    const int64_t figure = SettingNumber("FREE_MEMORY", kDefaultFreeMemory);
    return figure < 0 ? 0 : figure;
}

void* DosMemoryAllocate(uint32_t paragraphs, uint32_t* selector) {
    if (paragraphs == 0) return nullptr;
    // Widening to size_t before multiplying keeps large counts from wrapping in 32 bits, and the
    // size stays a multiple of the alignment.
    void* block = std::aligned_alloc(16, size_t{paragraphs} * 16);
    if (block && selector) {
        uint32_t next = last_selector.fetch_add(1) + 1;
        // After 0xFFFFFFFF the counter wraps to 0, which is skipped by drawing again.
        if (next == 0) next = last_selector.fetch_add(1) + 1;
        *selector = next;
    }
    return block;
}

void DosMemoryRelease(void* block) { std::free(block); }

void LockRegion(const void*, uint32_t size) { locked_bytes += size; }
void UnlockRegion(const void*, uint32_t size) { locked_bytes -= size; }
int64_t LockedByteCount() { return locked_bytes.load(); }

}  // namespace platform
