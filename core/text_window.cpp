/*
 * Prints text into a rectangle of the current drawing surface as a small terminal does.
 * TextWindowPrintArguments pulls characters from a PrintReader, which merges format, arguments and
 * digram pairs, and gathers them in a shared word buffer. TextWindowFlushWord draws and wraps that
 * buffer, and scrolls when the cursor has run past the last row; scrolling in turn may call the
 * pause routine. A window must be selected before printing, because its cell width, columns and
 * rows are worked out then.
 */
#include "core/text_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/string_table.h"
#include "core/surface.h"

TextWindow TextWindows[kTextWindowCount] = {
    kInitialTextWindows[0], kInitialTextWindows[1], kInitialTextWindows[2], kInitialTextWindows[3],
    kInitialTextWindows[4], kInitialTextWindows[5], kInitialTextWindows[6],
};

TextWindowState CurrentTextWindow = {0, 0, 0, 40, 200, 15, 12, 0, 0, 0, 320, 0, 0, 0, 0};

MorePromptState MorePrompt = {true, "--More--", 7, 0, 0, TextWindowMorePrompt};

namespace {

constexpr char kPromptReset[] = "<MORE>";
constexpr int32_t kPromptWidth = 7;

bool IsWindowNumber(int32_t n) { return n >= 0 && n < kTextWindowCount; }

int32_t LineHeight() { return FontHeight + FontLineSpacing; }

int32_t LeftPixel() { return CurrentTextWindow.x * kTextWindowColumnPixels; }

// Fills a rectangle of the current surface with a colour, corners inclusive.
void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    // A window of width 0 gives a right edge one less than its left edge, which is dropped here.
    if (CurrentDrawSurface == nullptr || x2 < x1 || y2 < y1) return;
    ViewFillBox(*CurrentDrawSurface, x1, y1, x2, y2, static_cast<uint8_t>(colour));
}

void DrawText(const char* text, int32_t x, int32_t y, int32_t foreground, int32_t background) {
    if (CurrentDrawSurface == nullptr) return;
    TextBlitter(*CurrentDrawSurface, text, x, y, static_cast<uint8_t>(foreground),
                static_cast<uint8_t>(background));
}

int32_t ColumnOf(int32_t cursor_x) {
    return CurrentTextWindow.cellWidth > 0 ? cursor_x / CurrentTextWindow.cellWidth : 0;
}

bool PauseDue() {
    // With 10 rows a pause is due after 9 lines, so each later page shows nine new lines below the
    // last one already read.
    return MorePrompt.enabled && CurrentTextWindow.linesSincePause >= CurrentTextWindow.rows - 1;
}

// The characters read but not yet drawn, with their width, and whether the word being drawn was
// already moved to a fresh line or broken there (its rest then stays on the line it reached). A
// space starts a new word.
struct WordBuffer {
    std::string text;
    int32_t width = 0;
    bool movedOnce = false;

    void Add(uint8_t ch) {
        text += static_cast<char>(ch);
        width += FontCharWidth(ch);
        if (ch == ' ') movedOnce = false;
    }
};
// Emptied at the start of each print and shared with the flush. A pause routine can run in the
// middle of a flush, so it must not print through TextWindowPrintArguments, which would replace
// the buffer.
WordBuffer word;

int32_t TextWidth(const std::string& text, size_t count) {
    int32_t width = 0;
    for (size_t i = 0; i < count; ++i) width += FontCharWidth(static_cast<uint8_t>(text[i]));
    return width;
}

void StartNewLine() {
    TextWindowState& w = CurrentTextWindow;
    w.column = 0;
    w.cursorX = 0;
    ++w.cursorRow;
}

