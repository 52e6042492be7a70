/*
 * Opens, keeps and closes the one-partner radio contact between two objects. A sender goes through
 * TransmitRadio, which calls the receiver's ReceiveRadio directly, so the answer is back before
 * the call returns. Each side sets or clears its own pointer, and messages that do not concern
 * contact go on to the mission level.
 */
#include "objects/radio_object.h"

#include "objects/target.h"

int32_t RadioScratch = 0;

RadioMessage RadioObject::ReceiveRadio(RadioObject* from, RadioMessage message, int32_t* parameter) {
    last_message = message;
    // Only the present partner can end the contact; an OverAndOut from another object falls
    // through to the mission level.
    if (message == RadioMessage::OverAndOut && from != nullptr && from == contact) {
        MissionObject::ReceiveRadio(from, message, parameter);
        contact = nullptr;
        return RadioMessage::Roger;
    }
    if (message == RadioMessage::ComeIn && strength > 0) {
        // A repeated ComeIn from the present partner is answered Roger again.
        if (contact == nullptr || contact == from) {
            contact = from;
            return RadioMessage::Roger;
        }
        return RadioMessage::UnableToComply;
    }
    return MissionObject::ReceiveRadio(from, message, parameter);
}

RadioMessage RadioObject::TransmitRadio(RadioMessage message, int32_t* parameter, RadioObject* receiver) {
    // 1.
    if (receiver == nullptr) receiver = contact;
    if (receiver == nullptr) return RadioMessage::Static;
    // 2.
    if (receiver == contact && message == RadioMessage::OverAndOut) contact = nullptr;
    // 3.
    if (message == RadioMessage::ComeIn) {
        // The nested call clears this contact before the new receiver is asked, so a refusal
        // leaves the object with no partner.
        if (contact != nullptr) TransmitRadio(RadioMessage::OverAndOut, &RadioScratch, contact);
        if (receiver->ReceiveRadio(this, RadioMessage::ComeIn, parameter) == RadioMessage::Roger) {
            contact = receiver;
            return RadioMessage::Roger;
        }
        return RadioMessage::UnableToComply;
    }
    // 4.
    return receiver->ReceiveRadio(this, message, parameter);
}

RadioMessage RadioObject::SendRadio(RadioMessage message, RadioObject* receiver) {
    return TransmitRadio(message, &RadioScratch, receiver);
}

bool RadioObject::RemoveFromMap() {
    // Sent while the object is still on the map; an object already off it sends nothing.
    if (!IsOffMap() && contact != nullptr) SendRadio(RadioMessage::OverAndOut, contact);
    return MissionObject::RemoveFromMap();
}

void RadioObject::EncodePointers() {
    MissionObject::EncodePointers();
    coded_contact = contact != nullptr ? contact->AsTarget() : kNoTarget;
}

void RadioObject::DecodePointers() {
    MissionObject::DecodePointers();
    contact = static_cast<RadioObject*>(TargetToCombatGameObject(coded_contact));
}
