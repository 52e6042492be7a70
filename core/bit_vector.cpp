/*
 * Holds one bit's value outside the storage and moves it in and out through SelectBit. WriteBack
 * is SelectBit with -1, and copying, resizing and clearing start with it so that a pending value
 * lands before the storage changes. The bulk fills drop the cache instead.
 */
#include "core/bit_vector.h"

#include <cstring>

BitVector::BitVector(uint32_t bits, uint8_t* buffer)
    : bit_count_(bits), storage_(PaddedByteCountFor(bits), buffer) {
    if (storage_.Size() == 0) bit_count_ = 0;  // the allocation failed
    if (!buffer) ZeroFrom(0);
}

BitVector& BitVector::operator=(const BitVector& other) {
    if (&other == this) return *this;
    WriteBack();
    // The cache travels with the storage, because other's storage may still lack its pending bit;
    // this copy writes it at its own next SelectBit.
    cached_value_ = other.cached_value_;
    cached_index_ = other.cached_index_;
    storage_ = other.storage_;
    bit_count_ = other.bit_count_;
    return *this;
}

bool BitVector::Resize(uint32_t n) {
    WriteBack();
    if (n == 0) {
        Clear();
        return true;
    }
    const uint32_t old_count = bit_count_;
    if (!storage_.Resize(PaddedByteCountFor(n))) return false;
    bit_count_ = n;
    if (n > old_count) {
        // Bytes the old storage did not have start at zero; the new bits are cleared through the
        // cache, which keeps the last of them.
        ZeroFrom(ByteCountFor(old_count));
        // Growing from 10 bits to 40, ZeroFrom starts at byte 2, so bits 10 to 15 in the shared
        // byte 1 are cleared only here.
        for (uint32_t bit = old_count; bit < n; ++bit) {
            SelectBit(static_cast<int32_t>(bit));
            cached_value_ = 0;
        }
    }
    return true;
}

void BitVector::Clear() {
    WriteBack();
    bit_count_ = 0;
    storage_.Clear();
}

void BitVector::ResetAll() { FillBits(0x00); }
void BitVector::SetAll() { FillBits(0xFF); }

void BitVector::SelectBit(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= bit_count_) index = -1;
    if (index == cached_index_) return;
    uint8_t* const bytes = storage_.Items();
    if (cached_index_ >= 0) {
        const uint8_t mask = static_cast<uint8_t>(1u << (cached_index_ & 7));
        // Any nonzero value sets the bit: index 13 gives byte 1, mask 0x20.
        if (cached_value_) {
            bytes[cached_index_ >> 3] |= mask;
        } else {
            bytes[cached_index_ >> 3] &= static_cast<uint8_t>(~mask);
        }
    }
    if (index >= 0) cached_value_ = (bytes[index >> 3] >> (index & 7)) & 1;
    cached_index_ = index;
}

void BitVector::WriteBack() { SelectBit(-1); }

void BitVector::ZeroFrom(uint32_t byte) {
    if (byte < storage_.Size()) std::memset(storage_.Items() + byte, 0, storage_.Size() - byte);
}

// Every byte that holds bits; the padding of the last word stays zero.
void BitVector::FillBits(uint8_t value) {
    // Dropped first, or the next SelectBit would write the old value over the fill.
    cached_index_ = -1;
    if (storage_.Items()) std::memset(storage_.Items(), value, ByteCount());
}
