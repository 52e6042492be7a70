#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/draw_canvas.h"

// Simple solid models for the demo set's art: flat faces in model units (sixteenths of a pixel;
// x east, y north, z up), turned to any of 8 or 32 facings, lit from the north-west above, shaded
// with their ramp and dithered, and cast a shadow in the shadow colour onto the ground behind the
// light. One model drawn at every facing gives all the body frames of a unit.

struct ModelPoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
};

struct ModelFace {
    std::vector<ModelPoint> corners;  // counter-clockwise seen from outside
    Ramp ramp;
};

struct Model {
    std::vector<ModelFace> faces;

    // A box between two opposite corners (x0 < x1, y0 < y1, z0 < z1).
    void AddBox(ModelPoint low, ModelPoint high, const Ramp& ramp);
};

struct ModelView {
    int facing = 0;    // turned counter-clockwise from north by facing / facings of a turn
    int facings = 32;  // 8 or 32
    int centreX = 0;   // where the model's origin lands on the canvas, in pixels
    int centreY = 0;
    bool shadow = true;
    uint8_t shadowColour = kShadowColour;  // a dark colour of the ground when drawn into a picture
};

void DrawModel(Canvas& canvas, const Model& model, const ModelView& view);
