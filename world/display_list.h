#pragma once

#include <cstdint>

#include "core/vector.h"

class GameObject;

// The lists in which map objects are kept for drawing, and the list of objects whose logic runs each
// frame. A layer is a growing vector of object pointers; the ground layer is kept in the order of the
// objects' sort keys (their SortCoord compared as unsigned numbers: lower on the map, then further
// right, comes later and is drawn over the others), the other layers in insertion order.
class DisplayLayer : public GrowingVector<GameObject*> {
  public:
    // Empties the list: count 0, the owned buffer freed.
    virtual void Init() { Clear(); }
    virtual void OneTimeInit() {}
    // Before a save: each entry becomes its object's Target, widened with zeros. After a save or a
    // load: each entry becomes the object of the Target in its low 16 bits.
    virtual void EncodePointers();
    virtual void DecodePointers();
};

// The logic list: the same vector with the same operations.
class LogicList : public DisplayLayer {};

// The draw layers by an object's Layer: 0 ground, 1 surface, 2 air.
constexpr int kDisplayLayerCount = 3;
