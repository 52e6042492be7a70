#include <algorithm>
#include <cstring>

#include "objects/building_type.h"
#include "tools/lib/demo_buildings.h"
#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_theater_art.h"

// The buildings of both sides: each is a small solid model on its footprint (concrete, steel, the
// side colours on roofs and trims) with its painted details, drawn once per frame of its layout:
// the loops its animation rows play, the same looks damaged, the rubble, and the build-up that rises
// from the ground.

namespace {

using namespace object_ramps;
constexpr Ramp kSteel = ramps::kSteel;
constexpr Ramp kPale = ramps::kPaleSteel;
constexpr Ramp kGreyRamp = ramps::kGrey;
constexpr Ramp kSide = kSideLight;
constexpr uint8_t kGlass = 198;
constexpr uint8_t kLampOff = 47;

// What one frame shows.
struct Look {
    int step = 0;  // frame within the type's loops
    bool damaged = false;
    int rise = 256;  // 0 to 256: how far the building has risen while it is built
};

// The model of a building scaled up from the ground by the look's rise.
struct Parts {
    Model model;
    int rise = 256;

    int Z(int z) const { return z * rise / 256; }
    // Slabs on the ground (3 pixels or less) are laid first, whole; the rest rises.
    void Box(int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp) {
        if (z0 == 0)
            AddGroundBox(model, x0, r0, x1, r1, 0, z1 <= 3 ? z1 : std::max(1, Z(z1)), ramp);
        else if (Z(z1) > Z(z0))
            AddGroundBox(model, x0, r0, x1, r1, Z(z0), Z(z1), ramp);
    }
    void Roof(int x0, int r0, int x1, int r1, int z0, int z1, const Ramp& ramp) {
        if (Z(z1) > Z(z0)) AddGroundRoof(model, x0, r0, x1, r1, Z(z0), Z(z1), ramp);
    }
    // A round tower: `sides` faces from radius r0 at z0 to r1 at z1, with a lid.
    void Tower(int cx, int row, int r0, int r1, int z0, int z1, const Ramp& ramp, int sides = 10) {
        if (Z(z1) <= Z(z0)) return;
        auto at = [&](int i, int r, int z) {
            const int angle = i * 256 / sides + 256 / sides / 2;
            return ModelPoint{cx * kSub - kSub / 2 + CosTurn(angle) * r * kSub / 4096,
                              (kSub / 2 - row * kSub) * 4 / 3 + SinTurn(angle) * r * kSub / 4096 * 4 / 3,
                              Z(z) * kSub};
        };
        ModelFace lid{{}, ramp};
        for (int i = 0; i < sides; ++i) {
            model.faces.push_back(
                {{at(i, r0, z0), at(i + 1, r0, z0), at(i + 1, r1, z1), at(i, r1, z1)}, ramp});
            lid.corners.push_back(at(i, r1, z1));
        }
        if (r1 > 0) model.faces.push_back(lid);
    }
    void Draw(Canvas& canvas) const { DrawGroundModel(canvas, model); }
};

// Screen position of a point on the south face of a box: ground row less the height.
int Up(int row, int z, int rise) { return row - z * rise / 256; }

void WindowRow(Canvas& c, int x0, int x1, int y, bool lit, int spacing = 4) {
    for (int x = x0; x + 1 < x1; x += spacing) {
        c.Set(x, y, lit ? 234 : kGlass);
        c.Set(x + 1, y, lit ? 235 : 11);
        c.Set(x, y + 1, lit ? 236 : 11);
        c.Set(x + 1, y + 1, 12);
    }
}

void Lamp(Canvas& c, int x, int y, bool on, uint8_t colour = 236) {
    c.Set(x, y, on ? colour : kLampOff);
    if (on) {
        c.Set(x + 1, y, on ? 233 : kLampOff);
    }
}

// A stripe of the side colour across a south face.
void SideStripe(Canvas& c, int x0, int x1, int y, int rows = 1) {
    for (int r = 0; r < rows; ++r)
        for (int x = x0; x < x1; ++x)
            c.Set(x, y + r, DitherRamp(kSide, 60 + r * 70 + (x - x0) * 40 / std::max(1, x1 - x0), x, y));
}

// A concrete apron under the whole footprint area given.
void Apron(Parts& p, int x0, int r0, int x1, int r1) { p.Box(x0, r0, x1, r1, 0, 1, kConcrete); }

// A dish on a mast turning through `steps` positions.
void Dish(Canvas& c, int cx, int cy, int step, int steps, int radius) {
    const int angle = step * 256 / std::max(1, steps);
    const int dx = CosTurn(angle) * radius / 4096, dy = SinTurn(angle) * radius / 4096 / 2;
    c.Line(cx, cy + 3, cx, cy, 45);
    for (int t = -radius; t <= radius; ++t) {
        const int x = cx + dx * t / std::max(1, radius) - dy * 0, y = cy - 1 + dy * t / std::max(1, radius);
        c.Set(x, y, t < 0 ? 144 : 146);
        c.Set(x, y - 1, t < 0 ? 145 : 148);
    }
    c.Set(cx + dy, cy - 3, 15);
}

// A flag on a pole waving through its steps.
void Flag(Canvas& c, int x, int y, int step) {
    c.Line(x, y, x, y + 10, 44);
    for (int i = 0; i < 6; ++i) {
        const int wave = SinTurn(step * 26 + i * 40) * 1 / 4096;
        for (int r = 0; r < 3; ++r) c.Set(x + 1 + i, y + r + wave, r == 1 ? 178 : 176 + (i & 1));
    }
}

// Puffs of steam above a stack, rising with the step.
void Steam(Canvas& c, int x, int y, int step, int steps) {
    for (int i = 0; i < 3; ++i) {
        const int k = (step + i * steps / 3) % steps;
        const int py = y - k * 8 / steps - i, px = x + (k & 1);
        const int r = 1 + k * 2 / steps;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx * dx + dy * dy <= r * r && c.At(px + dx, py + dy) == 0)
                    c.Set(px + dx, py + dy, (dx + dy) < 0 ? 231 : 229);
    }
}

