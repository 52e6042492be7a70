#include "tools/lib/demo_mission_movies.h"

#include <algorithm>
#include <cstdint>

#include "tools/lib/demo_art.h"
#include "tools/lib/demo_theaters_colours.h"
#include "tools/lib/demo_title.h"
#include "tools/lib/draw_canvas.h"
#include "tools/lib/draw_model.h"
#include "tools/lib/sound_synth.h"
#include "tools/lib/vqa_writer.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 100;
constexpr int kRate = 15;

int FramesOf(MissionMovieRole role) {
    switch (role) {
        case MissionMovieRole::kBrief: return kBriefMovieFrames;
        case MissionMovieRole::kIntro: return kIntroMovieFrames;
        default: return kOtherMissionMovieFrames;
    }
}

// A small generator of its own, so that every movie comes out the same on every machine.
uint32_t Step(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

uint32_t SeedOf(const std::string& name) {
    uint32_t seed = 2166136261u;
    for (const char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    return seed;
}

// The side colours of the palette drawn in the faction's own: the first faction's stay, the second's
// turn red.
void FactionColours(Canvas& canvas, bool firstFaction) {
    if (firstFaction) return;
    for (uint8_t& pixel : canvas.Pixels())
        if (pixel >= ramps::kSide.first && pixel < ramps::kSide.first + ramps::kSide.count)
            pixel = ramps::kRed.Entry(pixel - ramps::kSide.first);
}

// The theater's ground, rolling a little, over the lower part of the picture from `top` down.
void Ground(Canvas& canvas, Theater theater, int top, uint32_t seed) {
    Canvas ground(kWidth, kHeight - top);
    ground.VerticalGradient(0, 0, kWidth, kHeight - top, ramps::kGrass, 90, 200);
    uint32_t state = seed;
    for (int patch = 0; patch < 14; ++patch) {
        const int x = static_cast<int>(Step(state) % kWidth);
        const int y = static_cast<int>(Step(state) % static_cast<uint32_t>(kHeight - top));
        const int r = 2 + static_cast<int>(Step(state) % 5);
        ground.Circle(x, y, r, patch % 3 == 0 ? ramps::kRock.Entry(6) : ramps::kFoliage.Entry(8), true);
    }
    RecolourForTheater(ground, theater, Recolour::kGround);
    canvas.Stamp(ground, 0, top);
}

// The briefing: a map of the mission's ground on the table, our base at the lower left and the
// enemy's at the upper right, the line of advance drawing itself toward it, the mission's name above.
Canvas BriefFrame(const DemoContext& context, const MissionMovie& movie, int frame) {
    Canvas canvas(kWidth, kHeight);
    canvas.Fill(ramps::kDark.Entry(12));
    canvas.FillRect(8, 16, kWidth - 16, kHeight - 22, ramps::kBrown.Entry(10));
    Canvas map(kWidth - 24, kHeight - 30);
    map.VerticalGradient(0, 0, map.Width(), map.Height(), ramps::kGrass, 120, 170);
    uint32_t state = SeedOf(movie.name);
    for (int patch = 0; patch < 10; ++patch) {
        const int x = static_cast<int>(Step(state) % static_cast<uint32_t>(map.Width()));
        const int y = static_cast<int>(Step(state) % static_cast<uint32_t>(map.Height()));
        map.Circle(x, y, 3 + static_cast<int>(Step(state) % 6), ramps::kFoliage.Entry(10), true);
    }
    RecolourForTheater(map, movie.theater, Recolour::kGround);
    for (int x = 0; x < map.Width(); x += 17) map.Line(x, 0, x, map.Height() - 1, ramps::kDark.Entry(6));
    for (int y = 0; y < map.Height(); y += 14) map.Line(0, y, map.Width() - 1, y, ramps::kDark.Entry(6));
    canvas.Stamp(map, 12, 20);
    // Ours and theirs: the faction's colour in our base's corner, the enemy's in the opposite one.
    const bool east = (movie.corner & 1) != 0, north = (movie.corner & 2) != 0;
    const int ox = east ? 128 : 30, oy = north ? 32 : 76, ex = east ? 30 : 128, ey = north ? 76 : 32;
    canvas.FillRect(ox - 5, oy - 4, 10, 8, movie.firstFaction ? ramps::kSide.Entry(2) : ramps::kRed.Entry(2));
    canvas.FillRect(ex - 5, ey - 4, 10, 8, movie.firstFaction ? ramps::kRed.Entry(2) : ramps::kSide.Entry(2));
    // The arrow grows over the first two thirds of the movie, then the target blinks.
    const int reach = std::min(frame, FramesOf(movie.role) * 2 / 3);
    const int tx = ox + (ex - ox) * reach / (FramesOf(movie.role) * 2 / 3);
    const int ty = oy + (ey - oy) * reach / (FramesOf(movie.role) * 2 / 3);
    for (int w = -1; w <= 1; ++w) canvas.Line(ox, oy + w, tx, ty + w, colours::kWhite);
    if (reach == FramesOf(movie.role) * 2 / 3 && frame % 4 < 2) {
        canvas.Circle(ex, ey, 9, colours::kYellow, false);
        canvas.Circle(ex, ey, 5, colours::kYellow, false);
    }
    DrawLetters(canvas, context.smallLetters, movie.title,
                (kWidth - LettersWidth(context.smallLetters, movie.title)) / 2, 5, colours::kWhite);
    return canvas;
}

// The battle: a column of the faction's tanks rolling across the theater's ground under a sky, the
// enemy's shells bursting among them.
Canvas ActionFrame(const MissionMovie& movie, int frame) {
    Canvas canvas(kWidth, kHeight);
    canvas.VerticalGradient(0, 0, kWidth, 44, movie.theater == Theater::Desert ? ramps::kWarm : ramps::kBlue,
                            220, 60);
    Ground(canvas, movie.theater, 44, SeedOf(movie.name));
    const Model tank = TankModel(18);
    const uint8_t shadow = TheaterColour(movie.theater, Recolour::kGround, ramps::kGrass.Entry(7));
    for (int k = 0; k < 3; ++k) {
        const int x = -20 + k * 34 + frame * 5;
        DrawModel(canvas, tank, {24, 32, x, 60 + k * 12, true, shadow});
    }
    uint32_t state = SeedOf(movie.name) + static_cast<uint32_t>(frame / 3);
    if (frame % 3 != 2) {
        const int bx = 20 + static_cast<int>(Step(state) % 120);
        const int by = 52 + static_cast<int>(Step(state) % 40);
        const int r = 3 + frame % 3 * 3;
        canvas.Circle(bx, by, r, ramps::kWarm.Entry(2), true);
        canvas.Circle(bx, by, r / 2, colours::kYellow, true);
    }
    FactionColours(canvas, movie.firstFaction);
    return canvas;
}

// The arrival: a transport crossing the morning sky over the theater's ground while the faction's
// column rolls in from the east, the mission's name standing above once the transport has passed.
Canvas IntroFrame(const DemoContext& context, const MissionMovie& movie, int frame) {
    Canvas canvas(kWidth, kHeight);
    canvas.VerticalGradient(0, 0, kWidth, 50, ramps::kWarm, 90 + frame * 8, 220);
    Ground(canvas, movie.theater, 50, SeedOf(movie.name));
    // The transport: a body, its wings and its tail, flying from the west and climbing a little.
    const int px = -30 + frame * 17, py = 30 - frame;
    const uint8_t hull = ramps::kGrey.Entry(2), dark = ramps::kGrey.Entry(6);
    canvas.FillRect(px, py, 26, 4, hull);
    canvas.FillRect(px + 8, py - 6, 6, 16, dark);
    canvas.FillRect(px, py - 4, 3, 4, dark);
    canvas.Set(px + 26, py + 1, colours::kWhite);
    // The column, its leading tank nearest, rolling west along the ground.
    const Model tank = TankModel(16);
    const uint8_t shadow = TheaterColour(movie.theater, Recolour::kGround, ramps::kGrass.Entry(7));
    for (int k = 0; k < 3; ++k) {
        const int x = kWidth + 10 + k * 28 - frame * 6;
        DrawModel(canvas, tank, {8, 32, x, 70 + k * 9, true, shadow});
    }
    FactionColours(canvas, movie.firstFaction);
    if (frame >= FramesOf(movie.role) / 3)
        DrawLetters(canvas, context.smallLetters, movie.title,
                    (kWidth - LettersWidth(context.smallLetters, movie.title)) / 2, 5, colours::kWhite);
    return canvas;
}

// The win: the faction's sign raised over the field at sunrise; the loss: smoke drifting over a dark
// field at dusk, the sign lowered.
Canvas EndFrame(const MissionMovie& movie, int frame) {
    const bool win = movie.role == MissionMovieRole::kWin;
    Canvas canvas(kWidth, kHeight);
    canvas.VerticalGradient(0, 0, kWidth, 60, win ? ramps::kBlue : ramps::kDark, win ? 230 : 120,
                            win ? 80 : 20);
    const int sun = win ? 58 - frame * 2 : 30 + frame * 2;
    for (int r = 14; r >= 0; r -= 3) canvas.Circle(120, sun, r, ramps::kWarm.Entry(r / 3), true);
    Ground(canvas, movie.theater, 60, SeedOf(movie.name));
    // The pole and the sign on it, rising for a win, sinking for a loss.
    const int height = win ? 10 + frame * 2 : 42 - frame * 2;
    canvas.FillRect(40, 90 - 46, 2, 46, colours::kGrey);
    const int top = 90 - height - 12;
    const Ramp cloth = movie.firstFaction ? ramps::kSide : ramps::kRed;
    for (int x = 0; x < 26; ++x) {
        const int wave = SinTurn(x * 10 - frame * 24) * 2 / 4096;
        for (int y = 0; y < 12; ++y) canvas.Set(42 + x, top + y + wave, cloth.Entry(1 + (x + y) % 3));
    }
    if (!win) {
        uint32_t state = SeedOf(movie.name);
        for (int puff = 0; puff < 6; ++puff) {
            const int x = 60 + static_cast<int>(Step(state) % 90);
            const int y = 70 - (frame * 2 + puff * 7) % 60;
            canvas.Circle(x + frame, y, 4 + puff % 3, ramps::kGrey.Entry(2 + puff % 4), true);
        }
    }
    return canvas;
}

// A few notes for each kind: the briefing's pings, the battle's rumble and bursts, the win's rising
// chord and the loss's falling one.
PcmSound MovieSound(const MissionMovie& movie) {
    const int frames = FramesOf(movie.role);
    SynthSignal signal(22050, 22050 * frames / kRate);
    const int root = movie.firstFaction ? 0 : -3;
    switch (movie.role) {
        case MissionMovieRole::kIntro:
            // The transport's drone passing over, rising then falling away.
            signal.AddTone(0, signal.Length(), Waveform::Triangle, NoteHz16(root - 12), NoteHz16(root - 10),
                           4000, Envelope{signal.Ms(200), 0, signal.Length() / 2});
            signal.AddNoise(0, signal.Length(), 1500, 8, Envelope{signal.Ms(300), 0, signal.Ms(300)},
                            SeedOf(movie.name));
            break;
        case MissionMovieRole::kBrief:
            for (int ping = 0; ping < 3; ++ping)
                signal.AddTone(ping * signal.Ms(500), signal.Ms(160), Waveform::Sine, NoteHz16(24 + root),
                               NoteHz16(24 + root), 5000, Envelope{64, 0, 1500});
            break;
        case MissionMovieRole::kAction:
            signal.AddNoise(0, signal.Length(), 3000, 6, Envelope{800, 0, 0}, SeedOf(movie.name));
            for (int burst = 0; burst < 3; ++burst)
                signal.AddNoise(burst * signal.Ms(330), signal.Ms(250), 9000, 2, Envelope{32, 0, 1200},
                                SeedOf(movie.name) + static_cast<uint32_t>(burst));
            break;
        case MissionMovieRole::kWin:
        case MissionMovieRole::kLose: {
            const bool win = movie.role == MissionMovieRole::kWin;
            const int steps[3] = {0, win ? 4 : 3, 7};
            for (int i = 0; i < 3; ++i) {
                const int note = root + (win ? steps[i] : 7 - steps[i]);
                signal.AddTone(i * signal.Ms(250), signal.Length() - i * signal.Ms(250), Waveform::Triangle,
                               NoteHz16(note), NoteHz16(note), 5000,
                               Envelope{signal.Ms(40), 0, signal.Length() / 3});
            }
            break;
        }
    }
    return signal.ToPcm(16);
}

}  // namespace

bool MakeMissionMovie(const DemoContext& context, const MissionMovie& movie, DemoBytes& out,
                      std::string& error) {
    // A campaign's first briefing follows the side choice, which leaves its picture on the screen (only
    // the palette dark): that movie fills the whole screen, its picture framed in black, so that
    // nothing of the choice shows around it.
    const bool whole = movie.role == MissionMovieRole::kBrief && movie.number == 1;
    VqaSource source;
    source.width = whole ? 320 : kWidth;
    source.height = whole ? 200 : kHeight;
    source.frameRate = kRate;
    source.groupSize = 8;
    const int frames = FramesOf(movie.role);
    for (int f = 0; f < frames; ++f) {
        switch (movie.role) {
            case MissionMovieRole::kIntro:
                source.frames.push_back(IntroFrame(context, movie, f).Pixels());
                break;
            case MissionMovieRole::kBrief:
                source.frames.push_back(BriefFrame(context, movie, f).Pixels());
                break;
            case MissionMovieRole::kAction: source.frames.push_back(ActionFrame(movie, f).Pixels()); break;
            case MissionMovieRole::kWin:
            case MissionMovieRole::kLose: source.frames.push_back(EndFrame(movie, f).Pixels()); break;
        }
    }
    if (whole) {
        for (std::vector<uint8_t>& pixels : source.frames) {
            std::vector<uint8_t> framed(320 * 200, 0);
            for (int y = 0; y < kHeight; ++y)
                std::copy_n(pixels.begin() + y * kWidth, kWidth,
                            framed.begin() + (y + (200 - kHeight) / 2) * 320 + (320 - kWidth) / 2);
            pixels = std::move(framed);
        }
    }
    source.palettes.assign(1, std::vector<uint8_t>(context.palette.begin(), context.palette.end()));
    source.palettes.resize(static_cast<size_t>(frames));
    source.hasAudio = true;
    source.audio = MovieSound(movie);
    return WriteVqa(source, out, error);
}
