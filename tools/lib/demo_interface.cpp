/*
 * Draws the demo set's interface shapes in code, as lists of canvases holding palette indices, and
 * packs the placement marks into an icon-set image. InterfaceFrames is the way in: it matches the
 * name against fixed strings and runs the builder for it, or looks up a radar name's tag in
 * kHouseTags. InterfaceShapeNames takes its radar names from the same table, so a new house needs
 * one row there, while another new shape needs both a listed name and a branch. A frame's number
 * is its place in the returned vector, so the order of the push_back calls matters.
 */
#include "tools/lib/demo_interface.h"

#include <algorithm>

#include "tools/lib/demo_cursors.h"
#include "tools/lib/icon_set_writer.h"

namespace {

using namespace colours;

// The three looks of a bevelled button: up, pressed and disabled.
Canvas ButtonFace(int width, int height, int look) {
    Canvas c(width, height);
    // Looks 0 and 1 swap the light and dark edges, which makes the pressed face seem sunk. A look
    // outside 0 to 2 would leave the canvas as constructed.
    if (look == 0) c.Bevel(0, 0, width, height, kButtonLight, kButtonDark, kButtonFill);
    if (look == 1) c.Bevel(0, 0, width, height, kButtonDark, kButtonLight, kButtonDark);
    if (look == 2) c.Bevel(0, 0, width, height, kGrey, kBlack, kDarkGrey);
    return c;
}

uint8_t SignColour(int look) { return look == 2 ? kGrey : look == 1 ? kWhite : kText; }

// Stacks horizontal lines from the tip: row 0 is one pixel wide and row n is 2n + 1. With half = 3
// and cy = 5 an upward triangle fills rows 4 to 7 and a downward one rows 6 back to 3. A negative
// half draws nothing.
void Triangle(Canvas& c, int cx, int cy, int half, bool up, uint8_t colour) {
    for (int row = 0; row <= half; ++row) {
        const int y = up ? cy - half / 2 + row : cy + half / 2 - row;
        c.Line(cx - row, y, cx + row, y, colour);
    }
}

// The three looks of a button with its sign drawn by `sign` (canvas, colour).
template <typename Sign>
std::vector<Canvas> Buttons(int width, int height, Sign sign) {
    std::vector<Canvas> frames;
    for (int look = 0; look < 3; ++look) {
        Canvas c = ButtonFace(width, height, look);
        // The sign goes on after the face, as the face's fill would otherwise cover it.
        sign(c, SignColour(look));
        frames.push_back(c);
    }
    return frames;
}

std::vector<Canvas> ArrowButtons(int width, int height, bool up) {
    return Buttons(width, height, [&](Canvas& c, uint8_t colour) {
        // An even width has no middle column, so the tip takes the left one of the two: column 5
        // for a width of 12. The half size comes from the shorter side, 10 / 2 - 2 = 3 for a 12 ×
        // 10 button, which keeps the sign off the bevel.
        Triangle(c, width / 2 - (width % 2 == 0 ? 1 : 0), height / 2, std::min(width, height) / 2 - 2, up,
                 colour);
    });
}

std::vector<Canvas> SignButtons(bool plus) {
    return Buttons(5, 9, [&](Canvas& c, uint8_t colour) {
        c.Line(1, 4, 3, 4, colour);
        if (plus) c.Line(2, 3, 2, 5, colour);
    });
}

std::vector<Canvas> MusicButtons(bool play) {
    return Buttons(17, 13, [&](Canvas& c, uint8_t colour) {
        // The stop square leaves 5 columns at either side and 3 rows above and below: 5 + 7 + 5 =
        // 17 and 3 + 7 + 3 = 13.
        if (!play) return c.FillRect(5, 3, 7, 7, colour);
        // The play sign is built from columns that lose a pixel at both ends every second step, so
        // their heights run 7, 7, 5, 5, 3, 3.
        for (int x = 0; x < 6; ++x) c.Line(6 + x, 3 + x / 2, 6 + x, 9 - x / 2, colour);
    });
}

// Caption ornaments: nine pairs, the right one the mirror of the left.
std::vector<Canvas> Ornaments() {
    std::vector<Canvas> frames;
    for (int pair = 0; pair < 9; ++pair) {
        Canvas left(22, 13);
        const int cx = 11;
        const int cy = 6;
        // The remainder picks the shape and pair / 3 below picks the number of flourish strokes,
        // so no two of the nine pairs are alike.
        switch (pair % 3) {
            case 0: {
                const std::vector<SubPoint> diamond = {{cx * kSub, 0},
                                                       {(cx + 6) * kSub, cy * kSub + 8},
                                                       {cx * kSub, 13 * kSub},
                                                       {(cx - 6) * kSub, cy * kSub + 8}};
                left.FillPolygon(diamond, ramps::kSide, 64);
                break;
            }
            case 1: left.Circle(cx, cy, 5, 143, true), left.Circle(cx, cy, 2, kWhite, true); break;
            case 2:
                left.FillRect(cx - 4, cy - 4, 9, 9, kButtonFill),
                    left.Frame(cx - 4, cy - 4, 9, 9, kButtonLight);
                break;
        }
        // Each pair adds its own flourish toward the caption.
        for (int i = 0; i <= pair / 3; ++i)
            left.Line(cx + 7 + i * 2, cy - 2 + i, 21, cy - 2 + i, kButtonLight);
        left.Line(0, cy, cx - 7, cy, kButtonLight);
        left.Outline(kBlack);
        // The mirror is taken after the outline is drawn, so the right ornament carries it too.
        // Column 0 lands on column 21.
        Canvas right(22, 13);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 22; ++x) right.Set(21 - x, y, left.At(x, y));
        frames.push_back(left);
        frames.push_back(right);
    }
    return frames;
}

