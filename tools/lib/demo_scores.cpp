#include "tools/lib/demo_scores.h"

#include <algorithm>
#include <string>

#include "interface/multiplayer_score.h"
#include "interface/multiplayer_state.h"
#include "interface/territory_select.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/draw_canvas.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint8_t kPanel = 12;  // the score screens print their numbers on this colour
constexpr uint8_t kSea = 201;
constexpr int kMapFirstShimmer = 249;  // the territory map's coastline colours, rotated while it waits

std::vector<std::vector<uint8_t>> PixelsOf(const std::vector<Canvas>& frames) {
    std::vector<std::vector<uint8_t>> pixels;
    for (const Canvas& frame : frames) pixels.push_back(frame.Pixels());
    return pixels;
}

bool Animation(const uint8_t* palette, const std::vector<Canvas>& frames, DemoBytes& out,
               std::string& error) {
    ZvaSource source;
    source.width = kWidth;
    source.height = kHeight;
    source.frames = PixelsOf(frames);
    source.palette = palette;
    return WriteZva(source, out, error);
}

bool Animation(const DemoContext& context, const std::vector<Canvas>& frames, DemoBytes& out,
               std::string& error) {
    return Animation(context.palette.data(), frames, out, error);
}

bool Shape(const std::vector<Canvas>& frames, DemoBytes& out, std::string& error) {
    out = KeyframeFile(frames);
    return !out.empty() || (error = "no frames of one size", false);
}

struct Box {
    int x, y, w, h;
};

// The score screens' backdrop: the dark panels the numbers, the losses and the hall of fame stand on,
// framed in the ramp's colours, each around what the screen prints there. The first faction's
// bars and its credits stand in panels of their own; the second faction's credits share the panel
// of the scores, and its scenes of the losses stand at the panels' right ends. The top left panel is
// the first faction's emblem; the second faction's is dissolved in over its place.
Canvas ScoreBackdrop(const Ramp& ramp, bool second) {
    Canvas canvas(kWidth, kHeight, ramp.Entry(6));
    const std::vector<Box> first = {{176, 0, 144, 64}, {140, 74, 180, 48},  {140, 124, 180, 40},
                                    {0, 104, 138, 96}, {176, 166, 144, 34}, {0, 0, 128, 96}};
    const std::vector<Box> other = {
        {176, 0, 144, 84}, {140, 86, 180, 37}, {140, 125, 180, 53}, {0, 104, 138, 96}};
    for (const Box& box : second ? other : first)
        canvas.Bevel(box.x, box.y, box.w, box.h, ramp.Entry(1), ramp.Entry(7), kPanel);
    if (!second) {
        // A shield parted by a gold chevron, in a ring.
        canvas.Circle(64, 47, 40, ramps::kWarm.Entry(6), false);
        canvas.Circle(64, 47, 37, ramps::kWarm.Entry(6), false);
        const SubPoint shield[] = {{34 * kSub, 20 * kSub},
                                   {94 * kSub, 20 * kSub},
                                   {94 * kSub, 50 * kSub},
                                   {64 * kSub, 80 * kSub},
                                   {34 * kSub, 50 * kSub}};
        canvas.FillPolygon(shield, ramps::kBlue, 96);
        const SubPoint chevron[] = {{36 * kSub, 52 * kSub}, {64 * kSub, 30 * kSub}, {92 * kSub, 52 * kSub},
                                    {92 * kSub, 62 * kSub}, {64 * kSub, 40 * kSub}, {36 * kSub, 62 * kSub}};
        canvas.FillPolygon(chevron, Ramp{5, 1, 1}, 0);
    }
    return canvas;
}

// The backdrop revealed from the top in sweeps, over black.
std::vector<Canvas> Reveal(const Canvas& picture, int steps) {
    std::vector<Canvas> frames;
    frames.emplace_back(kWidth, kHeight, 0);
    for (int s = 1; s <= steps; ++s) {
        Canvas frame(kWidth, kHeight, 0);
        const int rows = kHeight * s / steps;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < kWidth; ++x) frame.Set(x, y, picture.At(x, y));
        frames.push_back(frame);
    }
    return frames;
}