// ---------------------------------------------------------------------------------------------------
// The designs. Each draws one look into a canvas of its footprint's size.

using Design = void (*)(Canvas& c, const Look& look);

void Weap(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 2, 26, 70, 70);
    p.Box(6, 24, 66, 64, 1, 18, kPale);
    p.Roof(4, 22, 68, 66, 18, 30, kSide);
    p.Box(56, 10, 66, 24, 1, 26, kSteel);  // the control block behind
    p.Draw(c);
    if (k.rise < 256) return;
    // The door frame the door overlay opens in.
    c.Frame(22, Up(64, 16, 256), 28, 16, 130);
    WindowRow(c, 8, 20, Up(64, 12, 256), k.step % 2 == 1);
    WindowRow(c, 52, 64, Up(64, 12, 256), false);
    Lamp(c, 58, Up(24, 24, 256), true, 127);
}

// The door of the weapons factory: a shutter that rolls up over the dark hall.
void WeapDoor(Canvas& c, int stage, bool damaged) {
    const int x0 = 23, x1 = 49, y0 = Up(64, 15, 256), y1 = Up(64, 0, 256);
    const int open = (y1 - y0) * stage / 9;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (y < y0 + (y1 - y0) - open || stage == 0) {
                c.Set(x, y, (y - y0) % 3 == 0 ? 131 : DitherRamp(kSteel, 60 + (x - x0) * 4, x, y));
            } else {
                c.Set(x, y, (x + y) % 5 == 0 ? 241 : 12);
            }
        }
    if (damaged) ScorchPicture(c, 77, 150);
}

