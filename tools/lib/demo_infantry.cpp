/*
 * Draws small pixel soldiers and civilians and offers them as two archive members per infantry
 * type, a shape file of animation frames and an icon. The type's frame table decides which frames
 * exist and which action fills each. MotionOf turns the action number into a Motion, Posed places
 * the joints of a Figure for one step of it, and DrawFigure projects them through Projector and
 * paints shadow, limbs, head and effects on a Canvas. OutfitOf supplies the look, which steers the
 * pose (armed or not) as well as the colours. The code here keeps no state between calls.
 */
#include "tools/lib/demo_infantry.h"

#include <algorithm>
#include <array>

#include "objects/infantry_type.h"
#include "tools/lib/demo_objects.h"
#include "tools/lib/demo_theater_art.h"

// Soldiers and civilians: a jointed figure about eleven pixels tall, posed for every action of the
// frame table its type uses (standing, walking, firing, prone, crawling, idling, fist fights, the
// deaths, the gestures) and turned to the eight directions, counter-clockwise from north. Soldiers'
// uniforms are in the side colours; the figure is lit from the north-west and throws a shadow.

namespace {

using namespace object_ramps;

enum class Motion {
    kStand,
    kProne,
    kWalk,
    kFire,
    kLieDown,
    kCrawl,
    kGetUp,
    kFireProne,
    kIdle,
    kPunch,
    kKick,
    kDieFall,
    kDieThrown,
    kDieCrumple,
    kDieBurn,
    kDieBlown,
    kGesture,
    kPanic,
    kCower,
};

struct Pose {
    Motion motion = Motion::kStand;
    // Counts from 0 to steps - 1; Posed reads it as the phase of the motion.
    int step = 0;
    int steps = 1;
    int direction = 0;  // 0 to 7, counter-clockwise from north
};

// The look of one type.
struct Outfit {
    Ramp cloth;    // shirt and trousers
    uint8_t head;  // helmet, cap or hair colour
    int gun;       // length of the weapon in pixels, 0 none
    bool pack;     // a tank or pack on the back
    uint8_t packColour;
    bool tube;  // a launcher over the shoulder
    // Selects the soldier reading of the frame table in MotionOf, and adds one more helmet pixel
    // beside the face in DrawFigure.
    bool soldier;
};

Outfit OutfitOf(int id) {
    const Ramp civilian[10] = {kBone,         ramps::kBlue, kDarkRed,     ramps::kSand, kOlive,
                               ramps::kBrown, kBone,        ramps::kGrey, kDarkRed,     ramps::kBlue};
    switch (id) {
        case InfantryId::kE1: return {kSideLight, 180, 5, false, 0, false, true};
        case InfantryId::kE2: return {kSideLight, 182, 0, true, 53, false, true};
        case 2: return {kSideLight, 181, 0, false, 0, true, true};
        case InfantryId::kE4: return {kSideLight, 181, 4, true, 219, false, true};
        case InfantryId::kE5: return {kSideDark, 165, 4, true, 142, false, true};
        case InfantryId::kEngineer: return {kSideLight, 236, 0, true, 131, false, true};
        case InfantryId::kCommando: return {kSideDark, 47, 6, false, 0, false, true};
        default: break;
    }
    // Types without a case of their own are told apart by their id alone. The clamp keeps n within
    // 0 to 12, and cloth repeats after ten: id 17 gives n = 10, so it wears the cloth of id 7, but
    // 10 % 3 = 1 gives it head colour 20 instead of 56.
    const int n = std::clamp(id - 7, 0, 12);
    return {civilian[n % 10],
            static_cast<uint8_t>(n % 3 == 0   ? 56
                                 : n % 3 == 1 ? 20
                                              : 46),
            (id == 7 || id == 13 || id == InfantryId::kOrvane) ? 3 : 0,
            false,
            0,
            false,
            false};
}

// A point of the figure: right, forward and up from the feet, in sixteenths of a pixel.
struct Joint {
    int r, f, z;
};

// A straight stroke from a to b. The depth of b alone decides when it is painted, so the order of
// the two ends matters.
struct Limb {
    Joint a, b;
    uint8_t colour;
    // Pixel columns: 1 is the bare line, 2 adds a column to its right, 3 adds one to its left as
    // well.
    int width;
};

// One pixel in joint units. Joints stay in sixteenths until Projector rounds them, so small swings
// and tilts are not lost on the way.
constexpr int P = 16;

// The figure's joints for a pose (in the figure's own frame, facing forward).
struct Figure {
    Joint head{0, 0, 10 * P};
    Joint neck{0, 0, 8 * P};
    Joint hip{0, 0, 5 * P};
    Joint hands[2] = {{-2 * P, 0, 5 * P}, {2 * P, 0, 5 * P}};
    Joint knees[2] = {{-P, 0, 3 * P}, {P, 0, 3 * P}};
    Joint feet[2] = {{-P, 0, 0}, {P, 0, 0}};
    Joint gunFrom{0, 0, 0}, gunTo{0, 0, 0};
    // gunFrom and gunTo hold a real weapon only while this is set; DrawFigure draws no gun
    // otherwise.
    bool gun = false;
    bool flash = false;
    int fade = 0;  // 0 to 256: how much of a dying figure has gone
    bool burnt = false;
    bool blown = false;
};

// One full sine cycle over the steps, in the unit of amount; SinTurn is used with 256 to a turn
// and 4096 as one. With 8 steps, step 2 is a quarter turn and gives +amount, step 6 gives -amount.
// The max avoids a division by zero.
int Swing(int step, int steps, int amount) {
    return SinTurn(step * 256 / std::max(1, steps)) * amount / 4096;
}

// Tips the whole figure back by `tilt` (0 upright, 256 flat on its back) about its feet.
Joint TipBack(const Joint& j, int tilt) {
    // Tilt 256 becomes 64, a quarter turn. A head at z = 160 then ends at f = -160 and z = 8, ten
    // pixels behind the feet and half a pixel off the ground.
    const int angle = tilt * 64 / 256;
    return {j.r, j.f - j.z * SinTurn(angle) / 4096, j.z * CosTurn(angle) / 4096 + P / 2};
}
// Lies the figure forward on its front (tilt 256 flat).
Joint TipForward(const Joint& j, int tilt) {
    const int angle = tilt * 64 / 256;
    return {j.r, j.f + j.z * SinTurn(angle) / 4096, j.z * CosTurn(angle) / 4096 + P / 3};
}

// Starts from the upright default figure and moves only the joints the motion needs. Limbs are
// placed while the body is upright and then tipped as a whole, so the order of placing and tipping
// matters in each case.
Figure Posed(const Pose& pose, const Outfit& outfit) {
    Figure g;
    const int s = pose.step, n = std::max(1, pose.steps);
    // Puts both hands and the weapon at 5 + raise pixels of height. With gun = 5 and raise = 2 the
    // weapon runs from the body to 6 pixels ahead, at height 7. Without a weapon only the hands
    // move and g.gun stays false.
    auto holdGun = [&](int raise) {
        g.hands[0] = {-P, 3 * P, (5 + raise) * P};
        g.hands[1] = {P, 2 * P, (5 + raise) * P};
        if (outfit.gun > 0) {
            g.gun = true;
            g.gunFrom = {P / 2, 0, (5 + raise) * P};
            g.gunTo = {P / 2, (outfit.gun + 1) * P, (5 + raise) * P};
        }
    };
    // Moves every joint, the gun's ends included, so that a weapon stays in line with the body as
    // it tips.
    auto apply = [&](Joint (*tip)(const Joint&, int), int tilt) {
        for (Joint* j : {&g.head, &g.neck, &g.hip, &g.hands[0], &g.hands[1], &g.knees[0], &g.knees[1],
                         &g.feet[0], &g.feet[1], &g.gunFrom, &g.gunTo})
            *j = tip(*j, tilt);
    };
    switch (pose.motion) {
        case Motion::kStand:
            if (outfit.gun > 0) {
                g.gun = true;
                g.hands[1] = {2 * P, P, 5 * P};
                g.gunFrom = {2 * P, -P, 4 * P};
                g.gunTo = {2 * P, (outfit.gun - 1) * P, 7 * P};
            }
            break;
        case Motion::kWalk:
        case Motion::kPanic: {
            // The feet swing in opposite phase, up to two pixels, and each arm goes against the
            // leg on its side. Panic keeps these legs but throws the arms up; an armed walker has
            // the swinging hands replaced by a grip on the gun.
            const int w = Swing(s, n, 2 * P);
            g.feet[0].f = w, g.feet[1].f = -w;
            g.knees[0].f = w / 2 + P / 2, g.knees[1].f = -w / 2 + P / 2;
            g.hands[0].f = -w, g.hands[1].f = w;
            g.hip.z -= std::abs(w) / 6;
            if (pose.motion == Motion::kPanic) {
                g.hands[0] = {-3 * P, 0, (10 + (s & 1)) * P};
                g.hands[1] = {3 * P, 0, (11 - (s & 1)) * P};
            } else if (outfit.gun > 0) {
                holdGun(0);
                g.hands[0].f = 2 * P;
            }
            break;
        }
        case Motion::kFire:
            holdGun(2);
            g.feet[0].f = P, g.feet[1].f = -P;
            g.flash = s % 2 == 0 && outfit.gun > 0;
            // Unarmed, the right hand is drawn back and high for two steps, then forward and lower
            // for two, repeating every four steps.
            if (outfit.gun == 0) {  // a throw or a shot from the shoulder
                g.hands[1] = {2 * P, (s % 4 < 2 ? -2 : 3) * P, (s % 4 < 2 ? 10 : 7) * P};
                g.flash = outfit.tube && s == 0;
            }
            break;
        case Motion::kProne:
        case Motion::kFireProne:
        case Motion::kCrawl:
        case Motion::kLieDown:
        case Motion::kGetUp: {
            int tilt = 256;
            // Lying down ends flat and getting up ends upright, so each joins the pose that
            // follows it. With two steps the tilt is 128 then 256 going down, and 128 then 0
            // getting up.
            if (pose.motion == Motion::kLieDown) tilt = (s + 1) * 256 / n;
            if (pose.motion == Motion::kGetUp) tilt = 256 - (s + 1) * 256 / n;
            holdGun(0);
            if (pose.motion == Motion::kCrawl) {
                const int w = Swing(s, n, P);
                g.hands[0].f += w, g.hands[1].f -= w;
                g.knees[0].r -= w / 2, g.knees[1].r += w / 2;
            }
            g.flash = pose.motion == Motion::kFireProne && s % 2 == 0 && outfit.gun > 0;
            apply(TipForward, tilt);
            break;
        }
        case Motion::kIdle:
            // Swing is used in whole pixels here, since its result is multiplied by P afterwards:
            // the hand moves up to 3 pixels either way. The head's swing below is in sixteenths.
            g.hands[0] = {-2 * P, P, (5 + Swing(s, n, 3)) * P};
            g.hands[1] = {2 * P, P, (8 + (s % 3)) * P};
            g.head.r = Swing(s, n, P);
            break;
        case Motion::kPunch:
            g.hands[0] = {-P, (s % 2 ? 4 : 1) * P, 8 * P};
            g.hands[1] = {P, (s % 2 ? 1 : 4) * P, 8 * P};
            break;
        case Motion::kKick:
            // The foot moves in whole pixels because the division comes before P: at step 3 of 4
            // it is 1 + 12 / 4 = 4 pixels forward and 15 / 4 = 3 up.
            g.feet[1] = {P, (1 + s * 4 / n) * P, (s * 5 / n) * P};
            g.knees[1] = {P, (1 + s * 2 / n) * P, 4 * P};
            g.hands[0] = {-2 * P, 0, 8 * P};
            break;
        case Motion::kGesture:
            g.hands[0] = {-2 * P, 0, (9 + (s & 1)) * P};
            g.hands[1] = {2 * P, 0, (11 - (s & 1)) * P};
            break;
        case Motion::kCower:
            // Tipped before the hands are set, so the hands stay raised at the height given below
            // instead of leaning with the body.
            apply(TipForward, 90);
            g.hands[0] = {-P, P, 9 * P};
            g.hands[1] = {P, P, 9 * P};
            break;
        case Motion::kDieFall:
        case Motion::kDieCrumple:
        case Motion::kDieThrown:
        case Motion::kDieBurn:
        case Motion::kDieBlown: {
            // The fall takes about two thirds of the steps and then holds. With 8 steps the tilt
            // grows by 48 a step, from 48 at step 0 to 240 at step 4, and is capped at 256 from
            // step 5.
            const int t = std::min(256, (s + 1) * 256 * 3 / (2 * n));
            g.hands[0] = {-3 * P, 0, 8 * P};
            g.hands[1] = {3 * P, 0, 8 * P};
            if (pose.motion == Motion::kDieThrown) {
                // Shifts the body back by up to 5 pixels as t grows. Passing 2 * n steps uses only
                // the first half of the sine, so the added height is never negative: with 8 steps
                // it peaks at 4 pixels at step 4. The gun's ends are left out because dying
                // figures hold none.
                for (Joint* j : {&g.head, &g.neck, &g.hip, &g.hands[0], &g.hands[1], &g.knees[0], &g.knees[1],
                                 &g.feet[0], &g.feet[1]})
                    j->f -= t * 5 * P / 256, j->z += Swing(s, 2 * n, 4 * P);
            }
            apply(pose.motion == Motion::kDieCrumple ? TipForward : TipBack, t);
            // Fading starts in the second half, once s * 256 / n passes 128. With 8 steps, step 4
            // gives 0, step 5 gives 64 and step 7 gives 192, so the value stays below 256.
            g.fade = s * 256 / n > 128 ? (s * 256 / n - 128) * 2 : 0;
            g.burnt = pose.motion == Motion::kDieBurn;
            g.blown = pose.motion == Motion::kDieBlown;
            break;
        }
    }
    return g;
}

// Screen point of a joint on a canvas whose feet point is (cx, cy), turned to the direction.
struct Projector {
    // The angle counts 256 to a full turn, so each of the eight directions is 32. Direction 2 is a
    // quarter turn, which sends a forward joint due west.
    int cx, cy, angle;
    void At(const Joint& j, int& x, int& y, int& depth) const {
        const int c = CosTurn(angle), s = SinTurn(angle);
        // Forward is north turned counter-clockwise; right is east turned the same.
        const int east = (j.r * c - j.f * s) / 4096;
        const int north = (j.r * s + j.f * c) / 4096;
        x = cx + (east + P / 2) / P - (east < -P / 2 ? 1 : 0) * 0;
        // Ground distance to the north is squeezed to three quarters while height counts in full,
        // which gives the view from above at a slant. Screen y grows downwards, hence the
        // subtraction.
        y = cy - (north * 3 / 4 + j.z + P / 2) / P;
        // Larger means further north, so further from the viewer.
        depth = north;
    }
    void Shadow(const Joint& j, int& x, int& y) const {
        int depth = 0;
        At({j.r, j.f, 0}, x, y, depth);
        // The joint is projected at ground level, then pushed right by a third and down by a
        // quarter of its height. A head ten pixels up throws its shadow 3 pixels right and 2 down,
        // while the feet touch theirs.
        x += j.z / 3 / P;
        y += j.z / 4 / P;
    }
};

void DrawFigure(Canvas& c, const Figure& g, const Outfit& outfit, int direction, int seed) {
    const Projector view{c.Width() / 2 + 2, c.Height() / 2 - 4, direction * 32};
    const uint8_t clothLight = outfit.cloth.Entry(1), clothDark = outfit.cloth.Entry(4);
    const uint8_t boot = 47, skin = kSkin.Entry(3);
    std::vector<Limb> limbs;
    const int nearSide = 1;  // the right side is lit less: the light comes from the north-west
    for (int i = 0; i < 2; ++i) {
        const uint8_t cloth = i == nearSide ? clothDark : clothLight;
        limbs.push_back({g.hip, g.knees[i], cloth, 1});
        limbs.push_back({g.knees[i], g.feet[i], boot, 1});
        limbs.push_back({g.neck, g.hands[i], i == nearSide ? clothDark : clothLight, 1});
    }
    limbs.push_back({g.hip, g.neck, clothLight, 3});
    if (outfit.pack) {
        const Joint back{0, -P, 6 * P};
        limbs.push_back({{0, -P, 5 * P}, {back.r, back.f, back.z + 2 * P}, outfit.packColour, 2});
    }
    if (outfit.tube) limbs.push_back({{P, -3 * P, 8 * P}, {P, 4 * P, 9 * P}, 61, 1});
    if (g.gun) limbs.push_back({g.gunFrom, g.gunTo, 131, 1});
    // The shadow first, then the limbs far to near.
    for (const Limb& limb : limbs) {
        int x0, y0, x1, y1;
        view.Shadow(limb.a, x0, y0);
        view.Shadow(limb.b, x1, y1);
        c.Line(x0, y0, x1, y1, kShadowColour);
        for (int w = 1; w < limb.width; ++w) c.Line(x0 + w, y0, x1 + w, y1, kShadowColour);
    }
    int hx, hy;
    view.Shadow(g.head, hx, hy);
    c.Set(hx, hy, kShadowColour), c.Set(hx + 1, hy, kShadowColour);
    // Larger depth is painted first, so nearer limbs cover it. The stable sort keeps the order of
    // insertion for equal depths, which leaves the torso over the legs and arms, and the gun over
    // the torso.
    std::stable_sort(limbs.begin(), limbs.end(), [&](const Limb& a, const Limb& b) {
        int xa, ya, da, xb, yb, db;
        view.At(a.b, xa, ya, da);
        view.At(b.b, xb, yb, db);
        return da > db;
    });
    for (const Limb& limb : limbs) {
        int x0, y0, d0, x1, y1, d1;
        view.At(limb.a, x0, y0, d0);
        view.At(limb.b, x1, y1, d1);
        c.Line(x0, y0, x1, y1, limb.colour);
        if (limb.width > 1)
            c.Line(x0 + 1, y0, x1 + 1, y1, limb.colour == clothLight ? clothDark : limb.colour);
        if (limb.width > 2)
            c.Line(x0 - 1, y0, x1 - 1, y1, limb.colour == clothLight ? outfit.cloth.Entry(0) : limb.colour);
    }
    int x, y, d;
    view.At(g.head, x, y, d);
    // The head is painted after all the limbs and takes no part in the depth sort, so it covers
    // them in every direction.
    c.Set(x, y, skin), c.Set(x + 1, y, kSkin.Entry(5));
    c.Set(x, y - 1, outfit.head), c.Set(x + 1, y - 1, outfit.head);
    if (outfit.soldier) c.Set(x - 1, y, outfit.head);
    if (g.flash) {
        view.At(g.gunTo, x, y, d);
        c.Set(x, y, 15);
        c.Set(x + 1, y, 234), c.Set(x - 1, y, 234), c.Set(x, y - 1, 235), c.Set(x, y + 1, 235);
    }
    if (g.burnt || g.blown || g.fade > 0) {
        for (int py = 0; py < c.Height(); ++py)
            for (int px = 0; px < c.Width(); ++px) {
                const uint8_t colour = c.At(px, py);
                if (colour == 0) continue;
                // The seed is the same for all steps of an action, so a position cleared at one
                // fade value is also cleared at any higher one and the body thins out steadily.
                // Shadow pixels fade too, but the burnt and blown recolouring leaves them alone.
                // The ground marks come after this loop, so they are not faded, and their places
                // depend only on the seed.
                if (HashByte(px, py, seed) < g.fade) {
                    c.Set(px, py, 0);
                } else if (g.burnt && colour != kShadowColour) {
                    c.Set(px, py, HashByte(px, py, seed + 1) < 96 ? 236 : 47);
                } else if (g.blown && colour != kShadowColour && HashByte(px, py, seed + 2) < 120) {
                    c.Set(px, py, kDarkRed.Entry(2 + HashByte(px, py, 3) % 4));
                }
            }
        // What is left on the ground: a stain for the blown, ash for the burnt.
        if (g.fade > 0 && (g.blown || g.burnt))
            for (int i = 0; i < 5; ++i)
                c.Set(view.cx - 2 + HashByte(i, seed, 1) % 6, view.cy - 1 + HashByte(i, seed, 2) % 3,
                      g.blown ? 219 : 46);
    }
}

// The motion of an action of the frame table (soldier or civilian layout).
Motion MotionOf(int action, bool soldier) {
    switch (action) {
        case 0:
        case 1: return Motion::kStand;
        case 2: return Motion::kProne;
        case 3: return Motion::kWalk;
        case 4: return Motion::kFire;
        case 5: return Motion::kLieDown;
        case 6: return soldier ? Motion::kCrawl : Motion::kWalk;
        case 7: return Motion::kGetUp;
        case 8: return soldier ? Motion::kFireProne : Motion::kFire;
        case 9:
        case 10: return Motion::kIdle;
        case 17: return Motion::kDieFall;
        case 20: return Motion::kDieCrumple;
        case 22: return Motion::kDieFall;
        case 23: return Motion::kDieThrown;
        case 24: return Motion::kDieCrumple;
        case 25: return Motion::kDieBurn;
        case 26: return Motion::kDieBlown;
        case 27:
        case 28:
        case 29:
        case 30: return Motion::kGesture;
        case 31: return soldier ? Motion::kStand : Motion::kIdle;
        case 32: return soldier ? Motion::kStand : Motion::kPanic;
        case 33: return soldier ? Motion::kStand : Motion::kCower;
        default: return action % 2 == 0 ? Motion::kKick : Motion::kPunch;  // the fist fight
    }
}

// Actions that play in one direction only are drawn facing south-west, where the figure reads best.
constexpr int kOneDirection = 3;

int TypeIdNamed(const std::string& name) {
    const int id = InfantryTypeFromName(name.c_str());
    // Only the exact spelling of the type's name counts, whatever the lookup itself accepts; -1
    // stands for no such type.
    return id >= 0 && name == InfantryTypeAt(id)->IniName() ? id : -1;
}

}  // namespace

