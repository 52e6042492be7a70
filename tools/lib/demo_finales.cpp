/*
 * Makes short movies, still pictures and sounds for the demo set from drawing and synthesis code.
 * A movie starts from a row of kScenes: MakeDemoFlowMovie finds it by name, draws ten frames with
 * SceneFrame, adds the chord from SceneSound and hands it all to the VQA writer. The finale
 * members are separate: FinaleMembers ties file names to functions that fill the output bytes.
 * Pixels are palette indices, so the pictures rely on the palette in the DemoContext.
 */
#include "tools/lib/demo_finales.h"

#include <algorithm>
#include <cstdint>

#include "tools/lib/demo_art.h"
#include "tools/lib/draw_canvas.h"
#include "tools/lib/picture_writer.h"
#include "tools/lib/sound_synth.h"
#include "tools/lib/vqa_writer.h"

namespace {

constexpr int kMovieWidth = 160;
constexpr int kMovieHeight = 100;
// Ten frames at 15 per second last two thirds of a second; SceneSound derives its length from the
// same two constants, so picture and sound stay equally long.
constexpr int kMovieFrames = 10;
constexpr int kMovieRate = 15;

// What a movie shows: a sky of one ramp, a disc of another that rises or sets, and a sign for the
// faction (a bar for the first, a ring for the second, both for the neutral movies).
struct MovieScene {
    const char* name;
    Ramp sky;
    Ramp sun;
    bool rising;
    int faction;  // 0 first, 1 second, -1 neither
    int note;     // the chord's root, in semitones from A at 110 Hz
};

// The names are the lookup keys for SceneOf, and their order here is the order DemoFlowMovieNames
// reports.
constexpr MovieScene kScenes[] = {
    {"LOGO.VQA", ramps::kDark, ramps::kPaleSteel, true, -1, 12},
    {"INTRO2.VQA", ramps::kBlue, ramps::kWarm, true, -1, 7},
    {"TRAILER.VQA", ramps::kDark, ramps::kRed, true, -1, 10},
    {"QZ2TEASE.VQA", ramps::kDark, ramps::kGrass, false, -1, 5},
    {"KELFINA.VQA", ramps::kBlue, ramps::kSteel, true, 0, 12},
    {"KELFINB.VQA", ramps::kBlue, ramps::kRed, true, 0, 9},
    {"KELEND1.VQA", ramps::kBlue, ramps::kWarm, false, 0, 12},
    {"KELEND2.VQA", ramps::kDark, ramps::kWarm, false, 0, 9},
    {"ZURFINAL.VQA", ramps::kDark, ramps::kRed, true, 1, 3},
    {"ZUREND1.VQA", ramps::kDark, ramps::kRed, false, 1, 3},
    {"ZUREND2.VQA", ramps::kDark, ramps::kWarm, false, 1, 5},
    {"ZUREND3.VQA", ramps::kDark, ramps::kGrass, false, 1, 7},
    {"ZUREND4.VQA", ramps::kDark, ramps::kSteel, false, 1, 8},
};

// Needs an exact match, case included. The pointer leads into the constant table, so it stays
// valid; an unknown name gives null, which the caller must check.
const MovieScene* SceneOf(const std::string& name) {
    for (const MovieScene& scene : kScenes) {
        if (name == scene.name) return &scene;
    }
    return nullptr;
}

std::vector<uint8_t> SceneFrame(const MovieScene& scene, int frame) {
    Canvas canvas(kMovieWidth, kMovieHeight);
    canvas.VerticalGradient(0, 0, kMovieWidth, kMovieHeight, scene.sky, 220, 40);
    // Dividing by the last frame's number makes the disc cover the full 40 rows: frame 0 gives 0,
    // frame 4 gives 17 and frame 9 gives 40.
    const int travel = frame * 40 / (kMovieFrames - 1);
    const int sun_y = scene.rising ? 80 - travel : 30 + travel;
    // Largest disc first, so that the smaller ones stay visible on top; the radii 18 to 0 use ramp
    // entries 6 to 0.
    for (int r = 18; r >= 0; r -= 3) canvas.Circle(80, sun_y, r, scene.sun.Entry(r / 3), true);
    // The ground is painted after the disc and hides its lower part: a rising sun starts at row 80
    // and would otherwise reach row 98.
    canvas.FillRect(0, 84, kMovieWidth, 16, ramps::kRock.Entry(12));
    // Testing for the other faction lets -1 pass both conditions, so neutral movies get the bar
    // and the ring.
    if (scene.faction != 1) canvas.FillRect(20, 88, 30, 6, colours::kWhite);
    if (scene.faction != 0) canvas.Circle(130, 91, 5, colours::kYellow, false);
    return canvas.Pixels();
}

// A chord that swells and fades over the movie's length.
PcmSound SceneSound(const MovieScene& scene) {
    // 22050 * 10 / 15 = 14700 samples; multiplying first keeps the division exact.
    SynthSignal signal(22050, 22050 * kMovieFrames / kMovieRate);
    const Envelope swell{signal.Length() / 3, 0, signal.Length() / 4};
    // Root, major third and fifth. A note of 12 puts the root an octave above 110 Hz, at 220 Hz.
    for (int interval : {0, 4, 7}) {
        signal.AddTone(0, signal.Length(), Waveform::Triangle, NoteHz16(scene.note + interval),
                       NoteHz16(scene.note + interval), 6000, swell);
    }
    return signal.ToPcm(16);
}

Canvas TrailerPicture() {
    Canvas canvas(320, 200);
    canvas.VerticalGradient(0, 0, 320, 200, ramps::kDark, 250, 90);
    for (int r = 70; r > 0; r -= 10) canvas.Circle(160, 100, r, ramps::kRed.Entry(r / 10), true);
    canvas.FillRect(0, 170, 320, 30, ramps::kRock.Entry(14));
    canvas.FillRect(110, 96, 100, 8, colours::kWhite);
    return canvas;
}

// Four targets, one to a quarter of the screen, between a band at the top and one at the bottom.
Canvas TargetPicture() {
    Canvas canvas(320, 200);
    canvas.Fill(colours::kBlack);
    struct Quarter {
        int x, y;
        Ramp ground;
    };
    // Two rows of 78 starting at 22 and 100 end at row 177, which leaves 22 black rows above and
    // below.
    const Quarter quarters[4] = {
        {0, 22, ramps::kGrass}, {160, 22, ramps::kSand}, {0, 100, ramps::kRock}, {160, 100, ramps::kFoliage}};
    for (const Quarter& q : quarters) {
        canvas.VerticalGradient(q.x, q.y, 160, 78, q.ground, 60, 200);
        const int cx = q.x + 80;
        const int cy = q.y + 39;
        canvas.Circle(cx, cy, 20, colours::kRed, false);
        canvas.Circle(cx, cy, 10, colours::kRed, false);
        canvas.Line(cx - 26, cy, cx + 26, cy, colours::kRed);
        canvas.Line(cx, cy - 26, cx, cy + 26, colours::kRed);
    }
    // The dividing lines come last so that the gradients do not cover them.
    canvas.Line(160, 22, 160, 177, colours::kWhite);
    canvas.Line(0, 100, 319, 100, colours::kWhite);
    return canvas;
}

bool MakeTrailerPicture(const DemoContext& context, const std::string&, DemoBytes& out, std::string&) {
    out = WriteCps(TrailerPicture().Pixels(), 4, context.palette.data());
    return true;
}

bool MakeTargetPicture(const DemoContext&, const std::string&, DemoBytes& out, std::string&) {
    // No palette is passed here, in contrast to the trailer picture; SATSEL.PAL supplies it
    // separately.
    out = WriteCps(TargetPicture().Pixels(), 4, nullptr);
    return true;
}

bool MakeTargetPalette(const DemoContext& context, const std::string&, DemoBytes& out, std::string&) {
    out.assign(context.palette.begin(), context.palette.end());
    return true;
}

// The leader's words: a low voice-like buzz rising and falling over a second; the loop: a slow
// two-note figure of a second and a half.
bool MakeFinaleSound(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    // One second for the words, one and a half for the loop. An unknown name also gets a signal,
    // but fails below before `out` is touched.
    SynthSignal signal(22050, name == "ZOLTFINL.AUD" ? 22050 : 33075);
    if (name == "ZOLTFINL.AUD") {
        for (int word = 0; word < 4; ++word) {
            const int start = word * signal.Ms(240);
            // Words start 240 ms apart and last 200, so the fourth ends at 920 ms. Starting notes
            // alternate between -12 and -9 and glide to -10, so the pitch rises, then falls.
            signal.AddTone(start, signal.Ms(200), Waveform::Saw, NoteHz16(-12 + word % 2 * 3), NoteHz16(-10),
                           7000, Envelope{200, 0, 2000});
        }
        // Filters the whole signal, so it must follow the last AddTone.
        signal.LowPass(3);
    } else if (name == "LOOPIE6M.AUD") {
        for (int note = 0; note < 3; ++note) {
            // The third note ends at 1480 ms, within the 1500 of the signal.
            signal.AddTone(note * signal.Ms(500), signal.Ms(480), Waveform::Triangle,
                           NoteHz16(note == 1 ? 3 : 0), NoteHz16(note == 1 ? 3 : 0), 5000,
                           Envelope{300, 0, 6000});
        }
    } else {
        error = "no sound named " + name;
        return false;
    }
    out = EncodeAud(signal.ToPcm(16), AudCodec::Adpcm);
    return true;
}

}  // namespace