// Returns 109 frames: the checkered busy face first, then the 108 stages, so stage n is frame n +
// 1.
std::vector<Canvas> Clock() {
    std::vector<Canvas> frames;
    Canvas busy(32, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 2 == 0) busy.Set(x, y, kClockShade);
    frames.push_back(busy);
    // Each pixel's angle clockwise from north, in 256ths of a turn, found on the sine table.
    std::vector<int> angles(32 * 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Offsets from the canvas centre are doubled so that pixel centres fall on whole
            // numbers. They are odd and so never zero, which gives every pixel a definite
            // direction.
            const int64_t dx = 2 * x + 1 - 32;
            const int64_t dy = 2 * y + 1 - 24;
            int64_t bestError = INT64_MAX;
            for (int a = 0; a < 256; ++a) {
                // For the direction a, `along` is the distance travelled along the ray and
                // `across` the distance from its line. The best angle has the smallest `across`;
                // requiring `along` >= 0 rules out the ray pointing the opposite way. On a tie the
                // lower angle stays.
                const int64_t across = dx * CosTurn(a) + dy * SinTurn(a);
                const int64_t along = dx * SinTurn(a) - dy * CosTurn(a);
                if (along >= 0 && std::llabs(across) < bestError)
                    bestError = std::llabs(across), angles[y * 32 + x] = a;
            }
        }
    }
    // Stage n of 108: the part of the turn still to go is shaded.
    for (int stage = 0; stage < 108; ++stage) {
        Canvas c(32, 24);
        // Stage 27 gives 256, a quarter turn, so angles 0 to 63 are clear and 64 onward shaded.
        // Stage 0 shades the whole icon, and stage 107 gives 1014, which leaves just angles 254
        // and 255.
        const int done = stage * 1024 / 108;  // in 1024ths of a turn
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                if (angles[y * 32 + x] * 4 >= done) c.Set(x, y, kClockShade);
        frames.push_back(c);
    }
    return frames;
}

std::vector<Canvas> ShroudEdges() {
    // Frames 0 to 7: the mapped neighbours north; east; north and east; south; south and east; west;
    // west and north; west and south. Frames 8 to 11: a mapped corner north-east, south-east,
    // south-west, north-west.
    struct Open {
        bool north, east, south, west;
    };
    static constexpr Open kOrthogonal[8] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 1, 0},
                                            {0, 1, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}};
    static constexpr int kCorners[4][2] = {{23, 0}, {23, 23}, {0, 23}, {0, 0}};
    std::vector<Canvas> frames;
    auto shade = [](Canvas& c, int x, int y, int light) {
        // light: pixels from the revealed side; 0 to 3 clear, then the four levels, then solid.
        if (light < 4) return;
        // Five pixels make one level. Light 10 gives 6 * 16 / 5 = 19: level 1 with remainder 3, so
        // the 3 cells in 16 whose threshold is below 3 take level 2 instead. From light 24 on the
        // result is solid.
        const int level = (light - 4) * 16 / 5;  // sixteenths of a level step
        const int step = std::min(4, level / 16);
        static constexpr uint8_t kBayer[4][4] = {
            {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        const int chosen = std::min(4, step + ((level % 16) > kBayer[y & 3][x & 3] ? 1 : 0));
        c.Set(x, y, chosen >= 4 ? kShroudSolid : kShroudLevels[chosen]);
    };
    for (const Open& open : kOrthogonal) {
        Canvas c(24, 24);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                // The start value only has to exceed any distance in the cell, since each row of
                // kOrthogonal opens at least one side. The nearest open side then wins. The
                // largest distance is 23, where 12 pixels in 16 are solid and the rest stay at the
                // last level.
                int light = 99;
                if (open.north) light = std::min(light, y);
                if (open.east) light = std::min(light, 23 - x);
                if (open.south) light = std::min(light, 23 - y);
                if (open.west) light = std::min(light, x);
                shade(c, x, y, light);
            }
        }
        frames.push_back(c);
    }
    for (const auto& corner : kCorners) {
        Canvas c(24, 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                shade(c, x, y, std::max(std::abs(x - corner[0]), std::abs(y - corner[1])) + 8);
        frames.push_back(c);
    }
    return frames;
}

