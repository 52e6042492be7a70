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
extern DisplayLayer DisplayLayers[kDisplayLayerCount];
extern LogicList ObjectLogicList;

// The sort key of an object.
uint32_t LayerSortKey(const GameObject* object);

// Sorted: LayerSortedInsert; otherwise the object is appended. False when the layer could not take
// it (it is then simply not drawn).
bool SubmitToLayer(DisplayLayer& layer, GameObject* object, bool sorted);

// Inserts before the first entry whose key is strictly greater, so a newcomer goes after its equals.
// False, and nothing inserted, when the full layer may not grow or growing fails.
bool LayerSortedInsert(DisplayLayer& layer, GameObject* object);

// One bubble pass from the first entry to the last: entry i + 1 swaps with entry i whenever its key is
// lower. A key that grew reaches its place in one pass; one that fell moves one place per pass.
void SortLayerPass(DisplayLayer& layer);

// An object placed on the map joins the draw layer its Layer names (kept sorted for the ground layer);
// taken off the map it leaves it. A layer number outside 0 to 2 names none.
void SubmitToDisplayLayer(int32_t layer, GameObject& object);
void RemoveFromDisplayLayer(int32_t layer, GameObject& object);
