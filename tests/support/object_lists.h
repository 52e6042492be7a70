#pragma once

#include <cstdint>

#include "world/display_layer.h"

// The draw layers and the logic list emptied, as a scenario's start empties them: a test whose
// objects join them on the map starts and ends with them empty, so that no list keeps an object
// whose pool went.
inline void EmptyObjectLists() {
    for (DisplayLayer& layer : DisplayLayers) layer.Init();
    ObjectLogicList.Init();
}

// The draw layer that lists the object, -1 none.
inline int32_t DisplayLayerHolding(GameObject* object) {
    for (int32_t i = 0; i < kDisplayLayerCount; ++i) {
        if (DisplayLayers[i].Find(object) >= 0) return i;
    }
    return -1;
}

// Whether the logic list holds the object.
inline bool InLogicList(GameObject* object) { return ObjectLogicList.Find(object) >= 0; }
