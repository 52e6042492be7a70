// The front end's hot paths against memcpy of the bytes they write, in the same run: a full screen of
// 8-point text in mixed styles, a dialog of twelve widgets drawn whole, and DrawShapeFrame of a 48 x 48
// frame at the end of the longest delta chain in every flag variant.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/core/ratio.h"
#include "core/game_file.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/shape_draw.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "interface/box_drawing.h"
#include "interface/button.h"
#include "interface/gauge.h"
#include "interface/list_box.h"
#include "interface/shape_drawing.h"
#include "interface/text_field.h"
#include "interface/text_label.h"
#include "interface/text_print.h"
#include "tools/lib/demo_art.h"
#include "tools/lib/demo_fonts.h"
#include "tools/lib/demo_set.h"
#include "tools/lib/keyframe_shape_writer.h"
#include "tools/lib/mix_writer.h"

namespace {

constexpr int kScreenBytes = kScreenPixelWidth * kScreenPixelHeight;

// The demo set's fonts, made once and put into their slots.
struct Fonts {
    std::vector<std::vector<uint8_t>> files;
    Fonts() {
        DemoContext context;
        std::string error;
        if (!LoadDemoContext(KORVALD_DEMO_DATA, context, error)) std::abort();
        const DemoLetterDesigns designs{context.smallLetters, context.largeLetters};
        const DemoFont order[] = {DemoFont::k6Point, DemoFont::k8Point, DemoFont::k3Point,
                                  DemoFont::kLed,    DemoFont::kVcr,    DemoFont::kGrad6};
        for (DemoFont font : order) {
            files.emplace_back();
            if (!BuildFontFile(MakeDemoFontDesign(designs, font), files.back(), error)) std::abort();
        }
        GameFonts.point6 = files[0].data();
        GameFonts.point8 = files[1].data();
        GameFonts.point3 = files[2].data();
        GameFonts.led = files[3].data();
        GameFonts.vcr = files[4].data();
        GameFonts.grad6 = files[5].data();
    }
};

void InstallFonts() { static Fonts fonts; }

// Copies `bytes` from a screen-sized source into the hidden page, a screen at a time (a dialog's
// widgets drawn over its background write more bytes than the screen holds).
void Memcpy(std::vector<uint8_t>& from, int64_t bytes) {
    while (bytes > 0) {
        const size_t step = static_cast<size_t>(std::min<int64_t>(bytes, kScreenBytes));
        std::memcpy(HiddenPage.Offset(), from.data(), step);
        bytes -= static_cast<int64_t>(step);
    }
}

void BM_PrintFullScreen(benchmark::State& state) {
    InstallFonts();
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    std::vector<std::string> lines;
    std::mt19937 random(3);
    for (int line = 0; line < 25; ++line) {
        std::string text;
        while (text.size() < 60) text += static_cast<char>(' ' + random() % 95);
        lines.push_back(text);
    }
    const uint32_t styles[] = {0x0002, 0x0022, 0x0042, 0x0012, 0x0102};
    std::vector<uint8_t> source(kScreenBytes, 7);
    MeasureAgainst(
        state, kScreenBytes, 4,
        [&] {
            for (int line = 0; line < 25; ++line) {
                const uint32_t style = styles[line % 5];
                PrintText(lines[line].c_str(), style & kPrintCentre ? 160 : 0, line * 8, 15, 0, style);
            }
        },
        [&] { Memcpy(source, kScreenBytes); });
    RestoreDrawSurface(previous);
}

void BM_DrawTwelveWidgetDialog(benchmark::State& state) {
    InstallFonts();
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    char name[16] = "Player";
    static const char* const kRows[] = {"First row", "Second row",  "Third row",  "Fourth row", "Fifth row",
                                        "Sixth row", "Seventh row", "Eighth row", "Ninth row"};
    std::vector<std::unique_ptr<Widget>> widgets;
    widgets.push_back(std::make_unique<TextButton>(1, "Accept", 0x4016, 20, 170, 80, 14));
    widgets.push_back(std::make_unique<TextButton>(2, "Cancel", 0x4016, 220, 170, 80, 14));
    widgets.push_back(std::make_unique<TextButton>(3, "Options", 0x0001, 120, 170, 80, 14));
    widgets.push_back(
        std::make_unique<TextField>(4, name, sizeof name, 0x0016, 20, 20, 120, 12, kFieldOther));
    widgets.push_back(std::make_unique<Gauge>(5, 20, 40, 120, 8));
    widgets.push_back(std::make_unique<Gauge>(6, 20, 52, 120, 8));
    widgets.push_back(std::make_unique<Slider>(7, 20, 64, 120, 8, Slider::Buttons::kNone));
    widgets.push_back(std::make_unique<TextLabel>("Game speed", 150, 40, 15, 0x0002));
    widgets.push_back(std::make_unique<TextLabel>("Scroll rate", 150, 52, 15, 0x0002));
    widgets.push_back(std::make_unique<TextLabel>("Volume", 150, 64, 15, 0x0002));
    auto list = std::make_unique<ListBox>(11, 20, 80, 280, 80, 0x0016, nullptr, nullptr);
    for (const char* row : kRows) list->AddRow(row);
    widgets.push_back(std::move(list));
    widgets.push_back(std::make_unique<TextButton>(12, "Help", 0x4016, 240, 20, 60, 14));
    for (size_t i = 1; i < widgets.size(); ++i) widgets[i]->AddTail(*widgets[0]);
    int64_t bytes = 0;
    for (const auto& widget : widgets) bytes += static_cast<int64_t>(widget->Width()) * widget->Height();
    bytes += 300 * 180;  // the dialog's background, drawn whole under the widgets
    std::vector<uint8_t> source(kScreenBytes, 7);
    MeasureAgainst(
        state, bytes, 4,
        [&] {
            DrawDialogBackground(10, 10, 300, 180);
            widgets[0]->DrawAll(true);
        },
        [&] { Memcpy(source, bytes); });
    // The list box takes its scroll parts out of the list before the rest goes.
    for (auto& widget : widgets) widget->Remove();
    RestoreDrawSurface(previous);
}

// Nine 48 x 48 frames: a key frame, a delta on it and a chain of seven, so that the last frame is the
// farthest from its key frame that the writer makes.
// Nine 48 x 48 frames of a banded disc turning a little each frame (colour 0 around it): a key frame,
// a delta on it and a chain of seven, so that the last frame is the farthest from its key frame that
// the writer makes.
std::vector<uint8_t> MakeChainShape() {
    constexpr int kSide = 48;
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 9; ++i) {
        std::vector<uint8_t> frame(kSide * kSide, 0);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int dx = x - 24, dy = y - 24;
                if (dx * dx + dy * dy > 22 * 22) continue;
                frame[y * kSide + x] = static_cast<uint8_t>(16 + ((x + y + i * 2) / 4) % 12);
            }
        }
        frames.push_back(std::move(frame));
    }
    std::vector<KeyframeKind> kinds(9, KeyframeKind::kChained);
    kinds[0] = KeyframeKind::kKey;
    kinds[1] = KeyframeKind::kDeltaOnKey;
    std::vector<uint8_t> shape = WriteKeyframeShape(frames, kSide, kSide, kinds);
    if (shape.empty()) std::abort();
    return shape;
}

