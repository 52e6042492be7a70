/*
 * Reads the text form of a letter design line by line into a table of glyphs indexed by game code,
 * stopping at the first line it cannot take. Setting lines fill in the row count and the blank
 * glyph; a block heading names characters, and an inner loop consumes the rows under it at once.
 * The row count sizes the ink arrays, so a block needs it beforehand. After a failure the design
 * keeps what was read up to that point.
 */
#include "tools/lib/glyph_design.h"

#include <algorithm>

#include "tools/lib/character_codes.h"
#include "tools/lib/source_lines.h"

namespace {

// A number that does not parse also gives false, so such a line falls through to the general
// message about the expected forms.
bool ParseSetting(std::string_view line, std::string_view name, int& value) {
    if (line.substr(0, name.size() + 1) != std::string(name) + " ") return false;
    return ParseDecimal(line.substr(name.size() + 1), value);
}

}  // namespace

bool ParseLetterDesign(std::string_view source, LetterDesign& design, std::string& error) {
    design = LetterDesign();
    int lineNumber = 0;
    while (!source.empty()) {
        ++lineNumber;
        const std::string_view line = TakeLine(source);
        // Rows of a block do not come through here, so a glyph row that begins with ink is not
        // taken for a comment.
        if (line.empty() || line[0] == '#') continue;
        int value = 0;
        if (ParseSetting(line, "rows", value)) {
            if (value < 1 || value > 32)
                return error = SourceLineError(lineNumber, "rows must be 1 to 32"), false;
            design.rows = value;
            continue;
        }
        if (ParseSetting(line, "space", value)) {
            design.glyphs[' '].width = value;
            design.glyphs[' '].ink.assign(value * design.rows, 0);
            continue;
        }
        if (line.substr(0, 2) != "= " || design.rows == 0) {
            return error =
                       SourceLineError(lineNumber, "\"rows N\" first, then \"space W\" or a \"= \" block"),
                   false;
        }
        std::vector<int> codes;
        for (std::string_view name : SplitWords(line.substr(2))) {
            size_t at = 0;
            char32_t ch = 0;
            const int code = ReadUtf8(name, at, ch) && at == name.size() ? GameCodeFromUnicode(ch) : -1;
            if (code < 0) return error = SourceLineError(lineNumber, "a character with no game code"), false;
            // The width finds a code set by earlier lines; the list finds a repeat within this
            // heading, whose glyphs have no width yet.
            if (design.glyphs[code].width != 0 || std::find(codes.begin(), codes.end(), code) != codes.end())
                return error = SourceLineError(lineNumber, "a character given twice"), false;
            codes.push_back(code);
        }
        const int blockLine = lineNumber;
        for (int row = 0; row < design.rows; ++row) {
            ++lineNumber;
            if (source.empty()) return error = SourceLineError(blockLine, "the block ends early"), false;
            const std::vector<std::string_view> columns = SplitWords(TakeLine(source));
            if (columns.size() != codes.size()) {
                return error = SourceLineError(lineNumber, "one column per character expected"), false;
            }
            for (size_t i = 0; i < codes.size(); ++i) {
                LetterGlyph& glyph = design.glyphs[codes[i]];
                // Row 0 fixes the width: with 3 rows, "##." gives width 3 and 9 ink values. In row
                // 1 its last pixel is value 1 × 3 + 2 = 5.
                if (row == 0) {
                    glyph.width = static_cast<int>(columns[i].size());
                    glyph.ink.assign(glyph.width * design.rows, 0);
                } else if (static_cast<int>(columns[i].size()) != glyph.width) {
                    return error = SourceLineError(lineNumber, "a character's columns differ in width"),
                           false;
                }
                for (int x = 0; x < glyph.width; ++x) {
                    const char c = columns[i][x];
                    if (c != '#' && c != '.')
                        return error = SourceLineError(lineNumber, "only '#' and '.' in glyph rows"), false;
                    glyph.ink[row * glyph.width + x] = c == '#';
                }
            }
        }
    }
    if (design.rows == 0) return error = "no \"rows N\" line", false;
    return true;
}
