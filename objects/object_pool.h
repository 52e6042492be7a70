#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/bit_vector.h"
#include "core/byte_order.h"
#include "core/vector.h"
#include "objects/coordinate.h"
#include "objects/record_stream.h"

class GameObject;

// Fixed-capacity pools. Every object that the game creates and destroys during play lives in one: a
// single buffer of zero-filled elements of one size, a free-slot map with one bit per slot (1 = in
// use), and a live list in allocation order. The lowest free slot is always reused first and the live
// list closes its gaps, so every machine visits the objects of a class in the same order. Elements
// never move; an element's index (the low 12 bits of its Target) is its offset in the buffer divided
// by the element size.

// The untyped base: the buffer and the free-slot map.
class ObjectPool {
  public:
    // A pool whose elements answer to `kind` registers itself as the pool that targets of that kind
    // resolve through (TargetKind::None: no registration); when it is destroyed, the pool it displaced
    // takes its place again.
    ObjectPool(uint32_t element_size, TargetKind kind);
    virtual ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Forgets every element, then takes room for `count` elements: in `buffer` when given (not owned;
    // it must hold count * element size bytes), else in an owned allocation. Count 0 leaves an empty
    // pool that refuses every allocation. False when the element size is 0 or memory is short.
    virtual bool SetPoolCapacity(int32_t count, void* buffer = nullptr);
    // The lowest free slot, zero-filled and marked in use; null when the pool is full.
    virtual void* AllocateFromPool();
    // Frees an owned buffer; capacity, live count and free-slot map are emptied.
    virtual void ReleasePool();
    // Gives a slot back: nothing for null, an empty pool, a pointer outside the slots or a free slot.
    // The element's bytes are left as they are.
    virtual void FreeToPool(void* element);
    // Forgets every element; the buffer and the capacity stay.
    virtual void ResetPool();
    // The i-th live element in allocation order, null when i is not below the live count.
    virtual void* LiveElementAt(int32_t i) const = 0;

    // Every target the frame looks at is resolved through these, so they are defined below, in the
    // header, for every caller to inline.
    // (element - buffer) / element size, signed; -1 for null or an element size of 0.
    int32_t PoolIndexOf(const void* element) const;
    // buffer + index * element size; null for an index outside the slots.
    void* PoolElementAt(int32_t index) const;
    // True when the slot exists and is in use.
    bool SlotInUse(uint32_t index) const;
    // The element of a slot in use, else null (past the capacity, or free).
    void* InUseElementAt(uint32_t index) const;
    // The same element as a map object; null as well when the pool does not hold map objects.
    GameObject* MapObjectAt(uint32_t index) const;
    // The i-th live element as a map object (null when the pool does not hold map objects).
    virtual GameObject* LiveMapObjectAt(int32_t i) const = 0;

    int32_t Capacity() const { return capacity_; }
    int32_t LiveCount() const { return live_count_; }
    // Counts every change of the set of live slots (taken, freed, reset, released), so that an index
    // kept over the pool can tell when it must be made again.
    uint64_t LiveSetChanges() const { return live_set_changes_; }
    uint32_t ElementSize() const { return element_size_; }
    TargetKind Kind() const { return kind_; }
    bool OwnsBuffer() const { return flags_ & kOwnsBuffer; }

  protected:
    using MapObjectCast = GameObject* (*)(void* element);

    // Marks a free slot in use and counts it (used by loading, which picks its own slots).
    void TakeSlot(uint32_t index);
    void SetMapObjectCast(MapObjectCast cast) { map_object_cast_ = cast; }

  private:
    static constexpr uint8_t kOwnsBuffer = 0x01;

    friend ObjectPool* PoolOfKind(TargetKind kind);

    void SetSlotBit(uint32_t index, bool in_use);
    int32_t FirstFreeSlot() const;

    // The pool that each target kind resolves through.
    static inline ObjectPool* pools_by_kind_[16] = {};

    uint8_t flags_ = 0;
    uint32_t element_size_;
    int32_t capacity_ = 0;
    int32_t live_count_ = 0;
    uint64_t live_set_changes_ = 0;
    uint8_t* buffer_ = nullptr;
    BitVector free_map_;
    TargetKind kind_;
    ObjectPool* displaced_ = nullptr;
    MapObjectCast map_object_cast_ = nullptr;
};

// The pool whose elements answer to a target kind, or null when none is registered.
inline ObjectPool* PoolOfKind(TargetKind kind) {
    return ObjectPool::pools_by_kind_[static_cast<uint8_t>(kind) & 15];
}

inline int32_t ObjectPool::PoolIndexOf(const void* element) const {
    if (element == nullptr || element_size_ == 0) return -1;
    const intptr_t offset = static_cast<const uint8_t*>(element) - buffer_;
    // Every target decoded divides here: a 32-bit division where the offset allows it is the same
    // quotient at a fraction of the wide one's cost.
    if (offset >= 0 && offset <= static_cast<intptr_t>(UINT32_MAX))
        return static_cast<int32_t>(static_cast<uint32_t>(offset) / element_size_);
    return static_cast<int32_t>(offset / static_cast<intptr_t>(element_size_));
}

inline void* ObjectPool::PoolElementAt(int32_t index) const {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(capacity_)) return nullptr;
    return buffer_ + static_cast<uint32_t>(index) * element_size_;
}