// One radar shape: the suffix of its name, the palette index of its trim and emblem, and the
// letters on the emblem, which for the MP tags are just the digit.
struct HouseTag {
    const char* tag;
    uint8_t colour;
    const char* letters;
};

constexpr HouseTag kHouseTags[] = {
    {"KEL", 180, "KEL"}, {"ZUR", 123, "ZUR"}, {"CIV", 14, "CIV"}, {"JP", 166, "JP"}, {"MP1", 5, "1"},
    {"MP2", 127, "2"},   {"MP3", 135, "3"},   {"MP4", 26, "4"},   {"MP5", 4, "5"},   {"MP6", 202, "6"},
};

// 42 frames drawn at (240, 8): the map area (72 × 69 at 4, 0) clear when open, shutters closing over it
// toward the middle. 0 and 41 closed with the house's emblem, 22 open.
std::vector<Canvas> RadarFrames(const DemoContext& context, const HouseTag& house) {
    std::vector<Canvas> frames;
    for (int n = 0; n < 42; ++n) {
        // Opening takes 22 steps and closing 19, so the two halves have their own divisors. Both
        // ends come to exactly 1024, and frame 22 to 0.
        const int closed = n <= 22 ? (22 - n) * 1024 / 22 : (n - 22) * 1024 / 19;  // 1024ths
        // The frame ends with the radar box's last row: the sidebar's buttons lie right below it, and a
        // radar redraw must not cover them.
        Canvas c(80, 69);
        c.Bevel(0, 0, 80, 69, kButtonLight, kButtonDark, kButtonFill);
        c.FillRect(4, 0, 72, 69, 0);
        c.Line(2, 30, 2, 38, house.colour);
        c.Line(77, 30, 77, 38, house.colour);
        // Rounds up, so a shutter shows as soon as the map is not fully open: frame 21 has closed
        // = 46 and a plate of 2 rows. Frame 11 has 512 and 18 rows. Fully closed gives 35 rows
        // from each side, which overlap on row 34 of the 69 and leave no gap.
        const int plate = (35 * closed + 1023) / 1024;
        if (plate > 0) {
            c.VerticalGradient(4, 0, 72, plate, ramps::kSteel, 40, 160);
            c.VerticalGradient(4, 69 - plate, 72, plate, ramps::kSteel, 100, 220);
            c.Line(4, plate - 1, 75, plate - 1, house.colour);
            c.Line(4, 69 - plate, 75, 69 - plate, house.colour);
        }
        if (n == 0 || n == 41) {
            c.Circle(40, 34, 16, house.colour, true);
            c.Circle(40, 34, 16, kBlack, false);
            const int width = LettersWidth(context.smallLetters, house.letters);
            DrawLetters(c, context.smallLetters, house.letters, 40 - width / 2, 32, kBlack);
        }
        frames.push_back(c);
    }
    return frames;
}

Canvas Label(const DemoContext& context, const char* text, uint8_t colour) {
    Canvas c(24, 7);
    // The text starts on row 1, which leaves a row above it for the outline. The canvas has the
    // size of the pips because both go into one shape.
    DrawLetters(c, context.smallLetters, text, (24 - LettersWidth(context.smallLetters, text)) / 2, 1,
                colour);
    c.Outline(kBlack);
    return c;
}

std::vector<Canvas> Pips(const DemoContext& context) {
    std::vector<Canvas> frames;
    // A pip fills just the top left 3 × 3 of its canvas, and the black frame leaves its colour
    // showing in the middle pixel.
    auto pip = [](uint8_t fill) {
        Canvas c(24, 7);
        c.FillRect(0, 0, 3, 3, fill);
        c.Frame(0, 0, 3, 3, kBlack);
        if (fill != kDarkGrey) c.Set(1, 1, fill);
        return c;
    };
    frames.push_back(pip(kDarkGrey));  // empty
    frames.push_back(pip(166));        // full
    Canvas primary(24, 7);
    primary.FillRect(0, 0, 5, 5, kYellow);
    primary.Frame(0, 0, 5, 5, kBlack);
    frames.push_back(primary);
    frames.push_back(Label(context, "READY", kWhite));
    frames.push_back(Label(context, "HOLD", kYellow));
    frames.push_back(pip(10));      // engineer
    frames.push_back(pip(kWhite));  // civilian
    frames.push_back(pip(kRed));    // commando
    return frames;
}