void Fact(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 71, 46);
    p.Box(4, 14, 40, 42, 1, 16, kPale);
    p.Roof(3, 12, 41, 44, 16, 24, kSide);
    p.Box(44, 26, 68, 44, 1, 6, kConcrete);  // the assembly pad
    p.Box(62, 8, 68, 30, 1, 28, kSteel);     // the crane's tower
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 7, 38, Up(42, 10, 256), k.step % 4 < 2);
    // The crane's arm swings over the pad while it builds.
    const int swing = k.step >= 4 ? SinTurn((k.step - 4) * 256 / 20) * 14 / 4096 : 0;
    const int topY = Up(20, 28, 256);
    c.Line(65, topY, 50 + swing, topY + 2, 183);
    c.Line(65, topY + 1, 50 + swing, topY + 3, 181);
    c.Line(50 + swing, topY + 3, 50 + swing, topY + 14, 44);
    c.FillRect(48 + swing, topY + 14, 5, 2, 29);
    Lamp(c, 65, topY - 1, k.step % 2 == 0, 127);
    if (k.step >= 4) c.Set(50 + swing + ((k.step & 1) ? 1 : -1), topY + 16, 235);  // welding sparks
}

void Proc(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 2, 2, 70, 70);
    p.Box(24, 4, 60, 44, 1, 20, kPale);  // the plant
    p.Roof(22, 2, 62, 46, 20, 27, kSide);
    p.Tower(12, 30, 9, 9, 1, 22, kSteel);  // the mineral silos
    p.Tower(12, 50, 8, 8, 1, 16, kSteel);
    p.Box(26, 48, 58, 68, 1, 3, kConcrete);  // the unloading dock
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 27, 58, Up(44, 14, 256), k.step % 6 < 3);
    // The dock's hopper: mineral pours while a harvester unloads (the later loops).
    const bool pouring = k.step >= 6;
    for (int i = 0; i < 6; ++i) {
        const int y = Up(48, 10, 256) + (k.step * 2 + i * 3) % 14;
        if (pouring) c.Set(40 + (i & 1), y, kCrystalColours[(i + k.step) % 4]);
    }
    c.FillRect(36, Up(48, 12, 256), 10, 2, 131);
    Lamp(c, 12, Up(30, 22, 256) - 2, k.step % 3 == 0, 127);
    SideStripe(c, 26, 58, Up(44, 5, 256), 2);
}

void Silo(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 4, 47, 23);
    p.Tower(12, 14, 9, 8, 1, 12, kPale, 12);
    p.Tower(35, 14, 9, 8, 1, 12, kPale, 12);
    p.Draw(c);
    if (k.rise < 256) return;
    // The open tops fill with mineral, level 0 to 4.
    for (const int cx : {12, 35}) {
        const int cy = Up(14, 12, 256);
        const int r = k.step * 6 / 4;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (dx * dx + dy * dy * 4 <= r * r)
                    c.Set(cx + dx, cy + dy, kCrystalColours[(dx + dy + 8) % 4 + 1]);
        SideStripe(c, cx - 7, cx + 8, Up(22, 5, 256));
    }
}

void Hpad(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(2, 4, 46, 46, 0, 3, kConcrete);
    p.Draw(c);
    if (k.rise < 256) return;
    // The landing mark and the lights at the corners, chasing round while a craft comes in.
    const int top = Up(4, 3, 256);
    c.Circle(24, top + 21, 13, 183, false);
    for (int y = top + 14; y <= top + 28; ++y) c.Set(18, y, 176), c.Set(30, y, 176);
    for (int x = 18; x <= 30; ++x) c.Set(x, top + 21, 176);
    const int corners[4][2] = {{4, top + 2}, {43, top + 2}, {43, top + 39}, {4, top + 39}};
    for (int i = 0; i < 4; ++i) Lamp(c, corners[i][0], corners[i][1], k.step == 0 || (k.step + i) % 4 == 0);
}

void Afld(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(1, 8, 95, 46, 0, 2, kConcrete);
    p.Box(70, 4, 92, 28, 2, 14, kPale);  // the control building
    p.Tower(80, 14, 4, 3, 14, 24, kSteel, 8);
    p.Draw(c);
    if (k.rise < 256) return;
    // The runway's dashes and the landing lights running along its edge.
    const int y = Up(38, 2, 256);
    for (int x = 6; x < 66; x += 8) c.FillRect(x, y - 1, 4, 1, 15);
    for (int x = 4; x < 68; x += 6) c.Set(x, y - 7, (x / 6) % 16 == k.step % 16 ? 236 : 46);
    WindowRow(c, 72, 90, Up(28, 8, 256), false);
    Dish(c, 80, Up(14, 26, 256), k.step, 16, 4);
    SideStripe(c, 71, 91, Up(28, 3, 256));
}

