#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/draw_canvas.h"

// The 178 mouse cursors of MOUSE.SHP, in the order of the cursor table: 0 the arrow, 1 to 8 the
// scroll arrows (north, then clockwise), 10 move, 11 no move, 12 to 17 select, 18 to 25 attack, 26 and
// 27 small move and no move, 29 to 52 repair, 53 to 61 deploy, 62 to 85 sell, 86 the small arrow, 87
// radar move, 88 to 95 air strike, 96 to 102 nuclear strike, 103 to 118 ion beam, 119 to 121 enter,
// 122 to 124 sabotage, 125 no sell, 126 no repair, 127 to 129 small sabotage, 130 to 137 the scroll
// arrows that cannot scroll, 140 to 147 small attack, 148 to 150 small enter, 151 small radar move,
// 152 small area guard, 153 area guard, 154 to 177 sell unit. Frames 9, 28, 138 and 139 are never
// shown and hold the arrow.
//
// Each cursor's size puts its hot spot where the table expects it: the centred cursors are 31 × 24
// with the centre at (15, 12), the scroll arrows 30 × 24 with the tip on the edge.

constexpr int kCursorCount = 178;

Canvas CursorFrame(int n);

// MOUSE.SHP: a shape file of the frames, run-copy packed.
std::vector<uint8_t> MakeCursorFile();
