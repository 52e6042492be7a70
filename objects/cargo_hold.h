#pragma once

#include <cstdint>

class GameObject;

// What a combat object carries: passengers of a transport, the harvester unloading in a refinery,
// the delivery of an aircraft. Carried objects are off the map and chained through their own next
// link, so the hold is a count and the head of the chain.
struct CargoHold {
    uint8_t count = 0;
    GameObject* first = nullptr;
};

// Takes the object off the map and puts it, with whatever is chained behind it, in front of the
// chain; the count is recounted. Null changes nothing.
void CargoAttach(CargoHold& hold, GameObject* object);
// The first object, unlinked, or null when the hold is empty.
GameObject* CargoDetachFirst(CargoHold& hold);
inline GameObject* CargoFirst(const CargoHold& hold) { return hold.first; }