// The chain shape as the game holds its shapes: inside an archive held in memory.
const uint8_t* HeldChainShape() {
    static std::unique_ptr<MixFile> archive;
    if (!archive) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!PackMixArchive({{"CHAIN.SHP", MakeChainShape()}}, bytes, error)) std::abort();
        const char* name = "BENCHSHP.MIX";
        std::FILE* file = std::fopen(name, "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
        std::fclose(file);
        RequiredDisc = -2;  // no data disc is needed
        archive = std::make_unique<MixFile>(name);
        if (!archive->Cache()) std::abort();
        std::remove(name);
    }
    const uint8_t* shape = RetrieveMixData("CHAIN.SHP");
    if (shape == nullptr) std::abort();
    return shape;
}

void BM_DrawShapeFrame(benchmark::State& state) {
    const uint8_t* const shape = HeldChainShape();
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    uint8_t fade[256];
    uint8_t ghost[512];
    for (int i = 0; i < 256; ++i) {
        fade[i] = static_cast<uint8_t>(255 - i);
        ghost[i] = 0;
        ghost[256 + i] = static_cast<uint8_t>(i / 2);
    }
    std::vector<uint8_t> frame(48 * 48, 5);
    MeasureAgainst(
        state, 48 * 48, 64, [&] { DrawShapeFrame(shape, 8, 100, 60, 0, flags, fade, ghost); },
        [&] {
            // A plain copy of the frame's rows into the page.
            uint8_t* const page = HiddenPage.Offset() + 60 * HiddenPage.Pitch() + 100;
            for (int row = 0; row < 48; ++row)
                std::memcpy(page + row * HiddenPage.Pitch(), frame.data() + row * 48, 48);
        });
    RestoreDrawSurface(previous);
}

