/*
 * Draws each demo animation and movie as a list of canvases and hands them to the ZVA or VQA
 * writer with the context's palette. A name picks a scene, and its generator paints each frame
 * afresh from the frame number alone, so nothing is carried from one frame to the next. Missions
 * and flow movies are passed on to their own makers. The lists of names and the two Make functions
 * must agree, since a listed name needs a branch that draws it.
 */
#include "tools/lib/demo_movies.h"

#include <algorithm>
#include <cstdlib>

#include "tools/lib/demo_campaign_maps.h"
#include "tools/lib/demo_finales.h"
#include "tools/lib/draw_canvas.h"
#include "tools/lib/vqa_writer.h"
#include "tools/lib/zva_writer.h"

namespace {

// The floor of the square root; 0 for what is not above 0.
int32_t RootOf(int32_t v) { return v > 0 ? static_cast<int32_t>(IntegerSqrt(static_cast<uint64_t>(v))) : 0; }

// Continents as a smooth pattern of longitude (256ths of a turn) and latitude rows.
bool IsLand(int longitude, int row) {
    // Wraps negative longitudes too, where a single % would leave a negative rest: -3 gives 253.
    // The pattern uses u only in whole multiples, so it meets itself without a seam where 255
    // passes to 0.
    const int u = ((longitude % 256) + 256) % 256;
    const int a = SinTurn(u * 2 + row * 3) + SinTurn(u * 5 - row * 2) / 2 + CosTurn(row * 4) / 3;
    return a > 1800;
}

// A globe of radius r at (cx, cy), turned by `turn`, lit from the north-west; grey when not coloured.
void DrawGlobe(Canvas& canvas, int cx, int cy, int r, int turn, bool coloured, int zoom = 256) {
    for (int y = -r; y <= r; ++y) {
        const int half = RootOf(r * r - y * y);
        for (int x = -half; x <= half; ++x) {
            const int z = RootOf(r * r - x * x - y * y);
            // From edge to edge x covers about half a turn: at zoom 256 with half = 99, x = 99
            // gives 99 * 64 / 100 = 63. A larger zoom narrows the span, to 25 at zoom 640, so the
            // land looks bigger. The + 1 keeps the division defined at the poles, where half is 0.
            const int longitude = turn + x * 64 * 256 / zoom / (half + 1);
            const int row = (y * 64 * 256 / zoom) / (r + 1);
            // Light from the upper left: brightest where the surface faces it.
            const int light = std::clamp(128 + (z * 96 - x * 48 - y * 48) / (r + 1), 0, 255);
            const bool land = IsLand(longitude, row);
            const Ramp ramp = !coloured ? ramps::kGrey : land ? ramps::kGrass : ramps::kBlue;
            canvas.Set(cx + x, cy + y, DitherRamp(ramp, 255 - light, cx + x, cy + y));
        }
    }
}

void StarField(Canvas& canvas, int seed) {
    canvas.Fill(colours::kBlack);
    // Unsigned arithmetic wraps by rule, so a seed gives the same sky each time. GlobeFrames
    // passes one fixed seed, which keeps the stars still while the globe turns.
    uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < 120; ++i) {
        s = s * 1103515245u + 12345u;
        const int x = static_cast<int>((s >> 8) % static_cast<uint32_t>(canvas.Width()));
        s = s * 1103515245u + 12345u;
        const int y = static_cast<int>((s >> 8) % static_cast<uint32_t>(canvas.Height()));
        canvas.Set(x, y, (s >> 20) & 1 ? colours::kWhite : colours::kGrey);
    }
}

std::vector<uint8_t> Pixels(const Canvas& canvas) { return canvas.Pixels(); }