const std::vector<std::string>& DemoFlowMovieNames() {
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const MovieScene& scene : kScenes) list.emplace_back(scene.name);
        return list;
    }();
    return names;
}

bool MakeDemoFlowMovie(const DemoContext& context, const std::string& name, DemoBytes& out,
                       std::string& error) {
    const MovieScene* const scene = SceneOf(name);
    if (scene == nullptr) {
        error = "no scene for " + name;
        return false;
    }
    VqaSource source;
    source.width = kMovieWidth;
    source.height = kMovieHeight;
    source.frameRate = kMovieRate;
    // Five frames to a group divide the ten frames into two whole groups.
    source.groupSize = 5;
    for (int f = 0; f < kMovieFrames; ++f) source.frames.push_back(SceneFrame(*scene, f));
    // One palette entry per frame: the first holds the colours, and the resize fills the other
    // nine with empty vectors.
    source.palettes.assign(1, std::vector<uint8_t>(context.palette.begin(), context.palette.end()));
    source.palettes.resize(kMovieFrames);
    source.hasAudio = true;
    source.audio = SceneSound(*scene);
    return WriteVqa(source, out, error);
}

// MakeFinaleSound chooses its sound by the member name, so the two AUD names must match the
// strings it compares; the picture functions ignore the name.
std::vector<DemoMember> FinaleMembers() {
    return {{"ATTRACT2.CPS", MakeTrailerPicture},
            {"SATSEL.CPS", MakeTargetPicture},
            {"SATSEL.PAL", MakeTargetPalette},
            {"ZOLTFINL.AUD", MakeFinaleSound},
            {"LOOPIE6M.AUD", MakeFinaleSound}};
}