// The multiplayer score screen shows its own palette: the game's, with the entry each player colour's
// glyphs are drawn in (entry 14 of the colour's map) made that colour as the battle shows it, so that a
// row reads in the colour its player played.
DemoPalette MultiplayerScorePalette(const DemoPalette& game) {
    DemoPalette palette = game;
    for (int32_t colour = 0; colour < kPlayerColorCount; ++colour) {
        const size_t ink = MultiplayerScoreColours(colour)[14];
        const size_t shown = PlayerColorSwatch[colour];
        for (size_t k = 0; k < 3; ++k) palette[ink * 3 + k] = game[shown * 3 + k];
    }
    return palette;
}

bool MakeScoreBackground(const DemoContext& context, const std::string& name, DemoBytes& out,
                         std::string& error) {
    Canvas picture =
        ScoreBackdrop(name == "SCRSCN1.ZVA" ? ramps::kRed : ramps::kBrown, name == "SCRSCN1.ZVA");
    if (name == "MLTIPLYR.ZVA") {
        picture = Canvas(kWidth, kHeight, ramps::kBlue.Entry(6));
        picture.Bevel(8, 30, 304, 150, ramps::kBlue.Entry(1), ramps::kBlue.Entry(6), kPanel);
        for (int x : {112, 218}) picture.Line(x, 32, x, 177, ramps::kBlue.Entry(3));
        // The columns' headings, above the first row (41): the names, the rounds won and each of
        // the last three rounds' kills.
        DrawLetters(picture, context.smallLetters, "PLAYER", 15, 33, colours::kWhite);
        DrawLetters(picture, context.smallLetters, "WINS", 118, 33, colours::kWhite);
        DrawLetters(picture, context.smallLetters, "KILLS BY ROUND", 225, 33, colours::kWhite);
        return Animation(MultiplayerScorePalette(context.palette).data(), Reveal(picture, 6), out, error);
    }
    return Animation(context, Reveal(picture, 6), out, error);
}

// A clock face with one hand going round. Each frame paints the whole face, so that the hand of the
// frame before does not stay; the face keeps to the right of its frame, clear of the heading that
// ends just left of it.
bool MakeTime(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 30; ++f) {
        Canvas frame(16, 16, 0);
        frame.Circle(10, 7, 5, kPanel, true);
        frame.Circle(10, 7, 5, 15, false);
        const int angle = f * 256 / 30;
        frame.Line(10, 7, 10 + SinTurn(angle) * 4 / 4096, 7 - SinTurn(angle + 64) * 4 / 4096, 5);
        frames.push_back(frame);
    }
    return Shape(frames, out, error);
}

// A light running along a bar.
bool MakeShimmerBar(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const int width = name == "HISCORE1.SHP" ? 130 : 124;
    std::vector<Canvas> frames;
    for (int f = 0; f < 10; ++f) {
        Canvas frame(width, 4, 0);
        frame.FillRect(0, 1, width, 2, 97);
        frame.FillRect(f * width / 10, 0, width / 10, 4, 15);
        frames.push_back(frame);
    }
    return Shape(frames, out, error);
}

// A coin that spins.
bool MakeCredits(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 32; ++f) {
        Canvas frame(24, 16, 0);
        const int half = std::max(1, std::abs(SinTurn(f * 8 + 64)) * 10 / 4096);
        frame.FillRect(12 - half, 2, 2 * half, 12, 5);
        frame.Frame(12 - half, 2, 2 * half, 12, 24);
        frames.push_back(frame);
    }
    return Shape(frames, out, error);
}

