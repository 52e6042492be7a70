/*
 * Turns a style word into a font, spacings and a colour map of 16 entries, and prints with them on
 * the current drawing surface. MakePrintSetup works out these values, PrintText installs them in
 * the shared font state and draws, and the other printers format or split their text before ending
 * in PrintText. What was installed stays in force after a print, so a call with a null text
 * prepares the font for measuring. WrapText draws nothing and selects no font: the caller must
 * have set up the right one first.
 */
#include "interface/text_print.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/font.h"
#include "core/mix_archive.h"
#include "core/surface.h"
#include "interface/game_text.h"

GameFontSlots GameFonts;

namespace {

// The colours of the gradient font, one row per foreground & 15; only entries 11 to 15 of a row hold
// colours.
constexpr uint8_t GradientRow(int row, int entry) {
    // Column 0 stands for entry 11, so foreground 3 has 143 at entry 12. A colour with an empty
    // row gets zeros throughout.
    constexpr uint8_t kShades[16][5] = {
        {},
        {27, 27, 26, 25, 24},
        {136, 136, 135, 119, 2},
        {142, 143, 159, 41, 167},
        {},
        {180, 180, 157, 158, 5},
        {},
        {180, 180, 179, 178, 176},
        {122, 122, 123, 125, 127},
        {},
        {204, 204, 203, 202, 201},
        {},
        {},
        {},
        {},
        {},
    };
    return entry >= 11 ? kShades[row][entry - 11] : 0;
}

// Indexed by foreground & 15. The first remap gives the third shade of the same colour's gradient
// row, 159 for colour 3, and 0 where that row is empty.
constexpr uint8_t kFirstRemap[16] = {0, 26, 135, 159, 0, 157, 0, 179, 123, 0, 203, 0, 0, 0, 0, 0};
constexpr uint8_t kSecondRemap[16] = {0, 24, 2, 4, 0, 5, 0, 176, 127, 0, 201, 0, 0, 0, 0, 0};

struct FontSpacing {
    int16_t character;
    int16_t line;
};
// By the style word's font value 1 to 6.
constexpr FontSpacing kFontSpacings[7] = {{0, 0}, {-1, 0}, {-1, -2}, {1, 0}, {-2, 0}, {0, 0}, {-1, 0}};

// Entries 0 to 3 are left out: they belong to the background, the foreground and the edges.
void FillShading(uint8_t* colours, uint8_t colour) {
    for (int i = 4; i < 16; ++i) colours[i] = colour;
}

// Formats into `buffer`, cut at its size.
void FormatInto(char (&buffer)[kPrintBufferSize], const char* format, va_list arguments) {
    // vsnprintf terminates a text that it cuts. A negative result means that formatting failed,
    // and the buffer is then made an empty text.
    const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (written < 0) buffer[0] = '\0';
}

}  // namespace

bool LoadGameFonts() {
    struct Slot {
        const char* name;
        const uint8_t** font;
    };
    const Slot slots[] = {{"8point.fnt", &GameFonts.point8}, {"3point.fnt", &GameFonts.point3},
                          {"6point.fnt", &GameFonts.point6}, {"SCOREFNT.FNT", &GameFonts.score},
                          {"LED.FNT", &GameFonts.led},       {"VCR.FNT", &GameFonts.vcr},
                          {"GRAD6FNT.FNT", &GameFonts.grad6}};
    bool all = true;
    for (const Slot& slot : slots) {
        *slot.font = RetrieveMixData(slot.name);
        // Only the null test is skipped after a failure; the slot above has been filled by then,
        // so one missing font does not keep the later ones from loading.
        all = all && *slot.font != nullptr;
    }
    if (GameFonts.point8 != nullptr) FontSelect(GameFonts.point8);
    return all;
}

void ForgetGameFonts() {
    const GameFontSlots& slots = GameFonts;
    // This has to come before the slots are emptied, since their pointers are what tells whether
    // the current font is one of these.
    for (const uint8_t* font :
         {slots.point6, slots.point8, slots.point3, slots.led, slots.vcr, slots.grad6, slots.score}) {
        if (font != nullptr && font == CurrentFont) FontForget();
    }
    GameFonts = {};
}

const uint8_t* StyleFont(uint32_t style) {
    switch (style & kPrintFontMask) {
        case kPrint6Point: return GameFonts.point6;
        case kPrint8Point: return GameFonts.point8;
        case kPrint3Point: return GameFonts.point3;
        case kPrintLed: return GameFonts.led;
        case kPrintVcr: return GameFonts.vcr;
        case kPrintGrad6: return GameFonts.grad6;
        default: return nullptr;
    }
}

