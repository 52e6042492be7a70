#pragma once

#include <cstdint>
#include <vector>

#include "core/byte_order.h"

// The byte streams of saved games and the fixed-size records written into them. Records are packed
// little-endian and written field by field; objects never go to a file as raw memory.

// The constructor tag of the objects that a pool block is read into: their fields come from the
// record, not from a constructor.
struct NoInit {};

// A sequential byte stream. Each call moves exactly the bytes asked for, or reports a short transfer.
class RecordStream {
  public:
    virtual ~RecordStream() = default;
    // The bytes written or read; fewer than `count` means the stream ended or failed.
    virtual uint32_t Write(const void* data, uint32_t count) = 0;
    virtual uint32_t Read(void* data, uint32_t count) = 0;

    bool WriteAll(const void* data, uint32_t count) { return Write(data, count) == count; }
    bool ReadAll(void* data, uint32_t count) { return Read(data, count) == count; }
    bool WriteU32(uint32_t value);
    bool ReadU32(uint32_t& value);
};

// A stream over bytes in memory: writes append, reads consume from the front.
class MemoryRecordStream : public RecordStream {
  public:
    MemoryRecordStream() = default;
    explicit MemoryRecordStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    uint32_t Write(const void* data, uint32_t count) override;
    uint32_t Read(void* data, uint32_t count) override;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    uint32_t ReadPosition() const { return read_position_; }

  private:
    std::vector<uint8_t> bytes_;
    uint32_t read_position_ = 0;
};

// Fills a record buffer field by field from the start. Writes past the end are dropped and remembered.
class RecordWriter {
  public:
    RecordWriter(uint8_t* record, uint32_t size) : record_(record), size_(size) {}

    void Put8(uint32_t value);
    void Put16(uint32_t value);
    void Put32(uint32_t value);
    void PutBytes(const void* data, uint32_t count);
    // Zero bytes for a field the file holds but nothing here uses.
    void Skip(uint32_t count);

    uint32_t Position() const { return position_; }
    bool Overflowed() const { return overflowed_; }

  private:
    bool Fits(uint32_t count);

    uint8_t* record_;
    uint32_t size_;
    uint32_t position_ = 0;
    bool overflowed_ = false;
};

// Reads a record buffer field by field from the start. Reads past the end give 0 and are remembered.
class RecordReader {
  public:
    RecordReader(const uint8_t* record, uint32_t size) : record_(record), size_(size) {}

    uint8_t Get8();
    uint16_t Get16();
    uint32_t Get32();
    void GetBytes(void* data, uint32_t count);
    void Skip(uint32_t count);

    uint32_t Position() const { return position_; }
    bool Overflowed() const { return overflowed_; }

  private:
    bool Fits(uint32_t count);

    const uint8_t* record_;
    uint32_t size_;
    uint32_t position_ = 0;
    bool overflowed_ = false;
};
