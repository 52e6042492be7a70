#include "tools/lib/demo_fonts.h"

#include <algorithm>

#include "tools/lib/character_codes.h"

namespace {

// A glyph being made: ink values (0 blank) over a cell of the design's rows plus the mark rows on top.
struct Cell {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> ink;

    Cell() = default;
    Cell(int w, int h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}
    bool At(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height && ink[y * width + x]; }
    void Set(int x, int y, uint8_t v = 1) {
        if (x >= 0 && x < width && y >= 0 && y < height) ink[y * width + x] = v;
    }
};

// How a design sits in its cells: the mark rows above the capitals, the capital height, the first row
// of the small letters and the descender row (all but the first counted in design rows). Both designs
// draw their letters in six rows, capitals on the first five and the descender on the sixth, so that
// the ink of a line fits the row pitch of the tightest list style; the large design's lower rows stay
// blank and only give its fonts their height.
struct Metrics {
    int markRows;
    int capitalRows;
    int smallTop;
    int descenderRow;
};

Metrics MetricsOf(const LetterDesign&) { return Metrics{1, 5, 1, 5}; }

Cell CellFromLetter(const LetterGlyph& glyph, int rows, int top, int height) {
    Cell cell(glyph.width, height);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.At(x, y)) cell.Set(x, y + top);
    return cell;
}

