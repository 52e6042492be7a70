/*
 * Works a last-in, first-out chain of carried objects linked through their own next pointers.
 */
#include "objects/cargo_hold.h"

#include "objects/game_object.h"

void CargoAttach(CargoHold& hold, GameObject* object) {
    if (object == nullptr) return;
    object->RemoveFromMap();
    GameObject* last = object;
    while (last->next != nullptr) last = last->next;
    // A and B attached to a hold of C give A, B, C and a count of 3.
    last->next = hold.first;
    hold.first = object;
    uint8_t count = 0;
    for (GameObject* o = hold.first; o != nullptr; o = o->next) ++count;
    hold.count = count;
}

GameObject* CargoDetachFirst(CargoHold& hold) {
    GameObject* object = hold.first;
    if (object == nullptr) return nullptr;
    hold.first = object->next;
    object->next = nullptr;
    --hold.count;
    return object;
}