// Frame i is a bar i pixels long in the ramp (frame 0 the empty trough).
bool MakeBar(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const Ramp ramp = name == "BAR3RED.SHP" ? ramps::kRed : Ramp{24, 8, 1};
    std::vector<Canvas> frames;
    for (int i = 0; i <= 120; ++i) {
        Canvas frame(125, 9, 0);
        frame.Frame(0, 0, 125, 9, 13);
        for (int y = 1; y < 8; ++y) {
            for (int x = 1; x <= std::min(i, 123); ++x)
                frame.Set(x, y, ramp.Entry(y < 3 ? 0 : y < 6 ? 2 : 4));
        }
        frames.push_back(frame);
    }
    return Shape(frames, out, error);
}

// The second faction's emblem: a red star in a ring.
bool MakeLogos(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    std::vector<Canvas> frames(2, Canvas(128, 104, 0));
    Canvas& logo = frames[1];
    logo.FillRect(0, 0, 128, 104, kPanel);
    // The ring keeps clear of the shimmering bar that runs at y 97 below it.
    logo.Circle(64, 48, 42, 122, false);
    logo.Circle(64, 48, 38, 122, false);
    std::vector<SubPoint> star;
    for (int k = 0; k < 10; ++k) {
        const int radius = (k & 1) ? 14 : 36;
        const int angle = k * 256 / 10;
        star.push_back({(64 * 16) + SinTurn(angle) * radius * 16 / 4096,
                        (48 * 16) - SinTurn(angle + 64) * radius * 16 / 4096});
    }
    logo.FillPolygon(star, ramps::kRed, 40);
    return Shape(frames, out, error);
}

// ---- The territory screen ----

bool SecondFaction(const std::string& name) {
    return name.find("_A") != std::string::npos || name.find("_SA") != std::string::npos ||
           name == "AFRICA.ZVA" || name == "S_AFRICA.ZVA" || name == "COUNTRYA.SHP";
}

bool CloseUp(const std::string& name) {
    return name == "BOSNIA.ZVA" || name == "S_AFRICA.ZVA" || name == "CLICK_EB.CPS" || name == "CLICK_SA.CPS";
}

int MapOf(const std::string& name) { return TerritoryMapOf(SecondFaction(name) ? 1 : 0, CloseUp(name)); }

// The land lies between these rows, under the titles and above the prompts.
constexpr int kLandTop = 26;
constexpr int kLandBottom = 156;

uint32_t LatticeHash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth noise from -amplitude to amplitude: random values on a lattice of `cell` pixels, blended
// between its corners (x and y not negative).
int Noise(int x, int y, int cell, int amplitude, uint32_t seed) {
    const int cx = x / cell;
    const int cy = y / cell;
    const int fx = x - cx * cell;
    const int fy = y - cy * cell;
    const auto corner = [&](int i, int j) {
        return static_cast<int>(LatticeHash(cx + i, cy + j, seed) %
                                static_cast<uint32_t>(2 * amplitude + 1)) -
               amplitude;
    };
    const int top = corner(0, 0) * (cell - fx) + corner(1, 0) * fx;
    const int bottom = corner(0, 1) * (cell - fx) + corner(1, 1) * fx;
    return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

// The country of every pixel of a map, by click value (0 the sea): the land nearest each site within
// its reach, with borders and coasts bent by noise. A site is always its own country's: the bend is
// far smaller than half the distance between two sites.
std::vector<int32_t> CountryOwners(int map) {
    const int reach = map % 2 == 1 ? 46 : 30;
    const uint32_t seed = static_cast<uint32_t>(map) * 16;
    std::vector<int32_t> owners(static_cast<size_t>(kWidth) * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The land's edges, bent so that no straight coast shows.
            if (y < kLandTop + Noise(x, y, 26, 5, seed + 1) + 5) continue;
            if (y > kLandBottom - Noise(x, y, 26, 3, seed + 2) - 3) continue;
            if (x < 10 + Noise(x, y, 26, 4, seed + 3) || x > 310 + Noise(x, y, 26, 4, seed + 4)) continue;
            const int wx = x + Noise(x, y, 20, 5, seed + 5) + Noise(x, y, 6, 2, seed + 6);
            const int wy = y + Noise(x, y, 20, 5, seed + 7) + Noise(x, y, 6, 2, seed + 8);
            int32_t best = 0;
            int best_distance = 0;
            int best_reach = 0;
            for (const TerritorySite& site : kTerritorySites[map]) {
                if (site.click_value == 0) continue;
                const int distance = (wx - site.x) * (wx - site.x) + (wy - site.y) * (wy - site.y);
                if (best == 0 || distance < best_distance) {
                    best = site.click_value;
                    best_distance = distance;
                    // Countries reach out unequally, so that bays and capes form between them.
                    best_reach = static_cast<int>(LatticeHash(site.x, site.y, seed + 10) % 11) - 5;
                }
            }
            const int coast = reach + best_reach + Noise(x, y, 14, 6, seed + 9);
            if (best != 0 && best_distance <= coast * coast)
                owners[static_cast<size_t>(y * kWidth + x)] = best;
        }
    }
    return owners;
}

