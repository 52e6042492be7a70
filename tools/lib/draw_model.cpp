/*
 * Renders flat-faced solids by painting far faces first and letting nearer ones cover them.
 * DrawModel turns every face once, lays down the shadows, sorts by depth, then shades and fills
 * the faces that look toward the viewer. Points stay in model units until Project puts them on the
 * canvas.
 */
#include "tools/lib/draw_model.h"

#include <algorithm>

namespace {

// 64 bits wide, because products of ModelPoint's 32-bit coordinates are summed and multiplied
// again for the shading.
struct Vector {
    int64_t x, y, z;
};

int64_t Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vector Cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Toward the viewer (south, above) and toward the light (north-west, above).
constexpr Vector kViewer{0, -3, 4};
// GroundShadow moves a point by two thirds of its height, the ratio of these components, so the
// two must change together.
constexpr Vector kLight{-2, 2, 3};

// Turns counter-clockwise about the vertical axis; the division removes the scale of the sine
// table. At angle 64, a point 16 north lands 16 west.
ModelPoint Turn(const ModelPoint& p, int angle) {
    const int64_t c = CosTurn(angle);
    const int64_t s = SinTurn(angle);
    return {static_cast<int32_t>((p.x * c - p.y * s) / 4096),
            static_cast<int32_t>((p.x * s + p.y * c) / 4096), p.z};
}

// The oblique top view: north recedes up the screen at three quarters, height rises straight up.
SubPoint Project(const ModelPoint& p, const ModelView& view) {
    // Half a pixel puts the model's origin on a pixel centre. North and height are subtracted
    // because canvas rows grow downward.
    return {view.centreX * kSub + kSub / 2 + p.x, view.centreY * kSub + kSub / 2 - p.y * 3 / 4 - p.z};
}

// A point carried to the ground along the light.
ModelPoint GroundShadow(const ModelPoint& p) { return {p.x + p.z * 2 / 3, p.y - p.z * 2 / 3, 0}; }

}  // namespace

void Model::AddBox(ModelPoint low, ModelPoint high, const Ramp& ramp) {
    const int32_t x0 = low.x, y0 = low.y, z0 = low.z, x1 = high.x, y1 = high.y, z1 = high.z;
    // Each face lists its corners counter-clockwise from outside. DrawModel takes the outward
    // normal from the first three, so a reversed face would be dropped as facing away.
    faces.push_back({{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, ramp});  // top
    faces.push_back({{{x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}}, ramp});  // bottom
    faces.push_back({{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}, ramp});  // south
    faces.push_back({{{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}}, ramp});  // north
    faces.push_back({{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, ramp});  // east
    faces.push_back({{{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}}, ramp});  // west
}

void DrawModel(Canvas& canvas, const Model& model, const ModelView& view) {
    const int angle = view.facings > 0 ? view.facing * 256 / view.facings : 0;
    struct Turned {
        std::vector<ModelPoint> corners;
        const ModelFace* face;
        int64_t depth;
    };
    std::vector<Turned> turned;
    for (const ModelFace& face : model.faces) {
        Turned t{{}, &face, 0};
        for (const ModelPoint& p : face.corners) {
            t.corners.push_back(Turn(p, angle));
            // Distance toward the viewer, summed here and averaged below so that faces with
            // different corner counts compare fairly. Larger is nearer.
            t.depth += Dot({t.corners.back().x, t.corners.back().y, t.corners.back().z}, kViewer);
        }
        t.depth /= static_cast<int64_t>(std::max<size_t>(1, face.corners.size()));
        turned.push_back(std::move(t));
    }
    if (view.shadow) {
        for (const Turned& t : turned) {
            std::vector<SubPoint> outline;
            for (const ModelPoint& p : t.corners) outline.push_back(Project(GroundShadow(p), view));
            // Every face casts its shadow, in one flat colour, so neither order nor overlap shows.
            // This must precede the body, which paints over it.
            canvas.FillPolygon(outline, [&view](int, int) { return view.shadowColour; });
        }
    }
    // Far faces first; a stable sort keeps the model's own order for equal depths.
    std::stable_sort(turned.begin(), turned.end(),
                     [](const Turned& a, const Turned& b) { return a.depth < b.depth; });
    // The shift by 20 makes this length 1024 times too large, 4222 for the light above. One of the
    // two factors of 1024 in the brightness cancels it.
    const uint64_t lightLength = IntegerSqrt(static_cast<uint64_t>(Dot(kLight, kLight)) << 20);
    for (const Turned& t : turned) {
        if (t.corners.size() < 3) continue;
        const ModelPoint& a = t.corners[0];
        const ModelPoint& b = t.corners[1];
        const ModelPoint& c = t.corners[2];
        // The length of this normal grows with the face's size, so it is divided out of the
        // brightness below.
        const Vector normal = Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        if (Dot(normal, kViewer) <= 0) continue;  // facing away
        const uint64_t normalLength = IntegerSqrt(static_cast<uint64_t>(Dot(normal, normal)));
        if (normalLength == 0) continue;
        // Brightness −1024 to 1024, then level 0 (lit) to 255 (turned from the light).
        const int64_t brightness =
            Dot(normal, kLight) * 1024 * 1024 / static_cast<int64_t>(normalLength * lightLength);
        // A box's flat top has brightness 745 and so level 34, near the light end of its ramp. The
        // clamp catches lengths that were rounded down.
        const int level = static_cast<int>(std::clamp<int64_t>((1024 - brightness) * 255 / 2048, 0, 255));
        std::vector<SubPoint> outline;
        for (const ModelPoint& p : t.corners) outline.push_back(Project(p, view));
        canvas.FillPolygon(outline, t.face->ramp, level);
    }
}
