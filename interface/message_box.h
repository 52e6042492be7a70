#pragma once

#include <cstdint>

// The game's general modal question: a box centred on the screen with a word-wrapped text, an
// optional caption and up to three buttons. Without buttons it shows its text for one second.

enum class SaveScreen { kNo, kYes };

// The box's rectangle and its buttons' rectangles, as MessageBox lays them out.
struct MessageBoxLayout {
    int32_t x, y, width, height;
    int32_t buttonCount;
    int32_t buttonWidth;  // buttons 1 and 2
    int32_t buttonHeight;
    int32_t buttonY;
    int32_t buttonX[3];
    int32_t button3Width;
};

// The text as the box shows it: cut at MessageTextLimit characters (kMessageTextLimit; one more in
// 1.19 and older) and wrapped to kMessageTextWidth pixels in the box's font (which this selects).
constexpr int32_t kMessageTextLimit = 509;
int32_t MessageTextLimit();
constexpr int32_t kMessageTextWidth = 255;
constexpr int32_t kMessageBufferSize = 511;

// The layout of a box for `text` (wrapped in place in `buffer` of kMessageBufferSize bytes) and up to
// three labels (null or empty: no button).
MessageBoxLayout LayOutMessageBox(char (&buffer)[kMessageBufferSize], const char* text, const char* label1,
                                  const char* label2, const char* label3);

// Shows the box and returns the index (0, 1 or 2) of the chosen button: Enter chooses the highlighted
// one (button 1 at first), Esc the second, keypad left and right move the highlight. A null or empty
// label means no button; without buttons the result is 0. When no input can come any more (a headless
// run whose input script has ended) the box answers as its first button would. `caption` is a text number, 0
// for none. With SaveScreen::kYes the screen under the box is put back afterwards.
int32_t MessageBox(int32_t& caption, const char* text, const char* label1, const char* label2 = nullptr,
                   const char* label3 = nullptr, SaveScreen save = SaveScreen::kNo);

// Without a window, the line on the standard error stream that tells what a box shows: its text and
// its buttons' labels, each in brackets.
void ReportMessageBox(const char* text, const char* label1, const char* label2 = nullptr,
                      const char* label3 = nullptr);

// True once a box can be shown: the screen is in the game's graphics mode and the box's font is loaded.
bool MessageBoxCanShow();

// MessageBox with the labels taken by text number (0 for no button).
int32_t MessageBoxTextIds(int32_t& caption, const char* text, int32_t label1, int32_t label2 = 0,
                          int32_t label3 = 0, SaveScreen save = SaveScreen::kNo);

// MessageBoxTextIds with the text taken by text number.
int32_t MessageBoxById(int32_t& caption, int32_t textNumber, int32_t label1, int32_t label2 = 0,
                       int32_t label3 = 0, SaveScreen save = SaveScreen::kNo);