int32_t OwnerAt(const std::vector<int32_t>& owners, int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
    return owners[static_cast<size_t>(y * kWidth + x)];
}

// A land pixel on its country's edge: beside the sea or beside another country.
bool OnEdge(const std::vector<int32_t>& owners, int x, int y) {
    const int32_t own = OwnerAt(owners, x, y);
    return own != 0 && (OwnerAt(owners, x + 1, y) != own || OwnerAt(owners, x, y + 1) != own ||
                        OwnerAt(owners, x - 1, y) != own || OwnerAt(owners, x, y - 1) != own);
}

// Each country's fixed colour, so that no two neighbours share one.
std::vector<std::pair<int32_t, uint8_t>> CountryColours(const std::vector<int32_t>& owners,
                                                        const Ramp& land) {
    std::vector<std::pair<int32_t, int32_t>> touching;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int32_t own = OwnerAt(owners, x, y);
            for (const int32_t other : {OwnerAt(owners, x + 2, y), OwnerAt(owners, x, y + 2)}) {
                if (own != 0 && other != 0 && other != own) touching.emplace_back(own, other);
            }
        }
    }
    const uint8_t choices[] = {land.Entry(1), land.Entry(3), land.Entry(5), land.Entry(2), land.Entry(4)};
    std::vector<std::pair<int32_t, uint8_t>> colours;
    const auto colour_of = [&](int32_t value) -> int {
        for (const auto& [v, c] : colours)
            if (v == value) return c;
        return -1;
    };
    for (int32_t value = kClickValueFirst; value <= 160; ++value) {
        if (std::find(owners.begin(), owners.end(), value) == owners.end()) continue;
        uint8_t chosen = choices[0];
        for (const uint8_t candidate : choices) {
            const bool taken = std::any_of(touching.begin(), touching.end(), [&](const auto& pair) {
                return (pair.first == value && colour_of(pair.second) == candidate) ||
                       (pair.second == value && colour_of(pair.first) == candidate);
            });
            if (!taken) {
                chosen = candidate;
                break;
            }
        }
        colours.emplace_back(value, chosen);
    }
    return colours;
}

// The map of countries: sea with shallows along the coasts, every country in its fixed colour with a
// dark border, a band under the titles. The countries for which `lit` holds are filled with the
// colours 249 to 254 in diagonal bands, which run while the screen turns those colours.
template <typename Lit>
Canvas MapPicture(int map, const std::vector<int32_t>& owners, Lit lit) {
    const bool second = map >= 2;
    const Ramp land = second ? ramps::kSand : ramps::kGrass;
    const auto colours = CountryColours(owners, land);
    Canvas picture(kWidth, kHeight, kSea);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int32_t own = OwnerAt(owners, x, y);
            if (own == 0) {
                bool shallow = false;
                for (int dy = -2; dy <= 2 && !shallow; ++dy)
                    for (int dx = -2; dx <= 2 && !shallow; ++dx)
                        shallow = OwnerAt(owners, x + dx, y + dy) != 0;
                if (shallow) picture.Set(x, y, ramps::kBlue.Entry(0));
                continue;
            }
            if (OnEdge(owners, x, y)) {
                picture.Set(x, y, land.Entry(7));
            } else if (lit(own)) {
                picture.Set(x, y, static_cast<uint8_t>(kMapFirstShimmer + ((x + y) / 3) % 6));
            } else {
                for (const auto& [value, colour] : colours)
                    if (value == own) picture.Set(x, y, colour);
            }
        }
    }
    // A dark band across the top, which the screen's titles are typed on and erased from.
    picture.FillRect(0, 0, kWidth, 22, kPanel);
    return picture;
}