// Accent marks, one row above the letter (the cedilla one row below it).
enum class Mark { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

const char* MarkPattern(Mark mark, bool wide) {
    if (!wide) {
        switch (mark) {
            case Mark::kAcute: return "..#";
            case Mark::kGrave: return "#..";
            case Mark::kCircumflex: return ".#.";
            case Mark::kDiaeresis: return "#.#";
            case Mark::kRing: return ".#.";
            case Mark::kTilde: return "##.";
            case Mark::kCedilla: return ".#.";
        }
    }
    switch (mark) {
        case Mark::kAcute: return "...#.";
        case Mark::kGrave: return ".#...";
        case Mark::kCircumflex: return ".###.";
        case Mark::kDiaeresis: return ".#.#.";
        case Mark::kRing: return "..#..";
        case Mark::kTilde: return ".##.#";
        case Mark::kCedilla: return "..#..";
    }
    return "";
}

struct Accented {
    char32_t letter;
    char base;
    Mark mark;
};

constexpr Accented kAccented[] = {
    {U'Ç', 'C', Mark::kCedilla},    {U'ü', 'u', Mark::kDiaeresis}, {U'é', 'e', Mark::kAcute},
    {U'â', 'a', Mark::kCircumflex}, {U'ä', 'a', Mark::kDiaeresis}, {U'à', 'a', Mark::kGrave},
    {U'å', 'a', Mark::kRing},       {U'ç', 'c', Mark::kCedilla},   {U'ê', 'e', Mark::kCircumflex},
    {U'ë', 'e', Mark::kDiaeresis},  {U'è', 'e', Mark::kGrave},     {U'ï', 'i', Mark::kDiaeresis},
    {U'î', 'i', Mark::kCircumflex}, {U'ì', 'i', Mark::kGrave},     {U'Ä', 'A', Mark::kDiaeresis},
    {U'Å', 'A', Mark::kRing},       {U'É', 'E', Mark::kAcute},     {U'ô', 'o', Mark::kCircumflex},
    {U'ö', 'o', Mark::kDiaeresis},  {U'ò', 'o', Mark::kGrave},     {U'û', 'u', Mark::kCircumflex},
    {U'ù', 'u', Mark::kGrave},      {U'ÿ', 'y', Mark::kDiaeresis}, {U'Ö', 'O', Mark::kDiaeresis},
    {U'Ü', 'U', Mark::kDiaeresis},  {U'á', 'a', Mark::kAcute},     {U'í', 'i', Mark::kAcute},
    {U'ó', 'o', Mark::kAcute},      {U'ú', 'u', Mark::kAcute},     {U'ñ', 'n', Mark::kTilde},
    {U'Ñ', 'N', Mark::kTilde},
};

bool IsSmallLetter(char c) { return c >= 'a' && c <= 'z'; }

Cell AccentedCell(const LetterDesign& design, const Accented& accented, int height) {
    const Metrics metrics = MetricsOf(design);
    const LetterGlyph& base = design.glyphs[static_cast<uint8_t>(accented.base)];
    Cell cell = CellFromLetter(base, design.rows, metrics.markRows, height);
    const bool small = IsSmallLetter(accented.base);
    const bool wide = design.rows >= 9;
    // The mark replaces whatever stood above the small letter (the dot of the i).
    int markTop = 0;
    if (small) {
        markTop = metrics.markRows + metrics.smallTop - 1;
        for (int y = 0; y < metrics.markRows + metrics.smallTop; ++y)
            for (int x = 0; x < cell.width; ++x) cell.Set(x, y, 0);
    }
    if (accented.mark == Mark::kCedilla)
        markTop = metrics.markRows + (small ? metrics.descenderRow : metrics.capitalRows);
    const std::string_view row = MarkPattern(accented.mark, wide);
    const int left = (cell.width - static_cast<int>(row.size())) / 2;
    for (size_t x = 0; x < row.size(); ++x)
        if (row[x] == '#') cell.Set(left + static_cast<int>(x), markTop);
    return cell;
}

// Box-drawing characters: the weight of the line toward each side (1 single, 2 double).
struct BoxLines {
    char32_t ch;
    uint8_t up, down, left, right;
};

constexpr BoxLines kBoxLines[] = {
    {U'│', 1, 1, 0, 0}, {U'┤', 1, 1, 1, 0}, {U'╡', 1, 1, 2, 0}, {U'╢', 2, 2, 1, 0}, {U'╖', 0, 2, 1, 0},
    {U'╕', 0, 1, 2, 0}, {U'╣', 2, 2, 2, 0}, {U'║', 2, 2, 0, 0}, {U'╗', 0, 2, 2, 0}, {U'╝', 2, 0, 2, 0},
    {U'╜', 2, 0, 1, 0}, {U'╛', 1, 0, 2, 0}, {U'┐', 0, 1, 1, 0}, {U'└', 1, 0, 0, 1}, {U'┴', 1, 0, 1, 1},
    {U'┬', 0, 1, 1, 1}, {U'├', 1, 1, 0, 1}, {U'─', 0, 0, 1, 1}, {U'┼', 1, 1, 1, 1}, {U'╞', 1, 1, 0, 2},
    {U'╟', 2, 2, 0, 1}, {U'╚', 2, 0, 0, 2}, {U'╔', 0, 2, 0, 2}, {U'╩', 2, 0, 2, 2}, {U'╦', 0, 2, 2, 2},
    {U'╠', 2, 2, 0, 2}, {U'═', 0, 0, 2, 2}, {U'╬', 2, 2, 2, 2}, {U'╧', 1, 0, 2, 2}, {U'╨', 2, 0, 1, 1},
    {U'╤', 0, 1, 2, 2}, {U'╥', 0, 2, 1, 1}, {U'╙', 2, 0, 0, 1}, {U'╘', 1, 0, 0, 2}, {U'╒', 0, 1, 0, 2},
    {U'╓', 0, 2, 0, 1}, {U'╫', 2, 2, 1, 1}, {U'╪', 1, 1, 2, 2}, {U'┘', 1, 0, 1, 0}, {U'┌', 0, 1, 0, 1},
};

Cell BoxCell(const BoxLines& lines, int width, int height) {
    Cell cell(width, height);
    const int cx = width / 2;
    const int cy = height / 2;
    auto vertical = [&](int weight, int from, int to) {
        for (int y = from; y <= to; ++y) {
            if (weight == 1) cell.Set(cx, y);
            if (weight == 2) cell.Set(cx - 1, y), cell.Set(cx + 1, y);
        }
    };
    auto horizontal = [&](int weight, int from, int to) {
        for (int x = from; x <= to; ++x) {
            if (weight == 1) cell.Set(x, cy);
            if (weight == 2) cell.Set(x, cy - 1), cell.Set(x, cy + 1);
        }
    };
    vertical(lines.up, 0, cy + (lines.left || lines.right ? 1 : 0));
    vertical(lines.down, cy - (lines.left || lines.right ? 1 : 0), height - 1);
    horizontal(lines.left, 0, cx + (lines.up || lines.down ? 1 : 0));
    horizontal(lines.right, cx - (lines.up || lines.down ? 1 : 0), width - 1);
    return cell;
}

// Block and shade characters, and the small square.
bool BlockCell(char32_t ch, int width, int height, Cell& cell) {
    cell = Cell(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool on = false;
            switch (ch) {
                case U'█': on = true; break;
                case U'▄': on = y >= height / 2; break;
                case U'▀': on = y < height / 2; break;
                case U'▌': on = x < width / 2; break;
                case U'▐': on = x >= width / 2; break;
                case U'░': on = (x % 2 == 0) && (y % 2 == 0); break;
                case U'▒': on = (x + y) % 2 == 0; break;
                case U'▓': on = !((x % 2 == 0) && (y % 2 == 0)); break;
                case U'■': on = x >= 1 && x < width - 1 && y >= height / 4 && y < height - height / 4; break;
                default: return false;
            }
            if (on) cell.Set(x, y);
        }
    }
    return true;
}

