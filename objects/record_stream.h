#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"
#include "objects/coordinate.h"
#include "world/house_id.h"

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

// A saved record is described once, by a static member template of its class that lists the fields in
// file order. A level that stands on another's record lists that level's fields first, so that the
// description of a class is its whole record:
//
//     template <class Io, class Self>
//     static void RecordFields(Io& io, Self& self) {
//         GameObject::RecordFields(io, self);  // the object levels' fields
//         io.U32(self.timer);  // 4 bytes
//         io.U8(self.state);   // 1 byte
//         io.Zero(4);          // 4 bytes the file holds as 0
//     }
//
// The save walks it with a RecordWriter over a const object (WriteRecordOf), the load with a
// RecordReader over the object being read (ReadRecordInto), so the two cannot disagree on a field's
// place or width. The field kinds:
//   U8, U16, U32      a number or enum in that many bytes; the reader converts the raw value to the
//                     member's type as a cast would (a member narrower than its field is refused at
//                     compile time: such a field needs a conversion); a side's id in a byte
//                     (HouseIdByte) is a U8 of its byte, read back as it stands
//   Bytes             an array as its bytes
//   Zero(n)           n bytes written as 0 and skipped on reading
//   PadTo(size)       zero bytes up to the record's size
//   Coded             a pointer saved as the code beside it (a Target, a side's id), in 32 bits: the
//                     code goes to the file (a side's id in a byte sign-extended, no side as all
//                     ones), reading keeps as many low bits as the code holds and clears the pointer
//                     until the pointer pass decodes it; CodedWhole (a Target) also refuses a value
//                     above 16 bits
//   CountdownFields   a frame countdown: start and duration, 32 bits each
//   FacingFields      a facing pair: the current facing and the desired one, a byte each
//   StageFields       a stage timer: the stage in 16 bits, the countdown and the rate in 8 each
//   U8/U32(v, field)  a value saved through a conversion: `uint32_t Save (const T&)` gives the raw
//                     value, `bool Load (uint32_t raw, T&)` sets the member and false refuses the
//                     record (the reader remembers it: Refused)
//
// Once a load has turned the codes back into pointers, every record of every pool is walked once more
// with a RecordReferenceCheck: a reference whose code names something (not 0, not no side) and whose
// pointer came back null named an empty slot, an index past its pool or an object of another kind,
// and one that must name an object names none; either refuses the file.
//
// The conversions several records share are below (TypeIdField, LowBitField); a record's own stand
// in its header. A record's reader then adds the range checks that span fields (objects/saved_record.h)
// in the class's `bool FinishRecord(const RecordReader&)`, which ReadRecordInto calls once the fields are
// read: it judges the reader's faults as well, puts right what the record does not hold, and false
// refuses the record. A class without one accepts a record read whole.

// Whether a reference field of a record may be empty or must name an object.
enum class Reference : uint8_t { MayBeEmpty, MustName };

// Fills a record buffer field by field from the start. Writes past the end are dropped and remembered.
class RecordWriter {
  public:
    RecordWriter(uint8_t* record, uint32_t size) : record_(record), size_(size) {}

    // The field kinds of a record description (see above).
    template <class T>
    void U8(const T& value) {
        Put8(static_cast<uint32_t>(value));
    }
    void U8(HouseIdByte side) { Put8(side.Byte()); }
    template <class T>
    void U16(const T& value) {
        Put16(static_cast<uint32_t>(value));
    }
    template <class T>
    void U32(const T& value) {
        Put32(static_cast<uint32_t>(value));
    }
    template <class T, class Field>
    void U8(const T& value, const Field& field) {
        Put8(field.Save(value));
    }
    template <class T, class Field>
    void U32(const T& value, const Field& field) {
        Put32(field.Save(value));
    }
    template <class T, size_t N>
    void Bytes(const T (&array)[N]) {
        PutBytes(array, sizeof array);
    }
    template <class Code, class Pointer>
    void Coded(const Code& coded, const Pointer& /*pointer*/, Reference = Reference::MayBeEmpty) {
        Put32(static_cast<uint32_t>(coded));
    }
    template <class Pointer>
    void Coded(const HouseIdByte& coded, const Pointer& /*pointer*/, Reference = Reference::MayBeEmpty) {
        Put32(static_cast<uint32_t>(IndexOf(coded)));
    }
    template <class Code, class Pointer, class Field>
    void CodedAs(const Code& coded, const Pointer& /*pointer*/, const Field& field,
                 Reference = Reference::MayBeEmpty) {
        Put32(field.Save(coded));
    }
    template <class Pointer>
    void CodedWhole(Target coded, const Pointer& /*pointer*/, Reference = Reference::MayBeEmpty) {
        Put32(coded);
    }
    void Zero(uint32_t count) { Skip(count); }
    void PadTo(uint32_t size) { Skip(size - position_); }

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