// The target marker: a square with a cross through it.
void DrawTarget(Canvas& frame, int x, int y) {
    frame.Frame(x - 6, y - 6, 13, 13, 15);
    frame.Line(x - 9, y, x + 9, y, 15);
    frame.Line(x, y - 9, x, y + 9, 15);
}

// What a frame of the zoom shows at the target stage of a row: the countries its choices take lit, and
// the marker on its way to the first choice's site, which it reaches at the stage's last step.
struct TargetStage {
    const TerritoryDirection* direction = nullptr;
    int step = 0;
    int steps = 1;
};

// The stages of the zoom's frames. The map's rows show their target stage from zoom frame B on, 13
// frames (the close-up: from frame B to its end); a frame serves the first row that reaches it, the
// rows' own direction first. A direction with no zoom of its own (frame B 0) takes none.
std::vector<TargetStage> TargetStages(int map, int frame_count) {
    std::vector<TargetStage> stages(static_cast<size_t>(frame_count));
    const int32_t side = map / 2;
    const bool close = map % 2 == 1;
    const int32_t final = TerritoryFinalScenario(side);
    for (int32_t d = 0; d < 2; ++d) {
        for (int32_t scenario = 1; scenario <= final; ++scenario) {
            if ((scenario == final) != close) continue;
            const TerritoryDirection& direction = TerritoryRowFor(scenario, side)->direction[d];
            if (direction.choices <= 0 || direction.zoom_frame_b == 0) continue;
            const int steps = close ? frame_count - direction.zoom_frame_b : 13;
            for (int s = 0; s < steps; ++s) {
                TargetStage& stage = stages[static_cast<size_t>(direction.zoom_frame_b + s)];
                if (stage.direction == nullptr) stage = {&direction, s, close ? steps - 1 : steps};
            }
        }
    }
    return stages;
}

