#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Letter designs: the ink of each character, drawn as text, from which the demo set's fonts are
// made (tools/lib/demo_fonts.h).
//
// Source form: "rows N" (once, first) gives the rows of every glyph; "space W" the width of the blank
// character. A block is a line "= C1 C2 ..." naming characters (UTF-8, mapped to the game's codes)
// followed by N lines, each holding one column of '#' (ink) and '.' (blank) per named character,
// separated by blanks; a character's columns have one width in all N lines. Lines starting with '#'
// and empty lines outside blocks are skipped.

struct LetterGlyph {
    int width = 0;             // 0: the design has no such character
    std::vector<uint8_t> ink;  // width × rows values, 1 ink and 0 blank, row after row

    bool At(int x, int y) const { return x >= 0 && x < width && y >= 0 && ink[y * width + x] != 0; }
};

struct LetterDesign {
    int rows = 0;
    std::array<LetterGlyph, 256> glyphs;  // by game code
};

// False with a message naming the line for a source that does not read that way, a character
// without a game code or a character given twice.
bool ParseLetterDesign(std::string_view source, LetterDesign& design, std::string& error);
