/*
 * Animates tallies of losses: pairs of growing bars, rows of figures that fall as the numbers
 * rise, and a building that blows up before its totals count up. Frames and backing strips are put
 * together in the hidden page's upper left corner and copied to the visible page, so whatever that
 * corner held is lost. The infantry scene also needs the hidden page to hold the screen's
 * background already, while the building scene copies it there itself. A waiting key skips most
 * pauses but not the counting, so the totals at the end are the same.
 */
#include "interface/casualty_scenes.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/random.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/video_mode.h"
#include "interface/screen_animation.h"
#include "interface/shape_drawing.h"
#include "interface/theater_colours.h"
#include "media/sound_effects.h"
#include "objects/infantry_type.h"

namespace {

using RemapTable = std::array<uint8_t, 256>;

// The side-colour entries (176 to 191) of the scenes' figures, one range per table: the first
// faction's gold, the second faction's red, the civilians' grey-blue; the factory in the second
// faction's red and the commando in gold.
constexpr int32_t kSideColourFirst = 176;
constexpr int32_t kSideColourCount = 16;
constexpr uint8_t kRemapRanges[5][kSideColourCount] = {
    {176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191},
    {127, 126, 125, 124, 122, 46, 120, 47, 125, 124, 123, 122, 42, 121, 120, 120},
    {161, 200, 201, 202, 204, 205, 206, 12, 201, 202, 203, 204, 205, 115, 198, 114},
    {127, 126, 125, 124, 122, 46, 120, 47, 125, 124, 123, 122, 42, 121, 120, 120},
    {176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191},
};

// Starts from a table that maps each colour to itself and replaces entries 176 to 191. With the
// second range, colour 178 becomes range[2], which is 125, while colour 100 stays 100. The first
// and last ranges map to themselves, so their tables leave a shape's colours as they are.
constexpr RemapTable MakeRemap(const uint8_t (&range)[kSideColourCount]) {
    RemapTable table{};
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < kSideColourCount; ++i) table[kSideColourFirst + i] = range[i];
    return table;
}

constexpr RemapTable kFigureRemaps[3] = {MakeRemap(kRemapRanges[0]), MakeRemap(kRemapRanges[1]),
                                         MakeRemap(kRemapRanges[2])};
constexpr RemapTable kFactoryRemap = MakeRemap(kRemapRanges[3]);
constexpr RemapTable kCommandoRemap = MakeRemap(kRemapRanges[4]);

constexpr uint32_t kFrameFlags = 0x100;
// The figures, the factory and the commando: through their remap, their shadow pixels darkening
// what lies under them.
constexpr uint32_t kShadowedFlags = kFrameFade | kFrameGhost;
constexpr int32_t kBarX = 172;
constexpr int32_t kBarNumberX = 297;
constexpr int32_t kLongBar = 119;
// Each figure stands for 11 counts, so a limit of 52 keeps the index at 52 / 11 = 4 or less,
// within the five columns.
constexpr int32_t kInfantryScale = 52;
constexpr int32_t kPanelX = 266;
constexpr int32_t kPanelY = 88;
constexpr int32_t kPanelWidth = 54;
constexpr int32_t kPanelHeight = 34;
constexpr int32_t kFirstDying = 22;
constexpr int32_t kCanvasX = 256;
constexpr int32_t kCanvasY = 128;
constexpr int32_t kCanvasWidth = 64;
constexpr int32_t kCanvasHeight = 48;
constexpr int32_t kCollapseSteps = 98;
constexpr int32_t kCrumbleEffect = 39;

bool KeyWaiting() { return KeyPeek() != 0; }

void Tick() { PlayScreenSample(RetrieveMixData("BEEPY6.AUD"), 110); }

// The shadow table of the objects of the map, which the scenes' figures are drawn with: the loaded
// theater's; without one the shadows draw in their own colour.
const uint8_t* ShadowTable() { return CurrentTheaterTable("UNITS"); }

// A shape frame of the current surface placed as the map places an object at (x, y): centred 2 pixels
// left of and 4 below it. A figure comes with its remap and the shadow table, a blast with neither.
void DrawCentred(const uint8_t* shape, int32_t frame, int32_t x, int32_t y, const uint8_t* remap,
                 const uint8_t* shadow) {
    DrawShapeFrame(shape, frame, x - 2 - KeyframeWidth(shape) / 2, y + 4 - KeyframeHeight(shape) / 2, 0,
                   kShadowedFlags, remap, shadow);
}

