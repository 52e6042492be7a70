#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small helpers of the tools' line-oriented text sources (strings files, font descriptions).

// The value of a hexadecimal digit, or -1.
int HexDigitValue(char c);

// Reads an unsigned decimal of at most five digits; false for anything else.
bool ParseDecimal(std::string_view digits, int& value);

// "line N: what".
std::string SourceLineError(int line, const std::string& what);

// Takes the next line off `text` (without its LF or CR LF).
std::string_view TakeLine(std::string_view& text);

// The words of a line: runs of characters other than blanks and tabs.
std::vector<std::string_view> SplitWords(std::string_view line);
