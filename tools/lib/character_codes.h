#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The game's character codes: bytes below 0x80 are ASCII, bytes 0x80 to 0xFF are the characters
// of the DOS code page 437 (accented letters, box drawing, a few Greek and mathematical signs).
// Our fonts draw these glyphs at these codes, and our texts are written in UTF-8 and mapped here.

// The Unicode character of each code from 0x80 to 0xFF.
extern const char32_t kUpperCharacterCodes[128];

// The game's code of a Unicode character (0 to 0x7F map to themselves), or -1 when it has none.
int GameCodeFromUnicode(char32_t ch);

// The Unicode character of a game code.
char32_t UnicodeFromGameCode(uint8_t code);

// Appends the UTF-8 form of ch.
void AppendUtf8(std::string& out, char32_t ch);

// Reads one UTF-8 character at text[at], advancing at; false for a malformed sequence.
bool ReadUtf8(std::string_view text, size_t& at, char32_t& ch);