void Hq(Canvas& c, const Look& k, bool eye) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 47, 46);
    p.Box(4, 14, 44, 44, 1, 16, kPale);
    p.Box(8, 14, 22, 26, 16, 22, kSteel);
    p.Roof(24, 14, 44, 44, 16, 20, kSide);
    if (eye) p.Tower(15, 20, 6, 3, 22, 30, kPale, 10);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 6, 42, Up(44, 11, 256), k.step % 8 < 4);
    SideStripe(c, 5, 43, Up(44, 4, 256));
    if (eye) {
        // The uplink's dish sweeps the sky and its tip blinks.
        Dish(c, 15, Up(20, 30, 256) - 1, k.step, 16, 6);
        Lamp(c, 15, Up(20, 30, 256) - 5, k.step % 4 == 0, 127);
    } else {
        Dish(c, 15, Up(20, 22, 256) - 2, k.step, 16, 5);
    }
}
void Hq(Canvas& c, const Look& k) { Hq(c, k, false); }
void Eye(Canvas& c, const Look& k) { Hq(c, k, true); }

void Nuke(Canvas& c, const Look& k, bool advanced) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 47, 46);
    p.Box(4, 22, 30, 44, 1, 14, kPale);
    p.Roof(3, 20, 31, 46, 14, 19, kSide);
    p.Tower(36, 20, 8, 5, 1, advanced ? 30 : 24, kConcrete, 10);
    if (advanced) p.Tower(36, 38, 7, 5, 1, 20, kConcrete, 10);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 6, 28, Up(44, 9, 256), true);
    Steam(c, 36, Up(20, advanced ? 30 : 24, 256) - 2, k.step, 4);
    // The power line insulators glow in turn.
    for (int i = 0; i < 4; ++i) Lamp(c, 7 + i * 6, Up(22, 14, 256) - 1, i == k.step % 4, 206);
}
void Nuke(Canvas& c, const Look& k) { Nuke(c, k, false); }
void Nuk2(Canvas& c, const Look& k) { Nuke(c, k, true); }

void Hosp(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 4, 47, 46);
    p.Box(4, 12, 44, 44, 1, 15, kBone);
    p.Box(14, 18, 34, 36, 15, 19, kBone);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 6, 42, Up(44, 10, 256), false);
    // The red cross on the roof, blinking.
    const int cy = Up(27, 19, 256);
    const uint8_t red = k.step % 2 == 0 ? 127 : 124;
    c.FillRect(21, cy - 1, 7, 3, red);
    c.FillRect(23, cy - 3, 3, 7, red);
    SideStripe(c, 5, 43, Up(44, 3, 256));
}

void Pyle(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 47, 30);
    // Two long huts with rounded roofs.
    p.Box(3, 6, 21, 28, 1, 8, kOlive);
    p.Roof(2, 4, 22, 30, 8, 14, kOlive);
    p.Box(26, 6, 44, 28, 1, 8, kOlive);
    p.Roof(25, 4, 45, 30, 8, 14, kSide);
    p.Draw(c);
    if (k.rise < 256) return;
    c.FillRect(10, Up(28, 6, 256), 4, 6, 57);
    c.FillRect(33, Up(28, 6, 256), 4, 6, 57);
    Flag(c, 23, Up(30, 0, 256) + 6 - 16, k.step);
}

void Hand(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 26, 47, 70);
    p.Box(4, 30, 44, 68, 1, 18, kGreyRamp);
    p.Box(10, 30, 38, 52, 18, 40, kDarkRed);
    p.Box(14, 32, 34, 46, 40, 50, kSide);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 6, 42, Up(68, 12, 256), k.step % 2 == 0, 5);
    // A clenched fist carved in the tower's face.
    const int fy = Up(52, 32, 256);
    c.FillRect(18, fy, 12, 8, 221);
    for (int x = 18; x < 30; x += 3) c.Line(x, fy, x, fy + 3, 223);
}

