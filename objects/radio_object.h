#pragma once

#include <cstdint>

#include "objects/mission_object.h"
#include "objects/radio_message.h"

// The radio level of the object tree: each object keeps at most one partner in radio contact, sends
// numbered messages to it or to any other object, and answers the messages that open and close
// contact. Contact is symmetric by agreement: A sends ComeIn, B answers Roger and holds A, A holds B;
// either ends it with OverAndOut, which both clear.
class RadioObject : public MissionObject {
  public:
    RadioObject() : last_message(RadioMessage::Static), contact(nullptr) {}
    explicit RadioObject(NoInit tag) : MissionObject(tag) {}

    // Sends a message to the receiver, or without one to the contact; the answer, Static when there is
    // nobody to send to. ComeIn first ends the present contact, and makes the receiver the contact when
    // it answers Roger (any other answer gives UnableToComply).
    virtual RadioMessage TransmitRadio(RadioMessage message, int32_t* parameter, RadioObject* receiver);
    // TransmitRadio with RadioScratch as the parameter.
    virtual RadioMessage SendRadio(RadioMessage message, RadioObject* receiver);

    RadioMessage ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) override;
    // Says OverAndOut to the contact on the way off the map.
    bool RemoveFromMap() override;
    void EncodePointers() override;
    void DecodePointers() override;

    // The record through this level: the mission levels' fields, then this level's;
    // kRadioObjectRecordSize bytes in all.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        MissionObject::RecordFields(io, self);
        io.U8(self.last_message);
        io.Coded(self.coded_contact, self.contact);
    }

    RadioMessage last_message;
    RadioObject* contact;

  protected:
    Target coded_contact = 0;
};

constexpr uint32_t kRadioObjectRecordSize = 37;

// The parameter of the messages sent without one.
extern int32_t RadioScratch;