// Draws what of the word buffer fits on the cursor's line, breaking at a space where it can, and
// goes on on fresh lines until the buffer is drawn.
void TextWindowFlushWord() {
    TextWindowState& w = CurrentTextWindow;
    for (;;) {
        // Scrolling is put off until something is about to be drawn. The row is tested again after
        // the scroll because the pause routine may have changed it.
        while (w.cursorRow >= w.rows) {
            TextWindowScroll();
            if (w.cursorRow >= w.rows) --w.cursorRow;
        }

        size_t count = word.text.size();
        if (w.cursorX + word.width > w.widthPixels) {
            // When a pause is due, the prompt will cover the right end of this line, so the wrap
            // keeps its cells free: 7 cells of 8 pixels leave 320 - 56 = 264 pixels.
            const int32_t available = w.widthPixels - (PauseDue() ? MorePrompt.width * w.cellWidth : 0);
            size_t fits = 0;
            int32_t width = 0;
            while (fits < word.text.size()) {
                const int32_t next = width + FontCharWidth(static_cast<uint8_t>(word.text[fits]));
                if (w.cursorX + next > available) break;
                width = next;
                ++fits;
            }
            // The search includes the character at fits, so a space just past the edge still ends
            // the line. In 80 pixels with 8-pixel characters, "hello world" fits 10 characters,
            // finds the space at 5 and draws "hello"; "world" goes to the next line.
            const size_t space = word.text.rfind(' ', fits);
            if (space != std::string::npos) {
                count = space;
            } else if (w.cursorX != 0 && !word.movedOnce) {
                count = 0;  // the word moves to the next line, once
                word.movedOnce = true;
            } else {
                // Broken at the last character that fits; at least one, so a character wider than
                // the whole window cannot stop the print from moving on.
                count = std::max<size_t>(fits, w.cursorX == 0 ? 1 : 0);
                word.movedOnce = true;
            }
        }

        const std::string part = word.text.substr(0, count);
        DrawText(part.c_str(), LeftPixel() + w.cursorX, LineHeight() * w.cursorRow + w.y, w.foreground,
                 w.background);
        w.cursorX += TextWidth(part, part.size());
        w.column = ColumnOf(w.cursorX);

        size_t removed = count;
        // Drops up to two spaces at the break so that the next line does not begin with them; a
        // third is kept and drawn.
        for (int spaces = 0; spaces < 2 && removed < word.text.size() && word.text[removed] == ' '; ++spaces)
            ++removed;
        word.text.erase(0, removed);
        word.width = TextWidth(word.text, word.text.size());

        // At the start of a line nothing is left to do, even in a window too narrow for any text.
        if (word.text.empty() && (w.cursorX < w.widthPixels || w.cursorX == 0)) return;
        // Also reached with an empty buffer when the text ended exactly at the right edge; the
        // next round then returns with the cursor at the start of the new line.
        StartNewLine();
        ++w.linesSincePause;
    }
}

// The tab stop after the cursor's column: the next column of the form 8k − 1, or 0 past the last
// column.
int32_t NextTabColumn() {
    // Column 0 gives 8 - 1 = 7 and column 8 gives 15. With 35 columns, column 32 gives 39, which
    // is past the edge and becomes 0.
    const int32_t column = ((ColumnOf(CurrentTextWindow.cursorX) + 8) & ~7) - 1;
    return column < CurrentTextWindow.columns ? column : 0;
}

// Reads the characters of a print: from the format, or from a substituted argument while one is
// active, with digram pairs expanded.
class PrintReader {
  public:
    PrintReader(const char* format, std::span<const TextWindowArgument> arguments)
        : format_(format), arguments_(arguments) {}

    // The next character; 0 at the end of the text. Sets `fromFormat` when it came from the format.
    uint8_t Next(bool& fromFormat) {
        if (pending_ != 0) {
            const uint8_t ch = pending_;
            pending_ = 0;
            fromFormat = pendingFromFormat_;
            return ch;
        }
        const uint8_t byte = NextByte(fromFormat);
        if (byte < 0x80) return byte;
        pending_ = static_cast<uint8_t>(DigramFollower(byte));
        pendingFromFormat_ = fromFormat;
        return static_cast<uint8_t>(DigramLead(byte));
    }