void DrawFrameOn(PixelView& view, const uint8_t* shape, int32_t frame, int32_t x, int32_t y,
                 const uint8_t* remap) {
    PixelView* const previous = SelectDrawSurface(&view);
    DrawShapeFrame(shape, frame, x, y, 0, remap != nullptr ? kFrameFlags : 0x10, remap, nullptr);
    RestoreDrawSurface(previous);
}

// Frame i of the shape serves as the bar at length i, so the bar grows by drawing one frame over
// the last. The hidden corner must already hold the strip that DrawCasualtyBars puts there. Length
// 0 skips the loop and draws frame 0.
void GrowBar(const uint8_t* shape, int32_t length, int32_t count, int32_t longest, int32_t y) {
    for (int32_t i = 1; i <= length; ++i) {
        if (i < length) {
            DrawFrameOn(VisiblePage, shape, i, kBarX, y, nullptr);
        } else {
            // The last step lays the prepared strip under the bar, 3 pixels longer than it, and
            // the frame after the loop goes on top. The longest bar takes 119 + 3 = 122 columns,
            // still inside the prepared box.
            ViewBlit(HiddenPage, VisiblePage, 0, 0, kBarX, y, length + 3, 9, 0);
        }
        PrintScoreCount("%d", count * i / longest, count, kBarNumberX, y + 2);
        if (!KeyWaiting()) {
            Tick();
            AnimatedPause(2);
        }
    }
    DrawFrameOn(VisiblePage, shape, length, kBarX, y, nullptr);
    // The shorter bar needs this print: counts 10 and 4 give lengths 50 and 20, so its loop ends
    // on 4 * 20 / 50 = 1 and the number reaches 4 only here.
    PrintScoreCount("%d", count, count, kBarNumberX, y + 2);
    if (!KeyWaiting()) AnimatedPause(40);
}

// One figure of the infantry scene.
struct CasualtyFigure {
    int32_t x, y;
    const uint8_t* shape;
    const uint8_t* remap;
    int32_t action;  // 0 to 21 living, 22 to 25 dying, -1 gone
    int32_t step;
    // Counts down once a draw, and the step moves on when it falls below 0: a value of 3 holds a
    // frame for four draws, 1 for two.
    int32_t delay;
    const InfantryType* type;
};

constexpr int32_t kFigureCount = 15;

// Without a usable type or action the figure gets a single frame, so a dying figure still comes to
// an end, which the last loop of ShowInfantryCasualties waits for.
InfantryFrames ActionFrames(const CasualtyFigure& figure) {
    if (figure.type == nullptr || figure.type->frames == nullptr || figure.action < 0 ||
        figure.action >= kInfantryActionCount) {
        return InfantryFrames{0, 1, 0};
    }
    return (*figure.type->frames)[static_cast<size_t>(figure.action)];
}

// Each call also moves the figures' animation on by one draw. Copying the background into the
// corner wipes the previous figures and bars, so AdvanceRows has to follow to paint the bars
// again, and ShowPanel comes last.
void DrawPanel(CasualtyFigure (&figures)[kFigureCount]) {
    ViewBlit(HiddenPage, HiddenPage, kPanelX, kPanelY, 0, 0, kPanelWidth, kPanelHeight, 0);
    // The figures are drawn in the hidden page's corner, where the panel is put together.
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    for (CasualtyFigure& figure : figures) {
        if (figure.action == -1) continue;
        const InfantryFrames frames = ActionFrames(figure);
        DrawCentred(figure.shape, frames.first + figure.step, figure.x, figure.y, figure.remap,
                    ShadowTable());
        if (--figure.delay < 0) {
            figure.delay = 3;
            ++figure.step;
        }
        // A living figure returns to action 0 with a new random wait; a dying one is marked gone
        // and no longer drawn. The minimum of 1 lets an action with no frames end too.
        if (figure.step >= std::max<int32_t>(frames.count, 1)) {
            if (figure.action < kFirstDying) {
                figure.action = 0;
                figure.step = 0;
                figure.delay = RandomBetween(0, 15);
            } else {
                figure.action = -1;
            }
        }
    }
    RestoreDrawSurface(previous);
}