// The two halves of DrawShapeFrame apart: decoding a frame of the chain (0 the key frame, 8 the
// farthest), against blitting the decoded frame plainly (ratio: decode time over blit time).
void BM_KeyframeDecodeAgainstBlit(benchmark::State& state) {
    static const std::vector<uint8_t> shape = MakeChainShape();
    const uint16_t frameNumber = static_cast<uint16_t>(state.range(0));
    std::vector<uint8_t> decoded(48 * 48);
    MeasureAgainst(
        state, 48 * 48, 64,
        [&] { BuildKeyframe(shape.data(), shape.size(), frameNumber, decoded.data(), decoded.size()); },
        [&] { FrameBlitter(100, 60, 48, 48, decoded.data(), HiddenPage, kFrameTransparent); });
}

// DrawShapeFrame of the farthest frame of the chain, held in an archive as the game's shapes are,
// against blitting that frame already decoded (ratio: what decoding adds to the blit).
void BM_DrawShapeFrameAgainstBlit(benchmark::State& state) {
    const uint8_t* const shape = HeldChainShape();
    std::vector<uint8_t> decoded(48 * 48);
    BuildKeyframe(shape, KeyframeShapeSize(shape), 8, decoded.data(), decoded.size());
    PixelView* const previous = SelectDrawSurface(&HiddenPage);
    MeasureAgainst(
        state, 48 * 48, 64, [&] { DrawShapeFrame(shape, 8, 100, 60, 0, 0, nullptr, nullptr); },
        [&] { FrameBlitter(100, 60, 48, 48, decoded.data(), HiddenPage, kFrameTransparent); });
    RestoreDrawSurface(previous);
}

}  // namespace

BENCHMARK(BM_DrawShapeFrameAgainstBlit)->UseManualTime();
BENCHMARK(BM_KeyframeDecodeAgainstBlit)->ArgName("frame")->Arg(0)->Arg(1)->Arg(8)->UseManualTime();
BENCHMARK(BM_PrintFullScreen)->UseManualTime();
BENCHMARK(BM_DrawTwelveWidgetDialog)->UseManualTime();
// Plain, centred, fade, shimmer, fade with shimmer (the cloak tint), ghost, ghost with fade, and all.
BENCHMARK(BM_DrawShapeFrame)
    ->ArgName("flags")
    ->Arg(0)
    ->Arg(0x20)
    ->Arg(0x100)
    ->Arg(0x200)
    ->Arg(0x300)
    ->Arg(0x1000)
    ->Arg(0x1100)
    ->Arg(0x1200)
    ->Arg(0x1300)
    ->UseManualTime();
