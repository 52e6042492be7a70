// Drawing 1,000 characters of a 6-point and an 8-point font into the hidden page, beside memcpy of
// the bytes the character cells cover.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/font.h"
#include "core/surface.h"
#include "tools/lib/font_writer.h"

namespace {

constexpr int kCharacters = 1000;
constexpr int kLineLength = 40;

// A proportional font of the given height with widths from min_width to max_width and glyphs of
// all pixel values, blank rows above and below as in text fonts.
std::vector<uint8_t> MakeFont(int height, int min_width, int max_width) {
    std::mt19937 random(height);
    FontDesign design;
    design.height = height;
    for (int code = 0; code < 256; ++code) {
        const int width = min_width + static_cast<int>(random() % (max_width - min_width + 1));
        design.widths[code] = width;
        design.cells[code].assign(width * height, 0);
        for (int y = 1; y < height - 1; ++y) {
            for (int x = 0; x < width - 1; ++x) design.cells[code][y * width + x] = random() % 4;
        }
    }
    std::vector<uint8_t> font;
    std::string error;
    if (!BuildFontFile(design, font, error)) std::abort();
    return font;
}

// 1,000 letters in lines of 40, separated by carriage returns.
std::string MakeText() {
    std::string text;
    std::mt19937 random(5);
    for (int i = 0; i < kCharacters; ++i) {
        if (i > 0 && i % kLineLength == 0) text += '\r';
        text += static_cast<char>('a' + random() % 26);
    }
    return text;
}

int64_t CoveredBytes(const std::string& text) {
    int64_t bytes = 0;
    for (const char c : text) {
        if (c != '\r') bytes += FontCharWidth(static_cast<uint8_t>(c)) * FontHeight;
    }
    return bytes;
}

void DrawText(benchmark::State& state, int height, int min_width, int max_width, uint8_t background) {
    const std::vector<uint8_t> font = MakeFont(height, min_width, max_width);
    const uint8_t* previous = FontSelect(font.data());
    const std::string text = MakeText();
    const uint8_t shades[2] = {200, 201};
    SetFontColorMap(shades, 2, 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextBlitter(HiddenPage, text.c_str(), 0, 0, 15, background));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * CoveredBytes(text));
    state.counters["characters"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCharacters,
                                                      benchmark::Counter::kIsRate);
    FontSelect(previous);
}

void BM_Text6PointTransparent(benchmark::State& state) { DrawText(state, 6, 3, 6, 0); }
void BM_Text6PointOpaque(benchmark::State& state) { DrawText(state, 6, 3, 6, 12); }
void BM_Text8PointTransparent(benchmark::State& state) { DrawText(state, 8, 4, 8, 0); }
void BM_Text8PointOpaque(benchmark::State& state) { DrawText(state, 8, 4, 8, 12); }

// Baseline: memcpy of as many bytes as the 8-point cells cover, row by row of the hidden page.
void BM_MemcpyCovered8Point(benchmark::State& state) {
    const std::vector<uint8_t> font = MakeFont(8, 4, 8);
    const uint8_t* previous = FontSelect(font.data());
    const int64_t bytes = CoveredBytes(MakeText());
    FontSelect(previous);
    std::vector<uint8_t> source(bytes, 7);
    for (auto _ : state) {
        std::memcpy(HiddenPage.Offset(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

BENCHMARK(BM_MemcpyCovered8Point);
BENCHMARK(BM_Text6PointTransparent);
BENCHMARK(BM_Text6PointOpaque);
BENCHMARK(BM_Text8PointTransparent);
BENCHMARK(BM_Text8PointOpaque);
