/*
 * Reads a palette from text, where a line gives one index with three components or a FIRST-LAST
 * ramp with six, and fills in the colours between a ramp's ends. The first wrong line ends the
 * parse with its number in the error, and the entries of earlier lines stay in the palette. A
 * later line overwrites what an earlier one set, and indices never named stay 0.
 */
#include "tools/lib/demo_palette.h"

#include <vector>

#include "tools/lib/source_lines.h"

namespace {

// The words of a line without its comment.
std::vector<std::string_view> Words(std::string_view line) {
    const size_t comment = line.find('#');
    return SplitWords(comment == std::string_view::npos ? line : line.substr(0, comment));
}

bool ParseComponents(const std::vector<std::string_view>& words, size_t first, int* rgb) {
    for (size_t i = 0; i < 3; ++i) {
        if (!ParseDecimal(words[first + i], rgb[i]) || rgb[i] > 63) return false;
    }
    return true;
}

}  // namespace

bool ParsePaletteSource(std::string_view source, DemoPalette& palette, std::string& error) {
    palette.fill(0);
    int lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        const std::vector<std::string_view> words = Words(TakeLine(source));
        if (words.empty()) continue;
        int first = 0;
        int last = 0;
        const size_t dash = words[0].find('-');
        const bool ramp = dash != std::string_view::npos;
        if (ramp ? !ParseDecimal(words[0].substr(0, dash), first) ||
                       !ParseDecimal(words[0].substr(dash + 1), last)
                 : !ParseDecimal(words[0], first)) {
            error = SourceLineError(lineNumber, "an index or FIRST-LAST expected");
            return false;
        }
        if (!ramp) last = first;
        if (first > 255 || last > 255 || last < first) {
            error = SourceLineError(lineNumber, "index outside 0 to 255 or ramp backwards");
            return false;
        }
        int from[3];
        int to[3];
        // The size is checked first because ParseComponents reads its three words without looking
        // at how many there are.
        if (words.size() != (ramp ? 7u : 4u) || !ParseComponents(words, 1, from) ||
            (ramp && !ParseComponents(words, 4, to))) {
            error = SourceLineError(
                lineNumber, ramp ? "six components 0 to 63 expected" : "three components 0 to 63 expected");
            return false;
        }
        if (!ramp) std::copy(from, from + 3, to);
        const int steps = last - first;
        for (int index = first; index <= last; ++index) {
            for (int c = 0; c < 3; ++c) {
                // Integer division cuts towards 0, so half a step is added with the sign of the
                // difference. From 10 down to 0 in 4 steps, offset 1 gives 10 + (-20 - 4) / 8 = 7.
                // The steps are 0 for a single index and for a ramp such as 5-5, which takes its
                // first colour.
                const int offset = index - first;
                // Rounded to the nearest value, so a ramp ends exactly on its named colours.
                const int value =
                    steps == 0
                        ? from[c]
                        : from[c] + ((to[c] - from[c]) * offset * 2 + (to[c] >= from[c] ? steps : -steps)) /
                                        (2 * steps);
                palette[index * 3 + c] = static_cast<uint8_t>(value);
            }
        }
    }
    return true;
}