inline bool ObjectPool::SlotInUse(uint32_t index) const {
    if (index >= static_cast<uint32_t>(capacity_)) return false;
    const uint8_t* words = free_map_.Storage();
    return (ReadLittle32(words + index / 32 * 4) >> (index % 32)) & 1;
}

inline void* ObjectPool::InUseElementAt(uint32_t index) const {
    return SlotInUse(index) ? buffer_ + index * element_size_ : nullptr;
}

inline GameObject* ObjectPool::MapObjectAt(uint32_t index) const {
    void* element = InUseElementAt(index);
    return element != nullptr && map_object_cast_ != nullptr ? map_object_cast_(element) : nullptr;
}

// The fifteen pools of the game in the order they are built and given their capacities at game
// initialisation, with the size of their elements' saved-game records and the target kind their
// elements answer with (None: not targetable).
struct PoolLayout {
    const char* pool;
    uint32_t record_size;
    int32_t capacity;
    TargetKind kind;
};
constexpr PoolLayout kPoolLayouts[15] = {
    {"Unit", 172, 300, TargetKind::Unit},         {"Factory", 28, 20, TargetKind::None},
    {"Terrain", 38, 300, TargetKind::Terrain},    {"Template", 30, 1, TargetKind::Template},
    {"Smudge", 30, 1, TargetKind::None},          {"Overlay", 30, 1, TargetKind::None},
    {"Infantry", 167, 300, TargetKind::Infantry}, {"Bullet", 60, 40, TargetKind::Projectile},
    {"Building", 134, 300, TargetKind::Building}, {"Anim", 46, 50, TargetKind::Animation},
    {"Aircraft", 178, 30, TargetKind::Aircraft},  {"Trigger", 29, 40, TargetKind::Trigger},
    {"TeamType", 159, 40, TargetKind::TeamType},  {"Team", 69, 60, TargetKind::Team},
    {"House", 1751, 12, TargetKind::None},
};
// The layout row of a pool by its class name, null when there is none.
const PoolLayout* PoolLayoutOf(const char* pool);

// A record described by its class's RecordFields (objects/record_stream.h).
template <typename T>
concept DescribedRecord = requires(RecordWriter& writer, const T& record) {
    T::RecordFields(writer, record);
};

