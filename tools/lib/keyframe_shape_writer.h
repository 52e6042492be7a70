#pragma once

#include <cstdint>
#include <vector>

// The writer of keyframe shape files (core/keyframe_shape.h).

enum class KeyframeKind {
    kKey,         // stored whole, run-copy compressed
    kDeltaOnKey,  // an XOR delta against the last key frame before it
    kChained,     // an XOR delta against the frame before it, in a chain that starts at the last
                  // delta on a key frame before it
};

// Chooses the kinds for a list of frames: a key frame first, then a delta on it, then chained
// deltas, and a new key frame whenever the chain reaches `maxChain` deltas or a key frame would be
// smaller than the delta.
std::vector<KeyframeKind> PlanKeyframes(const std::vector<std::vector<uint8_t>>& frames, int maxChain = 8);

// Writes the frames (each width × height bytes, at most 65535) with the given kinds; the palette
// (768 bytes of 6-bit colours) is stored when given. Empty when the plan does not fit the frames:
// the first frame must be a key frame and a chained delta must follow a delta.
std::vector<uint8_t> WriteKeyframeShape(const std::vector<std::vector<uint8_t>>& frames, int width,
                                        int height, const std::vector<KeyframeKind>& kinds,
                                        const uint8_t* palette = nullptr);
