#include "tools/lib/demo_shapes_flag.h"

#include <algorithm>

std::vector<Canvas> FlagFrames() {
    constexpr int kSize = 24;
    constexpr int kPoleX = 8, kTop = 2, kFoot = 21;
    constexpr int kClothWidth = 12, kClothHeight = 7;
    std::vector<Canvas> frames;
    for (int f = 0; f < kFlagFrames; ++f) {
        Canvas frame(kSize, kSize);
        // The pole's shadow falls to the south-east over the ground.
        for (int k = 0; k < 8; ++k) frame.Set(kPoleX + 1 + k, kFoot - k / 3, kShadowColour);
        // The cloth: a wave runs out along it, one whole wave over the 14 frames, growing toward the
        // loose end; each column is lit or shaded by the slope of the wave there.
        for (int column = 0; column < kClothWidth; ++column) {
            const int phase = column * 256 / 10 - f * 256 / kFlagFrames;
            const int lift = SinTurn(phase) * (1 + column / 4) / 4096;
            const int slope = CosTurn(phase);
            const int height = kClothHeight - column / 5;
            for (int row = 0; row < height; ++row) {
                const int level = std::clamp(128 - slope / 48 + row * 12, 0, 255);
                const Ramp& ramp = row < height / 2 ? ramps::kSide : Ramp{184, 8, 1};
                frame.Set(kPoleX + 1 + column, kTop + 1 + row + lift + column / 10,
                          DitherRamp(ramp, level, column, row));
            }
        }
        // The pole, lit on its left, and its gilt knob.
        for (int y = kTop; y <= kFoot; ++y) {
            frame.Set(kPoleX - 1, y, 130);
            frame.Set(kPoleX, y, 133);
        }
        frame.Set(kPoleX - 1, kTop - 1, 233);
        frame.Set(kPoleX, kTop - 1, 235);
        frames.push_back(frame);
    }
    return frames;
}