void Fix(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(25, 4, 47, 68, 0, 2, kConcrete);
    p.Box(3, 26, 69, 46, 0, 2, kConcrete);
    p.Box(28, 28, 44, 44, 2, 3, kSteel);  // the repair plate
    p.Box(60, 8, 68, 22, 2, 16, kPale);   // the crane housing
    p.Draw(c);
    if (k.rise < 256) return;
    // The repair arm reaches over the plate and sparks while it works (loop 0 to 6).
    const int swing = SinTurn(k.step * 256 / 7) * 6 / 4096;
    const int ay = Up(15, 16, 256);
    c.Line(62, ay, 40 + swing, ay + 12, 182);
    c.Line(63, ay, 41 + swing, ay + 12, 180);
    c.Set(40 + swing, ay + 14, k.step > 0 ? 235 : 44);
    for (int i = 0; i < 4; ++i) c.Set(36 + i * 3, Up(36, 3, 256), (k.step + i) % 2 ? 236 : 46);
    SideStripe(c, 26, 46, Up(46, 2, 256));
}

void Bio(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 47, 46);
    p.Box(4, 24, 44, 44, 1, 10, kPale);
    p.Tower(14, 18, 10, 4, 1, 16, kOlive, 12);
    p.Tower(34, 18, 10, 4, 1, 16, kOlive, 12);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 6, 42, Up(44, 6, 256), k.step == 0);
    SideStripe(c, 5, 43, Up(44, 3, 256));
    c.Set(14, Up(18, 16, 256) - 1, 167), c.Set(34, Up(18, 16, 256) - 1, 167);
}

void Tmpl(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 24, 71, 71);
    p.Tower(36, 46, 32, 10, 1, 26, kDarkRed, 4);  // a stepped pyramid
    p.Tower(36, 46, 12, 6, 26, 36, kSide, 4);
    p.Draw(c);
    if (k.rise < 256) return;
    // The launch doors on the face slide apart in the active loop (0 to 4).
    const int open = k.step * 3;
    const int dy = Up(56, 12, 256);
    c.FillRect(30 - open, dy, 6, 8, 219);
    c.FillRect(36 + open, dy, 6, 8, 219);
    if (open > 0) c.FillRect(36 - open, dy, open * 2, 8, 12);
}

void Gtwr(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(4, 6, 20, 22, 0, 10, kConcrete);
    p.Box(6, 8, 18, 20, 10, 13, kSide);
    p.Draw(c);
    if (k.rise < 256) return;
    c.FillRect(8, Up(22, 7, 256), 8, 2, 12);  // the firing slit
    c.Line(12, Up(14, 13, 256), 12, Up(14, 13, 256) + 4, 44);
}

void Atwr(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(5, 28, 19, 44, 0, 24, kPale);
    p.Box(3, 26, 21, 46, 24, 30, kSide);
    p.Box(8, 30, 16, 40, 30, 34, kSteel);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 7, 18, Up(44, 18, 256), false, 5);
    c.Line(10, Up(36, 34, 256), 14, Up(36, 34, 256) - 3, 44);
}

void Obli(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    p.Box(3, 30, 21, 46, 0, 3, kConcrete);
    p.Box(5, 32, 19, 44, 3, 5, kSide);
    p.Tower(12, 38, 6, 2, 5, 38, kDarkRed, 4);
    p.Draw(c);
    if (k.rise < 256) return;
    // The crystal at the tip glows brighter as it charges (0 idle, 3 charged).
    const int charge = k.step % 4;
    const int ty = Up(38, 38, 256) - 1;
    for (int r = 0; r <= charge; ++r) c.Circle(12, ty, r, static_cast<uint8_t>(127 - r), r < 1);
    c.Set(12, ty, charge >= 2 ? 15 : 127);
}