Canvas Icon(int cursorFrame) {
    Canvas c(32, 24);
    c.Bevel(0, 0, 32, 24, kButtonLight, kButtonDark, kBlack);
    c.Stamp(CursorFrame(cursorFrame), 1, 0);
    return c;
}

}  // namespace

const std::vector<std::string>& InterfaceShapeNames() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"OPTIONS.SHP",  "BTN-UP.SHP",   "BTN-DN.SHP",  "BTN-PLUS.SHP",
                                         "BTN-MINS.SHP", "BTN-ST.SHP",   "BTN-PL.SHP",  "STRIP.SHP",
                                         "STRIPUP.SHP",  "STRIPDN.SHP",  "CLOCK.SHP",   "POWER.SHP",
                                         "TABS.SHP",     "SELECT.SHP",   "PIPS.SHP",    "SHADOW.SHP",
                                         "IONICON.SHP",  "ATOMICON.SHP", "BOMBICON.SHP"};
        for (const HouseTag& house : kHouseTags) list.push_back(std::string("RADAR.") + house.tag);
        return list;
    }();
    return names;
}

std::vector<Canvas> InterfaceFrames(const DemoContext& context, const std::string& name) {
    if (name == "OPTIONS.SHP") return Ornaments();
    if (name == "BTN-UP.SHP") return ArrowButtons(12, 10, true);
    if (name == "BTN-DN.SHP") return ArrowButtons(12, 10, false);
    if (name == "BTN-PLUS.SHP") return SignButtons(true);
    if (name == "BTN-MINS.SHP") return SignButtons(false);
    if (name == "BTN-ST.SHP") return MusicButtons(false);
    if (name == "BTN-PL.SHP") return MusicButtons(true);
    if (name == "STRIPUP.SHP") return ArrowButtons(14, 9, true);
    if (name == "STRIPDN.SHP") return ArrowButtons(14, 9, false);
    if (name == "CLOCK.SHP") return Clock();
    if (name == "SHADOW.SHP") return ShroudEdges();
    if (name == "PIPS.SHP") return Pips(context);
    if (name == "IONICON.SHP") return {Icon(110)};
    if (name == "ATOMICON.SHP") return {Icon(98)};
    if (name == "BOMBICON.SHP") return {Icon(92)};
    if (name == "STRIP.SHP") {
        Canvas c(32, 24);
        // Dark and light edges are the reverse of a raised button's, so the empty strip slot looks
        // sunk.
        c.Bevel(0, 0, 32, 24, kBlack, kGrey, kBlack);
        c.Frame(1, 1, 30, 22, kDarkGrey);
        return {c};
    }
    if (name == "POWER.SHP") {
        Canvas c(8, 3);
        c.FillRect(0, 0, 8, 3, kRed);
        c.Line(0, 0, 7, 0, kWhite);
        return {c};
    }
    if (name == "TABS.SHP") {
        Canvas c(80, 7);
        c.Bevel(0, 0, 80, 7, kButtonLight, kButtonDark, kButtonFill);
        return {c};
    }
    if (name == "SELECT.SHP") {
        std::vector<Canvas> frames;
        // Takes cursor frames 12 and 15, and frame 32 follows as the third; cropping from column 3
        // brings them to 24 × 24.
        for (int n = 0; n < 2; ++n) frames.push_back(CursorFrame(12 + n * 3).Crop(3, 0, 24, 24));
        frames.push_back(CursorFrame(32).Crop(3, 0, 24, 24));
        return frames;
    }
    for (const HouseTag& house : kHouseTags)
        if (name == std::string("RADAR.") + house.tag) return RadarFrames(context, house);
    return {};
}

std::vector<uint8_t> MakePlacementIcons() {
    static constexpr uint8_t kMarks[3] = {kWhite, kYellow, kRed};
    IconSetSource source;
    for (const uint8_t mark : kMarks) {
        // Appends 576 pixels per mark, striped where x + y is a multiple of 4 and index 0 between
        // the stripes. The icons lie one after another, so the order of kMarks sets their numbers.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) source.pixels.push_back((x + y) % 4 == 0 ? mark : 0);
        // The size is read before the push, so the map becomes 0, 1, 2 and each entry points to
        // the icon just added.
        source.map.push_back(static_cast<uint8_t>(source.map.size()));
        source.transparency.push_back(1);
    }
    return BuildIconSetImage(source);
}