// Paints each row's bar into the corner and fells the figure that count i has reached. With a row
// count of 25 the first figure falls at i = 1, the second at 11 and the third at 22, and the other
// two stay up. Past its own count a row keeps its full bar and loses nobody more.
void AdvanceRows(CasualtyFigure (&figures)[kFigureCount], const int32_t (&counts)[3], int32_t i) {
    constexpr int32_t kBarY[3] = {4, 16, 28};
    constexpr uint8_t kBarColour[3] = {9, 8, 8};
    for (int32_t row = 0; row < 3; ++row) {
        const int32_t k = counts[row];
        if (k == 0) continue;
        const int32_t end = std::min(k, i);
        ViewFillBox(HiddenPage, 0, kBarY[row], end, kBarY[row] + 1, kBarColour[row]);
        ViewFillBox(HiddenPage, 0, kBarY[row] + 2, end + 1, kBarY[row] + 2, 0);
        ViewFillBox(HiddenPage, end + 1, kBarY[row], end + 1, kBarY[row] + 1, 0);
        if (i > k) continue;
        const int32_t index = i / 11;
        if (index >= 5) continue;
        CasualtyFigure& figure = figures[row * 5 + index];
        // The same index comes up on many calls in a row, so a figure already dying or gone is
        // left alone; otherwise its fall would start again.
        if (figure.action < 0 || figure.action >= kFirstDying) continue;
        figure.action = kFirstDying + (index == 0 ? 0 : RandomBetween(0, 3));
        figure.step = 0;
        figure.delay = 1;
    }
}

void ShowPanel() { ViewBlit(HiddenPage, VisiblePage, 0, 0, kPanelX, kPanelY, kPanelWidth, kPanelHeight, 0); }

}  // namespace

void PrintScoreCount(const char* format, int32_t value, int32_t limit, int32_t x, int32_t y) {
    char text[24];
    std::snprintf(text, sizeof text, format, std::min(value, limit));
    TextBlitter(VisiblePage, text, x, y, FontColorMap()[1], kScoreBackground);
}

// Counts 40 and 10 give 119 and 10 * 119 / 40 = 29; counts 19 and 4 stay below the limit and give
// 95 and 20.
CasualtyBarLengths CasualtyBarLength(int32_t a, int32_t b) {
    const int32_t c = std::max({a, b, 1});
    if (c >= 20) return {a * kLongBar / c, b * kLongBar / c};
    return {5 * a, 5 * b};
}

void DrawCasualtyBars(const uint8_t* yellow, const uint8_t* red, int32_t a, int32_t b, int32_t y) {
    const CasualtyBarLengths length = CasualtyBarLength(a, b);
    const int32_t d = std::max({length.a, length.b, 1});
    ViewFillBox(HiddenPage, 0, 0, 124, 9, 0);
    DrawFrameOn(HiddenPage, red, 120, 0, 0, nullptr);
    GrowBar(yellow, length.a, a, d, y);
    GrowBar(red, length.b, b, d, y + 12);
}

void ShowInfantryCasualties(int32_t d, int32_t e, int32_t f) {
    const int32_t largest = std::max({d, e, f});
    // All three shrink by the same factor, which keeps their proportions: 104, 30 and 10 become
    // 52, 15 and 5.
    if (largest > kInfantryScale) {
        d = d * kInfantryScale / largest;
        e = e * kInfantryScale / largest;
        f = f * kInfantryScale / largest;
    }
    const int32_t counts[3] = {d, e, f};
    // At least 1, so the divisions by m hold when all three counts are 0.
    const int32_t m = std::max({d, e, f, 1});
    const uint8_t* const soldier = RetrieveMixData("E1.SHP");
    const uint8_t* const civilian = RetrieveMixData("C1.SHP");
    CasualtyFigure figures[kFigureCount];
    int32_t column_delay[5];
    for (int32_t& delay : column_delay) delay = RandomBetween(0, 31);
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t c = 0; c < 5; ++c) {
            CasualtyFigure& figure = figures[row * 5 + c];
            figure = CasualtyFigure{
                7 + 10 * c, 11 + 10 * row,   row < 2 ? soldier : civilian,   kFigureRemaps[row].data(), 0,
                0,          column_delay[c], InfantryTypeAt(row < 2 ? 0 : 7)};
        }
    }
    DrawPanel(figures);
    ShowPanel();
    AnimatedPause(40);
    for (int32_t i = 1; i <= m; ++i) {
        for (int32_t repeat = 0; repeat < 3; ++repeat) {
            DrawPanel(figures);
            AdvanceRows(figures, counts, i);
            ShowPanel();
            PrintScoreCount("%d", d * i / m, d, 248, 90);
            PrintScoreCount("%d", e * i / m, e, 248, 102);
            PrintScoreCount("%d", f * i / m, f, 248, 114);
            if (!KeyWaiting()) AnimatedPause(3);
        }
        Tick();
    }
    if (KeyWaiting()) KeyQueueClear();
    PrintScoreCount("%d", d, d, 248, 90);
    PrintScoreCount("%d", e, e, 248, 102);
    PrintScoreCount("%d", f, f, 248, 114);
    const auto dying = [&figures] {
        return std::any_of(std::begin(figures), std::end(figures),
                           [](const CasualtyFigure& figure) { return figure.action >= kFirstDying; });
    };
    // Lets the falls under way finish. Passing m again only repaints the bars that DrawPanel
    // wiped: in a row that reaches m, the figure at m / 11 is already dying or gone, so no new
    // fall starts and the loop ends.
    while (dying()) {
        DrawPanel(figures);
        AdvanceRows(figures, counts, m);
        ShowPanel();
        AnimatedPause(1);
    }
}

