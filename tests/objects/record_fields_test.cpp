/*
 * Checks that one field list, run by a writer and by a reader, turns a record into a fixed byte
 * layout and back. The order of the calls in RecordFields is the order of the bytes. FilledSample
 * and kSampleBytes state the same record as members and as bytes, so the writer and the reader are
 * each compared with the bytes and not just with each other. Further tests patch bytes to see
 * which raw values are refused, cut buffers short, and pass records of one and two levels through
 * ReadRecordInto.
 */
#include "objects/record_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "world/game_state.h"
#include "world/house_id.h"

namespace {

// A type table of three entries whose look-up goes by the id's low byte, as the game's tables do.
struct SampleType {
    int8_t id;
};
constexpr SampleType kSampleTypes[3] = {{0}, {1}, {2}};
// The cast comes before the range check, so 0x101 finds entry 1, while 0xFF turns into -1 and
// gives null. 5 gives null because it lies past the table.
const SampleType* SampleTypeAt(int32_t id) {
    const auto index = static_cast<int8_t>(id);
    return index >= 0 && index < 3 ? &kSampleTypes[index] : nullptr;
}

// The one-byte underlying type makes None the single byte 0xFF in the record.
enum class SampleState : int8_t { None = -1, First = 0 };

// A record that holds one field of every kind.
struct SampleRecord {
    // 54 bytes of fields and 2 of padding. The byte offsets in the tests below follow from the
    // order in RecordFields, so a field added or moved there shifts them and kSampleBytes too.
    static constexpr uint32_t kRecordSize = 56;

    SampleState state = SampleState::None;
    Target target = 0;
    int32_t count = 0;
    char name[3] = {};
    // Each coded member is paired with a pointer. The record stores the number; reading sets the
    // pointer to null and leaves it so.
    Target coded_next = 0;
    void* next = nullptr;
    Target coded_team = 0;
    void* team = nullptr;
    int8_t coded_side = -1;
    void* side = nullptr;
    FrameCountdown countdown{0, 0};
    FacingPair facing{0, 0};
    struct {
        uint16_t stage;
        uint8_t countdown;
        uint8_t rate;
    } stage{};
    const SampleType* small_type = nullptr;
    const SampleType* type = nullptr;
    const SampleType* looked_up = nullptr;
    bool flag = false;
    HouseIdByte house = HouseId::kNone;
    HouseIdByte no_house = HouseId::kNone;
    HouseIdByte coded_owner = HouseId::kNone;
    void* owner = nullptr;

    // Self is const SampleRecord for the writer and plain SampleRecord for the reader, so the same
    // calls either take from the members or assign to them.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U8(self.state);
        io.U16(self.target);
        io.U32(self.count);
        // Bytes 7 and 8 have no member behind them; the writer puts zeros there.
        io.Zero(2);
        io.Bytes(self.name);
        // A 16-bit code takes four bytes. Coded drops the high half on reading, so 0x00012005
        // becomes 0x2005, whereas CodedWhole refuses 0x0001B001.
        io.Coded(self.coded_next, self.next);
        io.CodedWhole(self.coded_team, self.team);
        // A code of one signed byte fills four bytes as well: -1 is written as four bytes of 0xFF.
        io.Coded(self.coded_side, self.side);
        CountdownFields(io, self.countdown);
        FacingFields(io, self.facing);
        StageFields(io, self.stage);
        // TypeIdField judges the whole raw value against the table's size of 3, so in a four-byte
        // field 0x100 is refused although its low byte is 0. LookedUpTypeIdField leaves the
        // decision to SampleTypeAt, so 0x101 passes as entry 1.
        io.U8(self.small_type, TypeIdField<SampleTypeAt, 3>{});
        io.U32(self.type, TypeIdField<SampleTypeAt, 3>{});
        io.U32(self.looked_up, LookedUpTypeIdField<SampleTypeAt>{});
        // Bit 0 alone decides the value on reading: 0xFE gives false and is not refused.
        io.U8(self.flag, LowBitField{});
        io.U8(self.house);
        io.U8(self.no_house);
        io.Coded(self.coded_owner, self.owner);
        // The fields end at byte 54; this takes the position on to 56, with zeros when writing.
        io.PadTo(kRecordSize);
    }
};

