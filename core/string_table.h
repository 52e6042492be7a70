#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// String tables and the digram text packing.
//
// A string table (the strings file KORVALD.ENG, or any table of the same form) starts with one u16
// offset per string, each counted from the start of the table, followed by the zero-terminated
// strings. The table carries no count; the first offset marks the end of the offset list, so the
// number of entries is that offset / 2.

// The text of number n. Null for a null table or a negative n. A number beyond the offset list, an
// offset outside the table or a string that runs off its end gives the empty text.
const char* StringTableEntry(std::span<const uint8_t> table, int n);

// Digram packing. A packed text is a zero-terminated byte string in which a byte 0x80 + 8 × i + j
// stands for lead character i followed by follower j of row i, a byte below 0x80 stands for
// itself, and the pair 27 (escape), c stands for the 8-bit character c + 127.
inline constexpr uint8_t kDigramEscape = 27;

inline constexpr char kDigramLeads[16] = {' ', 'e', 't', 'a', 'i', 'n', 'o', 's',
                                          'r', 'l', 'h', 'c', 'd', 'u', 'p', 'm'};

// Row i holds the eight followers of lead character i.
inline constexpr char kDigramFollowers[16][8] = {
    {'t', 'a', 's', 'i', 'o', ' ', 'w', 'b'},  // (space)
    {' ', 'r', 'n', 's', 'd', 'a', 'l', 'm'},  // e
    {'h', ' ', 'i', 'e', 'o', 'r', 'a', 's'},  // t
    {'n', 'r', 't', 'l', 'c', ' ', 's', 'y'},  // a
    {'n', 's', 't', 'c', 'l', 'o', 'e', 'r'},  // i
    {' ', 'd', 't', 'g', 'e', 's', 'i', 'o'},  // n
    {'n', 'r', ' ', 'u', 'f', 'm', 's', 'w'},  // o
    {' ', 't', 'e', 'p', '.', 'i', 'c', 'a'},  // s
    {'e', ' ', 'o', 'i', 'a', 'd', 'u', 'r'},  // r
    {' ', 'l', 'a', 'e', 'i', 'y', 'o', 'd'},  // l
    {'e', 'i', 'a', ' ', 'o', 't', 'r', 'u'},  // h
    {'e', 't', 'o', 'a', 'k', 'h', 'l', 'r'},  // c
    {' ', 'e', 'i', 'u', ',', '.', 'o', 'a'},  // d
    {'n', 's', 'r', 'c', 't', 'l', 'a', 'i'},  // u
    {'l', 'e', 'o', 'i', 'r', 'a', 't', 'p'},  // p
    {'e', 'a', 'o', 'i', 'p', ' ', 'b', 'm'},  // m
};

// The lead and follower character of a packed byte (0x80 or more).
inline char DigramLead(uint8_t packed) { return kDigramLeads[(packed >> 3) & 15]; }
inline char DigramFollower(uint8_t packed) { return kDigramFollowers[(packed >> 3) & 15][packed & 7]; }

// The packed form of text (the terminating zero is not part of the result).
std::string PackText(std::string_view text);

// The unpacked form of a packed text; escape pairs are copied as they are, both bytes.
std::string UnpackText(std::string_view packed);

// Text with every escape pair 27, c turned into the single byte c + 127.
std::string ExpandEscapes(std::string_view text);
