#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/aud_writer.h"

// The demo set's music: themes put together from a few short sections of one style (key, tempo,
// chords, lead voice), each section rendered once by the synthesiser and laid end to end in an order
// of its own. Every note ends inside its beat, so sections join without a click and the theme loops
// back to its start cleanly.

// One section of `beats` beats at 11,025 samples a second in the style `seed` chooses; `part` picks
// the section's character (0 the main tune, 1 the tune moved up over other chords, 2 a break of bass,
// drums and held chords).
PcmSound RenderThemeSection(int seed, int part, int beats);
// A whole theme of at least `seconds`, as an AUD file: sections in the order A A B A C B A C ...
std::vector<uint8_t> RenderThemeSong(int seed, int seconds);
