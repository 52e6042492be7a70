#pragma once

#include <cstdint>

// The four theaters (tile sets) of the map. A theater mask holds bit 1 << theater; the theater's
// graphics files end in its extension.
enum class Theater : int8_t { None = -1, Desert = 0, Jungle = 1, Temperate = 2, Winter = 3 };

constexpr uint8_t TheaterBit(Theater theater) {
    return theater == Theater::None ? 0 : static_cast<uint8_t>(1u << static_cast<int>(theater));
}

// The masks of the type tables, by the letters D, J, T, W of the theaters that have the graphics.
constexpr uint8_t kD___ = 0x01;
constexpr uint8_t k__TW = 0x0C;
constexpr uint8_t kD_TW = 0x0D;
constexpr uint8_t kD_T_ = 0x05;
constexpr uint8_t k__T_ = 0x04;
constexpr uint8_t k___W = 0x08;
constexpr uint8_t kDJTW = 0x0F;

// "DES", "JUN", "TEM", "WIN"; "" for no theater.
const char* TheaterExtension(Theater theater);

// The theater whose graphics are loaded: the shape loaders set it.
extern Theater CurrentTheater;