    // The next byte as it is (the operand of a control code); 0 at the end of the text.
    uint8_t NextByte() {
        // Operands skip the digram step: after code 27 the byte 0x80 must stay one byte, giving
        // character 255, and not turn into a pair.
        bool ignored = false;
        return NextByte(ignored);
    }

    // The byte after a "%" in the format, if it is a conversion this reader takes: starts the
    // substitution and returns true. Otherwise leaves the format where it is.
    bool StartConversion() {
        // The percent sign has been read already, so format_ stands on the letter, or on the
        // terminating zero, which matches nothing.
        const char letter = *format_;
        const bool number = letter == 'd' || letter == 'D';
        const bool text = letter == 's' || letter == 'S';
        if ((!number && !text) || next_argument_ >= arguments_.size()) return false;
        const TextWindowArgument& argument = arguments_[next_argument_++];
        if (argument.isText != text || (text && argument.text == nullptr)) return false;
        ++format_;
        if (text) {
            substitution_ = argument.text;
        } else {
            // The longest value, -2147483648, takes 12 bytes with its zero. The buffer can be
            // reused because a percent sign comes from the format only after the previous
            // substitution has run out.
            std::snprintf(number_, sizeof number_, "%d", argument.number);
            substitution_ = number_;
        }
        return true;
    }

  private:
    uint8_t NextByte(bool& fromFormat) {
        // A finished or empty argument falls through to the format in the same call, so its zero
        // is not taken for the end of the print.
        if (substitution_ != nullptr) {
            if (*substitution_ != 0) {
                fromFormat = false;
                return static_cast<uint8_t>(*substitution_++);
            }
            substitution_ = nullptr;
        }
        fromFormat = true;
        // The terminator is not stepped over, so a control code without its operand reads 0 and
        // the next read still ends the print.
        if (*format_ == 0) return 0;
        return static_cast<uint8_t>(*format_++);
    }

    const char* format_;
    std::span<const TextWindowArgument> arguments_;
    size_t next_argument_ = 0;
    const char* substitution_ = nullptr;
    char number_[16] = {};
    uint8_t pending_ = 0;
    bool pendingFromFormat_ = false;
};

// Control codes of the print.
enum : uint8_t {
    kCodeEnd = 0,
    kCodePrompt = 1,
    kCodeBackground = 2,
    kCodeForeground = 6,
    kCodeTab = 9,
    kCodeClear = 12,
    kCodeNewLine = 13,
    kCodeClearingTab = 19,
    kCodeColumn = 24,
    kCodeRow = 25,
    kCodeEscape = 27,
    kCodeLiteral = 29,
};

void AddCharacter(uint8_t ch) {
    word.Add(ch);
    if (CurrentTextWindow.cursorX + word.width > CurrentTextWindow.widthPixels) TextWindowFlushWord();
}

// Relies on the flush before the call: it empties the word buffer, so the gap starts at the true
// cursorX, and scrolls the row into view.
void ClearingTab() {
    TextWindowState& w = CurrentTextWindow;
    const int32_t column = NextTabColumn();
    const int32_t top = w.y + LineHeight() * w.cursorRow;
    const int32_t bottom = top + FontHeight - 1;
    if (column < w.columns && column != 0) {
        const int32_t to = column * w.cellWidth;
        Fill(LeftPixel() + w.cursorX, top, LeftPixel() + to - 1, bottom, w.background);
        w.column = column;
        w.cursorX = to;
    } else {
        // No stop is left. Unlike code 9, which returns to column 0 of the same row, this also
        // moves down a row.
        Fill(LeftPixel() + w.cursorX, top, LeftPixel() + w.widthPixels - 1, bottom, w.background);
        w.column = 0;
        w.cursorX = 0;
        ++w.cursorRow;
        ++w.linesSincePause;
    }
}

}  // namespace

void SetTextWindowRect(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsWindowNumber(n)) return;
    // Pixels round down to whole columns: x = 20 gives column 2, which is pixel 16. Only the table
    // changes, so a window that is already current must be selected again.
    TextWindows[n].x = x / kTextWindowColumnPixels;
    TextWindows[n].y = y;
    TextWindows[n].width = width / kTextWindowColumnPixels;
    TextWindows[n].height = height;
}

