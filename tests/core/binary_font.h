#pragma once

#include <cstdint>
#include <vector>

// A font for reading the screen back as text: every code is an 8 x 8 cell whose top row spells the
// code in binary, most significant bit left.
std::vector<uint8_t> BinaryFont();