void Arco(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 4, 47, 23);
    p.Tower(12, 14, 9, 9, 1, 10, kPale, 12);
    p.Tower(34, 14, 9, 9, 1, 10, kPale, 12);
    p.Box(21, 10, 26, 18, 4, 6, kSteel);
    p.Draw(c);
    if (k.rise < 256) return;
    c.Set(12, Up(14, 10, 256), 127), c.Set(34, Up(14, 10, 256), 127);
}

void Miss(Canvas& c, const Look& k) {
    Parts p{{}, k.rise};
    Apron(p, 1, 2, 71, 46);
    p.Box(6, 16, 66, 44, 1, 12, kBone);
    p.Roof(5, 14, 67, 46, 12, 18, ramps::kBrown);
    p.Box(30, 8, 42, 20, 1, 30, kBone);  // the bell tower
    p.Roof(29, 7, 43, 21, 30, 36, ramps::kBrown);
    p.Draw(c);
    if (k.rise < 256) return;
    WindowRow(c, 8, 64, Up(44, 8, 256), false, 6);
    c.FillRect(34, Up(20, 25, 256), 4, 3, 12);
}

// Frames 0 to 31 a gun turret turned to each facing, 32 to 63 firing, the next 64 damaged.
void GunTurret(Canvas& c, int facing, bool firing, bool damaged) {
    Parts p;
    p.Box(2, 4, 22, 22, 0, 5, kConcrete);
    p.Draw(c);
    Model turret;
    turret.AddBox({-5 * kSub, -5 * kSub, 0}, {5 * kSub, 5 * kSub, 4 * kSub}, kSide);
    turret.AddBox({-1 * kSub, 3 * kSub, kSub}, {1 * kSub, 13 * kSub, 3 * kSub}, kSteel);
    DrawModel(c, turret, {facing, 32, 12, 14 - 5, true, kShadowColour});
    if (firing) {
        const int angle = facing * 8;
        const int mx = 12 - SinTurn(angle) * 14 / 4096, my = 12 - CosTurn(angle) * 14 * 3 / 4 / 4096 - 1;
        c.Circle(mx, my, 2, 235, true);
        c.Set(mx, my, 15);
    }
    if (damaged) ScorchPicture(c, facing + 11, 150);
}

// SAM site: frames 0 to 15 the launcher rising from its pit, 16 to 63 raised and turned to facing
// (frame − 16) mod 32; the next 64 damaged.
void SamSite(Canvas& c, int frame, bool damaged) {
    Parts p;
    p.Box(2, 3, 46, 23, 0, 3, kConcrete);
    p.Box(4, 6, 20, 21, 3, 4, kSteel);
    p.Draw(c);
    c.FillRect(30, Up(12, 3, 256), 12, 7, 12);  // the launcher's pit
    const bool raised = frame >= 16;
    const int lift = raised ? 256 : frame * 256 / 15;
    const int facing = raised ? (frame - 16) % 32 : 8;
    Model launcher;
    launcher.AddBox({-4 * kSub, -3 * kSub, 0}, {4 * kSub, 3 * kSub, 2 * kSub}, kSteel);
    launcher.AddBox({-3 * kSub, -2 * kSub, 2 * kSub}, {-1 * kSub, 7 * kSub, (2 + 3 * lift / 256) * kSub},
                    kSide);
    launcher.AddBox({1 * kSub, -2 * kSub, 2 * kSub}, {3 * kSub, 7 * kSub, (2 + 3 * lift / 256) * kSub},
                    kSide);
    DrawModel(c, launcher, {facing, 32, 36, 14 - 2 * lift / 256, true, kShadowColour});
    c.Set(12, Up(12, 4, 256), 127);
    if (damaged) ScorchPicture(c, frame + 31, 150);
}

struct BuildingArt {
    const char* name;
    Design design;
    int loop;         // frames of the type's loops (its undamaged looks)
    bool oneDamaged;  // one damaged frame after the loop rather than the whole loop again
};