// The pool of one class, with its live list. Saving and loading need of T: the record size
// `T::kRecordSize`, the record's description `RecordFields` (or, for a record that walks its bytes
// itself, `void WriteRecord (RecordWriter&) const` and `bool ReadRecord (RecordReader&)`, false
// refusing the record), a constructor from NoInit, and EncodePointers / DecodePointers.
template <typename T>
class TypedPool : public ObjectPool {
  public:
    explicit TypedPool(TargetKind kind = TargetKind::None) : ObjectPool(sizeof(T), kind) {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            SetMapObjectCast([](void* element) -> GameObject* { return static_cast<T*>(element); });
        }
    }
    ~TypedPool() override { TypedPool::ReleasePool(); }

    bool SetPoolCapacity(int32_t count, void* buffer = nullptr) override {
        if (!ObjectPool::SetPoolCapacity(count, buffer)) return false;
        live_list_.Resize(static_cast<uint32_t>(count));
        return true;
    }
    void* AllocateFromPool() override {
        void* element = ObjectPool::AllocateFromPool();
        if (element == nullptr) return nullptr;
        live_list_.Add(static_cast<T*>(element));
        std::memset(element, 0, ElementSize());
        return element;
    }
    void ReleasePool() override {
        ObjectPool::ReleasePool();
        live_list_.Clear();
    }
    void FreeToPool(void* element) override {
        const int32_t before = LiveCount();
        ObjectPool::FreeToPool(element);
        if (LiveCount() != before) live_list_.Delete(static_cast<T*>(element));
    }
    void ResetPool() override {
        ObjectPool::ResetPool();
        while (live_list_.Count() > 0) live_list_.DeleteAt(live_list_.Count() - 1);
    }
    void* LiveElementAt(int32_t i) const override { return LiveObjectAt(i); }
    GameObject* LiveMapObjectAt(int32_t i) const override {
        if constexpr (std::is_base_of_v<GameObject, T>) {
            return LiveObjectAt(i);
        } else {
            return nullptr;
        }
    }

    // The i-th live element, null when i is not below the live count.
    T* LiveObjectAt(int32_t i) const {
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(live_list_.Count())) return nullptr;
        return live_list_[static_cast<uint32_t>(i)];
    }
    T* ObjectAtIndex(uint32_t index) const { return static_cast<T*>(InUseElementAt(index)); }
    // The LiveCount() live elements in live-list order (null when there are none); good until the
    // live set next changes.
    T* const* LiveObjects() const { return live_list_.Count() > 0 ? &live_list_[0] : nullptr; }

    // The pool block of a saved game: u32 live count, then for each live element in live-list order its
    // u32 pool index, u32 record size and the record. False at the first short write.
    bool SavePool(RecordStream& stream) const;
    // Reads a pool block into a pool that has been reset. False on a short read, a count above the
    // capacity, an index past the capacity or of a slot already taken, a record of the wrong size, or a
    // record the class refuses; the elements read so far stay live.
    bool LoadPool(RecordStream& stream);
    // True when every live element's references, once decoded, are sound (RecordReferencesSound); a
    // record that walks its bytes itself has none to judge.
    bool ReferencesSound() const {
        if constexpr (DescribedRecord<T>) {
            for (int32_t i = 0; i < live_list_.Count(); ++i) {
                if (!RecordReferencesSound(*LiveObjectAt(i))) return false;
            }
        }
        return true;
    }
    // The pointer coding of every live element, in live-list order.
    void EncodePoolPointers() {
        for (int32_t i = 0; i < live_list_.Count(); ++i) LiveObjectAt(i)->EncodePointers();
    }
    void DecodePoolPointers() {
        for (int32_t i = 0; i < live_list_.Count(); ++i) LiveObjectAt(i)->DecodePointers();
    }

  private:
    GrowingVector<T*> live_list_;
};

template <typename T>
bool TypedPool<T>::SavePool(RecordStream& stream) const {
    if (!stream.WriteU32(static_cast<uint32_t>(LiveCount()))) return false;
    uint8_t record[T::kRecordSize];
    for (int32_t i = 0; i < live_list_.Count(); ++i) {
        const T* element = LiveObjectAt(i);
        std::memset(record, 0, sizeof record);
        RecordWriter writer(record, sizeof record);
        if constexpr (DescribedRecord<T>) {
            WriteRecordOf(writer, *element);
        } else {
            element->WriteRecord(writer);
        }
        if (!stream.WriteU32(static_cast<uint32_t>(PoolIndexOf(element)))) return false;
        if (!stream.WriteU32(T::kRecordSize) || !stream.WriteAll(record, sizeof record)) return false;
    }
    return true;
}

template <typename T>
bool TypedPool<T>::LoadPool(RecordStream& stream) {
    uint32_t count = 0;
    if (!stream.ReadU32(count) || count > static_cast<uint32_t>(Capacity())) return false;
    uint8_t record[T::kRecordSize];
    for (uint32_t n = 0; n < count; ++n) {
        uint32_t index = 0;
        uint32_t size = 0;
        if (!stream.ReadU32(index) || index >= static_cast<uint32_t>(Capacity()) || SlotInUse(index)) {
            return false;
        }
        if (!stream.ReadU32(size) || size != T::kRecordSize || !stream.ReadAll(record, sizeof record)) {
            return false;
        }
        void* slot = PoolElementAt(static_cast<int32_t>(index));
        std::memset(slot, 0, ElementSize());
        T* element = ::new (slot) T(NoInit{});
        RecordReader reader(record, sizeof record);
        bool accepted = false;
        if constexpr (DescribedRecord<T>) {
            accepted = ReadRecordInto(reader, *element);
        } else {
            accepted = element->ReadRecord(reader);
        }
        if (!accepted) {
            element->~T();
            return false;
        }
        TakeSlot(index);
        live_list_.Add(element);
    }
    return true;
}