// The zoom: frame 0 the map; the title frames the map alone; the target frames light the countries
// that can be chosen and bring the marker onto the first of them.
bool MakeMapZoom(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    const int map = MapOf(name);
    const int count = CloseUp(name) ? 24 : map >= 2 ? 180 : 230;
    const std::vector<int32_t> owners = CountryOwners(map);
    const Canvas plain = MapPicture(map, owners, [](int32_t) { return false; });
    const std::vector<TargetStage> stages = TargetStages(map, count);
    std::vector<Canvas> frames;
    for (int f = 0; f < count; ++f) {
        const TargetStage& stage = stages[static_cast<size_t>(f)];
        if (stage.direction == nullptr) {
            frames.push_back(plain);
            continue;
        }
        const TerritoryDirection& direction = *stage.direction;
        Canvas frame = MapPicture(map, owners, [&](int32_t value) {
            return TerritoryChoiceAt(direction, static_cast<uint8_t>(value), nullptr) >= 0;
        });
        const TerritoryPoint site = TerritorySiteOf(map, direction.choice[0].click_value);
        const int left = std::max(0, stage.steps - 1 - stage.step);
        const int span = std::max(1, stage.steps - 1);
        DrawTarget(frame, site.x + (site.x < 160 ? 90 : -90) * left / span,
                   site.y + (site.y < 100 ? 40 : -40) * left / span);
        frames.push_back(frame);
    }
    // The zoom's own palette turns the colours 249 to 254 into a bright band of yellows, so that the
    // lit countries shine while the screen turns them.
    DemoPalette palette = context.palette;
    constexpr uint8_t kBand[6][3] = {{63, 63, 40}, {63, 56, 12}, {63, 42, 0},
                                     {52, 26, 0},  {63, 42, 0},  {63, 56, 12}};
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 3; ++c)
            palette[static_cast<size_t>((kMapFirstShimmer + i) * 3 + c)] = kBand[i][c];
    return Animation(palette.data(), frames, out, error);
}
// A globe growing out of the dark, grey or coloured, turning as it grows.
Canvas Globe(int radius, int turn, bool coloured, bool second) {
    Canvas frame(kWidth, kHeight, 0);
    frame.Circle(160, 100, radius, coloured ? kSea : 43, true);
    const Ramp land = second ? ramps::kSand : ramps::kGrass;
    for (int k = 0; k < 4; ++k) {
        const int cx = 160 + SinTurn(turn + k * 64) * radius / 2 / 4096;
        const int cy = 100 + (k - 2) * radius / 4;
        frame.Circle(cx, cy, std::max(1, radius / 5), coloured ? land.Entry(2) : 45, true);
    }
    frame.Circle(160, 100, radius, 15, false);
    return frame;
}

bool MakeGlobe(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    std::vector<Canvas> frames;
    if (name == "GREYERTH.ZVA") {
        for (int f = 0; f < 8; ++f) frames.push_back(Globe(10 + f * 10, f * 8, false, false));
    } else if (name == "E-BWTOCL.ZVA") {
        for (int f = 0; f < 6; ++f) {
            Canvas frame = Globe(80, 64, false, false);
            const Canvas colour = Globe(80, 64, true, false);
            for (int y = 0; y < kHeight * (f + 1) / 6; ++y)
                for (int x = 0; x < kWidth; ++x) frame.Set(x, y, colour.At(x, y));
            frames.push_back(frame);
        }
    } else {
        const bool second = name == "EARTH_A.ZVA";
        for (int f = 0; f < 16; ++f) frames.push_back(Globe(80 + f * 3, 64 + f * 6, true, second));
    }
    return Animation(context, frames, out, error);
}

// The never-shown click map: each country in its click value.
bool MakeClickMap(const DemoContext&, const std::string& name, DemoBytes& out, std::string&) {
    const std::vector<int32_t> owners = CountryOwners(MapOf(name));
    Canvas map(kWidth, kHeight, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) map.Set(x, y, static_cast<uint8_t>(OwnerAt(owners, x, y)));
    out = WriteCps(map.Pixels(), 4, nullptr);
    return true;
}

