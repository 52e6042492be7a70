#pragma once

#include <cstdint>

#include "core/vector.h"
#include "world/display_list.h"
#include "world/map_state.h"

class GameObject;

// The draw layers by an object's Layer (0 ground, 1 surface, 2 air) and the logic list, of the map
// level's state.
inline DisplayLayer (&DisplayLayers)[kDisplayLayerCount] = TheMap.display_layers;
inline LogicList& ObjectLogicList = TheMap.logic_list;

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