// Loops as the animation rows play them: HQ, EYE and AFLD 16, PROC 30, FACT 24, PYLE 10, HPAD and FIX
// 7, HOSP, NUKE and NUK2 4, TMPL 5, SILO the 5 fill levels, OBLI its 4 charge steps.
constexpr BuildingArt kArt[] = {
    {"WEAP", Weap, 1, false}, {"GTWR", Gtwr, 1, true},   {"ATWR", Atwr, 1, true},   {"OBLI", Obli, 4, false},
    {"HQ", Hq, 16, false},    {"FACT", Fact, 24, false}, {"PROC", Proc, 30, false}, {"SILO", Silo, 5, false},
    {"HPAD", Hpad, 7, false}, {"AFLD", Afld, 16, false}, {"NUKE", Nuke, 4, true},   {"NUK2", Nuk2, 4, true},
    {"HOSP", Hosp, 4, false}, {"PYLE", Pyle, 10, false}, {"ARCO", Arco, 1, true},   {"FIX", Fix, 7, false},
    {"BIO", Bio, 1, false},   {"HAND", Hand, 1, true},   {"TMPL", Tmpl, 5, true},   {"EYE", Eye, 16, false},
    {"MISS", Miss, 1, true},
};

const BuildingArt* ArtNamed(const std::string& name) {
    for (const BuildingArt& art : kArt)
        if (name == art.name) return &art;
    return nullptr;
}

Canvas Blank(const std::string& name) {
    const BuildingType* type = BuildingTypeAt(BuildingTypeFromName(name.c_str()));
    return type != nullptr ? Canvas(type->Width() * 24, type->Height() * 24) : Canvas(24, 24);
}

int Seed(const std::string& name) {
    int seed = 0;
    for (const char ch : name) seed = seed * 31 + ch;
    return seed & 0xFFFF;
}

// The rubble: the apron and a few stumps of wall in heaps over the footprint.
Canvas RubbleLook(const std::string& name, const BuildingArt& art) {
    Canvas c = Blank(name);
    Canvas ghost = Blank(name);
    art.design(ghost, {0, false, 40});
    c.Stamp(ghost, 0, 0);
    ScorchPicture(c, Seed(name), 255);
    DrawRubble(c, 2, c.Height() / 3, c.Width() - 2, c.Height() - 2, Seed(name));
    return c;
}

}  // namespace

std::vector<Canvas> BuildingFrames(const std::string& name) {
    std::vector<Canvas> frames;
    if (name == "GUN" || name == "SAM") {
        for (int damaged = 0; damaged < 2; ++damaged)
            for (int n = 0; n < 64; ++n) {
                Canvas c(name == "GUN" ? 24 : 48, 24);
                if (name == "GUN")
                    GunTurret(c, n % 32, n >= 32, damaged);
                else
                    SamSite(c, n, damaged);
                frames.push_back(std::move(c));
            }
        return frames;
    }
    const BuildingArt* art = ArtNamed(name);
    if (art == nullptr) return {};
    for (int n = 0; n < art->loop; ++n) {
        Canvas c = Blank(name);
        art->design(c, {n, false, 256});
        frames.push_back(std::move(c));
    }
    // The damaged looks: the whole loop again, or one frame.
    const int seed = Seed(name);
    for (int n = 0; n < (art->oneDamaged ? 1 : art->loop); ++n) {
        Canvas c = Blank(name);
        art->design(c, {n, true, 256});
        ScorchPicture(c, seed, 150);
        frames.push_back(std::move(c));
    }
    // The obelisk has no rubble frame: strength 1 still shows it charged or idle.
    if (name != "OBLI") frames.push_back(RubbleLook(name, *art));
    return frames;
}