    // The field kinds of a record description (see above).
    template <class T>
    void U8(T& value) {
        value = static_cast<T>(Get8());
    }
    void U8(HouseIdByte& side) { side = HouseIdByte::FromByte(Get8()); }
    template <class T>
    void U16(T& value) {
        static_assert(sizeof(T) >= 2, "a narrower member needs a conversion");
        value = static_cast<T>(Get16());
    }
    template <class T>
    void U32(T& value) {
        static_assert(sizeof(T) >= 4, "a narrower member needs a conversion");
        value = static_cast<T>(Get32());
    }
    template <class T, class Field>
    void U8(T& value, const Field& field) {
        if (!field.Load(Get8(), value)) refused_ = true;
    }
    template <class T, class Field>
    void U32(T& value, const Field& field) {
        if (!field.Load(Get32(), value)) refused_ = true;
    }
    template <class T, size_t N>
    void Bytes(T (&array)[N]) {
        GetBytes(array, sizeof array);
    }
    template <class Code, class Pointer>
    void Coded(Code& coded, Pointer& pointer, Reference = Reference::MayBeEmpty) {
        coded = static_cast<Code>(Get32());
        pointer = nullptr;
    }
    template <class Pointer>
    void Coded(HouseIdByte& coded, Pointer& pointer, Reference = Reference::MayBeEmpty) {
        coded = HouseIdByte::FromByte(static_cast<uint8_t>(Get32()));
        pointer = nullptr;
    }
    template <class Code, class Pointer, class Field>
    void CodedAs(Code& coded, Pointer& pointer, const Field& field, Reference = Reference::MayBeEmpty) {
        if (!field.Load(Get32(), coded)) refused_ = true;
        pointer = nullptr;
    }
    template <class Pointer>
    void CodedWhole(Target& coded, Pointer& pointer, Reference = Reference::MayBeEmpty) {
        const uint32_t raw = Get32();
        if (raw > 0xFFFFu) refused_ = true;
        coded = static_cast<Target>(raw);
        pointer = nullptr;
    }
    void Zero(uint32_t count) { Skip(count); }
    void PadTo(uint32_t size) { Skip(size - position_); }

    uint8_t Get8();
    uint16_t Get16();
    uint32_t Get32();
    void GetBytes(void* data, uint32_t count);
    void Skip(uint32_t count);

    uint32_t Position() const { return position_; }
    bool Overflowed() const { return overflowed_; }
    // True once a converted field refused its raw value.
    bool Refused() const { return refused_; }
    // Neither past the end nor refused.
    bool Whole() const { return !overflowed_ && !refused_; }

  private:
    bool Fits(uint32_t count);

    const uint8_t* record_;
    uint32_t size_;
    uint32_t position_ = 0;
    bool overflowed_ = false;
    bool refused_ = false;
};

