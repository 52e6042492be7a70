/*
 * Moves saved data as little-endian bytes, through an in-memory stream and through fixed-size
 * record buffers. RecordWriter and RecordReader each advance a position that a Fits check guards,
 * so a field is moved whole or not at all. A field that does not fit sets a lasting overflow mark,
 * which lets a caller walk a whole record and test once at the end.
 */
#include "objects/record_stream.h"

#include <algorithm>
#include <cstring>

bool RecordStream::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    WriteLittle32(bytes, value);
    return WriteAll(bytes, 4);
}

bool RecordStream::ReadU32(uint32_t& value) {
    uint8_t bytes[4];
    // On a short read the caller's value stays as it was.
    if (!ReadAll(bytes, 4)) return false;
    value = ReadLittle32(bytes);
    return true;
}

uint32_t MemoryRecordStream::Write(const void* data, uint32_t count) {
    // Records are written a few bytes at a time: the bytes are copied into place, the vector growing
    // by doubling.
    if (count == 0) return 0;
    const size_t at = bytes_.size();
    // With capacity 8, 7 bytes held and 3 to add, this reserves max(16, 10) = 16.
    if (bytes_.capacity() - at < count) bytes_.reserve(std::max<size_t>(2 * bytes_.capacity(), at + count));
    bytes_.resize(at + count);
    std::memcpy(bytes_.data() + at, data, count);
    return count;
}

uint32_t MemoryRecordStream::Read(void* data, uint32_t count) {
    // Cannot wrap: the position advances only by bytes taken, so it never passes the size.
    const uint32_t left = static_cast<uint32_t>(bytes_.size()) - read_position_;
    const uint32_t taken = count < left ? count : left;
    if (taken != 0) std::memcpy(data, bytes_.data() + read_position_, taken);
    read_position_ += taken;
    return taken;
}

bool RecordWriter::Fits(uint32_t count) {
    // Compared with the space left, because position plus count could wrap. At position 35 of 37 a
    // 4-byte field is dropped and the position stays 35, so a later single byte would still be
    // stored.
    if (count > size_ - position_) {
        overflowed_ = true;
        return false;
    }
    return true;
}

void RecordWriter::Put8(uint32_t value) {
    if (Fits(1)) record_[position_++] = static_cast<uint8_t>(value);
}

void RecordWriter::Put16(uint32_t value) {
    if (!Fits(2)) return;
    WriteLittle16(record_ + position_, value);
    position_ += 2;
}

void RecordWriter::Put32(uint32_t value) {
    if (!Fits(4)) return;
    WriteLittle32(record_ + position_, value);
    position_ += 4;
}

void RecordWriter::PutBytes(const void* data, uint32_t count) {
    if (!Fits(count)) return;
    std::memcpy(record_ + position_, data, count);
    position_ += count;
}

void RecordWriter::Skip(uint32_t count) {
    // A PadTo below the current position wraps to a huge count, which is caught here as an
    // overflow.
    if (!Fits(count)) return;
    std::memset(record_ + position_, 0, count);
    position_ += count;
}

bool RecordReader::Fits(uint32_t count) {
    if (count > size_ - position_) {
        overflowed_ = true;
        return false;
    }
    return true;
}

uint8_t RecordReader::Get8() { return Fits(1) ? record_[position_++] : 0; }

uint16_t RecordReader::Get16() {
    if (!Fits(2)) return 0;
    const uint16_t value = ReadLittle16(record_ + position_);
    position_ += 2;
    return value;
}

uint32_t RecordReader::Get32() {
    if (!Fits(4)) return 0;
    const uint32_t value = ReadLittle32(record_ + position_);
    position_ += 4;
    return value;
}

void RecordReader::GetBytes(void* data, uint32_t count) {
    if (!Fits(count)) {
        // Clears the whole destination, so no earlier contents pass for data read.
        std::memset(data, 0, count);
        return;
    }
    std::memcpy(data, record_ + position_, count);
    position_ += count;
}

void RecordReader::Skip(uint32_t count) {
    if (Fits(count)) position_ += count;
}
