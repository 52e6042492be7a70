/*
 * Runs the between-missions territory screen and holds the tables behind it. TerritorySelectScreen
 * finds the row for the scenario just won, plays a chain of animations on the visible page, then
 * loads a click map into the hidden page and waits for a click on it. The colour read there picks
 * a choice, whose direction and variant go into the scenario globals and whose number selects the
 * statistics that ShowTerritoryStats types out. The hidden page serves in turn as drawing buffer
 * and click map, so the order of the steps matters. Typed texts are animations that run on while
 * the code pauses, so pause lengths set the pace.
 */
#include "interface/territory_select.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/surface.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/front_end_state.h"
#include "interface/game_text.h"
#include "interface/pixel_dissolve.h"
#include "interface/run_files.h"
#include "interface/screen_animation.h"
#include "interface/shape_drawing.h"
#include "interface/text_print.h"
#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/zva_animation.h"
#include "platform/timer_service.h"
#include "world/house.h"
#include "world/scenario.h"

namespace {

// Constexpr, as is D, because the table built from them is read at compile time by CountrySite.
constexpr TerritoryChoice C(int32_t value, int32_t frame, uint8_t direction, uint8_t variant) {
    return {value, frame, direction, variant};
}
// Choices left out are zeroed, and click value 0 can't match a pixel in TerritoryChoiceAt.
constexpr TerritoryDirection D(int32_t choices, int32_t a, int32_t b, TerritoryChoice c0,
                               TerritoryChoice c1 = {}, TerritoryChoice c2 = {}) {
    return {choices, a, b, {c0, c1, c2}};
}
// Click value 0 makes this entry unselectable, and CountrySite skips it. Its 255s become -1 when
// stored in the int8_t scenario globals.
constexpr TerritoryChoice kNone = C(0, 0, 255, 255);

}  // namespace