// The map is built in layers, and later ones overwrite earlier ones: background everywhere, shaded
// edge colours, glyph shading, remaps, outline, and last entries 0 and 1. Moving a step changes
// which colour wins.
PrintSetup MakePrintSetup(int32_t foreground, int32_t background, uint32_t style) {
    PrintSetup setup{};
    uint8_t fore = static_cast<uint8_t>(foreground);
    const uint8_t back = static_cast<uint8_t>(background);
    for (uint8_t& colour : setup.colours) colour = back;
    // The tests below look at the font bits: fonts 1, 3, 4, 5 and 7 have the shaded edge colours, fonts
    // 2, 3, 4, 6 and 7 shade their glyphs in the foreground.
    if (style & 5) {
        setup.colours[3] = 12;
        setup.colours[9] = 15;
        for (int i = 10; i < 16; ++i) setup.colours[i] = static_cast<uint8_t>(200 + i - 10);
    }
    // Fonts 3, 4 and 7 pass both tests. For them entries 4 to 15 are overwritten here, and of the
    // edge colours above entry 3 is the one that a plain foreground shading leaves.
    if (style & 6) {
        if (style & kPrintGradient) {
            for (int i = 0; i < 16; ++i) setup.colours[i] = GradientRow(fore & 15, i);
        } else {
            FillShading(setup.colours, fore);
        }
        if (style & kPrintRemap1) {
            fore = kFirstRemap[fore & 15];
            FillShading(setup.colours, fore);
        }
        // With both remaps set, this one looks up the result of the first: colour 3 becomes 159,
        // and 159 & 15 = 15 then gives 0.
        if (style & kPrintRemap2) {
            fore = kSecondRemap[fore & 15];
            FillShading(setup.colours, fore);
        }
    }
    const uint32_t font = style & kPrintFontMask;
    // The check keeps the index inside the table; other font values keep the zero spacings that
    // the setup started with.
    if (font >= kPrint6Point && font <= kPrintGrad6) {
        setup.charSpacing = kFontSpacings[font].character;
        setup.lineSpacing = kFontSpacings[font].line;
    }
    // The tiny font has no room for outlines: only the dark edge stays.
    if (font == kPrint3Point) style &= ~(kPrintEdgeFull | kPrintEdgeShadow | kPrintEdgeOutline);
    // The outline changes the font's own spacing further: font 1 starts at (-1, 0) and ends at
    // (-2, -1) with the full edge.
    switch (style & kPrintEdgeMask) {
        case kPrintEdgeFull:
            setup.colours[2] = back;
            setup.colours[3] = back;
            --setup.charSpacing;
            --setup.lineSpacing;
            break;
        case kPrintEdgeShadow:
            setup.colours[2] = 12;
            setup.colours[3] = back;
            --setup.charSpacing;
            break;
        case kPrintEdgeOutline:
            setup.colours[2] = 12;
            setup.colours[3] = 12;
            --setup.charSpacing;
            break;
        case kPrintEdgeDark:
            setup.colours[2] = 232;
            setup.colours[3] = back;
            --setup.charSpacing;
            break;
        default: break;
    }
    // Written last because the gradient row also fills entries 0 and 1, and because a remap may
    // have changed the foreground.
    setup.colours[0] = back;
    setup.colours[1] = fore;
    setup.font = StyleFont(style);
    return setup;
}

void PrintText(const char* text, int32_t x, int32_t y, int32_t foreground, int32_t background,
               uint32_t style) {
    const PrintSetup setup = MakePrintSetup(foreground, background, style);
    // Installed ahead of the return for an empty text, as that return is how callers set up
    // without printing.
    FontCharSpacing = setup.charSpacing;
    FontLineSpacing = setup.lineSpacing;
    FontSelect(setup.font);
    SetFontColorMap(setup.colours, 0, 15);
    if (text == nullptr || text[0] == '\0') return;
    const uint32_t alignment = style & (kPrintCentre | kPrintRight);
    // Measured in the font just selected: a text 40 pixels wide at x = 160 starts at 140 when
    // centred and at 120 when right-aligned.
    if (alignment == kPrintCentre) x -= FontTextWidth(text) / 2;
    if (alignment == kPrintRight) x -= FontTextWidth(text);
    // Compared unsigned: a start left of or above the screen is not drawn at all.
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(kScreenPixelWidth) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(kScreenPixelHeight) ||
        CurrentDrawSurface == nullptr)
        return;
    TextBlitter(*CurrentDrawSurface, text, x, y, setup.colours[1], setup.colours[0]);
}

namespace {

// A null format only sets up; otherwise the text formatted into the printer's buffer is printed.
void PrintArguments(const char* format, int32_t x, int32_t y, int32_t foreground, int32_t background,
                    uint32_t style, va_list arguments) {
    if (format == nullptr) {
        PrintText(nullptr, x, y, foreground, background, style);
        return;
    }
    char buffer[kPrintBufferSize];
    FormatInto(buffer, format, arguments);
    PrintText(buffer, x, y, foreground, background, style);
}

}  // namespace

void PrintTextId(int32_t textNumber, int32_t x, int32_t y, int32_t foreground, int32_t background,
                 uint32_t style, ...) {
    va_list arguments;
    va_start(arguments, style);
    PrintArguments(textNumber != 0 ? GameText(textNumber) : nullptr, x, y, foreground, background, style,
                   arguments);
    va_end(arguments);
}