Cell HollowBox(int width, int capitalTop, int capitalRows, int height) {
    Cell cell(width, height);
    for (int x = 0; x < width; ++x) cell.Set(x, capitalTop), cell.Set(x, capitalTop + capitalRows - 1);
    for (int y = capitalTop; y < capitalTop + capitalRows; ++y) cell.Set(0, y), cell.Set(width - 1, y);
    return cell;
}

Cell FlippedCapitals(const LetterDesign& design, char base, int height) {
    const Metrics metrics = MetricsOf(design);
    const LetterGlyph& glyph = design.glyphs[static_cast<uint8_t>(base)];
    Cell cell(glyph.width, height);
    for (int y = 0; y < metrics.capitalRows; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.At(x, metrics.capitalRows - 1 - y)) cell.Set(x, metrics.markRows + y + 1);
    return cell;
}

Cell Joined(const Cell& left, const Cell& right) {
    Cell cell(left.width + right.width - 1, left.height);
    for (int y = 0; y < cell.height; ++y) {
        for (int x = 0; x < left.width; ++x)
            if (left.At(x, y)) cell.Set(x, y);
        for (int x = 0; x < right.width; ++x)
            if (right.At(x, y)) cell.Set(left.width - 1 + x, y);
    }
    return cell;
}

// The ink of game code `code` in a design, over the mark rows, the design's rows and `rowsBelow`
// blank rows (which box drawing and blocks fill as well).
Cell LetterCell(const LetterDesign& design, int code, bool capitalsOnly, int rowsBelow = 0) {
    const Metrics metrics = MetricsOf(design);
    const int height = metrics.markRows + design.rows + rowsBelow;
    if (code < 32 || code == 127) return Cell(0, height);
    if (capitalsOnly && code >= 'a' && code <= 'z') code -= 32;
    const char32_t ch = UnicodeFromGameCode(static_cast<uint8_t>(code));
    const LetterGlyph& own = design.glyphs[code];
    if (own.width > 0) return CellFromLetter(own, design.rows, metrics.markRows, height);
    if (ch == 0xA0) return CellFromLetter(design.glyphs[' '], design.rows, metrics.markRows, height);
    for (const Accented& accented : kAccented) {
        if (accented.letter != ch) continue;
        Accented shown = accented;
        if (capitalsOnly && IsSmallLetter(shown.base)) shown.base = static_cast<char>(shown.base - 32);
        return AccentedCell(design, shown, height);
    }
    const int boxWidth = design.rows >= 9 ? 6 : 5;
    for (const BoxLines& lines : kBoxLines)
        if (lines.ch == ch) return BoxCell(lines, boxWidth, height);
    Cell block;
    if (BlockCell(ch, boxWidth, height, block)) return block;
    switch (ch) {
        case U'¿': return FlippedCapitals(design, '?', height);
        case U'¡': return FlippedCapitals(design, '!', height);
        case U'æ':
            return Joined(LetterCell(design, 'a', capitalsOnly, rowsBelow),
                          LetterCell(design, 'e', capitalsOnly, rowsBelow));
        case U'Æ':
            return Joined(LetterCell(design, 'A', false, rowsBelow), LetterCell(design, 'E', false, rowsBelow));
        case U'ƒ': return LetterCell(design, 'f', capitalsOnly, rowsBelow);
        case U'₧': return LetterCell(design, 'P', false, rowsBelow);
        case U'β': return LetterCell(design, GameCodeFromUnicode(U'ß'), capitalsOnly, rowsBelow);
        case U'∙': return LetterCell(design, GameCodeFromUnicode(U'·'), capitalsOnly, rowsBelow);
        default: break;
    }
    return HollowBox(design.rows >= 9 ? 5 : 3, metrics.markRows, metrics.capitalRows, height);
}

// Seven-segment digits of the display font, 5 × 7.
Cell SegmentDigit(int digit, int height, int top) {
    // Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper left), g
    // (middle).
    static constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const uint8_t s = kSegments[digit];
    Cell cell(5, height);
    auto row = [&](int y) {
        for (int x = 1; x <= 3; ++x) cell.Set(x, top + y);
    };
    auto column = [&](int x, int from) {
        for (int y = from; y < from + 2; ++y) cell.Set(x, top + y);
    };
    if (s & 0x01) row(0);
    if (s & 0x02) column(4, 1);
    if (s & 0x04) column(4, 4);
    if (s & 0x08) row(6);
    if (s & 0x10) column(0, 4);
    if (s & 0x20) column(0, 1);
    if (s & 0x40) row(3);
    return cell;
}

struct FontRecipe {
    const LetterDesign* design;
    bool capitalsOnly;
    bool markRows;   // keep the row above the capitals
    int scale;       // 1 or 2
    int extraWidth;  // columns after the ink (shadow and spacing)
    int maxWidth;    // 0: no limit
    uint8_t shadow;  // value of the drop shadow, 0 none
    bool gradient;   // values 15 (top) to 11 (bottom) instead of 1
    bool segmentDigits;
    uint8_t ink = 1;    // the glyph value of plain ink
    int rowsBelow = 0;  // blank rows added below the design's
};

