#include "core/memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "core/fatal.h"
#include "platform/memory_services.h"

// Every program that links the core library must use the allocator below, also one that never calls
// MemAllocate itself: the link options of the library name this symbol as undefined, which pulls this
// object file, and with it the replacement operators new and delete, into every program.
extern "C" {
extern const int KorvaldMemoryAllocator;
const int KorvaldMemoryAllocator = 1;
}

MemErrorRoutine MemErrorHandler = nullptr;

namespace {

constexpr uint32_t kHeaderSize = 4;
constexpr uint32_t kLockedHeaderSize = 8;
constexpr uint32_t kDosLead = 8;  // 4 unused bytes and the selector
constexpr uint32_t kMaxParagraphs = 0xFFFF;
constexpr size_t kCallerAlignment = 16;

uint32_t ReadU32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

void WriteU32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

// The run-time heap. Each block has its size in the u32 right in front of it (the word the guard
// header's check word is made from) and, before that, the distance back to the host allocation.
// Blocks are placed so that the caller's bytes, `lead` bytes into the block, get the 16-byte alignment
// the C++ heap promises.
namespace heap {

constexpr uint32_t kBookkeeping = 8;

uint8_t* Allocate(uint32_t size, uint32_t lead) {
    const size_t total = size_t{size} + kBookkeeping + kCallerAlignment;
    auto* raw = static_cast<uint8_t*>(std::aligned_alloc(kCallerAlignment, (total + 15) & ~size_t{15}));
    if (!raw) return nullptr;
    const uint32_t offset =
        kBookkeeping + (kCallerAlignment - (kBookkeeping + lead) % kCallerAlignment) % kCallerAlignment;
    uint8_t* block = raw + offset;
    WriteU32(block - 8, offset);
    WriteU32(block - 4, size);
    return block;
}

uint32_t SizeWord(const uint8_t* block) { return ReadU32(block - 4); }

void Release(uint8_t* block) { std::free(block - ReadU32(block - 8)); }

}  // namespace heap

std::atomic<bool> heap_grown{false};
std::atomic<uint32_t> start_free{0};

uint32_t ClampToU32(int64_t value) {
    if (value < 0) return 0;
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                        : static_cast<uint32_t>(value);
}

// The first allocation of the run records the free memory as it was at the start. The DOS program
// grew its heap here to take most of what the extender offered; the host heap grows on demand.
void RecordStartFree() {
    if (heap_grown.exchange(true)) return;
    start_free = MemTotalFree();
}

uint16_t CheckWord(uint32_t heap_size_word) { return static_cast<uint16_t>(~(heap_size_word >> 16)); }

uint8_t* AllocateDos(uint32_t size, uint32_t header_size) {
    const uint64_t bytes = uint64_t{size} + header_size + kDosLead;
    const uint64_t paragraphs = (bytes + 15) / 16;
    if (paragraphs > kMaxParagraphs) return nullptr;
    uint32_t selector = 0;
    auto* block =
        static_cast<uint8_t*>(platform::DosMemoryAllocate(static_cast<uint32_t>(paragraphs), &selector));
    if (!block) return nullptr;
    WriteU32(block, 0);
    WriteU32(block + 4, selector);
    return block + kDosLead;
}

// Where the header lies and what the block holds, as read from a caller's pointer.
struct BlockView {
    uint8_t* caller;
    uint8_t* header;
    uint8_t flags;
    bool Locked() const { return flags & kMemLock; }
    bool Dos() const { return flags & kMemDos; }
    uint8_t* LockedSizeWord() const { return header - 4; }
    // The start of what the heap or DOS memory handed out.
    uint8_t* HeapBlock() const { return Locked() ? header - 4 : header; }
    uint8_t* DosBlock() const { return (Locked() ? header - 4 : header) - kDosLead; }
};

bool HeaderValid(const BlockView& block) {
    const uint8_t* header = block.header;
    if (header[0] != static_cast<uint8_t>(~header[1])) return false;
    const uint16_t check = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (block.Dos() || block.Locked()) return check == 0;
    return check == CheckWord(heap::SizeWord(block.HeapBlock()));
}

void ReportDamagedHeader(const void* pointer) {
    const MemErrorRoutine handler = MemErrorHandler;
    if (!handler) return;
    char text[80];
    std::snprintf(text, sizeof text, "Error freeing pointer %p.  Header invalid!!!\n", pointer);
    handler(text);
}

void* AllocateForOperatorNew(std::size_t size, int flags) {
    void* pointer = size <= std::numeric_limits<uint32_t>::max()
                        ? MemAllocate(static_cast<uint32_t>(size), flags | kMemNormal)
                        : nullptr;
    if (!pointer) FatalExit("Out of memory: %zu bytes could not be allocated.\n", size);
    return pointer;
}

}  // namespace