int32_t TextWindowSelect(int32_t n) {
    if (!IsWindowNumber(n)) return -1;
    TextWindowState& w = CurrentTextWindow;
    const int32_t previous = w.number;
    const TextWindow& row = TextWindows[n];
    w.number = n;
    w.x = row.x;
    w.y = row.y;
    w.width = row.width;
    w.height = row.height;
    w.foreground = row.foreground;
    w.background = row.background;
    w.cursorX = row.cursorX;
    w.cursorRow = row.cursorY;
    // Measured once from the font in use, so a change of font needs a new selection. It must be
    // set before column and columns, which divide by it.
    w.cellWidth = FontMaxWidth + FontCharSpacing;
    w.column = ColumnOf(w.cursorX);
    w.widthPixels = w.width * kTextWindowColumnPixels;
    w.columns = w.cellWidth > 0 ? w.widthPixels / w.cellWidth : 0;
    w.rows = LineHeight() > 0 ? (w.height - FontLineSpacing) / LineHeight() : 0;
    w.linesSincePause = 0;
    return previous;
}

int32_t TextWindowChange(int32_t n) {
    const int32_t previous = TextWindowSelect(n);
    // A refused number leaves the old window current, and that one must not be cleared.
    if (previous >= 0) TextWindowClear();
    return previous;
}

void TextWindowClear() {
    TextWindowState& w = CurrentTextWindow;
    Fill(LeftPixel(), w.y, LeftPixel() + w.widthPixels - 1, w.y + w.height - 1, w.background);
    // Only the working copy is reset; the table row keeps its saved cursor until a print stores a
    // new one.
    w.column = 0;
    w.cursorX = 0;
    w.cursorRow = 0;
    w.linesSincePause = 0;
}

void TextWindowPrintArguments(const char* format, std::span<const TextWindowArgument> arguments) {
    if (format == nullptr) return;
    TextWindowState& w = CurrentTextWindow;
    // Codes 2 and 6 write into the window state itself, so the colours are saved here and put back
    // at the end.
    const int32_t saved_foreground = w.foreground;
    const int32_t saved_background = w.background;
    word = WordBuffer();
    PrintReader reader(format, arguments);
    for (;;) {
        bool from_format = false;
        const uint8_t ch = reader.Next(from_format);
        if (ch == kCodeEnd) break;
        switch (ch) {
            case '%':
                // A percent sign out of an argument is printed as it is, though control codes in
                // an argument are obeyed. If no conversion starts, the sign is added here and the
                // letter follows as an ordinary character.
                if (from_format && reader.StartConversion()) break;
                AddCharacter(ch);
                break;
            case kCodePrompt:
                TextWindowFlushWord();
                // This code asks for the prompt outright; neither MorePrompt.enabled nor the line
                // count is consulted.
                if (MorePrompt.routine != nullptr) {
                    MorePrompt.routine(MorePrompt.text, MorePrompt.width, MorePrompt.foreground,
                                       MorePrompt.background);
                }
                break;
            case kCodeBackground:
                // Characters still waiting were read under the old colour, so they must be drawn
                // before it changes.
                TextWindowFlushWord();
                w.background = reader.NextByte();
                break;
            case kCodeForeground:
                TextWindowFlushWord();
                w.foreground = reader.NextByte();
                break;
            case kCodeTab:
                TextWindowFlushWord();
                w.column = NextTabColumn();
                w.cursorX = w.column * w.cellWidth;
                break;
            case kCodeClear: TextWindowClear(); break;
            case kCodeNewLine:
                TextWindowFlushWord();
                ++w.linesSincePause;
                w.column = 0;
                w.cursorX = 0;
                // In a window of 5 rows this can leave the cursor at row 5; the next flush scrolls
                // and brings it back to 4.
                ++w.cursorRow;
                break;
            case kCodeClearingTab:
                TextWindowFlushWord();
                ClearingTab();
                break;
            case kCodeColumn:
                TextWindowFlushWord();
                // A value of 200 in a 40-column window stops at 39. The outer max covers a window
                // without columns, where the limit would be -1.
                w.column = std::max(0, std::min<int32_t>(reader.NextByte(), w.columns - 1));
                w.cursorX = w.column * w.cellWidth;
                break;
            case kCodeRow:
                TextWindowFlushWord();
                w.cursorRow = std::max(0, std::min<int32_t>(reader.NextByte(), w.rows - 1));
                break;
            // Going straight to AddCharacter keeps the result from being read as a control code.
            case kCodeEscape: AddCharacter(static_cast<uint8_t>(reader.NextByte() + 127)); break;
            case kCodeLiteral: AddCharacter(reader.NextByte()); break;
            default: AddCharacter(ch); break;
        }
    }
    // Also carries out the scroll left over from a final new line, so the row stored below is less
    // than w.rows.
    TextWindowFlushWord();
    TextWindows[w.number].cursorX = w.cursorX;
    TextWindows[w.number].cursorY = w.cursorRow;
    w.foreground = saved_foreground;
    w.background = saved_background;
}