// The side choice: an emblem that turns from the first side's face (frame 0) to the second's (14).
std::vector<std::vector<uint8_t>> ChooseFrames() {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < 16; ++f) {
        Canvas canvas(320, 156);
        canvas.VerticalGradient(0, 0, 320, 156, ramps::kDark, 40, 220);
        // The emblem's width follows the cosine of its turn: half a turn over frames 0 to 14.
        const int angle = std::min(f, 14) * 128 / 14;
        // This is the half-width at the middle row. Frame 0 gives 56 + 2 = 58; frame 7 has angle
        // 64, where the cosine is 0 and the emblem is edge on at 2. The face changes at that same
        // angle, so the swap is hardly seen. Frame 15 repeats frame 14.
        const int width = std::abs(CosTurn(angle)) * 56 / 4096 + 2;
        const bool first = angle < 64;
        const Ramp face = first ? ramps::kSteel : ramps::kRed;
        for (int y = -56; y <= 56; ++y) {
            const int half = RootOf(56 * 56 - y * y) * width / 56;
            for (int x = -half; x <= half; ++x) {
                const int level = std::clamp(96 + (y * 80 + x * 40) / 56, 0, 255);
                canvas.Set(160 + x, 78 + y, DitherRamp(face, level, 160 + x, 78 + y));
            }
        }
        // The face's sign: a bar for the first side, a ring for the second.
        if (width > 12) {
            if (first) {
                canvas.FillRect(160 - width / 3, 72, 2 * (width / 3) + 1, 12, colours::kWhite);
            } else {
                canvas.Circle(160, 78, std::max(4, width / 3), colours::kYellow, false);
            }
        }
        frames.push_back(Pixels(canvas));
    }
    return frames;
}

// When not coloured, the globe starts grey and takes colour from the middle frame on: of 8 frames,
// 0 to 3 are grey and 4 to 7 coloured.
std::vector<std::vector<uint8_t>> GlobeFrames(int count, bool coloured, int zoomFrom, int zoomTo, int step) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        Canvas canvas(200, 200);
        StarField(canvas, 7);
        const int zoom = zoomFrom + (zoomTo - zoomFrom) * f / std::max(1, count - 1);
        // The disc grows with the zoom only up to 96, which still fits the canvas. From 256 to 640
        // over 16 frames it gets there at frame 3 (zoom 332); after that only the land inside it
        // grows.
        const int radius = std::min(96, 80 * zoom / 256);
        DrawGlobe(canvas, 100, 100, radius, f * step, coloured || f * 2 >= count, zoom);
        frames.push_back(Pixels(canvas));
    }
    return frames;
}

// The score screen's banner: searchlight beams sweeping across a dark sky.
std::vector<std::vector<uint8_t>> BannerFrames(int count) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        Canvas canvas(320, 60);
        canvas.VerticalGradient(0, 0, 320, 60, ramps::kDark, 60, 200);
        for (int beam = 0; beam < 3; ++beam) {
            // Eight steps of 32 make one full turn of 256, so a strip of 8 frames loops without a
            // jump. The beams lie 80 apart in phase and so do not swing in step.
            const int top = 40 + beam * 120 + SinTurn(f * 32 + beam * 80) * 40 / 4096;
            const SubPoint corners[3] = {
                {(60 + beam * 100) * 16, 60 * 16}, {(top - 12) * 16, 0}, {(top + 12) * 16, 0}};
            canvas.FillPolygon(corners, ramps::kPaleSteel, 40);
        }
        frames.push_back(Pixels(canvas));
    }
    return frames;
}

// A side's flag waving over a sky, for the side choice's movies.
std::vector<std::vector<uint8_t>> FlagFrames(int count, const Ramp& cloth) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        Canvas canvas(160, 100);
        canvas.VerticalGradient(0, 0, 160, 100, ramps::kBlue, 200, 40);
        canvas.FillRect(30, 10, 3, 90, colours::kGrey);
        for (int x = 0; x < 100; ++x) {
            // A frame moves the phase by 24 and a column by 6, so the crests travel 4 columns to
            // the right in each frame. The cosine at the same phase follows the slope of the wave
            // and shades the folds.
            const int wave = SinTurn(x * 6 - f * 24) * 5 / 4096;
            const int shade = std::clamp(128 + CosTurn(x * 6 - f * 24) * 90 / 4096, 0, 255);
            for (int y = 0; y < 44; ++y)
                canvas.Set(33 + x, 14 + y + wave, DitherRamp(cloth, shade, 33 + x, 14 + y));
        }
        frames.push_back(Pixels(canvas));
    }
    return frames;
}