void* MemAllocate(uint32_t size, int flags) {
    RecordStartFree();

    const bool locked = flags & kMemLock;
    const uint32_t header_size = locked ? kLockedHeaderSize : kHeaderSize;
    if (uint64_t{size} + header_size > std::numeric_limits<uint32_t>::max()) return nullptr;

    uint8_t* block = nullptr;
    if (!(flags & kMemDos)) block = heap::Allocate(size + header_size, header_size);
    if (!block) {
        flags |= kMemDos;
        block = AllocateDos(size, header_size);
        if (!block) return nullptr;
    }
    const bool dos = flags & kMemDos;

    uint8_t* header = block;
    if (locked) {
        WriteU32(block, size);
        header += 4;
    }
    const uint8_t stored = static_cast<uint8_t>(flags);
    header[0] = stored;
    header[1] = static_cast<uint8_t>(~stored);
    const uint16_t check = (dos || locked) ? 0 : CheckWord(heap::SizeWord(block));
    header[2] = static_cast<uint8_t>(check);
    header[3] = static_cast<uint8_t>(check >> 8);

    uint8_t* caller = header + kHeaderSize;
    if (locked) LockMemory(caller, size);
    if (flags & kMemClear) std::memset(caller, 0, size);
    return caller;
}

void MemRelease(void* pointer) {
    if (!pointer) return;
    auto* caller = static_cast<uint8_t*>(pointer);
    const BlockView block{caller, caller - kHeaderSize, caller[-static_cast<int>(kHeaderSize)]};
    if (!HeaderValid(block)) {
        ReportDamagedHeader(pointer);
        return;
    }
    if (block.Locked()) UnlockMemory(caller, ReadU32(block.LockedSizeWord()));
    if (block.Dos()) {
        platform::DosMemoryRelease(block.DosBlock());
    } else {
        heap::Release(block.HeapBlock());
    }
}

uint32_t DpmiFreeMemory() { return ClampToU32(platform::FreeMemoryFigure()); }
uint32_t MemLargestFree() { return ClampToU32(platform::FreeMemoryFigure()); }
uint32_t MemTotalFree() { return ClampToU32(platform::FreeMemoryFigure()); }

uint32_t MemStartFree() { return heap_grown.load() ? start_free.load() : MemTotalFree(); }

void* MemRealloc(void* pointer, uint32_t size) { return std::realloc(pointer, size); }

void LockMemory(const void* address, uint32_t size) { platform::LockRegion(address, size); }
void UnlockMemory(const void* address, uint32_t size) { platform::UnlockRegion(address, size); }

void MemCopy(const void* source, void* destination, uint32_t count) {
    if (source == destination || !source || !destination) return;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    constexpr uint32_t kWordThreshold = 14;

    if (count < kWordThreshold) {
        if (from < to) {
            while (count--) to[count] = from[count];
        } else {
            for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
        }
        return;
    }

    // From 14 bytes on: single bytes until the destination is word-aligned, the whole words as one
    // block move (the host moves them with its widest loads and stores), then the remaining bytes.
    // Forwards when the source lies above the destination, else backwards from the end.
    if (from >= to) {
        while (reinterpret_cast<uintptr_t>(to) & 3) {
            *to++ = *from++;
            --count;
        }
        const uint32_t words = count & ~3u;
        std::memmove(to, from, words);
        for (uint32_t i = words; i < count; ++i) to[i] = from[i];
    } else {
        from += count;
        to += count;
        while (reinterpret_cast<uintptr_t>(to) & 3) {
            *--to = *--from;
            --count;
        }
        const uint32_t words = count & ~3u;
        std::memmove(to - words, from - words, words);
        for (uint32_t i = words; i < count; ++i)
            to[-1 - static_cast<int64_t>(i)] = from[-1 - static_cast<int64_t>(i)];
    }
}

MemoryBlock::MemoryBlock(int32_t size) : MemoryBlock(nullptr, size) {}

MemoryBlock::MemoryBlock(void* memory, int32_t size) : pointer_(memory), size_(size) {
    if (!pointer_ && size > 0) {
        pointer_ = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
        owned_ = 1;
    }
}

MemoryBlock::~MemoryBlock() {
    if (owned_) delete[] static_cast<uint8_t*>(pointer_);
}

// The global operators.
void* operator new(std::size_t size) { return AllocateForOperatorNew(size, kMemNormal); }
void* operator new[](std::size_t size) { return AllocateForOperatorNew(size, kMemNormal); }
void* operator new(std::size_t size, int flags) { return AllocateForOperatorNew(size, flags); }
void* operator new[](std::size_t size, int flags) { return AllocateForOperatorNew(size, flags); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return size <= std::numeric_limits<uint32_t>::max() ? MemAllocate(static_cast<uint32_t>(size), kMemNormal)
                                                        : nullptr;
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* pointer) noexcept { MemRelease(pointer); }
void operator delete[](void* pointer) noexcept { MemRelease(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { MemRelease(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { MemRelease(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { MemRelease(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { MemRelease(pointer); }
void operator delete(void* pointer, int) noexcept { MemRelease(pointer); }
void operator delete[](void* pointer, int) noexcept { MemRelease(pointer); }
