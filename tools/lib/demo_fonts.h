#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/font_writer.h"
#include "tools/lib/glyph_design.h"

// The seven fonts of the demo set, made from the two letter designs (tools/data/fonts/small.txt and
// large.txt). Every character code from 32 up has a glyph: the designs give ASCII and a few signs,
// accented letters are the base letter with its mark, box drawing and block characters are drawn
// across the cell, and any other character is a hollow box.
//
// Glyph pixel values follow the text printer's colour maps: 1 the letter, 2 a drop shadow one pixel
// right and down (an edge colour under the print styles that set one), 11 to 15 the rows of the
// gradient font (15 at the top), 3 the dark shadow of the large result font.

enum class DemoFont { k6Point, k8Point, k3Point, kLed, kVcr, kGrad6, kScore };

struct DemoLetterDesigns {
    LetterDesign small;  // capitals 5 rows, small letters 4, 1 row of descender
    LetterDesign large;  // capitals 5 rows, small letters 4, 1 row of descender, 3 blank rows below
};

// The archive member name of a font ("6point.fnt", "GRAD6FNT.FNT", ...).
const char* DemoFontName(DemoFont font);

// The design of a font; an empty design (height 0) when a letter design lacks the rows it needs.
FontDesign MakeDemoFontDesign(const DemoLetterDesigns& designs, DemoFont font);
