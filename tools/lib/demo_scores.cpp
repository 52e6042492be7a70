#include "tools/lib/demo_scores.h"

#include <algorithm>
#include <string>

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

bool Animation(const DemoContext& context, const std::vector<Canvas>& frames, DemoBytes& out,
               std::string& error) {
    ZvaSource source;
    source.width = kWidth;
    source.height = kHeight;
    source.frames = PixelsOf(frames);
    source.palette = context.palette.data();
    return WriteZva(source, out, error);
}

bool Shape(const std::vector<Canvas>& frames, DemoBytes& out, std::string& error) {
    out = KeyframeFile(frames);
    return !out.empty() || (error = "no frames of one size", false);
}

// The score screens' backdrop: the dark panels the numbers, the losses and the hall of fame stand on,
// framed in the ramp's colours.
Canvas ScoreBackdrop(const Ramp& ramp) {
    Canvas canvas(kWidth, kHeight, ramp.Entry(6));
    struct Box {
        int x, y, w, h;
    };
    for (const Box& box : {Box{176, 0, 144, 64}, Box{140, 74, 180, 48}, Box{140, 124, 180, 40},
                           Box{0, 104, 138, 96}, Box{176, 166, 144, 34}, Box{0, 0, 128, 96}}) {
        canvas.Bevel(box.x, box.y, box.w, box.h, ramp.Entry(1), ramp.Entry(7), kPanel);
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

bool MakeScoreBackground(const DemoContext& context, const std::string& name, DemoBytes& out,
                         std::string& error) {
    Canvas picture = ScoreBackdrop(name == "SCRSCN1.ZVA"    ? ramps::kRed
                                   : name == "MLTIPLYR.ZVA" ? ramps::kBlue
                                                            : ramps::kBrown);
    if (name == "MLTIPLYR.ZVA") {
        picture = Canvas(kWidth, kHeight, ramps::kBlue.Entry(6));
        picture.Bevel(8, 30, 304, 150, ramps::kBlue.Entry(1), ramps::kBlue.Entry(6), kPanel);
        for (int x : {112, 218}) picture.Line(x, 32, x, 177, ramps::kBlue.Entry(3));
    }
    return Animation(context, Reveal(picture, 6), out, error);
}

// A clock face with one hand going round.
bool MakeTime(const DemoContext&, const std::string&, DemoBytes& out, std::string& error) {
    std::vector<Canvas> frames;
    for (int f = 0; f < 30; ++f) {
        Canvas frame(16, 16, 0);
        frame.Circle(7, 7, 7, 15, false);
        const int angle = f * 256 / 30;
        frame.Line(7, 7, 7 + SinTurn(angle) * 6 / 4096, 7 - SinTurn(angle + 64) * 6 / 4096, 5);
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
    logo.Circle(64, 52, 44, 122, false);
    logo.Circle(64, 52, 40, 122, false);
    std::vector<SubPoint> star;
    for (int k = 0; k < 10; ++k) {
        const int radius = (k & 1) ? 14 : 36;
        const int angle = k * 256 / 10;
        star.push_back({(64 * 16) + SinTurn(angle) * radius * 16 / 4096,
                        (52 * 16) - SinTurn(angle + 64) * radius * 16 / 4096});
    }
    logo.FillPolygon(star, ramps::kRed, 40);
    return Shape(frames, out, error);
}

// ---- The territory screen ----

bool SecondFaction(const std::string& name) {
    return name.find("_A") != std::string::npos || name.find("_SA") != std::string::npos ||
           name == "AFRICA.ZVA" || name == "S_AFRICA.ZVA" || name == "COUNTRYA.SHP";
}

// The click values a faction's map holds; the second faction's 160 takes the last region.
std::vector<int32_t> ClickValues(bool second) {
    std::vector<int32_t> values;
    for (int32_t v = kClickValueFirst; v < kClickValueFirst + (second ? 20 : 22); ++v) values.push_back(v);
    if (second) values.push_back(160);
    return values;
}

// The map: sea, and a land mass under every country region, its coast in the rotating colours.
Canvas MapPicture(bool second) {
    Canvas map(kWidth, kHeight, kSea);
    const Ramp land = second ? ramps::kSand : ramps::kGrass;
    for (const int32_t value : ClickValues(second)) {
        const TerritoryRegion r = TerritoryClickRegion(value);
        map.FillRect(r.x - 2, r.y - 2, r.width + 4, r.height + 4,
                     static_cast<uint8_t>(kMapFirstShimmer + value % 6));
        map.FillRect(r.x, r.y, r.width, r.height, land.Entry(value % 4));
    }
    map.FillRect(0, 0, 120, 22, kPanel);
    return map;
}

// The zoom: frame 0 the map; every later frame the map with a target marker that walks over it, so
// that each stage of every row shows something moving.
bool MakeMapZoom(const DemoContext& context, const std::string& name, DemoBytes& out, std::string& error) {
    const bool second = SecondFaction(name);
    const bool final = name == "BOSNIA.ZVA" || name == "S_AFRICA.ZVA";
    const int count = final ? 24 : second ? 180 : 230;
    const Canvas map = MapPicture(second);
    std::vector<Canvas> frames;
    for (int f = 0; f < count; ++f) {
        Canvas frame = map;
        if (f > 0) {
            const int x = 20 + (f * 37) % 280;
            const int y = 24 + (f * 23) % 130;
            frame.Frame(x - 6, y - 6, 13, 13, 15);
            frame.Line(x - 9, y, x + 9, y, 15);
            frame.Line(x, y - 9, x, y + 9, 15);
        }
        frames.push_back(frame);
    }
    return Animation(context, frames, out, error);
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

// The never-shown click map: each region in its click value.
bool MakeClickMap(const DemoContext&, const std::string& name, DemoBytes& out, std::string&) {
    Canvas map(kWidth, kHeight, 0);
    for (const int32_t value : ClickValues(SecondFaction(name))) {
        const TerritoryRegion r = TerritoryClickRegion(value);
        map.FillRect(r.x, r.y, r.width, r.height, static_cast<uint8_t>(value));
    }
    out = WriteCps(map.Pixels(), 4, nullptr);
    return true;
}

// The lit countries: frame f fills the region it stands on in bright side colour.
bool MakeCountries(const DemoContext&, const std::string& name, DemoBytes& out, std::string& error) {
    const int side = SecondFaction(name) ? 1 : 0;
    std::vector<Canvas> frames;
    for (int f = 0; f < kCountryFramesPerSide; ++f) {
        Canvas frame(40, 24, 0);
        frame.FillRect(0, 0, 40, 24, side == 0 ? 5 : 122);
        frame.Frame(0, 0, 40, 24, 15);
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
