#pragma once

#include <cstdint>

#include "core/vector.h"

// A bit array read and written through one cached bit: `SelectBit` (i) writes the cached value back
// into its bit and caches bit i, whose value the caller then reads or sets. The storage can thus be
// out of date for the cached bit until the next SelectBit.
//
// Bit i is bit i mod 32 of the little-endian u32 at byte 4 × (i / 32). The storage holds whole 32-bit
// words (zero-filled beyond the bits), because the object pools scan it a word at a time; a buffer
// given to the constructor must hold WordCount words.
class BitVector {
  public:
    // `bits` bits, all clear, in an owned storage or in `buffer` (wrapped, not cleared); no bit cached.
    explicit BitVector(uint32_t bits = 0, uint8_t* buffer = nullptr);
    BitVector(const BitVector& other) { *this = other; }

    // Writes back the own cached bit, then copies other's cache, storage and bit count.
    BitVector& operator=(const BitVector& other);
    // Writes back the cached bit and resizes to n bits; new bits are clear, the last of them cached.
    // False (and nothing changed) when the storage cannot grow.
    bool Resize(uint32_t n);
    // Writes back the cached bit; no bits, no storage.
    void Clear();
    // Drop the cached bit without writing it back and clear (ResetAll) or set (SetAll) every bit.
    void ResetAll();
    void SetAll();
    // Writes the cached bit back and caches bit i; an index at or beyond the bit count (or -1) leaves
    // none cached. Selecting the cached bit again changes nothing.
    void SelectBit(int32_t index);

    uint8_t CachedValue() const { return cached_value_; }
    void SetCachedValue(uint8_t value) { cached_value_ = value; }
    int32_t CachedIndex() const { return cached_index_; }

    uint32_t BitCount() const { return bit_count_; }
    // The bytes that hold the bits, (bits + 7) / 8.
    uint32_t ByteCount() const { return ByteCountFor(bit_count_); }
    uint32_t WordCount() const { return storage_.Size() / 4; }
    uint8_t* Storage() const { return storage_.Items(); }

    static constexpr uint32_t ByteCountFor(uint32_t bits) { return (bits + 7) / 8; }
    static constexpr uint32_t PaddedByteCountFor(uint32_t bits) { return (bits + 31) / 32 * 4; }

  private:
    void WriteBack();
    void ZeroFrom(uint32_t byte);
    void FillBits(uint8_t value);

    uint32_t bit_count_ = 0;
    uint8_t cached_value_ = 0;
    int32_t cached_index_ = -1;
    Vector<uint8_t> storage_;
};
