#include "tools/lib/demo_vehicles.h"

#include <algorithm>
#include <cstring>

#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_theater.h"
#include "tools/lib/demo_theater_art.h"

// The ground vehicles, boats, dinosaurs and aircraft: solid models turned to each of 32 facings
// (counter-clockwise from north, as the body frames run), hulls in the side colours, steel guns and
// dark tracks and tyres, lit from the north-west with a shadow on the ground. Turrets are frames of
// their own, drawn over the body at the same place.

namespace {

using namespace object_ramps;
constexpr Ramp kSide = kSideLight;
constexpr Ramp kSteel = ramps::kSteel;
constexpr Ramp kTrack{43, 5, 1};
constexpr Ramp kMetal = ramps::kPaleSteel;

constexpr int U = kSub;  // one pixel in model units

// Model sizes are given in steps of half a pixel for the small vehicles; the large ones (in 48-pixel
// frames) are drawn at three quarters of a pixel a step.
int Step = U / 2;

struct LargeScale {
    explicit LargeScale(bool large) : saved(Step) { Step = large ? U * 3 / 4 : U / 2; }
    ~LargeScale() { Step = saved; }
    int saved;
};

// A box about the model's origin (x right, y forward, z up), in steps.
void Block(Model& m, int x0, int y0, int z0, int x1, int y1, int z1, const Ramp& ramp) {
    m.AddBox({x0 * Step, y0 * Step, z0 * Step}, {x1 * Step, y1 * Step, z1 * Step}, ramp);
}

// A wedge sloping down toward the front (+y): full height at the back, `low` at the front.
void Wedge(Model& m, int x0, int y0, int z0, int x1, int y1, int z1, int low, const Ramp& ramp) {
    const int32_t a = x0 * Step, b = x1 * Step, s = y0 * Step, n = y1 * Step, lo = z0 * Step, hi = z1 * Step,
                  fr = low * Step;
    m.faces.push_back({{{a, s, hi}, {b, s, hi}, {b, n, fr}, {a, n, fr}}, ramp});  // top
    m.faces.push_back({{{a, s, lo}, {b, s, lo}, {b, s, hi}, {a, s, hi}}, ramp});  // back
    m.faces.push_back({{{b, n, lo}, {a, n, lo}, {a, n, fr}, {b, n, fr}}, ramp});  // front
    m.faces.push_back({{{b, s, lo}, {b, n, lo}, {b, n, fr}, {b, s, hi}}, ramp});  // right
    m.faces.push_back({{{a, n, lo}, {a, s, lo}, {a, s, hi}, {a, n, fr}}, ramp});  // left
}

void Tracks(Model& m, int halfWidth, int back, int front, int width, int height) {
    Block(m, -halfWidth, back, 0, -halfWidth + width, front, height, kTrack);
    Block(m, halfWidth - width, back, 0, halfWidth, front, height, kTrack);
}

void Wheels(Model& m, int halfWidth, std::initializer_list<int> axles, int size) {
    for (const int y : axles) {
        Block(m, -halfWidth, y - size, 0, -halfWidth + size, y + size, size * 2 - 1, kTrack);
        Block(m, halfWidth - size, y - size, 0, halfWidth, y + size, size * 2 - 1, kTrack);
    }
}

enum class Part { kBody, kTurret };

// What a frame shows besides the facing.
struct Pose {
    int variant = 0;  // rounds left, harvest stroke, door stage, damage, animation step
};

// The models: `part` kBody or kTurret (those without a turret give an empty one).
Model VehicleModel(const std::string& name, Part part, const Pose& pose) {
    Model m;
    const LargeScale scale(name == "MTNK" || name == "HTNK" || name == "HARV" || name == "MLRS" ||
                           name == "MCV");
    const bool body = part == Part::kBody;
    if (name == "LTNK") {
        if (body) {
            Tracks(m, 10, -13, 13, 5, 5);
            Block(m, -7, -12, 3, 7, 12, 8, kSide);
        } else {
            Block(m, -5, -5, 8, 5, 5, 13, kSide);
            Block(m, -1, 4, 9, 1, 17, 11, kSteel);
        }
    } else if (name == "MTNK") {
        if (body) {
            Tracks(m, 12, -17, 17, 6, 6);
            Wedge(m, -8, -16, 4, 8, 16, 10, 7, kSide);
        } else {
            Block(m, -6, -7, 10, 6, 6, 16, kSide);
            Block(m, -1, 5, 12, 1, 22, 14, kSteel);
        }
    } else if (name == "HTNK") {
        if (body) {
            Tracks(m, 15, -20, 20, 7, 7);
            Wedge(m, -10, -19, 4, 10, 19, 12, 8, kSide);
        } else {
            Block(m, -8, -8, 12, 8, 7, 19, kSide);
            Block(m, -4, 6, 14, -2, 24, 16, kSteel);
            Block(m, 2, 6, 14, 4, 24, 16, kSteel);
        }
    } else if (name == "STNK") {
        if (body) {
            Tracks(m, 10, -13, 13, 4, 4);
            Wedge(m, -8, -13, 2, 8, 13, 9, 4, kSide);
            Block(m, -9, -8, 6, -6, 6, 10, kSteel);  // missile pods
            Block(m, 6, -8, 6, 9, 6, 10, kSteel);
        }
    } else if (name == "FTNK") {
        if (body) {
            Tracks(m, 10, -13, 13, 5, 5);
            Block(m, -7, -12, 3, 7, 10, 8, kSide);
            Block(m, -6, -11, 8, -1, -2, 12, kDarkRed);  // fuel tanks
            Block(m, 1, -11, 8, 6, -2, 12, kDarkRed);
            Block(m, -4, 8, 6, -2, 16, 8, kSteel);  // nozzles
            Block(m, 2, 8, 6, 4, 16, 8, kSteel);
        }
    } else if (name == "APC") {
        if (body) {
            Tracks(m, 10, -13, 13, 4, 5);
            Wedge(m, -8, -13, 3, 8, 13, 11, 7, kSide);
            // The ramp at the back drops with the door's stage.
            const int drop = pose.variant * 5;
            if (drop > 0) Block(m, -5, -14 - drop, 2, 5, -13, 10 - drop, kSteel);
        }
    } else if (name == "MSAM") {
        if (body) {
            Wheels(m, 9, {-9, 0, 9}, 3);
            Block(m, -7, -13, 3, 7, 13, 7, kSide);
            Block(m, -6, 7, 7, 6, 13, 12, kMetal);  // the cab
        } else {
            Block(m, -4, -6, 7, 4, 4, 9, kSteel);
            Block(m, -5, -8, 9, -1, 8, 13, kSide);
            Block(m, 1, -8, 9, 5, 8, 13, kSide);
        }
    } else if (name == "JEEP") {
        if (body) {
            Wheels(m, 8, {-7, 7}, 3);
            Block(m, -6, -11, 3, 6, 11, 7, kSide);
            Block(m, -5, 3, 7, 5, 5, 11, kMetal);  // the windscreen
        } else {
            Block(m, -1, -2, 3, 1, 2, 6, kSteel);
            Block(m, -1, 0, 5, 1, 9, 6, kSteel);
        }
    } else if (name == "BGGY") {
        if (body) {
            Wheels(m, 9, {-8, 8}, 4);
            Block(m, -5, -10, 3, 5, 12, 6, kSide);
            Block(m, -5, -3, 6, 5, -2, 11, kSteel);  // roll bar
        } else {
            Block(m, -1, -2, 3, 1, 2, 6, kSteel);
            Block(m, -1, 0, 5, 1, 9, 6, kSteel);
        }
    } else if (name == "HARV") {
        if (body) {
            Tracks(m, 14, -20, 14, 6, 6);
            Block(m, -11, -19, 4, 11, 10, 16, kSide);
            Block(m, -8, 8, 4, 8, 16, 14, kMetal);  // the cab
            // The scoop at the front moves up and down as it works.
            const int dip = pose.variant;
            Block(m, -13, 16 + dip, 0, 13, 22 + dip, 5 - dip, kSteel);
        }
    } else if (name == "ARTY") {
        if (body) {
            Tracks(m, 9, -11, 9, 4, 4);
            Block(m, -7, -11, 3, 7, 7, 8, kSide);
            Block(m, -4, -6, 8, 4, 4, 12, kSide);
            Block(m, -1, 2, 9, 1, 22, 11, kSteel);
        }
    } else if (name == "MLRS") {
        if (body) {
            Tracks(m, 11, -15, 15, 5, 5);
            Block(m, -9, -14, 3, 9, 14, 8, kSide);
            Block(m, -7, 8, 8, 7, 14, 13, kMetal);
        } else {
            // The launcher box with two, one or no rounds in it.
            Block(m, -7, -10, 9, 7, 6, 15, kSide);
            const int rounds = 2 - pose.variant;
            for (int r = 0; r < rounds; ++r) Block(m, -5 + r * 6, 2, 10, -1 + r * 6, 10, 14, kBone);
        }
    } else if (name == "MHQ") {
        if (body) {
            Wheels(m, 9, {-9, 0, 9}, 3);
            Block(m, -8, -13, 3, 8, 13, 13, kSide);
            Block(m, -7, 8, 13, 7, 13, 14, kMetal);
        }
    } else if (name == "MCV") {
        if (body) {
            Wheels(m, 13, {-14, -4, 6, 14}, 4);
            Block(m, -11, -20, 4, 11, 14, 16, kSide);
            Block(m, -10, 12, 4, 10, 21, 13, kMetal);
            Block(m, -3, -16, 16, 3, 6, 20, kSteel);  // the folded crane
        }
    } else if (name == "BIKE") {
        if (body) {
            Block(m, -2, -9, 0, 2, 9, 5, kTrack);
            Block(m, -2, -6, 4, 2, 6, 8, kSide);
            Block(m, -6, -3, 5, -3, 5, 8, kSteel);  // rocket pods
            Block(m, 3, -3, 5, 6, 5, 8, kSteel);
            Block(m, -1, -4, 8, 1, -1, 12, kSkin);  // the rider
        }
    } else if (name == "LST") {
        if (body) {
            Block(m, -18, -26, 0, 18, 26, 6, kSide);
            Block(m, -20, -28, 0, 20, 28, 3, kTrack);  // the skirt
            Block(m, -16, -24, 6, -12, 10, 12, kMetal);
            Block(m, 12, -24, 6, 16, 10, 12, kMetal);
            // The bow ramp lowers with the door's stage.
            const int drop = pose.variant * 3;
            Block(m, -10, 24, 1, 10, 27 + drop * 2, 11 - drop, kSteel);
        }
    } else if (name == "BOAT") {
        // A gunboat seen broadside; the hull is drawn east-ish or west-ish, the turret separate.
        if (body) {
            Wedge(m, -8, -30, 0, 8, 30, 9, 6, kSide);
            Block(m, -5, -10, 9, 5, 10, 16, kMetal);
        } else {
            Block(m, -4, -4, 16, 4, 4, 21, kSide);
            Block(m, -1, 3, 17, 1, 14, 19, kSteel);
        }
    } else if (name == "VICE") {
        // A pulsing tangle of green tendrils: built as a 2-D picture, not a model.
    }
    return m;
}

// The shadow a turret throws on the ground before the body is drawn over it.
void TurretShadow(Canvas& c, const Model& turret, int facing) {
    Canvas scratch(c.Width(), c.Height());
    DrawModel(scratch, turret, {facing, 32, c.Width() / 2, c.Height() / 2, true, kShadowColour});
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (scratch.At(x, y) == kShadowColour) c.Set(x, y, kShadowColour);
}

Canvas Turned(int size, const Model& m, int facing, bool shadow = true) {
    Canvas c(size, size);
    DrawModel(c, m, {facing, 32, size / 2, size / 2, shadow, kShadowColour});
    return c;
}

Canvas VehicleBody(const VehicleArt& art, int facing, const Pose& pose) {
    const std::string name = art.name;
    Canvas c(art.size, art.size);
    if (art.turret) TurretShadow(c, VehicleModel(name, Part::kTurret, {}), facing);
    DrawModel(c, VehicleModel(name, Part::kBody, pose),
              {facing, 32, art.size / 2, art.size / 2, true, kShadowColour});
    return c;
}

// The radar dish of the command vehicle, one frame of its endless turn.
Canvas RadarDish(int size, int step) {
    Canvas c(size, size);
    const int cx = size / 2, cy = size / 2;
    const int angle = step * 8;
    const int dx = CosTurn(angle) * 6 / 4096, dy = SinTurn(angle) * 3 / 4096;
    c.Line(cx, cy + 2, cx, cy - 1, 45);
    for (int t = -6; t <= 6; ++t) {
        const int x = cx + dx * t / 6, y = cy - 2 + dy * t / 6;
        c.Set(x, y, t < 0 ? 145 : 148);
        c.Set(x, y - 1, t < 0 ? 144 : 146);
    }
    c.Set(cx - dy, cy - 4 + dx / 3, 15);
    return c;
}

// The mutant weed: tendrils writhing through its frames.
Canvas Weed(int size, int step) {
    Canvas c(size, size);
    const int cx = size / 2, cy = size / 2;
    for (int y = -5; y <= 5; ++y)
        for (int x = -7; x <= 7; ++x)
            if (x * x * 25 + y * y * 49 < 49 * 25) c.Set(cx + x + 1, cy + y + 2, kShadowColour);
    for (int arm = 0; arm < 7; ++arm) {
        const int base = arm * 256 / 7 + SinTurn(step * 16 + arm * 40) * 12 / 4096;
        for (int r = 0; r < 9; ++r) {
            const int a = base + r * (SinTurn(step * 16 + arm * 60) * 3 / 4096);
            c.Set(cx + CosTurn(a) * r / 4096, cy + SinTurn(a) * r * 3 / 4 / 4096,
                  DitherRamp(kOlive, r * 20, r, arm));
        }
    }
    c.Circle(cx, cy, 3, 166, true);
    c.Set(cx - 1, cy - 1, 165);
    return c;
}

// A dinosaur: body, neck and head, tail and legs, walking and biting by its step.
Canvas Dinosaur(const std::string& name, int facing32, int walk, int bite, int death) {
    Model m;
    const bool rex = name == "TREX" || name == "RAPT";
    const int s = name == "RAPT" ? 1 : 2;  // RAPT half the size
    const Ramp skin = name == "TRIC"   ? ramps::kBrown
                      : name == "STEG" ? kOlive
                      : name == "TREX" ? kDarkRed
                                       : ramps::kSand;
    const int lift = death > 0 ? -std::min(death, 8) : 0;
    const int legSwing = SinTurn(walk * 32) * 3 / 4096;
    for (int leg = 0; leg < 4; ++leg) {
        if (rex && leg >= 2) break;
        const int side = leg % 2 ? 1 : -1;
        const int fore = rex ? 0 : (leg < 2 ? 6 : -6);
        const int swing = (leg % 2 ? legSwing : -legSwing);
        if (death == 0)
            Block(m, (side * 5 - 2) * s / 2, (fore + swing - 2) * s / 2, 0, (side * 5 + 2) * s / 2,
                  (fore + swing + 2) * s / 2, 10 * s / 2, skin);
    }
    const int body = rex ? 10 : 8;
    Block(m, -6 * s / 2, -10 * s / 2, (body + lift) * s / 2, 6 * s / 2, 10 * s / 2, (body + 8 + lift) * s / 2,
          skin);
    Block(m, -2 * s / 2, -24 * s / 2, (body + 2 + lift) * s / 2, 2 * s / 2, -10 * s / 2,
          (body + 6 + lift) * s / 2,
          skin);  // tail
    const int headUp = rex ? 10 : 2;
    const int open = bite > 0 ? (bite % 4) : 0;
    Block(m, -3 * s / 2, 10 * s / 2, (body + headUp - 2 + lift) * s / 2, 3 * s / 2, (18 + open) * s / 2,
          (body + headUp + 4 + lift) * s / 2, skin);
    if (name == "STEG")
        for (int p = -8; p <= 6; p += 4)
            Block(m, -1, p * s / 2, 16 * s / 2, 1, (p + 3) * s / 2, 20 * s / 2, kDarkRed);
    if (name == "TRIC") Block(m, -5 * s / 2, 9 * s / 2, 12 * s / 2, 5 * s / 2, 11 * s / 2, 20 * s / 2, kBone);
    Canvas c(48, 48);
    DrawModel(c, m, {facing32, 32, 24, 24, true, kShadowColour});
    if (death > 8)
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (c.At(x, y) != 0 && c.At(x, y) != kShadowColour && HashByte(x, y, death) < (death - 8) * 8)
                    c.Set(x, y, 0);
    return c;
}

std::vector<Canvas> DinosaurFrames(const std::string& name) {
    const bool rex = name == "TREX" || name == "RAPT";
    const int biteFrames = rex ? 8 : 12;
    const int deathStart = rex ? 144 : 176;
    const int deathFrames = name == "TRIC" ? 20 : name == "STEG" ? 22 : 40;
    std::vector<Canvas> frames(static_cast<size_t>(deathStart + deathFrames), Canvas(48, 48));
    // Eight directions counter-clockwise from north: standing, walking, biting.
    for (int d = 0; d < 8; ++d) {
        frames[d] = Dinosaur(name, d * 4, 0, 0, 0);
        frames[8 + d] = frames[d];
        for (int k = 0; k < 8; ++k) frames[16 + 8 * d + k] = Dinosaur(name, d * 4, k, 0, 0);
        for (int k = 0; k < biteFrames; ++k)
            frames[80 + biteFrames * d + k] = Dinosaur(name, d * 4, 0, k + 1, 0);
    }
    for (int k = 0; k < deathFrames; ++k)
        frames[deathStart + k] = Dinosaur(name, 4, 0, 0, 1 + k * 40 / deathFrames);
    return frames;
}

// The buildable ones have a sidebar icon.
constexpr VehicleArt kVehicles[] = {
    {"HTNK", 48, true, true},   {"MTNK", 48, true, true},   {"LTNK", 24, true, true},
    {"STNK", 24, false, true},  {"FTNK", 24, false, true},  {"VICE", 24, false, false},
    {"APC", 24, false, true},   {"MSAM", 24, true, true},   {"JEEP", 24, true, true},
    {"BGGY", 24, true, true},   {"HARV", 48, false, true},  {"ARTY", 24, false, true},
    {"MLRS", 48, true, true},   {"LST", 48, false, false},  {"MHQ", 24, false, true},
    {"BOAT", 48, true, false},  {"MCV", 48, false, true},   {"BIKE", 24, false, true},
    {"TRIC", 48, false, false}, {"TREX", 48, false, false}, {"RAPT", 48, false, false},
    {"STEG", 48, false, false},
};

// ---------------------------------------------------------------------------------------------------
// Aircraft.

Model AircraftModel(const std::string& name, int variant) {
    Model m;
    if (name == "TRAN") {
        Block(m, -5, -22, 4, 5, 22, 13, kSide);
        Block(m, -4, 18, 5, 4, 25, 12, kMetal);
        Block(m, -3, -26, 9, 3, -18, 16, kSide);                                           // the rear pylon
        Block(m, -4, 20, 9, 4, 24, 15, kSide);                                             // the front pylon
        if (variant > 0) Block(m, -4, -22 - variant * 3, 2, 4, -21, 8 - variant, kSteel);  // the ramp
    } else if (name == "A10") {
        Block(m, -3, -18, 6, 3, 18, 11, kMetal);
        Block(m, -20, -2, 8, 20, 6, 9, kMetal);
        Block(m, -8, -18, 8, 8, -13, 9, kMetal);
        Block(m, -6, -16, 10, -3, -10, 14, kSteel);  // engines
        Block(m, 3, -16, 10, 6, -10, 14, kSteel);
        Block(m, -2, 10, 10, 2, 16, 13, kSide);
    } else if (name == "HELI") {
        Block(m, -4, -4, 4, 4, 12, 12, kSide);
        Block(m, -1, -20, 7, 1, -4, 10, kSide);   // tail boom
        Block(m, -9, 0, 7, 9, 3, 8, kSteel);      // stub wings
        Block(m, -3, 10, 5, 3, 15, 10, kMetal);   // canopy
        Block(m, -2, -21, 7, 2, -18, 14, kSide);  // tail fin
    } else if (name == "C17") {
        Block(m, -6, -30, 6, 6, 30, 16, kMetal);
        Block(m, -40, -4, 12, 40, 8, 14, kMetal);
        Block(m, -14, -30, 12, 14, -24, 14, kMetal);
        Block(m, -1, -30, 14, 1, -22, 24, kMetal);
        for (const int x : {-28, -16, 12, 24}) Block(m, x, 0, 8, x + 4, 8, 12, kSteel);
    } else if (name == "ORCA") {
        const bool fast = variant == 1;
        Wedge(m, -4, -14, 6, 4, 14, 12, 8, kSide);
        Block(m, fast ? -14 : -12, -4, 7, fast ? 14 : 12, 2, 9, kSteel);  // the wings
        // The engine pods, turned down for hovering and back for fast flight.
        for (const int x : {-13, 9})
            Block(m, x, fast ? -8 : -5, fast ? 8 : 6, x + 4, fast ? 2 : 3, fast ? 11 : 12, kMetal);
        Block(m, -2, 6, 12, 2, 12, 14, ramps::kBlue);
    }
    return m;
}

// The rotor: blades turning (frames 0 to 3 fast in flight, 4 to 11 slowly on the ground), drawn in
// the translucent values the theater's TRANS table blends with the ground below.
Canvas Rotor(int frame, bool left) {
    Canvas c(24, 24);
    const bool flying = frame < 4;
    const int angle = flying ? frame * 16 : (frame - 4) * 8;
    const int turn = left ? -angle : angle;
    if (flying) {
        for (int y = -11; y <= 11; ++y)
            for (int x = -11; x <= 11; ++x) {
                const int r2 = x * x + y * y * 16 / 9;
                if (r2 > 121) continue;
                c.Set(12 + x, 12 + y,
                      static_cast<uint8_t>(kTranslucentFirst + ((x * 3 + y * 5 + frame * 7) & 3)));
            }
    }
    for (int blade = 0; blade < 2; ++blade) {
        const int a = turn + blade * 128;
        for (int r = -11; r <= 11; ++r)
            c.Set(12 + CosTurn(a) * r / 4096, 12 + SinTurn(a) * r * 3 / 4 / 4096,
                  static_cast<uint8_t>(kTranslucentFirst + (flying ? 6 : 9)));
    }
    c.Set(12, 12, static_cast<uint8_t>(kTranslucentFirst + 11));
    return c;
}

// The gunboat's wake: foam spreading behind it, frames 0 to 5 heading east, 6 to 11 west.
Canvas Wake(int frame) {
    Canvas c(48, 24);
    const bool east = frame < 6;
    const int k = frame % 6;
    for (int i = 0; i < 40; ++i) {
        const int along = i;
        const int spread = along / 5 + 1;
        for (int s = -1; s <= 1; s += 2) {
            const int x = east ? 40 - along : 8 + along;
            const int y = 12 + s * spread + ((along + k) % 3 == 0 ? s : 0);
            if ((along + k * 2) % 4 != 0) c.Set(x, y, along < 12 ? 15 : along < 26 ? 35 : 34);
        }
    }
    return c;
}

const VehicleArt* VehicleNamed(const std::string& name) {
    for (const VehicleArt& art : kVehicles)
        if (name == art.name) return &art;
    return nullptr;
}

}  // namespace