void TextWindowPrintInt(int32_t n) { TextWindowPrintf("%d", n); }

void TextWindowScroll() {
    TextWindowState& w = CurrentTextWindow;
    // The pause comes before the pixels move, while the top line can still be read.
    if (PauseDue() && MorePrompt.routine != nullptr) {
        w.linesSincePause = 0;
        MorePrompt.routine(MorePrompt.text, MorePrompt.width, MorePrompt.foreground, MorePrompt.background);
    }
    const int32_t line = LineHeight();
    if (CurrentDrawSurface == nullptr || line <= 0) return;
    // Moves all but the top line up; the cursor row is left for the caller to adjust.
    ViewBlit(*CurrentDrawSurface, *CurrentDrawSurface, LeftPixel(), w.y + line, LeftPixel(), w.y,
             w.widthPixels, w.height - line, 0);
    // The rows below the last whole line; a window lower than one line keeps the fill inside it.
    const int32_t fill_top = w.y + std::max(0, line * (w.height / line - 1));
    Fill(LeftPixel(), fill_top, LeftPixel() + w.widthPixels - 1, w.y + w.height - 1, w.background);
}

void SetMorePrompt(const char* text, int32_t width, int32_t foreground, int32_t background) {
    if (text == nullptr) {
        MorePrompt.text = kPromptReset;
        MorePrompt.width = kPromptWidth;
        MorePrompt.foreground = 0;
        MorePrompt.background = 0;
        return;
    }
    // Only the pointer is kept, so the text must live as long as it is the prompt. The width is
    // not measured from it, and it also sets the room that wrapping keeps free.
    MorePrompt.text = text;
    MorePrompt.width = width;
    MorePrompt.foreground = foreground;
    MorePrompt.background = background;
}

void EnableMorePrompt() {
    MorePrompt.enabled = true;
    // Lines are still counted while the pause is off; without this reset the next scroll could
    // pause at once.
    CurrentTextWindow.linesSincePause = 0;
}

void DisableMorePrompt() { MorePrompt.enabled = false; }

void TextWindowMorePrompt(const char* text, int32_t width, int32_t foreground, int32_t background) {
    const TextWindowState& w = CurrentTextWindow;
    const int32_t x = LeftPixel() + w.widthPixels - (width - 1) * w.cellWidth;
    // When a scroll calls this, the cursor is already past the last row: at row 5 of 5 the prompt
    // goes on row 4, the line just filled.
    const int32_t y = w.y + LineHeight() * (w.cursorRow - 1);
    DrawText(text, x, y, foreground != 0 ? foreground : w.background,
             background != 0 ? background : w.foreground);
    // A key typed before the prompt appeared must not dismiss it.
    KeyQueueClear();
    KeyGet();
    Fill(x, y, x + width * w.cellWidth - 1, y + FontHeight - 1, w.background);
}