FontRecipe RecipeOf(const DemoLetterDesigns& designs, DemoFont font) {
    switch (font) {
        // Eight rows: the help box puts its price line at the font's height less one and opens the
        // frame between the two lines on the row above, which must lie under every letter.
        case DemoFont::k6Point: return {&designs.small, false, true, 1, 3, 0, 2, false, false, 1, 1};
        // The dialogs' font, which their lists print in: a list row is the font's height less two in
        // the lists' style, so the blank row below the letters leaves a line between two rows'
        // capitals, and a label's button is nine rows high.
        case DemoFont::kGrad6: return {&designs.small, false, true, 1, 3, 0, 2, true, false, 1, 1};
        case DemoFont::k8Point: return {&designs.large, false, true, 1, 2, 0, 2, false, false};
        case DemoFont::kVcr: return {&designs.large, false, true, 2, 2, 0, 3, false, false};
        // The score screens colour their glyphs through entry 14 of every colour map.
        case DemoFont::kScore: return {&designs.small, true, false, 1, 1, 6, 0, false, false, 14};
        case DemoFont::k3Point: return {&designs.small, true, false, 1, 0, 0, 0, false, false};
        case DemoFont::kLed: return {&designs.small, true, true, 1, 3, 0, 2, false, true};
    }
    return {&designs.small, false, true, 1, 0, 0, 0, false, false};
}

}  // namespace

const char* DemoFontName(DemoFont font) {
    switch (font) {
        case DemoFont::k6Point: return "6point.fnt";
        case DemoFont::k8Point: return "8point.fnt";
        case DemoFont::k3Point: return "3point.fnt";
        case DemoFont::kLed: return "LED.FNT";
        case DemoFont::kVcr: return "VCR.FNT";
        case DemoFont::kGrad6: return "GRAD6FNT.FNT";
        case DemoFont::kScore: return "SCOREFNT.FNT";
    }
    return "";
}

FontDesign MakeDemoFontDesign(const DemoLetterDesigns& designs, DemoFont font) {
    const FontRecipe recipe = RecipeOf(designs, font);
    const LetterDesign& letters = *recipe.design;
    FontDesign design;
    if (letters.rows < 6) return design;
    const Metrics metrics = MetricsOf(letters);
    const int skip = recipe.markRows ? 0 : metrics.markRows;  // rows dropped from the top of every cell
    const int cellRows = metrics.markRows + letters.rows - skip + recipe.rowsBelow;
    design.height = cellRows * recipe.scale;
    for (int code = 0; code < 256; ++code) {
        Cell ink = recipe.segmentDigits && code >= '0' && code <= '9'
                       ? SegmentDigit(code - '0', metrics.markRows + letters.rows, metrics.markRows)
                       : LetterCell(letters, code, recipe.capitalsOnly, recipe.rowsBelow);
        if (ink.width == 0) continue;
        int width = ink.width * recipe.scale + recipe.extraWidth;
        if (recipe.maxWidth > 0) width = std::min(width, recipe.maxWidth);
        std::vector<uint8_t> cell(static_cast<size_t>(width) * design.height, 0);
        // The spare column goes before the ink, where the printers' negative character spacing does not
        // reach it: a text's first letter keeps a column between itself and a frame drawn beside it.
        const int bearing = width > ink.width * recipe.scale ? 1 : 0;
        auto put = [&](int x, int y, uint8_t value) {
            if (x >= 0 && x < width && y >= 0 && y < design.height) cell[y * width + x] = value;
        };
        auto inked = [&](int x, int y) { return ink.At(x / recipe.scale, y / recipe.scale + skip); };
        for (int y = 0; y < design.height; ++y) {
            for (int x = 0; x < ink.width * recipe.scale; ++x) {
                if (!inked(x, y)) continue;
                const int row = y / recipe.scale;
                const uint8_t value =
                    recipe.gradient ? static_cast<uint8_t>(15 - std::clamp(row - 1, 0, 4)) : recipe.ink;
                put(x + bearing, y, value);
            }
        }
        if (recipe.shadow != 0) {
            for (int y = design.height - 1; y >= 1; --y)
                for (int x = width - 1; x >= 1 + bearing; --x)
                    if (cell[y * width + x] == 0 && x - 1 - bearing < ink.width * recipe.scale &&
                        inked(x - 1 - bearing, y - 1))
                        cell[y * width + x] = recipe.shadow;
        }
        design.widths[code] = width;
        design.cells[code] = std::move(cell);
    }
    return design;
}