// The row number is the scenario for the first side and the scenario plus 14 for the second, so a
// row can't be inserted without shifting TerritoryRowFor and the bounds in CountrySite. The
// header's extern declaration gives the constexpr table external linkage.
constexpr TerritoryChoiceRow kTerritoryRows[kTerritoryRowCount] = {
    {},
    // First faction, by scenario won.
    {{D(1, 0, 3, C(149, 17, 0, 0)), D(1, 0, 3, C(149, 17, 255, 255))}},
    {{D(1, 16, 19, C(128, 0, 0, 0)), D(1, 16, 19, C(128, 0, 255, 255))}},
    {{D(3, 32, 35, C(129, 3, 1, 0), C(130, 3, 1, 1), C(131, 1, 0, 0)),
      D(3, 32, 35, C(129, 3, 255, 255), C(130, 3, 255, 255), C(131, 1, 255, 255))}},
    {{D(2, 48, 51, C(132, 4, 0, 0), C(133, 4, 0, 0)), D(2, 64, 67, C(134, 2, 1, 0), C(135, 2, 1, 1))}},
    {{D(2, 99, 102, C(136, 7, 0, 0), C(137, 7, 0, 0)), D(2, 99, 102, C(136, 7, 0, 0), C(137, 7, 0, 0))}},
    {{D(2, 80, 86, C(136, 7, 0, 0), C(137, 7, 0, 0)), D(2, 83, 86, C(136, 7, 0, 0), C(137, 7, 0, 0))}},
    {{D(2, 115, 118, C(139, 6, 0, 0), C(138, 8, 0, 1)),
      D(2, 0, 0, C(139, 6, 255, 255), C(138, 8, 255, 255))}},
    {{D(1, 131, 134, C(140, 9, 0, 0)), D(1, 0, 0, C(140, 9, 255, 255))}},
    {{D(2, 147, 150, C(141, 10, 0, 0), C(142, 13, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(1, 163, 166, C(143, 16, 0, 0)), D(1, 0, 0, kNone)}},
    {{D(2, 179, 182, C(144, 14, 0, 0), C(145, 15, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(2, 195, 198, C(146, 12, 0, 0), C(147, 12, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(1, 211, 214, C(147, 12, 0, 0)), D(1, 0, 0, kNone)}},
    {{D(3, 0, 3, C(129, 0, 0, 0), C(130, 0, 0, 1), C(131, 0, 0, 2)), D(1, 0, 0, kNone)}},
    // Second faction, by scenario won.
    {{D(2, 0, 3, C(128, 4, 0, 0), C(129, 4, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(2, 16, 19, C(130, 6, 0, 0), C(131, 6, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(2, 32, 35, C(132, 5, 0, 0), C(133, 5, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(1, 48, 51, C(134, 0, 0, 0)), D(1, 0, 0, kNone)}},
    {{D(3, 64, 67, C(135, 1, 0, 0), C(136, 2, 0, 1), C(137, 3, 0, 2)), D(1, 0, 0, kNone)}},
    {{D(3, 80, 83, C(138, 9, 0, 0), C(139, 7, 0, 1), C(140, 8, 0, 2)), D(1, 0, 0, kNone)}},
    {{D(2, 96, 99, C(141, 10, 0, 0), C(142, 10, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(1, 112, 115, C(160, 4, 0, 0)), D(1, 0, 0, kNone)}},
    {{D(2, 128, 131, C(143, 11, 0, 0), C(144, 15, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(2, 144, 147, C(145, 12, 0, 0), C(146, 16, 0, 1)), D(1, 0, 0, kNone)}},
    {{D(1, 160, 163, C(147, 13, 0, 0)), D(1, 0, 0, kNone)}},
    {{D(3, 0, 3, C(129, 14, 0, 0), C(130, 0, 0, 1), C(131, 0, 0, 2)), D(1, 0, 0, kNone)}},
};

namespace {

// The site of the first choice (of the side's rows before its last choice, direction 0 first) that
// lights the frame; the last choice shows the close-up and lights no country.
constexpr TerritoryPoint CountrySite(int32_t index) {
    // Index 20 splits into side 1 and frame 2, the reverse of frame + 18 × side used when the
    // country is drawn.
    const int32_t side = index / kCountryFramesPerSide;
    const int32_t frame = index % kCountryFramesPerSide;
    // With the next line this gives rows 1 to 13 for side 0 (1 + 14 - 2) and 15 to 25 for side 1
    // (15 + 12 - 2). Rows 14 and 26 belong to the close-up maps, whose click values stand on other
    // sites.
    const int32_t first = side == 0 ? 1 : 15;
    const int32_t last = first + TerritoryFinalScenario(side) - 2;
    // Direction is the outer loop, so a match in direction 0 of a late row wins over direction 1
    // of an early one. Frame 2 of side 0 occurs only in direction 1 of row 4, with click value
    // 134, and so gets the site (34, 84).
    for (int32_t d = 0; d < 2; ++d) {
        for (int32_t row = first; row <= last; ++row) {
            const TerritoryDirection& dir = kTerritoryRows[row].direction[d];
            for (int32_t i = 0; i < dir.choices && i < 3; ++i) {
                // The test for 0 keeps kNone, whose frame is also 0, from being taken as the
                // country of frame 0.
                if (dir.choice[i].click_value != 0 && dir.choice[i].country_frame == frame) {
                    return TerritorySiteOf(TerritoryMapOf(side, false), dir.choice[i].click_value);
                }
            }
        }
    }
    // A frame that no row lights, such as 5 or 11 of side 0, ends up here.
    return {0, 0};
}

// Returns a std::array because a function can't return a plain array. The flag picks which
// coordinate is kept, so both tables come from the same search and stay in step.
constexpr std::array<int32_t, 2 * kCountryFramesPerSide> CountryPositions(bool y) {
    std::array<int32_t, 2 * kCountryFramesPerSide> table{};
    for (int32_t i = 0; i < 2 * kCountryFramesPerSide; ++i) {
        const TerritoryPoint site = CountrySite(i);
        table[static_cast<size_t>(i)] = y ? site.y : site.x;
    }
    return table;
}
// Being constexpr, the search is done by the compiler and costs nothing at run time.
constexpr auto kCountryXTable = CountryPositions(false);
constexpr auto kCountryYTable = CountryPositions(true);

}  // namespace

// A plain array can't be initialised from a std::array, so the elements are copied by name. If
// kCountryFramesPerSide grows, entries must be added here and in kCountryY, since elements without
// an initialiser become 0.
const int32_t kCountryX[2 * kCountryFramesPerSide] = {
    kCountryXTable[0],  kCountryXTable[1],  kCountryXTable[2],  kCountryXTable[3],  kCountryXTable[4],
    kCountryXTable[5],  kCountryXTable[6],  kCountryXTable[7],  kCountryXTable[8],  kCountryXTable[9],
    kCountryXTable[10], kCountryXTable[11], kCountryXTable[12], kCountryXTable[13], kCountryXTable[14],
    kCountryXTable[15], kCountryXTable[16], kCountryXTable[17], kCountryXTable[18], kCountryXTable[19],
    kCountryXTable[20], kCountryXTable[21], kCountryXTable[22], kCountryXTable[23], kCountryXTable[24],
    kCountryXTable[25], kCountryXTable[26], kCountryXTable[27], kCountryXTable[28], kCountryXTable[29],
    kCountryXTable[30], kCountryXTable[31], kCountryXTable[32], kCountryXTable[33], kCountryXTable[34],
    kCountryXTable[35]};
const int32_t kCountryY[2 * kCountryFramesPerSide] = {
    kCountryYTable[0],  kCountryYTable[1],  kCountryYTable[2],  kCountryYTable[3],  kCountryYTable[4],
    kCountryYTable[5],  kCountryYTable[6],  kCountryYTable[7],  kCountryYTable[8],  kCountryYTable[9],
    kCountryYTable[10], kCountryYTable[11], kCountryYTable[12], kCountryYTable[13], kCountryYTable[14],
    kCountryYTable[15], kCountryYTable[16], kCountryYTable[17], kCountryYTable[18], kCountryYTable[19],
    kCountryYTable[20], kCountryYTable[21], kCountryYTable[22], kCountryYTable[23], kCountryYTable[24],
    kCountryYTable[25], kCountryYTable[26], kCountryYTable[27], kCountryYTable[28], kCountryYTable[29],
    kCountryYTable[30], kCountryYTable[31], kCountryYTable[32], kCountryYTable[33], kCountryYTable[34],
    kCountryYTable[35]};

// Name index (text 518 on), then the values: 1, 2, 3, 5 and 6 text numbers, 4 an index of the
// economy texts (553 on), 7 an index of the military texts (571 on).
const int32_t kFirstFactionStats[kFirstStatRows][8] = {
    {0, 518, 577, 578, 0, 579, 577, 0},   {1, 519, 578, 577, 5, 577, 579, 3},
    {2, 520, 579, 579, 10, 578, 578, 1},  {3, 521, 577, 578, 3, 579, 577, 4},
    {4, 522, 578, 577, 8, 577, 579, 2},   {5, 523, 579, 579, 1, 578, 578, 0},
    {6, 524, 577, 578, 6, 579, 577, 3},   {7, 525, 578, 577, 11, 577, 579, 1},
    {8, 526, 579, 579, 4, 578, 578, 4},   {9, 527, 577, 578, 9, 579, 577, 2},
    {10, 528, 578, 577, 2, 577, 579, 0},  {11, 529, 579, 579, 7, 578, 578, 3},
    {12, 530, 577, 578, 0, 579, 577, 1},  {13, 531, 578, 577, 5, 577, 579, 4},
    {14, 532, 579, 579, 10, 578, 578, 2}, {15, 533, 577, 578, 3, 579, 577, 0},
    {16, 534, 578, 577, 8, 577, 579, 3},  {17, 535, 579, 579, 1, 578, 578, 1},
    {18, 536, 577, 578, 6, 579, 577, 4},  {19, 537, 578, 577, 11, 577, 579, 2},
    {20, 538, 579, 579, 4, 578, 578, 0},  {21, 539, 577, 578, 9, 579, 577, 3},
};

// Name index, then the values: 1, 3, 6 and 7 text numbers, 2 and 9 percentages, 4 an index of the
// economy texts (553 on), 5 a level percentage, 8 an index of the military texts (571 on).
const int32_t kSecondFactionStats[kSecondStatRows][10] = {
    {13, 531, 20, 577, 0, 10, 565, 577, 0, 5},   {14, 532, 57, 579, 7, 33, 566, 578, 1, 16},
    {15, 533, 94, 578, 2, 56, 567, 579, 2, 27},  {16, 534, 51, 577, 9, 79, 568, 577, 3, 38},
    {17, 535, 88, 579, 4, 17, 569, 578, 4, 49},  {18, 536, 45, 578, 11, 40, 570, 579, 0, 60},
    {19, 537, 82, 577, 6, 63, 565, 577, 1, 71},  {20, 538, 39, 579, 1, 86, 566, 578, 2, 82},
    {21, 539, 76, 578, 8, 24, 567, 579, 3, 93},  {22, 540, 33, 577, 3, 47, 568, 577, 4, 14},
    {23, 541, 70, 579, 10, 70, 569, 578, 0, 25}, {24, 542, 27, 578, 5, 93, 570, 579, 1, 36},
    {25, 543, 64, 577, 0, 31, 565, 577, 2, 47},  {26, 544, 21, 579, 7, 54, 566, 578, 3, 58},
    {27, 545, 58, 578, 2, 77, 567, 579, 4, 69},  {28, 546, 95, 577, 9, 15, 568, 577, 0, 80},
    {29, 547, 52, 579, 4, 38, 569, 578, 1, 91},  {30, 548, 89, 578, 11, 61, 570, 579, 2, 12},
    {31, 549, 46, 577, 6, 84, 565, 577, 3, 23},  {32, 550, 83, 579, 1, 22, 566, 578, 4, 34},
    {33, 551, 40, 578, 8, 45, 567, 579, 0, 45},  {34, 552, 77, 577, 3, 68, 568, 577, 1, 56},
    {0, 518, 34, 579, 10, 91, 569, 578, 2, 67},
};

namespace {

// Label k heads column k + 1 of a statistics row, because column 0 is the index of the country's
// name. The length must match the count set in ShowTerritoryStats.
constexpr int32_t kFirstLabels[7] = {506, 507, 508, 509, 510, 511, 512};
constexpr int32_t kSecondLabels[9] = {506, 513, 508, 509, 514, 515, 511, 516, 517};
constexpr int32_t kCountryNameText = 518;
constexpr int32_t kEconomyText = 553;
// The number of texts that an index may reach: 553 to 564. Texts 565 to 570 appear in the second
// faction's table as direct text numbers instead.
constexpr int32_t kEconomyTexts = 12;
constexpr int32_t kMilitaryText = 571;
constexpr int32_t kMilitaryTexts = 5;
constexpr uint8_t kMapColours[16] = {0, 1, 66, 3, 67, 5, 68, 7, 68, 9, 10, 1, 12, 13, 65, 15};
constexpr uint8_t kIdentityColours[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr uint8_t kPanelColour = 12;
// 256 colours of three bytes.
constexpr int32_t kMapPaletteBytes = 768;

// Turns a table index into a text number, or 0 when it is out of range. Economy index 11 gives 553
// + 11 = 564, while 12 gives 0.
int32_t TableText(int32_t first, int32_t count, int32_t index) {
    return index >= 0 && index < count ? first + index : 0;
}

// The samples of the screen, from the archives.
struct TerritorySounds {
    // These initialisers run when a TerritorySounds is constructed, so the samples are looked up
    // anew on each run of the screen. The struct only points at them and releases nothing.
    const void* appear = RetrieveMixData("APPEAR1.AUD");
    const void* whoosh = RetrieveMixData("SFX4.AUD");
    const void* text = RetrieveMixData("TEXT2.AUD");
    const void* target1 = RetrieveMixData("TARGET1.AUD");
    const void* target2 = RetrieveMixData("TARGET2.AUD");
    const void* new_target = RetrieveMixData("NEWTARG1.AUD");
    const void* beepy2 = RetrieveMixData("BEEPY2.AUD");
    const void* beepy3 = RetrieveMixData("BEEPY3.AUD");
    const void* beepy6 = RetrieveMixData("BEEPY6.AUD");
    const void* world = RetrieveMixData("WORLD2.AUD");
    const void* country = RetrieveMixData("COUNTRY1.AUD");
    const void* scold = RetrieveMixData("SCOLD1.AUD");
};

// Starts the typing and returns at once; the letters appear during later animated pauses. The new
// object is handed over to the animation list, which the screen empties with
// DeleteScreenAnimations at its end.
void Type(int32_t text, int32_t x, int32_t y) {
    StartScreenAnimation(new TypewriterAnimation(text, x, y, kMapColours));
}

// As Type, but for a string in memory, which has to outlive the animation.
void TypeString(const char* text, int32_t x, int32_t y) {
    StartScreenAnimation(new TypewriterAnimation(text, x, y, kMapColours));
}

// Copies the whole page in one go, so a picture can be composed unseen first.
void ShowHiddenPage() {
    ViewBlit(HiddenPage, VisiblePage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
}

// Starts at frame 1 because the callers have already shown frame 0 by way of the hidden page.
void DrawFramesOnScreen(AnimFile* anim, int32_t ticks) {
    for (int32_t frame = 1; frame < AnimFrameCount(anim); ++frame) {
        AnimFrameToView(anim, VisiblePage, frame, 0, 0);
        AnimatedPause(ticks);
    }
}

// The page is cleared first so that nothing of the previous picture remains where the frame
// doesn't draw.
void FirstFrameToHiddenPage(AnimFile* anim, int32_t frame) {
    ViewClear(HiddenPage, 0);
    AnimFrameToView(anim, HiddenPage, frame, 0, 0);
}

bool LoadPaletteFile(const char* name, uint8_t* palette) {
    GameFile file(name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return false;
    const int32_t read = file.Read(palette, kMapPaletteBytes);
    file.Close();
    // A short file counts as a failure, although the bytes that were read are already in the
    // caller's buffer.
    return read == kMapPaletteBytes;
}

void LoadClickMap(const char* name) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    // Cleared before the lookup, so a missing picture leaves colour 0 all over the page, which
    // matches no choice.
    ViewClear(HiddenPage, 0);
    if (!LocateMixEntry(name, &data, nullptr, nullptr, &size) || data == nullptr) return;
    CpsLoadFromMemory(data, static_cast<size_t>(size), HiddenPage.Offset(),
                      static_cast<size_t>(kScreenPixelWidth) * kScreenPixelHeight, nullptr);
}

// The wait for the click on a country; the chosen choice's index and the pixel it was chosen by.
int32_t WaitForChoice(const TerritoryDirection& direction, const TerritorySounds& sounds, uint8_t* palette,
                      uint8_t* pixel_chosen) {
    // A closed window takes the first choice, so that the program can end.
    while (!QuitRequested) {
        // Besides moving the colours, this waits one tick per turn, which paces the loop and lets
        // texts 504 and 505 finish typing.
        RotateMapColors(1, palette);
        if (KeyPeek() == 0) continue;
        const uint16_t key = KeyGet();
        // The high byte of the key code is ignored in the comparison; keys other than the left
        // button are taken from the queue and dropped.
        if ((key & 0xFF) != kKeyLeftButton) continue;
        // Reads the click map on the hidden page at the click's position, not the picture the
        // player sees.
        const uint8_t pixel = ViewReadPixel(HiddenPage, MouseClickX, MouseClickY);
        int32_t misses = 0;
        const int32_t choice = TerritoryChoiceAt(direction, pixel, &misses);
        // One refusal sound for each choice tried in vain. In row 3, direction 0, pixel 131 fails
        // against 129 and 130, so the sound is played twice before choice 2 is accepted; a pixel
        // outside all three plays it three times and the wait goes on.
        for (int32_t i = 0; i < misses; ++i) PlayScreenSample(sounds.scold, 90);
        if (choice >= 0) {
            PlayScreenSample(sounds.world, 90);
            *pixel_chosen = pixel;
            return choice;
        }
    }
    *pixel_chosen = static_cast<uint8_t>(direction.choice[0].click_value);
    // On a quit the first choice's own click value has been stored as the pixel, so the caller can
    // go on as after a real click.
    return 0;
}

// Steps 7 and 8: a title typed, then the zoom frame dissolved in over the map with the V wipe.
void ZoomStage(AnimFile* zoom, int32_t frame, int32_t text, int32_t tx, int32_t text_y, int32_t strip_y,
               const TerritorySounds& sounds, uint8_t* strip, int32_t first_pause, bool final_stage) {
    // Keeps a 120 by 8 strip of the hidden page before the zoom frame is drawn over it, and puts
    // it back after the dissolve. The hidden page then holds the new frame except for that strip.
    // The buffer must have room for 960 bytes.
    ViewToBuffer(HiddenPage, tx, strip_y, 120, 8, strip, 120 * 8);
    PlayScreenSample(sounds.text, 90);
    Type(text, tx, text_y);
    AnimatedPause(first_pause);
    PlayScreenSample(sounds.country, 90);
    // The frame has to be complete on the hidden page before the dissolve, which takes its pixels
    // from there.
    AnimFrameToView(zoom, HiddenPage, frame, 0, 0);
    PixelDissolve(0, 0, kScreenPixelWidth, kScreenPixelHeight, HiddenPage, VisiblePage, 1, DissolveWipe::kV);
    BufferToView(tx, strip_y, 120, 8, strip, HiddenPage);
    if (!final_stage) AnimatedPause(85);
}

}  // namespace

const TerritoryChoiceRow* TerritoryRowFor(int32_t scenario, int32_t side) {
    // Scenario 3 of the second side maps to row 17.
    const int32_t index = scenario + (side == 1 ? 14 : 0);
    if (scenario < 1 || index < 1 || index >= kTerritoryRowCount) return nullptr;
    // The two sides share one table, so the bounds check alone isn't enough: scenario 15 of the
    // first side would land on row 15, the second side's first.
    if (side == 0 && scenario > 14) return nullptr;
    if (side == 1 && scenario > 12) return nullptr;
    return &kTerritoryRows[index];
}

// Tries the choices in order and returns the first match. `misses` may be null; without a match it
// receives the number of choices tried.
int32_t TerritoryChoiceAt(const TerritoryDirection& direction, uint8_t pixel, int32_t* misses) {
    int32_t tried = 0;
    for (int32_t i = 0; i < direction.choices && i < 3; ++i) {
        const int32_t value = direction.choice[i].click_value;
        // Click value 160 also accepts pixels 128 and 129, so a click on any of these three
        // countries selects the choice in row 22. The caller keeps the raw pixel, and the
        // statistics therefore follow the country actually clicked.
        const int32_t seen = value == 160 && (pixel == 128 || pixel == 129) ? 160 : pixel;
        if (value != 0 && seen == value) {
            if (misses != nullptr) *misses = tried;
            return i;
        }
        ++tried;
    }
    if (misses != nullptr) *misses = tried;
    return -1;
}

// Row 16 is the fallback, so numbers after 14 skip over it: 14 gives row 15, 15 gives row 17 and
// 20 gives row 22. From 21 on, country + 2 would pass the table's end and row 16 is returned, as
// it is for 32, which comes from click value 160. Negative numbers give row 1.
int32_t SecondFactionStatRow(int32_t country) {
    if (country < 0) return 1;
    if (country <= 14) return country + 1;
    if (country <= 30) return country + 2 < kSecondStatRows ? country + 2 : 16;
    return 16;
}

int32_t StatLevelText(int32_t percentage) {
    if (percentage < 30) return 577;
    if (percentage < 70) return 578;
    return 579;
}

void RotateMapColors(int32_t ticks, uint8_t* palette) {
    // Kept between calls, so the rhythm of one step in four ticks carries on across separate
    // calls. It doesn't advance while the palette is null.
    static int32_t calls = 0;
    for (int32_t t = 0; t < ticks; ++t) {
        if (palette != nullptr && (calls++ & 3) == 0) {
            uint8_t first[3];
            // Colour 249 is saved because the move overwrites it. Colours 250 to 254 then shift
            // down to 249 to 253, with memmove because the ranges overlap, and the saved one goes
            // into 254. The caller's palette itself changes, so the next step continues from
            // there; six steps, or 24 ticks, bring back the starting order.
            std::memcpy(first, palette + 249 * 3, 3);
            std::memmove(palette + 249 * 3, palette + 250 * 3, 5 * 3);
            std::memcpy(palette + 254 * 3, first, 3);
            SetDisplayPalette(palette);
        }
        // Runs with a null palette too, so the function still serves as a pause.
        AnimatedPause(1);
    }
}

void ShowTerritoryStats(int32_t country, int32_t x, int32_t y) {
    const uint8_t* const previous_font = FontSelect(GameFonts.score);
    // Places the box in the opposite half of the screen on both axes. A country at (80, 142) gets
    // its box at (136, 8), one at (214, 70) at (8, 104).
    const int32_t bx = x <= 128 ? 136 : 8;
    const int32_t by = y <= 100 ? 104 : 8;
    const int32_t side = PlayerHouse != nullptr && PlayerHouse->Id() == HouseId::kBadGuy ? 1 : 0;
    // The typed values must stay valid until their animations end.
    static char values[9][24];
    const int32_t* row = nullptr;
    int32_t count = 0;
    const int32_t* labels = nullptr;
    if (side == 0) {
        // A country outside the table falls back to row 0.
        row = kFirstFactionStats[country >= 0 && country < kFirstStatRows ? country : 0];
        count = 7;
        labels = kFirstLabels;
    } else {
        row = kSecondFactionStats[SecondFactionStatRow(country)];
        count = 9;
        labels = kSecondLabels;
    }
    // Column 0 counts from text 518: 13 gives text 531. The same text number stands in column 1,
    // so the name appears as the heading and again beside the first label.
    const char* const name = GameText(kCountryNameText + row[0]);
    TypeString(name, bx, by);
    // Three ticks per letter hold back the first line while the heading is typed; a name of ten
    // letters waits 30 ticks.
    AnimatedPause(3 * static_cast<int32_t>(std::strlen(name)));
    for (int32_t k = 0; k < count; ++k) {
        // Lines are 8 pixels apart. With the lower box (by 104) the ninth line falls at 104 + 16 +
        // 64 = 184, just above text 576 at 193.
        const int32_t line = by + 16 + 8 * k;
        const int32_t value = row[k + 1];
        // The column of the value in its row, which decides how the number is read: as a text
        // number, a table index or a percentage.
        const int32_t n = k + 1;
        const char* text = "";
        if (side == 0) {
            if (n == 4) {
                text = GameText(TableText(kEconomyText, kEconomyTexts, value));
            } else if (n == 7) {
                text = GameText(TableText(kMilitaryText, kMilitaryTexts, value));
            } else {
                text = GameText(value);
            }
            // Each line has its own slot because several typing animations can be running
            // together. Texts longer than 23 characters are cut.
            std::snprintf(values[k], sizeof values[k], "%s", text);
        } else if (n == 2 || n == 9) {
            std::snprintf(values[k], sizeof values[k], "%d%%", value);
        } else if (n == 5) {
            // The one number gives both the word and the figure: 56 shows text 578 followed by
            // 56%.
            std::snprintf(values[k], sizeof values[k], "%s %d%%", GameText(StatLevelText(value)), value);
        } else if (n == 4) {
            std::snprintf(values[k], sizeof values[k], "%s",
                          GameText(TableText(kEconomyText, kEconomyTexts, value)));
        } else if (n == 8) {
            std::snprintf(values[k], sizeof values[k], "%s",
                          GameText(TableText(kMilitaryText, kMilitaryTexts, value)));
        } else {
            std::snprintf(values[k], sizeof values[k], "%s", GameText(value));
        }
        const char* const label = GameText(labels[k]);
        Type(labels[k], bx, line);
        AnimatedPause(static_cast<int32_t>(std::strlen(GameText(labels[k] + 3))));
        // The value starts right after its label, at 6 pixels a character: a label of nine
        // characters puts it at bx + 54.
        TypeString(values[k], bx + 6 * static_cast<int32_t>(std::strlen(label)), line);
    }
    Type(576, 109, 193);
    while (AnyScreenAnimationRunning() && !QuitRequested) AnimatedPause(1);
    // Emptied only after the typing has ended, so a key pressed meanwhile doesn't close the box
    // unread.
    KeyQueueClear();
    while (KeyPeek() == 0 && !ScoreSkipRequested && !QuitRequested) AnimatedPause(1);
    // KeyPeek leaves the key in the queue, so the one that ended the wait is removed here.
    KeyQueueClear();
    FontSelect(previous_font);
}

// The early returns all come before the font, palette, music or drawing surface is touched, so
// nothing needs restoring on those paths.
void TerritorySelectScreen() {
    const int32_t side = PlayerHouse != nullptr && PlayerHouse->Id() == HouseId::kBadGuy ? 1 : 0;
    const int32_t scenario = static_cast<int32_t>(ScenarioNumber);
    // After the campaign's last scenario (15 or 13) there is no next territory to choose.
    if (scenario >= CampaignLastScenario(side)) return;
    const TerritoryChoiceRow* const row = TerritoryRowFor(scenario, side);
    if (row == nullptr) return;
    // A direction other than 1 counts as 0, including the -1 that a table value of 255 leaves
    // behind.
    const int32_t d = ScenarioDirection == 1 ? 1 : 0;
    const TerritoryDirection& direction = row->direction[d];
    if (direction.choices <= 0) return;
    const bool final = scenario == TerritoryFinalScenario(side);

    // 2. Preparation.
    static uint8_t strip[120 * 8];
    // One palette per animation, filled as the files are opened and shown only when each
    // animation's turn comes. The globe uses the shared PicturePalette instead.
    std::vector<uint8_t> palette_a(kMapPaletteBytes), palette_b(kMapPaletteBytes),
        screen_palette(kMapPaletteBytes);
    KeyQueueClear();
    const uint8_t* const previous_font = FontSelect(GameFonts.score);
    SetFontColorMap(kIdentityColours, 0, 15);
    if (BlackPalette != nullptr) SetDisplayPalette(BlackPalette);
    TheThemePlayer.QueueTheme(GameBuild::AtLeast(GameVersion::V120) ? 35 : 27);
    PixelView* const previous_surface = SelectDrawSurface(&VisiblePage);
    AnimFile* const grey = AnimFileOpen("GREYERTH.ZVA", nullptr, 0, 0, screen_palette.data());
    AnimFile* const colour = AnimFileOpen("E-BWTOCL.ZVA", nullptr, 0, 0, palette_a.data());
    AnimFile* const globe =
        AnimFileOpen(side == 0 ? "EARTH_E.ZVA" : "EARTH_A.ZVA", nullptr, 0, 0, PicturePalette);
    const char* const zoom_name =
        side == 0 ? (final ? "BOSNIA.ZVA" : "EUROPE.ZVA") : (final ? "S_AFRICA.ZVA" : "AFRICA.ZVA");
    AnimFile* const zoom = AnimFileOpen(zoom_name, nullptr, 0, 0, palette_b.data());
    const TerritorySounds sounds;

    // 3. The grey earth.
    FirstFrameToHiddenPage(grey, 0);
    PlayScreenSample(sounds.appear, 110);
    PixelDissolve(0, 0, kScreenPixelWidth, kScreenPixelHeight, HiddenPage, VisiblePage, 0,
                  DissolveWipe::kNone);
    ViewWritePixel(VisiblePage, 237, 92, 0);
    ViewWritePixel(VisiblePage, 237, 93, 0);
    // With the black palette set earlier, the dissolve happens unseen and this fade brings the
    // picture up.
    FadeToPalette(screen_palette.data(), 15, BackgroundCallback);
    DrawFramesOnScreen(grey, 4);
    AnimFileClose(grey);
    AnimatedPause(4);

    // 4. The colour change.
    FirstFrameToHiddenPage(colour, 0);
    // The palette changes during a retrace, so that no half-changed picture is seen.
    WaitVerticalRetrace(RetraceSense);
    SetDisplayPalette(palette_a.data());
    ShowHiddenPage();
    AnimatedPause(4);
    DrawFramesOnScreen(colour, 4);
    AnimFileClose(colour);

    // 5. The globe, once the result's words have ended.
    FirstFrameToHiddenPage(globe, 1);
    ShowHiddenPage();
    StopSpeech();
    while (SpeechPlaying()) {
        BackgroundCallback();
        // Without the timer system the wait is given up rather than risk looping on.
        if (!TimerSystemInstalled()) break;
        platform::IdleWait();
    }
    ShowHiddenPage();
    if (PicturePalette != nullptr) SetDisplayPalette(PicturePalette);
    PlayScreenSample(sounds.whoosh, 130);
    PlayScreenSample(sounds.text, 90);
    // The sounds are tied to frame numbers, so a change to the animation's frames means moving
    // these cues as well.
    for (int32_t frame = 1; frame < AnimFrameCount(globe); ++frame) {
        switch (frame) {
            case 16:
            case 33:
            case 44:
            case 70:
            case 73: PlayScreenSample(sounds.text, 90); break;
            case 21:
            case 27: PlayScreenSample(sounds.target1, 90); break;
            case 45:
            case 47:
            case 49: PlayScreenSample(sounds.beepy6, 90); break;
            case 51: PlayScreenSample(sounds.world, 90); break;
            case 72: PlayScreenSample(sounds.beepy2, 90); break;
            case 74: PlayScreenSample(sounds.target2, 110); break;
            default: break;
        }
        // Frame 70 plays two samples, and the switch has already played the other one.
        if (frame == 70) PlayScreenSample(sounds.beepy2, 90);
        AnimFrameToView(globe, VisiblePage, frame, 0, 0);
        AnimatedPause(3);
    }
    AnimFileClose(globe);
    KeyQueueClear();

    // 6. The map.
    FirstFrameToHiddenPage(zoom, 0);
    ShowHiddenPage();
    SetDisplayPalette(palette_b.data());
    // A copy of the plain map from frame 0. The hidden page is later overwritten by zoom frames
    // and the click map, and step 14 needs the map back as the ground for the chosen country.
    std::vector<uint8_t> kept(static_cast<size_t>(kScreenPixelWidth) * kScreenPixelHeight);
    ViewToBuffer(HiddenPage, 0, 0, kScreenPixelWidth, kScreenPixelHeight, kept.data(),
                 static_cast<uint32_t>(kept.size()));
    // Frame 0 is already on the screen, so a row starting there needs no second drawing.
    if (direction.zoom_frame_a != 0) {
        AnimFrameToView(zoom, HiddenPage, direction.zoom_frame_a, 0, 0);
        ShowHiddenPage();
    }
    AnimatedPause(45);

    // 7 and 8. The titles and the zoom.
    const int32_t tx = side == 1 ? 204 : 0;
    // The stages use the two frames after zoom_frame_a. Scenario 2 shows frame 16 as its map, 17
    // and 18 as stages, and starts the target at 19. The target's start is a separate field
    // because it doesn't always follow directly: scenario 6 in direction 0 has 80 and 86.
    ZoomStage(zoom, direction.zoom_frame_a + 1, side == 0 ? 500 : 501, tx, 2, 1, sounds, strip, 60, false);
    ViewFillBox(VisiblePage, tx, 0, tx + 96, 8, kPanelColour);
    ViewToBuffer(HiddenPage, tx, 1, 120, 8, strip, sizeof strip);
    // The close-up has a single zoom stage.
    if (!final) {
        ZoomStage(zoom, direction.zoom_frame_a + 2, side == 0 ? 501 : 500, side == 0 ? 0 : tx, 12, 11, sounds,
                  strip, 65, final);
        ViewFillBox(VisiblePage, tx, 12, tx + 96, 20, kPanelColour);
    }

    // 9. The link texts.
    PlayScreenSample(sounds.text, 90);
    Type(502, 0, 160);
    AnimatedPause(20);
    Type(503, 0, 170);
    AnimatedPause(50);
    if (final) {
        ViewFillBox(HiddenPage, 0, 160, 120, 176, 0);
        PixelDissolve(0, 0, kScreenPixelWidth, kScreenPixelHeight, HiddenPage, VisiblePage, 0,
                      DissolveWipe::kNone);
    }

    // 10. The target.
    const int32_t steps = final ? AnimFrameCount(zoom) - 4 : 13;
    int32_t alternations = 0;
    for (int32_t s = 0; s < steps; ++s) {
        if (s == 0 || s == 2) PlayScreenSample(sounds.beepy3, 90);
        if (s == 6) PlayScreenSample(sounds.new_target, 90);
        AnimFrameToView(zoom, VisiblePage, direction.zoom_frame_b + s, 0, 0);
        AnimatedPause(6);
        // Jumps back four times, so steps 3 and 4 are shown five times in all before step 5. Step
        // 2 isn't repeated, and so neither is its sound.
        if (!final && s == 4 && alternations < 4) {
            ++alternations;
            s = 2;  // back to step 3 after the loop's increment
        }
    }
    PlayScreenSample(sounds.beepy6, 90);
    if (!final) {
        ViewFillBox(HiddenPage, 0, 160, 120, 176, 0);
        ViewFillBox(VisiblePage, 0, 160, 120, 176, 0);
    }

    // 11. The click map, never shown.
    const char* const click_name =
        side == 0 ? (final ? "CLICK_EB.CPS" : "CLICK_E.CPS") : (final ? "CLICK_SA.CPS" : "CLICK_A.CPS");
    // From here until step 14 the hidden page must not be copied to the screen or drawn on,
    // because clicks are looked up in it.
    LoadClickMap(click_name);
    const int32_t px = side == 1 && final ? 200 : 0;
    PlayScreenSample(sounds.text, 90);
    Type(504, px, 160);
    // Used as a pause that also keeps the map's colours moving: 16 ticks make four colour steps
    // while text 504 is typed.
    RotateMapColors(16, palette_b.data());
    Type(505, px, 170);
    RotateMapColors(24, palette_b.data());
    MouseShow();
    // Drops clicks made before the map was ready, which would otherwise be taken as a choice.
    KeyQueueClear();

    // 12 and 13. The choice.
    uint8_t pixel = 0;
    const int32_t choice = WaitForChoice(direction, sounds, palette_b.data(), &pixel);
    // The cast turns 255 into -1. The direction stored next is read again when this screen runs
    // after the following mission.
    ScenarioVariant = static_cast<int8_t>(direction.choice[choice].next_variant);
    ScenarioDirection = static_cast<int8_t>(direction.choice[choice].next_direction);

    // 14. The chosen country and its statistics.
    std::vector<uint8_t> dark(kMapPaletteBytes);
    if (!final) {
        AnimFileClose(zoom);
        const uint8_t* const countries = RetrieveMixData(side == 0 ? "COUNTRYE.SHP" : "COUNTRYA.SHP");
        MouseHide();
        ViewFillBox(VisiblePage, px, 160, px + 102, 178, kPanelColour);
        // Replaces the click map with the plain map before the hidden page is shown again.
        BufferToView(0, 0, kScreenPixelWidth, kScreenPixelHeight, kept.data(), HiddenPage);
        const int32_t frame = direction.choice[choice].country_frame;
        // Second-side frames follow the first side's 18: frame 4 of side 1 is index 22, at (62,
        // 46).
        const int32_t index = frame + kCountryFramesPerSide * side;
        const int32_t cx = index >= 0 && index < 2 * kCountryFramesPerSide ? kCountryX[index] : 0;
        const int32_t cy = index >= 0 && index < 2 * kCountryFramesPerSide ? kCountryY[index] : 0;
        // Shapes go to the selected surface, so the hidden page is selected for this one drawing
        // and the country appears together with the map.
        PixelView* const surface = SelectDrawSurface(&HiddenPage);
        DrawShapeFrame(countries, frame, cx, cy, 0, 0x30, nullptr, nullptr);
        RestoreDrawSurface(surface);
        ShowHiddenPage();
        if (LoadPaletteFile("DARK_E.PAL", dark.data())) FadeToPalette(dark.data(), 15, BackgroundCallback);
        // Masking off the top bit turns the click value into a country number: pixel 136 gives 8.
        ShowTerritoryStats(pixel & 0x7F, cx, cy);
    } else {
        if (LoadPaletteFile(side == 0 ? "DARK_B.PAL" : "DARK_SA.PAL", dark.data()))
            SetDisplayPalette(dark.data());
        MouseHide();
        ViewFillBox(VisiblePage, px, 160, px + 102, 199, kPanelColour);
        // The last frame, which the target loop left out. The frame count is needed here, so the
        // file is closed afterwards.
        AnimFrameToView(zoom, VisiblePage, AnimFrameCount(zoom) - 1, 0, 0);
        SetDisplayPalette(dark.data());
        AnimFileClose(zoom);
        // Brings the hidden page in line with the screen, replacing the click map.
        ViewBlit(VisiblePage, HiddenPage, 0, 0, 0, 0, kScreenPixelWidth, kScreenPixelHeight, 0);
        // The close-up shows a fixed country whichever choice was clicked: row 20 for the first
        // side, row 22 for the second. The passed position puts the box at (8, 104) or (8, 8).
        ShowTerritoryStats(20, 160, side == 0 ? 0 : 160);
    }

    // 15. The end.
    TheThemePlayer.QueueTheme(kNoTheme);
    if (BlackPalette != nullptr) FadeToPalette(BlackPalette, 15, BackgroundCallback);
    // After a quit some texts may still be typing, so the list is emptied before the surface and
    // font they were started with are changed back.
    DeleteScreenAnimations();
    RestoreDrawSurface(previous_surface);
    FontSelect(previous_font);
}
