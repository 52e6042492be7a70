/*
 * Checks how two radio objects open, refuse and close a contact, and how that link survives a save
 * and load. Objects live in a small unit pool, and each logs what it receives, so a test can see
 * messages sent on its behalf as well as its own. Contact is kept on both sides: the tests send a
 * message from one object, then read the answer and both ends' contact fields. The record test
 * also needs pointers encoded before writing and decoded after reading.
 */
#include "objects/radio_object.h"

#include <gtest/gtest.h>

#include "tests/objects/object_fixture.h"

namespace {

// A radio object in the unit pool that remembers what it heard.
class Radio : public RadioObject {
  public:
    explicit Radio(const ObjectType* type) : type_(type) {}
    const ObjectType* TypeOf() const override { return type_; }
    void Draw(int32_t, int32_t, int32_t) override {}
    bool IsCombatObject() const override { return true; }
    // The kind named here has to match the one pool_ is built with, because a saved contact is a
    // unit target that is turned back into a pool object.
    Target AsTarget() const override { return TargetOfPoolElement(TargetKind::Unit, this); }
    // Logs before the base class decides, so refused messages are in the list too.
    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override {
        heard.push_back(message);
        return RadioObject::ReceiveRadio(from, message, parameter);
    }
    std::vector<RadioMessage> heard;

  private:
    const ObjectType* type_;
};

class RadioTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ASSERT_TRUE(pool_.SetPoolCapacity(8));
    }
    // Objects are built by placement new, so each needs its destructor called before its slot is
    // freed. Index 0 is taken each time because freeing shortens the live list.
    void TearDown() override {
        while (pool_.LiveCount() > 0) {
            Radio* radio = pool_.LiveObjectAt(0);
            radio->~Radio();
            pool_.FreeToPool(radio);
        }
        ObjectTest::TearDown();
    }
    Radio* Make() { return ::new (pool_.AllocateFromPool()) Radio(&type_); }

    TestType type_;
    TypedPool<Radio> pool_{TargetKind::Unit};
};

TEST_F(RadioTest, ContactOpensOnBothSidesAndClosesOnBoth) {
    Radio* a = Make();
    Radio* b = Make();
    EXPECT_EQ(a->TransmitRadio(RadioMessage::RunAway, &RadioScratch, nullptr),
              RadioMessage::Static);  // nobody
    EXPECT_EQ(a->SendRadio(RadioMessage::ComeIn, b), RadioMessage::Roger);
    EXPECT_EQ(a->contact, b);
    EXPECT_EQ(b->contact, a);
    EXPECT_EQ(b->last_message, RadioMessage::ComeIn);

    // Without a receiver a message goes to the contact.
    int32_t cell = 77;
    EXPECT_EQ(a->TransmitRadio(RadioMessage::WeBumped, &cell, nullptr), RadioMessage::Roger);
    EXPECT_EQ(b->heard.back(), RadioMessage::WeBumped);

    // Either side may hang up: a opened this contact and b closes it, with no receiver named.
    EXPECT_EQ(b->SendRadio(RadioMessage::OverAndOut, nullptr), RadioMessage::Roger);
    EXPECT_EQ(a->contact, nullptr);
    EXPECT_EQ(b->contact, nullptr);
}

TEST_F(RadioTest, ComeInToABusyObjectBreaksTheOldContactAndFails) {
    Radio* a = Make();
    Radio* b = Make();
    Radio* c = Make();
    Radio* d = Make();
    ASSERT_EQ(a->SendRadio(RadioMessage::ComeIn, b), RadioMessage::Roger);
    ASSERT_EQ(c->SendRadio(RadioMessage::ComeIn, d), RadioMessage::Roger);
    // Calling c makes a drop b first. c is already talking to d and refuses, so a ends with no
    // contact at all while c and d keep theirs.
    EXPECT_EQ(a->SendRadio(RadioMessage::ComeIn, c), RadioMessage::UnableToComply);
    EXPECT_EQ(b->heard.back(), RadioMessage::OverAndOut);
    EXPECT_EQ(b->contact, nullptr);
    EXPECT_EQ(a->contact, nullptr);
    EXPECT_EQ(c->contact, d);
    EXPECT_EQ(d->contact, c);
    EXPECT_EQ(c->last_message, RadioMessage::ComeIn);

    // Over and out from a stranger answers Static and leaves the contact.
    EXPECT_EQ(a->SendRadio(RadioMessage::OverAndOut, c), RadioMessage::Static);
    EXPECT_EQ(c->contact, d);
    // Calling the contact again is accepted.
    EXPECT_EQ(c->SendRadio(RadioMessage::ComeIn, d), RadioMessage::Roger);
    EXPECT_EQ(c->contact, d);
    EXPECT_EQ(d->contact, c);
}

