#pragma once

#include <cstddef>
#include <cstdint>

// Memory allocation. Every allocation of the program goes through `MemAllocate` and back through
// `MemRelease`, the global operator new and delete included. Each block carries a 4-byte guard header
// directly in front of the caller's bytes, which `MemRelease` checks:
//
//   offset 0  u8   the allocation flags as stored (with kMemDos added when the block is DOS memory)
//   offset 1  u8   the complement of byte 0
//   offset 2  u16  heap blocks neither DOS nor locked: the check word, the complement of the upper
//                  16 bits of the heap's size word in the four bytes in front of the header;
//                  DOS or locked blocks: 0
//
// Block layouts, from the lowest address:
//   heap block         the heap's u32 size word, the header, the caller's bytes
//   locked heap block  the heap's u32 size word, u32 caller's size, the header, the caller's bytes
//   DOS block          4 unused bytes, u32 selector, (locked: u32 caller's size), the header, the
//                      caller's bytes; allocated in whole 16-byte paragraphs

// Allocation flags.
constexpr int kMemNormal = 0x01;  // recorded only; operator new always sets it
constexpr int kMemClear = 0x02;   // clear the caller's bytes to 0
constexpr int kMemDos = 0x04;     // conventional memory below 1 MiB (also set on the fallback to it)
constexpr int kMemLock = 0x10;    // locked for interrupt-time use; the size is kept before the header

// Called with a message when `MemRelease` finds a damaged header; null (the start) reports nothing.
using MemErrorRoutine = void (*)(const char* text);
extern MemErrorRoutine MemErrorHandler;

// `size` bytes with the given flags, or null when neither the heap nor DOS memory can supply them.
void* MemAllocate(uint32_t size, int flags);

// Releases a block of MemAllocate; null is ignored. A block whose header is damaged is reported
// through MemErrorHandler ("Error freeing pointer %p.  Header invalid!!!\n") and left alone: freeing
// it by a damaged flags byte would corrupt the heap.
void MemRelease(void* pointer);

// Free-memory figures of the heap. On this platform they all report the configured free-memory figure
// (KORVALD_FREE_MEMORY).
uint32_t MemLargestFree();
uint32_t MemTotalFree();
uint32_t MemStartFree();  // MemTotalFree as recorded at the first allocation
uint32_t DpmiFreeMemory();

// The heap's own reallocation of a block that did not come from MemAllocate; null on failure.
void* MemRealloc(void* pointer, uint32_t size);

// Locking for interrupt-time use; results are ignored.
void LockMemory(const void* address, uint32_t size);
void UnlockMemory(const void* address, uint32_t size);

// Copies `count` bytes, correct for overlapping ranges. Note the order: source first.
void MemCopy(const void* source, void* destination, uint32_t count);

constexpr uint32_t MinUnsigned(uint32_t a, uint32_t b) { return a < b ? a : b; }

inline void* PtrAdd(void* pointer, int32_t offset) { return static_cast<uint8_t*>(pointer) + offset; }
inline const void* PtrAdd(const void* pointer, int32_t offset) {
    return static_cast<const uint8_t*>(pointer) + offset;
}

// operator new with allocation flags: `new (kMemClear) T` gives cleared memory.
void* operator new(std::size_t size, int flags);
void* operator new[](std::size_t size, int flags);
void operator delete(void* pointer, int flags) noexcept;
void operator delete[](void* pointer, int flags) noexcept;

// A raw block of memory, owned (allocated here with operator new[] and freed by the destructor) or
// wrapped. A failed allocation leaves a null pointer with the requested size.
class MemoryBlock {
  public:
    MemoryBlock() = default;
    explicit MemoryBlock(int32_t size);
    MemoryBlock(void* memory, int32_t size);
    ~MemoryBlock();
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    void* Pointer() const { return pointer_; }
    int32_t Size() const { return size_; }

  private:
    void* pointer_ = nullptr;
    int32_t size_ = 0;
    int32_t owned_ = 0;
};