// Values such as 0x1234 and 0x0102 have unequal bytes, so a swapped byte order shows, and the
// negative ones show whether the sign is extended. The pointers beside the coded members stay
// null, since the codes are what gets written.
SampleRecord FilledSample() {
    SampleRecord sample;
    sample.state = SampleState::None;
    sample.target = 0x1234;
    sample.count = -2;
    sample.name[0] = 'A';
    sample.name[1] = 'B';
    sample.coded_next = 0x2005;
    sample.coded_team = 0xB001;
    sample.coded_side = -1;
    sample.countdown = {7, -1};
    sample.facing = {0x40, 0x80};
    sample.stage = {0x0102, 3, 4};
    // The three type members use different entries, so mixing up two of the fields would change
    // the bytes.
    sample.small_type = &kSampleTypes[1];
    sample.type = &kSampleTypes[0];
    sample.looked_up = &kSampleTypes[2];
    sample.flag = true;
    sample.house = HouseId::kMulti1;
    sample.no_house = HouseId::kNone;
    sample.coded_owner = HouseId::kNone;
    return sample;
}

// The bytes of FilledSample, by hand: a misreading that the writer and the reader shared would not
// pass.
const std::vector<uint8_t> kSampleBytes = {
    0xFF,                                            // state
    0x34, 0x12,                                      // target
    0xFE, 0xFF, 0xFF, 0xFF,                          // count
    0x00, 0x00,                                      // zero
    'A',  'B',  0x00,                                // name
    0x05, 0x20, 0x00, 0x00,                          // coded next
    0x01, 0xB0, 0x00, 0x00,                          // coded team
    0xFF, 0xFF, 0xFF, 0xFF,                          // coded side, sign-extended
    0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // countdown
    0x40, 0x80,                                      // facing
    0x02, 0x01, 0x03, 0x04,                          // stage
    0x01,                                            // small type
    0x00, 0x00, 0x00, 0x00,                          // type
    0x02, 0x00, 0x00, 0x00,                          // looked-up type
    0x01,                                            // flag
    0x04,                                            // a side's id
    0xFF,                                            // no side
    0xFF, 0xFF, 0xFF, 0xFF,                          // coded owner: no side, sign-extended
    0x00, 0x00,                                      // padding
};

// The buffer starts as 0xEE, so a byte that the writer skipped, in the zero field or the padding
// for instance, differs from the expected 0x00 instead of matching it by luck. The position check
// proves that the field list covers the record exactly.
std::vector<uint8_t> SampleBytes(const SampleRecord& sample) {
    std::vector<uint8_t> bytes(SampleRecord::kRecordSize, 0xEE);
    RecordWriter writer(bytes.data(), SampleRecord::kRecordSize);
    SampleRecord::RecordFields(writer, sample);
    EXPECT_FALSE(writer.Overflowed());
    EXPECT_EQ(writer.Position(), SampleRecord::kRecordSize);
    return bytes;
}

TEST(RecordFields, TheWriterLaysEveryKindOut) {
    ASSERT_EQ(kSampleBytes.size(), SampleRecord::kRecordSize);
    EXPECT_EQ(SampleBytes(FilledSample()), kSampleBytes);
}