TEST_F(RadioTest, DestroyedObjectsRefuseContact) {
    Radio* a = Make();
    Radio* wreck = Make();
    wreck->strength = 0;
    // Asked directly, the wreck answers Static; through SendRadio the caller gets UnableToComply
    // for the same refusal.
    EXPECT_EQ(wreck->ReceiveRadio(a, RadioMessage::ComeIn, &RadioScratch), RadioMessage::Static);
    EXPECT_EQ(a->SendRadio(RadioMessage::ComeIn, wreck), RadioMessage::UnableToComply);
    EXPECT_EQ(a->contact, nullptr);
    EXPECT_EQ(wreck->contact, nullptr);
}

TEST_F(RadioTest, LeavingTheMapSaysOverAndOut) {
    Radio* a = Make();
    Radio* b = Make();
    ASSERT_TRUE(a->PlaceOnMap(CellToCoord(100), 0));
    ASSERT_EQ(a->SendRadio(RadioMessage::ComeIn, b), RadioMessage::Roger);
    EXPECT_TRUE(a->RemoveFromMap());
    EXPECT_EQ(b->heard.back(), RadioMessage::OverAndOut);
    EXPECT_EQ(a->contact, nullptr);
    EXPECT_EQ(b->contact, nullptr);

    // Off the map already: the contact stays.
    ASSERT_EQ(a->SendRadio(RadioMessage::ComeIn, b), RadioMessage::Roger);
    // a was never put back on the map, so this removal fails and sends no over and out.
    EXPECT_FALSE(a->RemoveFromMap());
    EXPECT_EQ(a->contact, b);
}

TEST_F(RadioTest, RecordOfTheRadioLevel) {
    Radio* a = Make();
    Radio* b = Make();
    ASSERT_EQ(a->SendRadio(RadioMessage::ComeIn, b), RadioMessage::Roger);
    // Sent by b so that a, the object being saved, has a last message to record.
    b->SendRadio(RadioMessage::TetherEstablished, a);
    a->EncodePointers();
    uint8_t record[kRadioObjectRecordSize];
    RecordWriter writer(record, sizeof record);
    WriteRecordOf(writer, *a);
    EXPECT_EQ(writer.Position(), kRadioObjectRecordSize);
    const std::vector<uint8_t> radio_part(record + kMissionObjectRecordSize, record + sizeof record);
    // The contact is stored low byte first: 0x01, 0x20 is 0x2001, with b at index 1 as the second
    // object made.
    EXPECT_EQ(radio_part, (std::vector<uint8_t>{24, 0x01, 0x20, 0, 0}));  // tether established, unit 1

    Radio* copy = Make();
    RecordReader reader(record, sizeof record);
    ReadRecordInto(reader, *copy);
    // Reading alone leaves the contact null; it can be used only after DecodePointers.
    EXPECT_EQ(copy->contact, nullptr);
    copy->DecodePointers();
    EXPECT_EQ(copy->contact, b);
    EXPECT_EQ(copy->last_message, RadioMessage::TetherEstablished);
    EXPECT_STREQ(RadioMessageText(RadioMessage::Static), "hisssss");
    EXPECT_STREQ(RadioMessageText(RadioMessage::FancyFisticuffs), "Fancy a little fisticuffs, eh?");
    EXPECT_EQ(RadioMessageText(static_cast<RadioMessage>(33)), nullptr);
}

}  // namespace