// The lit countries: frame f is the country (or the countries) of the choices that light frame f,
// filled in bright side colour and edged in white, centred where the screen draws it. Every frame has
// the size of the largest; a frame no choice lights is empty.
bool MakeCountries(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const int32_t side = SecondFaction(name) ? 1 : 0;
    const int map = TerritoryMapOf(side, false);
    const std::vector<int32_t> owners = CountryOwners(map);
    // The click values of each frame, from the rows before the last choice.
    std::vector<std::vector<int32_t>> values(kCountryFramesPerSide);
    for (int32_t scenario = 1; scenario < TerritoryFinalScenario(side); ++scenario) {
        for (const TerritoryDirection& direction : TerritoryRowFor(scenario, side)->direction) {
            for (int32_t i = 0; i < direction.choices && i < 3; ++i) {
                const TerritoryChoice& choice = direction.choice[i];
                if (choice.click_value == 0) continue;
                for (int32_t value = kClickValueFirst; value <= 160; ++value) {
                    if (TerritoryChoiceAt(direction, static_cast<uint8_t>(value), nullptr) == i)
                        values[static_cast<size_t>(choice.country_frame)].push_back(value);
                }
            }
        }
    }
    const auto lights = [&](int f, int32_t own) {
        const auto& list = values[static_cast<size_t>(f)];
        return own != 0 && std::find(list.begin(), list.end(), own) != list.end();
    };
    int half_width = 1, half_height = 1;
    for (int f = 0; f < kCountryFramesPerSide; ++f) {
        const int cx = kCountryX[f + kCountryFramesPerSide * side];
        const int cy = kCountryY[f + kCountryFramesPerSide * side];
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!lights(f, OwnerAt(owners, x, y))) continue;
                half_width = std::max({half_width, cx - x, x - cx + 1});
                half_height = std::max({half_height, cy - y, y - cy + 1});
            }
        }
    }
    std::vector<Canvas> frames;
    for (int f = 0; f < kCountryFramesPerSide; ++f) {
        const int left = kCountryX[f + kCountryFramesPerSide * side] - half_width;
        const int top = kCountryY[f + kCountryFramesPerSide * side] - half_height;
        Canvas frame(2 * half_width, 2 * half_height, 0);
        for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) {
                const int32_t own = OwnerAt(owners, left + x, top + y);
                if (!lights(f, own)) continue;
                const bool edge = !lights(f, OwnerAt(owners, left + x + 1, top + y)) ||
                                  !lights(f, OwnerAt(owners, left + x - 1, top + y)) ||
                                  !lights(f, OwnerAt(owners, left + x, top + y + 1)) ||
                                  !lights(f, OwnerAt(owners, left + x, top + y - 1));
                frame.Set(x, y, edge ? 15 : side == 0 ? 5 : 8);
            }
        }
        frames.push_back(frame);
    }
    return Shape(frames, out, error);
}

// The map darkened behind the statistics box; the interface colours and those of its text stay.
bool MakeDarkPalette(const DemoContext& context, const std::string&, DemoBytes& out, std::string&) {
    out.assign(context.palette.begin(), context.palette.end());
    for (int i = 16; i < 256; ++i) {
        if (i >= 64 && i <= 68) continue;
        for (int c = 0; c < 3; ++c) out[static_cast<size_t>(i * 3 + c)] /= 3;
    }
    return true;
}

}  // namespace

std::vector<DemoMember> ScoreScreenMembers() {
    std::vector<DemoMember> members = {
        {"S-KELIN2.ZVA", MakeScoreBackground},
        {"SCRSCN1.ZVA", MakeScoreBackground},
        {"MLTIPLYR.ZVA", MakeScoreBackground},
        {"TIME.SHP", MakeTime},
        {"HISCORE1.SHP", MakeShimmerBar},
        {"HISCORE2.SHP", MakeShimmerBar},
        {"CREDS.SHP", MakeCredits},
        {"BAR3YLW.SHP", MakeBar},
        {"BAR3RED.SHP", MakeBar},
        {"LOGOS.SHP", MakeLogos},

        {"GREYERTH.ZVA", MakeGlobe},
        {"E-BWTOCL.ZVA", MakeGlobe},
        {"EARTH_E.ZVA", MakeGlobe},
        {"EARTH_A.ZVA", MakeGlobe},
        {"EUROPE.ZVA", MakeMapZoom},
        {"BOSNIA.ZVA", MakeMapZoom},
        {"AFRICA.ZVA", MakeMapZoom},
        {"S_AFRICA.ZVA", MakeMapZoom},
        {"CLICK_E.CPS", MakeClickMap},
        {"CLICK_EB.CPS", MakeClickMap},
        {"CLICK_A.CPS", MakeClickMap},
        {"CLICK_SA.CPS", MakeClickMap},
        {"COUNTRYE.SHP", MakeCountries},
        {"COUNTRYA.SHP", MakeCountries},
        {"DARK_E.PAL", MakeDarkPalette},
        {"DARK_B.PAL", MakeDarkPalette},
        {"DARK_SA.PAL", MakeDarkPalette},
    };
    return members;
}