TEST(RecordFields, TheReaderGivesBackWhatWasWritten) {
    SampleRecord read;
    int pointee = 0;
    // The pointers start non-null, so the null checks below prove that the read cleared them.
    read.next = read.team = read.side = read.owner = &pointee;
    // The bytes hold other sides than this one, so a field that the read left alone would fail
    // below.
    read.house = read.no_house = read.coded_owner = HouseId::kGoodGuy;
    RecordReader reader(kSampleBytes.data(), static_cast<uint32_t>(kSampleBytes.size()));
    SampleRecord::RecordFields(reader, read);
    EXPECT_TRUE(reader.Whole());
    EXPECT_EQ(reader.Position(), SampleRecord::kRecordSize);
    // Writing the result out again compares the stored members in one go, without an equality
    // operator on the record.
    EXPECT_EQ(SampleBytes(read), kSampleBytes);
    // The coded pointers wait for the pointer pass.
    EXPECT_EQ(read.next, nullptr);
    EXPECT_EQ(read.team, nullptr);
    EXPECT_EQ(read.side, nullptr);
    EXPECT_EQ(read.owner, nullptr);
    // A side's id comes back as the one it was, and no side as no side.
    EXPECT_EQ(read.house, HouseId::kMulti1);
    EXPECT_EQ(read.no_house, HouseId::kNone);
    EXPECT_EQ(read.coded_owner, HouseId::kNone);
}

// One patch to kSampleBytes: bytes replaces what stands at offset, and whole tells whether the
// reader should still accept the record.
struct ChangedField {
    const char* what;
    uint32_t offset;
    std::vector<uint8_t> bytes;
    bool whole;
};

TEST(RecordFields, TheConvertedFieldsJudgeTheirRawValues) {
    const ChangedField cases[] = {
        {"coded next above 16 bits keeps its low half", 12, {0x05, 0x20, 0x01, 0x00}, true},
        {"coded team above 16 bits", 16, {0x01, 0xB0, 0x01, 0x00}, false},
        {"small type past the table", 38, {0x03}, false},
        {"small type 255", 38, {0xFF}, false},
        {"type 2", 39, {0x02, 0x00, 0x00, 0x00}, true},
        {"no type", 39, {0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"type one past its low byte", 39, {0x00, 0x01, 0x00, 0x00}, false},
        {"looked-up type by its low byte", 43, {0x01, 0x01, 0x00, 0x00}, true},
        {"looked-up type the table lacks", 43, {0x05, 0x00, 0x00, 0x00}, false},
        {"flag's other bits", 47, {0xFE}, true},
        {"a side's id past the ten", 48, {0x7F}, true},
        {"a coded side above its byte keeps its low byte", 50, {0x02, 0x01, 0x00, 0x00}, true},
    };
    for (const ChangedField& c : cases) {
        // Each case patches a fresh copy, so no change carries over into the next one.
        std::vector<uint8_t> bytes = kSampleBytes;
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + c.offset);
        SampleRecord read;
        RecordReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
        SampleRecord::RecordFields(reader, read);
        EXPECT_FALSE(reader.Overflowed()) << c.what;
        EXPECT_EQ(reader.Whole(), c.whole) << c.what;
        // The buffer keeps its full length, so a record that is not whole here was refused for a
        // value and not cut short.
        EXPECT_EQ(reader.Refused(), !c.whole) << c.what;
    }
}

// Puts several patches into one record. The type at byte 39 is refused, yet the fields after it
// are still read and converted, so a refusal does not end the walk.
TEST(RecordFields, ConversionsReadAsTheirRulesSay) {
    std::vector<uint8_t> bytes = kSampleBytes;
    bytes[13] = 0x20;  // coded next 0x2005 with a high half
    bytes[14] = 0x07;
    bytes[39] = 0x05;  // type past the table
    bytes[43] = 0x01;  // looked-up type 0x101
    bytes[44] = 0x01;
    bytes[47] = 0xFE;  // flag without bit 0
    bytes[48] = 0x80;  // a side's id that names no side, read as the signed byte
    bytes[50] = 0x02;  // coded owner 0x102: side 2 by its low byte
    bytes[51] = 0x01;
    bytes[52] = 0x00;
    bytes[53] = 0x00;
    SampleRecord read;
    // Preset, so the null expected below must come from the read and not from the member's
    // default.
    read.type = &kSampleTypes[2];
    RecordReader reader(bytes.data(), static_cast<uint32_t>(bytes.size()));
    SampleRecord::RecordFields(reader, read);
    EXPECT_EQ(read.coded_next, 0x2005);
    EXPECT_EQ(read.type, nullptr);
    EXPECT_EQ(read.looked_up, &kSampleTypes[1]);
    EXPECT_FALSE(read.flag);
    EXPECT_EQ(read.coded_side, -1);
    EXPECT_EQ(IndexOf(read.house), -128);
    EXPECT_EQ(read.coded_owner, HouseId::kNeutral);
}