std::span<const VehicleArt> VehicleArtTable() { return kVehicles; }

std::vector<Canvas> VehicleFrames(const std::string& name) {
    const VehicleArt* art = VehicleNamed(name);
    if (art == nullptr) return {};
    if (name == "TRIC" || name == "TREX" || name == "RAPT" || name == "STEG") return DinosaurFrames(name);
    std::vector<Canvas> frames;
    if (name == "VICE") {
        for (int n = 0; n < 16; ++n) frames.push_back(Weed(art->size, n));
        return frames;
    }
    if (name == "BOAT") {
        // By turret facing: the hull west-ish (0 to 95) or east-ish (96 to 191), whole, below half
        // and below a quarter strength.
        const Model hull = VehicleModel(name, Part::kBody, {});
        const Model turret = VehicleModel(name, Part::kTurret, {});
        for (int east = 0; east < 2; ++east)
            for (int damage = 0; damage < 3; ++damage)
                for (int f = 0; f < 32; ++f) {
                    Canvas c = Turned(art->size, hull, east ? 24 : 8);
                    DrawModel(c, turret, {f, 32, art->size / 2, art->size / 2, false, kShadowColour});
                    if (damage > 0) ScorchPicture(c, 91 + east, damage * 110);
                    frames.push_back(std::move(c));
                }
        return frames;
    }
    for (int f = 0; f < 32; ++f) frames.push_back(VehicleBody(*art, f, {}));
    if (art->turret) {
        const int rounds = name == "MLRS" ? 3 : 1;
        for (int r = 0; r < rounds; ++r)
            for (int f = 0; f < 32; ++f)
                frames.push_back(Turned(art->size, VehicleModel(name, Part::kTurret, {r}), f, false));
    }
    if (name == "MHQ")
        for (int f = 0; f < 32; ++f) frames.push_back(RadarDish(art->size, f));
    if (name == "HARV") {
        // Harvesting: eight directions (every fourth facing) by four strokes of the scoop, and the
        // ninth block the formula reaches for the facings just short of north again.
        for (int d = 0; d < 9; ++d)
            for (int stroke = 0; stroke < 4; ++stroke) {
                Canvas c = VehicleBody(*art, (d % 8) * 4, {stroke});
                // Dust and mineral thrown up by the scoop.
                const int angle = (d % 8) * 32;
                const int fx = art->size / 2 - SinTurn(angle) * 12 / 4096,
                          fy = art->size / 2 - CosTurn(angle) * 9 / 4096;
                for (int i = 0; i < stroke + 2; ++i)
                    c.Set(fx + HashByte(i, stroke, d) % 7 - 3, fy + HashByte(i, stroke, d + 9) % 5 - 3,
                          kCrystalColours[(i + stroke) % 4 + 1]);
                frames.push_back(std::move(c));
            }
    }
    if (name == "APC" || name == "LST") {
        // The door open at the two facings it opens at: 32 + stage facing north-east, 35 + stage
        // facing north-west.
        for (const int facing : {28, 4})
            for (int stage = 0; stage < 3; ++stage) frames.push_back(VehicleBody(*art, facing, {stage}));
    }
    return frames;
}

