#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The strings-file writer and reader of the tools.
//
// Source form: UTF-8 text, one entry a line, "NUMBER<TAB>TEXT". Numbers are decimal, at least 1
// (entry 0 is always the empty text: text number 0 means no text), each given once, in any order;
// numbers not given are empty. Empty lines and lines starting with '#' are skipped. In TEXT the
// escapes \\, \t (9), \n (10), \r (13) and \xHH (the game code HH) stand for what they name; every
// other character is mapped to its game code (tools/lib/character_codes.h), and a character without
// one is an error. A raw tab in TEXT is taken as code 9.
//
// Table form: u16 offsets of every entry from 0 to the highest number, then the strings, entry 0
// first, right behind the offsets.

// The texts of a source, in game codes, indexed by number (texts[0] is empty). False with a message
// naming the line when the source does not read.
bool ParseStringsSource(std::string_view source, std::vector<std::string>& texts, std::string& error);

// The string table of texts indexed by number; texts[0] must be empty. False with a message when
// an offset would not fit in 16 bits or entry 0 is not empty.
bool BuildStringTable(std::span<const std::string> texts, std::vector<uint8_t>& table, std::string& error);

// The texts of a string table, indexed by number. False with a message for a table whose offsets
// or strings lie outside it.
bool ReadStringTable(std::span<const uint8_t> table, std::vector<std::string>& texts, std::string& error);

// The source form of texts: one line for every non-empty entry above 0, in number order, in the
// form ParseStringsSource reads.
std::string FormatStringsSource(std::span<const std::string> texts);