TEST(RecordFields, AShortBufferOverflowsBothWays) {
    // One byte short of the record. The fields still fit in the first 54 bytes and the padding
    // does not, so padding counts against the buffer too.
    std::vector<uint8_t> bytes(SampleRecord::kRecordSize - 1, 0);
    RecordWriter writer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const SampleRecord sample = FilledSample();
    SampleRecord::RecordFields(writer, sample);
    EXPECT_TRUE(writer.Overflowed());

    // 53 bytes remain, so the coded owner at bytes 50 to 53 lacks its last one.
    std::vector<uint8_t> short_bytes(kSampleBytes.begin(), kSampleBytes.end() - 3);
    SampleRecord read;
    RecordReader reader(short_bytes.data(), static_cast<uint32_t>(short_bytes.size()));
    SampleRecord::RecordFields(reader, read);
    EXPECT_TRUE(reader.Overflowed());
    EXPECT_FALSE(reader.Whole());
}

// A level that finishes its read, a level above it that adds a field and no check, and a record
// without a check of its own.
struct LowerLevel {
    uint32_t value = 0;
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U32(self.value);
    }
    // Runs once the whole record is read, so a level above that was cut short is refused too.
    bool FinishRecord(const RecordReader& reader) const { return reader.Whole() && value != 0xFFFFFFFFu; }
};
struct UpperLevel : LowerLevel {
    // Four bytes of value, two of extra and one of padding.
    static constexpr uint32_t kRecordSize = 7;
    uint16_t extra = 0;
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        // This function hides the lower level's, so value is handled only through this call. It
        // goes first because value takes bytes 0 to 3.
        LowerLevel::RecordFields(io, self);
        io.U16(self.extra);
        io.PadTo(kRecordSize);
    }
};
struct UncheckedRecord {
    uint16_t value = 0;
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U16(self.value);
    }
};

TEST(RecordFields, TheWalkersTakeEveryLevelAndFinishTheRead) {
    UpperLevel upper;
    upper.value = 0x01020304;
    upper.extra = 0x0506;
    std::vector<uint8_t> bytes(UpperLevel::kRecordSize, 0xEE);
    RecordWriter writer(bytes.data(), UpperLevel::kRecordSize);
    WriteRecordOf(writer, upper);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x00}));

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"as written", bytes, true},
        {"a value the lower level refuses", {0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x05, 0x00}, false},
        {"the upper level cut short", {0x04, 0x03, 0x02, 0x01, 0x06}, false},
    };
    for (const Case& c : cases) {
        UpperLevel read;
        RecordReader reader(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        // In the third case value is complete and acceptable, but extra has one byte of two; the
        // refusal comes from reader.Whole() in the inherited FinishRecord.
        EXPECT_EQ(ReadRecordInto(reader, read), c.accepted) << c.what;
    }

    // Without a check of its own a record is accepted when it was read whole.
    const uint8_t unchecked[] = {0x34, 0x12};
    UncheckedRecord plain;
    RecordReader whole(unchecked, sizeof unchecked);
    EXPECT_TRUE(ReadRecordInto(whole, plain));
    EXPECT_EQ(plain.value, 0x1234);
    // One byte cannot fill the two-byte value.
    RecordReader cut(unchecked, 1);
    EXPECT_FALSE(ReadRecordInto(cut, plain));
}

}  // namespace