// Walks a record whose pointers have been decoded and judges its references: each code that names
// something must have come back as an object, and a reference that must name one may not be empty.
// Every other field kind is passed over.
class RecordReferenceCheck {
  public:
    template <class... Args>
    void U8(const Args&...) {}
    template <class... Args>
    void U16(const Args&...) {}
    template <class... Args>
    void U32(const Args&...) {}
    template <class T>
    void Bytes(const T&) {}
    void Zero(uint32_t) {}
    void PadTo(uint32_t) {}
    template <class Code, class Pointer>
    void Coded(const Code& coded, const Pointer& pointer, Reference need = Reference::MayBeEmpty) {
        Judge(coded != Code{}, pointer != nullptr, need);
    }
    template <class Pointer>
    void Coded(const HouseIdByte& coded, const Pointer& pointer, Reference need = Reference::MayBeEmpty) {
        Judge(coded != HouseId::kNone, pointer != nullptr, need);
    }
    template <class Code, class Pointer, class Field>
    void CodedAs(const Code& coded, const Pointer& pointer, const Field&,
                 Reference need = Reference::MayBeEmpty) {
        Judge(coded != Code{}, pointer != nullptr, need);
    }
    template <class Pointer>
    void CodedWhole(Target coded, const Pointer& pointer, Reference need = Reference::MayBeEmpty) {
        Judge(coded != Target{}, pointer != nullptr, need);
    }

    // True when no reference was found wanting.
    bool Sound() const { return sound_; }

  private:
    void Judge(bool names, bool found, Reference need) {
        if ((names && !found) || (need == Reference::MustName && !found)) sound_ = false;
    }
    bool sound_ = true;
};

// True when every reference of a decoded record is sound (see RecordReferenceCheck).
template <class Record>
bool RecordReferencesSound(const Record& record) {
    RecordReferenceCheck check;
    Record::RecordFields(check, record);
    return check.Sound();
}

// The start and duration of a frame countdown, 32 bits each.
template <class Io, class Countdown>
void CountdownFields(Io& io, Countdown& countdown) {
    io.U32(countdown.start);
    io.U32(countdown.duration);
}

// A stage timer's stage (16 bits), countdown and rate (8 bits each).
template <class Io, class Stage>
void StageFields(Io& io, Stage& stage) {
    io.U16(stage.stage);
    io.U8(stage.countdown);
    io.U8(stage.rate);
}

// A facing pair: the current facing, then the desired one, a byte each.
template <class Io, class Pair>
void FacingFields(Io& io, Pair& facing) {
    io.U8(facing.current);
    io.U8(facing.desired);
}

// A type pointer as the type's id (all ones for none), read back through `Lookup` alone: an id it
// answers null for refuses the record. (The look-ups of the type tables go by the id's low byte.)
template <auto Lookup>
struct LookedUpTypeIdField {
    template <class Type>
    static uint32_t Save(Type* type) {
        return type != nullptr ? static_cast<uint32_t>(type->id) : 0xFFFFFFFFu;
    }
    template <class Type>
    static bool Load(uint32_t id, Type*& type) {
        type = Lookup(static_cast<int32_t>(id));
        return type != nullptr;
    }
};

// A type pointer as the type's id (all ones for none), for a type table of `kCount` entries looked up
// by `Lookup`. Reading an id past the table refuses the record and leaves the pointer null.
template <auto Lookup, int32_t kCount>
struct TypeIdField : LookedUpTypeIdField<Lookup> {
    template <class Type>
    static bool Load(uint32_t id, Type*& type) {
        type = id < static_cast<uint32_t>(kCount) ? Lookup(static_cast<int32_t>(id)) : nullptr;
        return type != nullptr;
    }
};

// A flag as bit 0 of its byte; the other bits are ignored on reading.
struct LowBitField {
    static uint32_t Save(bool on) { return on ? 1 : 0; }
    static bool Load(uint32_t raw, bool& on) {
        on = (raw & 1) != 0;
        return true;
    }
};

// The record of an object described by RecordFields, written into the writer's buffer.
template <class Record>
void WriteRecordOf(RecordWriter& writer, const Record& record) {
    Record::RecordFields(writer, record);
}

// Reads the object's record from the reader's buffer and finishes it (see FinishRecord above); false
// refuses the record.
template <class Record>
bool ReadRecordInto(RecordReader& reader, Record& record) {
    Record::RecordFields(reader, record);
    const RecordReader& read = reader;
    if constexpr (requires { record.FinishRecord(read); }) {
        return record.FinishRecord(read);
    } else {
        return read.Whole();
    }
}
