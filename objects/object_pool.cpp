/*
 * Hands out fixed-size slots from one block of memory and keeps a bit per slot, set while the slot
 * is in use. Setting the capacity comes first, since a pool without one refuses every allocation;
 * taking and freeing then change the bit, the live count and the change counter together. Slots
 * are raw storage here: no element is constructed or destroyed. Pools with a kind also register in
 * a shared table, where the newest hides the earlier ones of its kind until it is destroyed.
 */
#include "objects/object_pool.h"

#include <cstring>

#include "core/byte_order.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALD_POISON_FREE_SLOTS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(KORVALD_POISON_FREE_SLOTS)
#define KORVALD_POISON_FREE_SLOTS 1
#endif
#ifdef KORVALD_POISON_FREE_SLOTS
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Under the address sanitizer a free slot is poisoned, so that a pointer kept to an object whose life
// has ended is reported where it is used. Bytes 8 to 12 (an object's coordinate and active flag) stay
// readable: a freed object's active flag may be looked at.
void PoisonSlot([[maybe_unused]] uint8_t* slot, [[maybe_unused]] uint32_t size) {
#ifdef KORVALD_POISON_FREE_SLOTS
    if (size < 16) return;
    ASAN_POISON_MEMORY_REGION(slot, 8);
    ASAN_POISON_MEMORY_REGION(slot + 13, size - 13);
#endif
}

void UnpoisonSlots([[maybe_unused]] uint8_t* from, [[maybe_unused]] uint64_t bytes) {
#ifdef KORVALD_POISON_FREE_SLOTS
    if (from != nullptr) ASAN_UNPOISON_MEMORY_REGION(from, bytes);
#endif
}

}  // namespace

const PoolLayout* PoolLayoutOf(const char* pool) {
    if (pool == nullptr) return nullptr;
    for (const PoolLayout& layout : kPoolLayouts) {
        if (std::strcmp(layout.pool, pool) == 0) return &layout;
    }
    return nullptr;
}

ObjectPool::ObjectPool(uint32_t element_size, TargetKind kind) : element_size_(element_size), kind_(kind) {
    if (kind_ == TargetKind::None) return;
    ObjectPool*& registered = pools_by_kind_[static_cast<uint8_t>(kind_) & 15];
    displaced_ = registered;
    registered = this;
}

ObjectPool::~ObjectPool() {
    ObjectPool::ReleasePool();
    if (kind_ == TargetKind::None) return;
    // Unlink this pool from its kind's chain of registrations, wherever it stands in it.
    for (ObjectPool** link = &pools_by_kind_[static_cast<uint8_t>(kind_) & 15]; *link != nullptr;
         link = &(*link)->displaced_) {
        if (*link == this) {
            *link = displaced_;
            break;
        }
    }
}

// The old block is released first, so pointers into it die even when this fails. A count of zero
// or less leaves an empty pool and counts as success. A caller's buffer must hold count times the
// element size in bytes, and the pool does not free it.
bool ObjectPool::SetPoolCapacity(int32_t count, void* buffer) {
    ReleasePool();
    if (element_size_ == 0) return false;
    if (count <= 0) return true;
    if (!free_map_.Resize(static_cast<uint32_t>(count))) return false;
    free_map_.ResetAll();
    if (buffer == nullptr) {
        const uint64_t bytes = static_cast<uint64_t>(count) * element_size_;
        // The size is worked out in 64 bits, so 70000 elements of 70000 bytes are refused rather
        // than wrapped to a small block.
        buffer = bytes <= 0xFFFFFFFFu ? new (std::nothrow) uint8_t[bytes] : nullptr;
        if (buffer == nullptr) {
            free_map_.Clear();
            return false;
        }
        flags_ |= kOwnsBuffer;
    }
    buffer_ = static_cast<uint8_t*>(buffer);
    capacity_ = count;
    UnpoisonSlots(buffer_, static_cast<uint64_t>(count) * element_size_);
    return true;
}

int32_t ObjectPool::FirstFreeSlot() const {
    const uint8_t* words = free_map_.Storage();
    for (uint32_t word = 0; word < free_map_.WordCount(); ++word) {
        const uint32_t bits = ReadLittle32(words + word * 4);
        // Skipping a full word also keeps the inverted value below from being zero, for which the
        // bit count is undefined.
        if (bits == 0xFFFFFFFFu) continue;
        // The lowest clear bit is the free slot: word 1 holding 0x7 gives bit 3, so slot 35.
        const uint32_t slot = word * 32 + static_cast<uint32_t>(__builtin_ctz(~bits));
        // The last word may have clear bits past the end of the map; with 34 slots, 35 is no slot
        // and the pool is full.
        return slot < free_map_.BitCount() ? static_cast<int32_t>(slot) : -1;
    }
    return -1;
}

void ObjectPool::SetSlotBit(uint32_t index, bool in_use) {
    free_map_.SelectBit(static_cast<int32_t>(index));
    free_map_.SetCachedValue(in_use ? 1 : 0);
    free_map_.SelectBit(-1);  // write it back, so the word scan sees it
}

void* ObjectPool::AllocateFromPool() {
    if (live_count_ >= capacity_) return nullptr;
    const int32_t slot = FirstFreeSlot();
    if (slot < 0) return nullptr;
    TakeSlot(static_cast<uint32_t>(slot));
    return buffer_ + static_cast<uint32_t>(slot) * element_size_;
}

void ObjectPool::TakeSlot(uint32_t index) {
    ++live_count_;
    // Takes and frees both advance this, so a free followed by a take still shows, though the live
    // count is the same again.
    ++live_set_changes_;
    SetSlotBit(index, true);
    UnpoisonSlots(buffer_ + index * element_size_, element_size_);
}

void ObjectPool::ReleasePool() {
    // Must run while the buffer and capacity still describe the block, before either is cleared.
    UnpoisonSlots(buffer_, static_cast<uint64_t>(capacity_) * element_size_);
    if (flags_ & kOwnsBuffer) delete[] buffer_;
    buffer_ = nullptr;
    flags_ &= static_cast<uint8_t>(~kOwnsBuffer);
    live_count_ = 0;
    ++live_set_changes_;
    capacity_ = 0;
    free_map_.Clear();
}

void ObjectPool::FreeToPool(void* element) {
    if (element == nullptr || live_count_ == 0) return;
    const int32_t index = PoolIndexOf(element);
    // The unsigned comparison turns away negative indices as well as those past the end.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(capacity_)) return;
    // A pointer into the middle of an element is ignored; only its first byte names the slot.
    if (static_cast<uint8_t*>(element) != buffer_ + static_cast<uint32_t>(index) * element_size_) return;
    // A second free of the same slot stops here, before the live count drops twice.
    if (!SlotInUse(static_cast<uint32_t>(index))) return;
    --live_count_;
    ++live_set_changes_;
    SetSlotBit(static_cast<uint32_t>(index), false);
    PoisonSlot(static_cast<uint8_t*>(element), element_size_);
}

// Keeps the block and its capacity, so allocation starts again at slot 0 and earlier element
// pointers no longer own their slots.
void ObjectPool::ResetPool() {
    UnpoisonSlots(buffer_, static_cast<uint64_t>(capacity_) * element_size_);
    live_count_ = 0;
    ++live_set_changes_;
    free_map_.ResetAll();
}