Canvas VehiclePicture(const std::string& name) {
    const VehicleArt* art = VehicleNamed(name);
    if (art == nullptr) return {};
    const int facing = 28;  // three-quarter view toward the north-east
    Canvas c = name == "VICE" ? Weed(art->size, 0) : VehicleBody(*art, facing, {});
    if (art->turret && name != "BOAT") {
        const Canvas turret = Turned(art->size, VehicleModel(name, Part::kTurret, {}), facing, false);
        c.Stamp(turret, 0, name == "JEEP" || name == "BGGY" ? -4 : 0);
    }
    if (name == "MHQ") c.Stamp(RadarDish(art->size, 4), 0, -5);
    return c;
}

std::vector<Canvas> AircraftFrames(const std::string& name) {
    std::vector<Canvas> frames;
    if (name == "LROTOR" || name == "RROTOR") {
        for (int n = 0; n < 12; ++n) frames.push_back(Rotor(n, name == "LROTOR"));
        return frames;
    }
    if (name == "WAKE") {
        for (int n = 0; n < 12; ++n) frames.push_back(Wake(n));
        return frames;
    }
    const int size = name == "C17" || name == "A10" || name == "TRAN" ? 48 : 32;
    const Model body = AircraftModel(name, 0);
    if (body.faces.empty()) return {};
    // No ground shadow: the game draws the frame again through its shadow table below the craft.
    for (int f = 0; f < 32; ++f) frames.push_back(Turned(size, body, f, false));
    if (name == "ORCA")
        for (int f = 0; f < 32; ++f) frames.push_back(Turned(size, AircraftModel(name, 1), f, false));
    if (name == "TRAN")
        for (int stage = 0; stage < 4; ++stage)
            frames.push_back(Turned(size, AircraftModel(name, stage), 4, false));
    return frames;
}