void ShowBuildingCollapse(int32_t first, int32_t second, int32_t civilians) {
    ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
    AnimatedPause(30);
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    // These zeros lie inside the area copied as the canvas background, so every step of the scene
    // shows them until the counts are printed over the same places.
    for (const int32_t y : {128, 140, 152}) {
        char zero[] = "0";
        TextBlitter(HiddenPage, zero, 264, y, FontColorMap()[1], 12);
    }
    const uint8_t* const factory = RetrieveMixData("FACT.SHP");
    const uint8_t* const blast = RetrieveMixData("FBALL1.SHP");
    const uint8_t* const commando = RetrieveMixData("ZAXE.SHP");
    const int32_t factory_frames = KeyframeCount(factory);
    const int32_t blast_frames = KeyframeCount(blast);
    const InfantryType* const runner = InfantryTypeAt(4);
    const InfantryFrames run =
        runner != nullptr && runner->frames != nullptr ? (*runner->frames)[3] : InfantryFrames{0, 1, 0};
    for (int32_t i = 0; i < kCollapseSteps; ++i) {
        ViewBlit(HiddenPage, HiddenPage, kCanvasX, kCanvasY, 0, 0, kCanvasWidth, kCanvasHeight, 0);
        int32_t frame = 0;
        if (i == 60) {
            ShakeScreen(6);
            PlayEffect(kCrumbleEffect, 255, 0, 0);
        }
        // The building stands in frame 0 up to step 59, shows its next to last frame from 60 to 65
        // and its last at 66 and 67, and is not drawn from 68 on.
        if (i >= 60) frame = i <= 65 ? factory_frames - 2 : factory_frames - 1;
        if (i < 68)
            DrawShapeFrame(factory, std::max(frame, 0), 0, 0, 0, kShadowedFlags, kFactoryRemap.data(),
                           ShadowTable());
        // Each frame of this blast lasts two steps: frame 0 at 61 and 62, frame 1 at 63 and 64.
        // The second blast starts at 65, and its offset of 64 gives its frame 0 one step only.
        if (i >= 61 && (i - 61) / 2 < blast_frames)
            DrawCentred(blast, (i - 61) / 2, 10, 10, nullptr, nullptr);
        if (i >= 65 && (i - 64) / 2 < blast_frames)
            DrawCentred(blast, (i - 64) / 2, 50, 30, nullptr, nullptr);
        const int32_t run_frame =
            run.first + 6 * run.per_direction + (i / 2) % std::max<int32_t>(run.count, 1);
        // x runs from 32 to 129 while only 64 columns are copied to the screen, so the runner's
        // centre passes the right edge at step 34, before the collapse begins at 60.
        DrawCentred(commando, run_frame, i + 32, 40, kCommandoRemap.data(), ShadowTable());
        ViewBlit(HiddenPage, VisiblePage, 0, 0, kCanvasX, kCanvasY, kCanvasWidth, kCanvasHeight, 0);
        if (!KeyWaiting()) AnimatedPause(1);
    }
    RestoreDrawSurface(previous);
    const int32_t m = std::max({first, second, civilians});
    for (int32_t i = 0; i <= m; ++i) {
        PrintScoreCount("%d", i, first, 264, 128);
        PrintScoreCount("%d", i, second, 264, 140);
        PrintScoreCount("%d", i, civilians, 264, 152);
        if (!KeyWaiting()) {
            Tick();
            AnimatedPause(1);
        }
    }
}