int InfantryFrameCount(const InfantryFrameTable& table) {
    int count = 0;
    for (const InfantryFrames& row : table) {
        if (row.count == 0 && row.first == 0) continue;
        // The last frame used is that of the eighth direction, hence 7 strides. A row with first
        // 8, count 6 and stride 6 gives 8 + 6 + 42 = 56, covering frames 8 to 55. A count of 0
        // with a nonzero first still means one frame.
        count = std::max(count, row.first + std::max<int>(row.count, 1) + 7 * row.per_direction);
    }
    return count;
}

std::vector<Canvas> InfantryShapeFrames(const std::string& name) {
    const int id = TypeIdNamed(name);
    if (id < 0) return {};
    const InfantryType* type = InfantryTypeAt(id);
    const InfantryFrameTable& table = *type->frames;
    const Outfit outfit = OutfitOf(id);
    const int count = InfantryFrameCount(table);
    std::vector<Canvas> frames(static_cast<size_t>(count), Canvas(kInfantryWidth, kInfantryHeight));
    // Actions may share frames. The lowest action number that reaches a frame draws it and later
    // ones leave it, so the order of the loop decides which pose a shared frame shows.
    std::vector<bool> drawn(static_cast<size_t>(count), false);
    for (int action = 0; action < kInfantryActionCount; ++action) {
        const InfantryFrames& row = table[static_cast<size_t>(action)];
        const int steps = std::max<int>(row.count, 1);
        const int directions = row.per_direction > 0 ? 8 : 1;
        for (int d = 0; d < directions; ++d)
            for (int s = 0; s < steps; ++s) {
                // Directions lie per_direction frames apart. A row with stride 0 has a single set
                // of steps, drawn facing kOneDirection.
                const int frame = row.first + s + row.per_direction * d;
                if (frame < 0 || frame >= count || drawn[static_cast<size_t>(frame)]) continue;
                const Pose pose{MotionOf(action, outfit.soldier), s, steps,
                                directions == 8 ? d : kOneDirection};
                DrawFigure(frames[static_cast<size_t>(frame)], Posed(pose, outfit), outfit, pose.direction,
                           id * 64 + action);
                drawn[static_cast<size_t>(frame)] = true;
            }
    }
    return frames;
}