namespace {

bool MakeVehicle(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    return FramesMember(VehicleFrames(member.substr(0, member.size() - 4)), out, error);
}

bool MakeAircraft(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    return FramesMember(AircraftFrames(member.substr(0, member.size() - 4)), out, error);
}

bool MakeIcon(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    const std::string name = member.substr(0, member.size() - 8);
    Canvas picture = VehiclePicture(name);
    if (picture.Width() == 0) {
        const std::vector<Canvas> frames = AircraftFrames(name);
        if (!frames.empty()) picture = frames[28];
    }
    return IconMember(picture, out, error);
}

}  // namespace

std::vector<DemoMember> VehicleShapeMembers() {
    std::vector<DemoMember> members;
    for (const VehicleArt& art : kVehicles) {
        members.push_back({std::string(art.name) + ".SHP", MakeVehicle});
        if (art.icon) members.push_back({std::string(art.name) + "ICON.SHP", MakeIcon});
    }
    for (const char* name : {"TRAN", "A10", "HELI", "C17", "ORCA"}) {
        members.push_back({std::string(name) + ".SHP", MakeAircraft});
        members.push_back({std::string(name) + "ICON.SHP", MakeIcon});
    }
    for (const char* name : {"LROTOR.SHP", "RROTOR.SHP", "WAKE.SHP"}) members.push_back({name, MakeAircraft});
    return members;
}