std::vector<Canvas> BuildupFrames(const std::string& name) {
    std::vector<Canvas> frames;
    if (name == "GUN" || name == "SAM") {
        // Turrets rise as their pit is dug and the mount goes in.
        const std::vector<Canvas> whole = BuildingFrames(name);
        for (int n = 0; n < kBuildupFrames; ++n) {
            Canvas c(whole[0].Width(), whole[0].Height());
            const int rows = c.Height() * (n + 1) / kBuildupFrames;
            const Canvas part = whole[name == "SAM" ? n * 15 / (kBuildupFrames - 1) : 8].Crop(
                0, c.Height() - rows, c.Width(), rows);
            c.Stamp(part, 0, c.Height() - rows);
            frames.push_back(std::move(c));
        }
        return frames;
    }
    const BuildingArt* art = ArtNamed(name);
    if (art == nullptr) return {};
    for (int n = 0; n < kBuildupFrames; ++n) {
        Canvas c = Blank(name);
        const int rise = n == kBuildupFrames - 1 ? 256 : 16 + n * 240 / (kBuildupFrames - 1);
        art->design(c, {0, false, rise});
        if (rise < 256) {
            // In the first half the parts appear block by block; scaffolding over what still rises.
            const int shown = std::min(256, 48 + n * 2 * 208 / kBuildupFrames);
            for (int y = 0; y < c.Height(); ++y)
                for (int x = 0; x < c.Width(); ++x) {
                    if (c.At(x, y) == 0) continue;
                    if (HashByte(x / 6, y / 6, 17) >= shown)
                        c.Set(x, y, 0);
                    else if (c.At(x, y) != kShadowColour && y % 4 == 0 && (x + y / 4 * 2) % 6 == 0 &&
                             HashByte(x, y, n) < 90)
                        c.Set(x, y, 236);
                }
        }
        frames.push_back(std::move(c));
    }
    return frames;
}

Canvas BuildingPicture(const std::string& name) {
    if (name == "GUN" || name == "SAM") {
        Canvas c(name == "GUN" ? 24 : 48, 24);
        if (name == "GUN")
            GunTurret(c, 4, false, false);
        else
            SamSite(c, 20, false);
        return c;
    }
    const BuildingArt* art = ArtNamed(name);
    if (art != nullptr) {
        Canvas c = Blank(name);
        art->design(c, {0, false, 256});
        return c;
    }
    // The walls show a short run of their own overlay.
    const std::vector<Canvas> wall = OverlayFrames(name);
    if (wall.size() < 16) return {};
    Canvas c(72, 24);
    c.Stamp(wall[2], 0, 0);
    c.Stamp(wall[10], 24, 0);
    c.Stamp(wall[8], 48, 0);
    return c;
}

std::vector<Canvas> WeaponsFactoryDoorFrames() {
    std::vector<Canvas> frames;
    for (int damaged = 0; damaged < 2; ++damaged)
        for (int stage = 0; stage < 10; ++stage) {
            Canvas c(72, 72);
            WeapDoor(c, stage, damaged == 1);
            frames.push_back(std::move(c));
        }
    return frames;
}

namespace {

bool MakeMain(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    return FramesMember(BuildingFrames(member.substr(0, member.size() - 4)), out, error);
}

bool MakeBuildup(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    return FramesMember(BuildupFrames(member.substr(0, member.size() - 8)), out, error);
}

bool MakeIcon(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    const Canvas picture = BuildingPicture(member.substr(0, member.size() - 8));
    return IconMember(picture, out, error);
}

bool MakeDoor(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    return FramesMember(WeaponsFactoryDoorFrames(), out, error);
}

}  // namespace

std::vector<DemoMember> BuildingShapeMembers() {
    std::vector<DemoMember> members;
    for (int id = 0; id < kBuildingTypeCount; ++id) {
        const BuildingType* type = BuildingTypeAt(id);
        const std::string name = type->IniName();
        const bool wall = type->Has(BuildingTypeFlag::kWall);
        const bool civilian = name.size() == 3 && name[0] == 'V' && name[1] >= '0' && name[1] <= '9';
        // Walls' main shapes are their overlays; civilian buildings come with the theater.
        const bool buildable = type->HasCombatFlag(CombatTypeFlag::kBuildable);
        if (!wall && !civilian) members.push_back({name + ".SHP", MakeMain});
        // A build-up for every type a side builds or deploys (the construction yard): the others
        // cannot be sold, as without one.
        if (!wall && !civilian && (buildable || id == BuildingId::kFact))
            members.push_back({name + "MAKE.SHP", MakeBuildup});
        if (buildable) members.push_back({name + "ICON.SHP", MakeIcon});
    }
    members.push_back({"WEAP2.SHP", MakeDoor});
    return members;
}