Canvas InfantryPicture(const std::string& name) {
    const int id = TypeIdNamed(name);
    if (id < 0) return {};
    const Outfit outfit = OutfitOf(id);
    Canvas c(kInfantryWidth, kInfantryHeight);
    // The first step of standing, facing south-west. The seed has no effect here, since only the
    // burnt, blown and fading figures use it.
    DrawFigure(c, Posed({Motion::kStand, 0, 1, 3}, outfit), outfit, 3, id);
    return c;
}

namespace {

bool MakeInfantry(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    // Cuts off the four characters of ".SHP" to get the type's name, so the member name must end
    // as InfantryShapeMembers builds it.
    return FramesMember(InfantryShapeFrames(member.substr(0, member.size() - 4)), out, error);
}

// Icons are named after the first four letters of the type's name.
std::string IconOwner(const std::string& member) {
    // Removes the eight characters of "ICON.SHP". The first type in id order with a matching start
    // wins; a name shorter than four letters is compared whole.
    const std::string stem = member.substr(0, member.size() - 8);
    for (int id = 0; id < kInfantryTypeCount; ++id) {
        const std::string name = InfantryTypeAt(id)->IniName();
        if (name.substr(0, 4) == stem) return name;
    }
    return {};
}

bool MakeIcon(const DemoContext&, const std::string& member, DemoBytes& out, std::string& error) {
    const Canvas picture = InfantryPicture(IconOwner(member));
    return IconMember(picture, out, error);
}

}  // namespace

// The suffixes added here are the ones MakeInfantry and IconOwner strip by length, so a change to
// either must be made in both places.
std::vector<DemoMember> InfantryShapeMembers() {
    std::vector<DemoMember> members;
    for (int id = 0; id < kInfantryTypeCount; ++id) {
        const std::string name = InfantryTypeAt(id)->IniName();
        members.push_back({name + ".SHP", MakeInfantry});
        members.push_back({name.substr(0, 4) + "ICON.SHP", MakeIcon});
    }
    return members;
}
