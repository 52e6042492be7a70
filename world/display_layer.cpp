#include "world/display_layer.h"

#include <cstdint>

#include "objects/game_object.h"
#include "objects/target.h"

void DisplayLayer::EncodePointers() {
    for (int32_t i = 0; i < Count(); ++i) {
        GameObject*& entry = (*this)[static_cast<uint32_t>(i)];
        const Target target = entry ? entry->AsTarget() : kNoTarget;
        entry = reinterpret_cast<GameObject*>(static_cast<uintptr_t>(target));
    }
}

void DisplayLayer::DecodePointers() {
    for (int32_t i = 0; i < Count(); ++i) {
        GameObject*& entry = (*this)[static_cast<uint32_t>(i)];
        entry = TargetToObject(static_cast<Target>(reinterpret_cast<uintptr_t>(entry) & 0xFFFF));
    }
}

uint32_t LayerSortKey(const GameObject* object) { return object->SortCoord(); }

bool SubmitToLayer(DisplayLayer& layer, GameObject* object, bool sorted) {
    return sorted ? LayerSortedInsert(layer, object) : layer.Add(object);
}

// The keys are asked straight through each class's table (the build turns off g++'s guess at one class
// for this file, as for the logic pass's).
bool LayerSortedInsert(DisplayLayer& layer, GameObject* object) {
    const uint32_t key = LayerSortKey(object);
    // Asking a key changes no layer, so the count and the entries are read once.
    const int32_t count = layer.Count();
    int32_t at = 0;
    if (count > 0) {
        GameObject* const* const entries = &layer[0];
        while (at < count && LayerSortKey(entries[at]) <= key) ++at;
    }
    // Grow (or refuse) first, through the vector's own rule, then open the gap.
    if (!layer.Add(object)) return false;
    for (int32_t i = layer.Count() - 1; i > at; --i)
        layer[static_cast<uint32_t>(i)] = layer[static_cast<uint32_t>(i - 1)];
    layer[static_cast<uint32_t>(at)] = object;
    return true;
}

// The keys are asked straight through each class's table (the build turns off g++'s guess at one class
// for this file, as for the logic pass's).
void SortLayerPass(DisplayLayer& layer) {
    // One pass of exchanges between neighbours. The entry carried forward is the larger of the pair
    // just compared, so its key is known already: each key is asked once. Asking a key changes no
    // layer, so the count and the entries are read once.
    const int32_t count = layer.Count();
    if (count < 2) return;
    GameObject** const entries = &layer[0];
    uint32_t carried = LayerSortKey(entries[0]);
    for (int32_t i = 1; i < count; ++i) {
        const uint32_t next = LayerSortKey(entries[i]);
        if (next < carried) {
            GameObject* swap = entries[i - 1];
            entries[i - 1] = entries[i];
            entries[i] = swap;
        } else {
            carried = next;
        }
    }
}

void SubmitToDisplayLayer(int32_t layer, GameObject& object) {
    if (layer >= 0 && layer < kDisplayLayerCount) SubmitToLayer(DisplayLayers[layer], &object, layer == 0);
}

void RemoveFromDisplayLayer(int32_t layer, GameObject& object) {
    if (layer >= 0 && layer < kDisplayLayerCount) DisplayLayers[layer].Delete(&object);
}