void PrintFormatted(const char* format, int32_t x, int32_t y, int32_t foreground, int32_t background,
                    uint32_t style, ...) {
    va_list arguments;
    va_start(arguments, style);
    PrintArguments(format, x, y, foreground, background, style, arguments);
    va_end(arguments);
}

void PrintTabbed(const char* text, int32_t x, int32_t y, int32_t foreground, int32_t background,
                 uint32_t style, int32_t clipWidth, std::span<const int32_t> stops) {
    if (text == nullptr) return;
    char buffer[kPrintBufferSize];
    // Works on a copy, because tabs and the cut are overwritten with terminators below. A text
    // beyond 511 characters loses its end here.
    std::snprintf(buffer, sizeof buffer, "%s", text);
    // Puts the style's font in force before FontCharWidth is asked for the first column.
    PrintText(nullptr, x, y, foreground, background, style);
    constexpr int32_t kDefaultColumn = 50;
    int32_t position = 0;
    size_t nextStop = 0;
    bool cut = false;
    char* segment = buffer;
    while (!cut && position < clipWidth) {
        char* const tab = std::strchr(segment, '\t');
        if (tab != nullptr) *tab = '\0';
        int32_t width = 0;
        for (char* c = segment; *c != '\0'; ++c) {
            width += FontCharWidth(static_cast<uint8_t>(*c));
            // With a clip width of 100, a column at 50 and characters 8 wide, six fit (50 + 48 =
            // 98). The seventh would reach 106, so it is dropped and the width goes back to 48.
            if (position + width >= clipWidth) {
                width -= FontCharWidth(static_cast<uint8_t>(*c));
                *c = '\0';
                cut = true;
                break;
            }
        }
        if (segment[0] != '\0') {
            // Each column is a print of its own, so an alignment in the style applies to the
            // column's start and not to the whole line.
            PrintText(segment, x + position, y, foreground, background, style);
            position += width;
        }
        if (tab == nullptr || cut) return;
        if (stops.empty()) {
            // Moves strictly forward: a column ending at 49 is followed by one at 50, but one
            // ending at exactly 50 by one at 100.
            position = (position / kDefaultColumn + 1) * kDefaultColumn;
        } else {
            // Each tab moves on to a stop after the one used last, so that an empty column keeps its
            // own stop; a tab beyond the last stop ends the printing.
            while (nextStop < stops.size() && stops[nextStop] < position) ++nextStop;
            if (nextStop == stops.size()) return;
            // A used stop is passed over for good. With stops 40, 80 and 120, a first column 45
            // wide continues at 80, and if that column is empty the next one starts at 120.
            position = stops[nextStop++];
        }
        segment = tab + 1;
    }
}

int32_t WrapText(char* text, size_t capacity, int32_t width, int32_t& widest, int32_t& height) {
    widest = 0;
    height = 0;
    if (text == nullptr || capacity == 0) return 0;
    int32_t lines = 0;
    char* line = text;
    while (*line != '\0') {
        // Counted when a line begins, so an empty line between two carriage returns adds its
        // height too, while a carriage return at the very end adds no further line.
        height += FontHeight + FontLineSpacing;
        ++lines;
        int32_t lineWidth = 0;
        char* next = line;
        while (lineWidth < width && *next != '\0' && *next != '\r') {
            lineWidth += FontCharWidth(static_cast<uint8_t>(*next));
            ++next;
        }
        char* brk = next;
        // The width was reached, so the break may have to move back. With 8-pixel characters and a
        // width of 32, "ab cd" stops before 'd', goes back to the blank and keeps "ab".
        if (lineWidth >= width) {
            // Back from the character after the last one added to the nearest blank.
            while (brk > line && *brk != ' ' && *brk != '\r' && *brk != '\0') --brk;
            if (brk == line && *brk != ' ' && *brk != '\r') {
                // One word wider than the line: it breaks after the last character that fits (at least
                // one, so that every line makes progress).
                brk = next - 1 > line ? next - 1 : line + 1;
                const size_t length = std::strlen(text);
                // The insertion needs one more byte. With a capacity of 8 and 7 characters, the
                // last one is dropped, and 6 characters, the carriage return and the terminator
                // fill the buffer.
                if (length + 1 >= capacity) text[length - 1] = '\0';
                // Taken after the possible cut, so that the move carries the new terminator and no
                // more.
                const size_t tail = std::strlen(brk);
                std::memmove(brk + 1, brk, tail + 1);
                *brk = '\r';
            }
        }
        // Summed again up to the break, since lineWidth may include characters that went to the
        // next line.
        int32_t kept = 0;
        for (const char* c = line; c < brk; ++c) kept += FontCharWidth(static_cast<uint8_t>(*c));
        if (kept > widest) widest = kept;
        if (*brk == '\0') break;
        *brk = '\r';
        line = brk + 1;
    }
    return lines;
}