// The width and height must be the size of the canvases behind the frames, since they reach the
// writer as they stand.
struct AnimationScene {
    int x, y, width, height;
    std::vector<std::vector<uint8_t>> frames;
    bool loop;
};

// The match is exact, and a name not found gives a scene without frames, which MakeDemoAnimation
// turns into an error.
AnimationScene Scene(const std::string& name) {
    if (name == "CHOOSE.ZVA") return {0, 22, 320, 156, ChooseFrames(), false};
    if (name == "GREYERTH.ZVA") return {60, 0, 200, 200, GlobeFrames(2, false, 256, 256, 2), false};
    if (name == "E-BWTOCL.ZVA") return {60, 0, 200, 200, GlobeFrames(8, false, 256, 256, 2), false};
    if (name == "EARTH_E.ZVA" || name == "EARTH_A.ZVA") {
        return {60, 0, 200, 200, GlobeFrames(75, true, 256, 256, name == "EARTH_E.ZVA" ? 3 : -3), true};
    }
    if (name == "EUROPE.ZVA") return {60, 0, 200, 200, GlobeFrames(16, true, 256, 640, 1), false};
    if (name == "S-KELIN2.ZVA" || name == "SCRSCN1.ZVA") return {0, 0, 320, 60, BannerFrames(8), true};
    return {};
}

}  // namespace

const std::vector<std::string>& DemoAnimationNames() {
    static const std::vector<std::string> names = {"CHOOSE.ZVA",   "GREYERTH.ZVA", "E-BWTOCL.ZVA",
                                                   "EARTH_E.ZVA",  "EARTH_A.ZVA",  "EUROPE.ZVA",
                                                   "S-KELIN2.ZVA", "SCRSCN1.ZVA"};
    return names;
}

const std::vector<std::string>& DemoMovieNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"KEL1.VQA", "ZUR1PRE.VQA"};
        for (const std::string& name : DemoFlowMovieNames()) list.push_back(name);
        for (const MissionMovie& movie : CampaignMissionMovies()) list.push_back(movie.name + ".VQA");
        return list;
    }();
    return names;
}

bool MakeDemoAnimation(const DemoContext& context, const std::string& name, DemoBytes& out,
                       std::string& error) {
    const AnimationScene scene = Scene(name);
    if (scene.frames.empty()) {
        error = "no scene for " + name;
        return false;
    }
    ZvaSource source;
    source.x = scene.x;
    source.y = scene.y;
    source.width = scene.width;
    source.height = scene.height;
    source.frames = scene.frames;
    source.palette = context.palette.data();
    source.loop = scene.loop;
    return WriteZva(source, out, error);
}

bool MakeDemoMovie(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    // Mission names are tried first. A name that is neither a mission's nor one of the two flags
    // goes to MakeDemoFlowMovie, whose result is returned as it is.
    for (const MissionMovie& movie : CampaignMissionMovies())
        if (name == movie.name + ".VQA") return MakeMissionMovie(context, movie, out, error);
    if (name != "KEL1.VQA" && name != "ZUR1PRE.VQA") return MakeDemoFlowMovie(context, name, out, error);
    VqaSource source;
    // The size has to match the canvas in FlagFrames. The 30 frames at 15 a second run for two
    // seconds.
    source.width = 160;
    source.height = 100;
    source.frameRate = 15;
    source.groupSize = 8;
    source.frames = FlagFrames(30, name == "KEL1.VQA" ? ramps::kSteel : ramps::kRed);
    source.palettes.assign(1, std::vector<uint8_t>(context.palette.begin(), context.palette.end()));
    return WriteVqa(source, out, error);
}
