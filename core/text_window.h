#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

// Text windows: seven numbered screen rectangles. Drawing code uses a window as a clip rectangle;
// text output uses the current window like a small terminal, with word wrap, control codes,
// scrolling and a "--More--" pause when a page is full. Everything draws on CurrentDrawSurface.

// One row of the window table. x and width count 8-pixel columns, y and height pixels; the cursor
// is kept in pixels from the left edge and in rows from the top.
struct TextWindow {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t foreground;
    int32_t background;
    int32_t cursorX;
    int32_t cursorY;
};

constexpr int kTextWindowCount = 7;
constexpr int32_t kTextWindowColumnPixels = 8;

// Roles: 0 the whole screen, 1 the file-error prompt, 2 the tactical map view, 4 the sidebar strips
// (set by the sidebar), 5 the options menu (set by the options menu).
constexpr TextWindow kInitialTextWindows[kTextWindowCount] = {
    //  x    y  width height fg  bg  cursor
    {0, 0, 40, 200, 15, 12, 0, 0},   {1, 75, 38, 100, 15, 12, 0, 0}, {0, 0, 40, 200, 15, 14, 0, 0},
    {12, 157, 16, 42, 14, 13, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},       {5, 30, 30, 140, 0, 0, 0, 0},
    {1, 3, 12, 3, 0, 15, 6, 0},
};

// The window table; window numbers are 0 to 6, every operation refuses others.
extern TextWindow TextWindows[kTextWindowCount];

// The current window, loaded from its table row by TextWindowSelect; the print writes the cursor
// back. The cell width is the font's widest character plus the character spacing, both from the
// font current at the selection.
struct TextWindowState {
    int32_t number;
    int32_t x;  // columns
    int32_t y;
    int32_t width;  // columns
    int32_t height;
    int32_t foreground;
    int32_t background;
    int32_t cursorX;  // pixels from the left edge
    int32_t cursorRow;
    int32_t column;       // cursor x / cell width
    int32_t widthPixels;  // width × 8
    int32_t cellWidth;
    int32_t columns;          // width in pixels / cell width
    int32_t rows;             // (height − line spacing) / (font height + line spacing)
    int32_t linesSincePause;  // lines printed since the last pause
};
extern TextWindowState CurrentTextWindow;

// The pause when a page is full.
using MorePromptRoutine = void (*)(const char* text, int32_t width, int32_t foreground, int32_t background);
struct MorePromptState {
    bool enabled;               // true at start
    const char* text;           // "--More--" at start
    int32_t width;              // in character cells, 7
    int32_t foreground;         // 0 at start
    int32_t background;         // 0 at start
    MorePromptRoutine routine;  // TextWindowMorePrompt at start; null skips the pause
};
extern MorePromptState MorePrompt;

// Sets the rectangle of window n: x and width in pixels (kept in 8-pixel columns), y and height in
// pixels.
void SetTextWindowRect(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height);

// Makes window n current (line count 0); returns the previous window number, or -1 (and changes
// nothing) for a number outside 0 to 6.
int32_t TextWindowSelect(int32_t n);

// TextWindowSelect(n), then TextWindowClear; returns the previous number, or -1.
int32_t TextWindowChange(int32_t n);

// Fills the current window with its background colour and puts the cursor at its top left.
void TextWindowClear();

// An argument of TextWindowPrintf: an integer for "%d" or a text for "%s".
struct TextWindowArgument {
    bool isText;
    int32_t number;
    const char* text;
};

// Prints into the current window. Control codes: 1 the pause prompt, 2 c background, 6 c foreground
// (colours last for this print), 9 tab, 12 clear, 13 new line, 19 tab clearing the gap, 24 c column,
// 25 r row, 27 c the character c + 127, 29 c the byte c as it is. "%d" and "%s" (either case) take
// the next argument; one that is missing, of the other kind or a null text (each used up but the
// missing one) leaves the "%" and the letter as text. Bytes of 0x80 or more are digram pairs.
void TextWindowPrintArguments(const char* format, std::span<const TextWindowArgument> arguments);

template <typename... Arguments>
void TextWindowPrintf(const char* format, Arguments... arguments) {
    static_assert(((std::is_integral_v<Arguments> || std::is_convertible_v<Arguments, const char*>)&&...),
                  "TextWindowPrintf takes integers and texts");
    [[maybe_unused]] const auto make = [](auto argument) {
        if constexpr (std::is_integral_v<decltype(argument)>) {
            return TextWindowArgument{false, static_cast<int32_t>(argument), nullptr};
        } else {
            return TextWindowArgument{true, 0, static_cast<const char*>(argument)};
        }
    };
    const TextWindowArgument list[sizeof...(Arguments) + 1] = {make(arguments)..., {false, 0, nullptr}};
    TextWindowPrintArguments(format, std::span<const TextWindowArgument>(list, sizeof...(Arguments)));
}

// TextWindowPrintf("%d", n).
void TextWindowPrintInt(int32_t n);

// Scrolls the current window up by one line, pausing first when a page is full.
void TextWindowScroll();

// Sets the pause prompt; a null text gives "<MORE>", width 7 and colours 0.
void SetMorePrompt(const char* text, int32_t width, int32_t foreground, int32_t background);
// Enables the pause (and sets the line count to 0), or disables it.
void EnableMorePrompt();
void DisableMorePrompt();

// The built-in pause: shows the prompt at the right edge of the row above the cursor (colour 0
// stands for the window's background as foreground and its foreground as background), empties the
// key queue, waits for a key and clears the prompt again.
void TextWindowMorePrompt(const char* text, int32_t width, int32_t foreground, int32_t background);
