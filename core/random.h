#pragma once

#include <array>
#include <cstdint>

// The three random generators of the game. All three are deterministic and reset from the game's seed
// when a game starts, so every machine of a multiplayer game, and a recording played back, draws the
// same numbers as long as the same calls come in the same order.

// The 256-byte table of TableRandomPick: a permutation of 0 to 255, laid out by rows of 16.
constexpr std::array<uint8_t, 256> RandomTable = {
    71,  206, 198, 110, 215, 159, 152, 41,  146, 12,  116, 162, 101, 32,  75,  79,   // 0
    30,  237, 58,  223, 165, 125, 181, 200, 134, 1,   129, 202, 241, 23,  214, 35,   // 16
    225, 189, 14,  228, 98,  250, 217, 92,  104, 245, 127, 220, 231, 185, 196, 179,  // 32
    122, 216, 6,   62,  235, 9,   26,  49,  63,  70,  40,  18,  240, 16,  132, 118,  // 48
    59,  197, 83,  24,  20,  115, 126, 89,  72,  147, 170, 29,  93,  121, 36,  97,   // 64
    27,  253, 43,  168, 194, 219, 232, 42,  176, 37,  149, 171, 150, 131, 252, 95,   // 80
    156, 50,  120, 154, 158, 226, 142, 53,  76,  65,  161, 105, 90,  254, 167, 164,  // 96
    246, 109, 193, 88,  10,  207, 234, 195, 186, 133, 153, 141, 54,  182, 221, 211,  // 112
    4,   230, 69,  13,  96,  174, 163, 34,  77,  233, 201, 155, 183, 15,  2,   66,   // 128
    249, 11,  143, 67,  68,  135, 112, 190, 227, 248, 238, 169, 188, 192, 103, 51,   // 144
    22,  55,  87,  173, 94,  157, 100, 64,  84,  5,   44,  224, 178, 151, 8,   175,  // 160
    117, 138, 91,  251, 78,  191, 145, 243, 203, 124, 99,  239, 137, 82,  108, 47,   // 176
    33,  74,  247, 205, 46,  244, 199, 111, 25,  177, 102, 204, 144, 140, 80,  81,   // 192
    38,  123, 218, 73,  128, 48,  85,  31,  210, 180, 209, 213, 107, 242, 114, 187,  // 208
    19,  61,  255, 21,  56,  229, 212, 222, 45,  39,  148, 160, 208, 57,  130, 139,  // 224
    3,   172, 60,  52,  119, 184, 236, 0,   7,   28,  136, 166, 86,  17,  113, 106,  // 240
};

// The index of the last table byte drawn (8 bits in a 32-bit variable); 0 after seeding.
extern uint32_t RandomTableIndex;

// The library generator's state: each draw sets state = state × 1103515245 + 12345 (mod 2^32) and
// answers bits 16 to 30 of the new state.
extern uint32_t RandomLibraryState;

// The shift register of RandomShiftByte, in this order.
struct ShiftRegister {
    uint8_t s0;
    uint8_t s1;
    uint8_t s2;
};
extern ShiftRegister RandomShiftState;

// Seeding at game start: the library generator takes the seed, the shift register the seed's three
// low bytes (s0 the lowest), the table index 0.
void SeedRandomNumbers(uint32_t seed);

// Seeds the library generator with the time of day in seconds, rounded up from 500 milliseconds on; on
// any clock but the real one it leaves the generator as it stands, so that such a run repeats.
void Randomize();

// One draw of the library generator: 0 to 32767.
int LibraryRandom();

// The next byte of the table: the index advances (255 wraps to 0) before the read.
uint8_t NextTableRandom();

// a plus the share r / 256 of the span b − a, rounded, for the next table byte r (a ≤ b).
int TableRandomPick(int a, int b);

// A value from min(a, b) to max(a, b) inclusive, from the library generator. Spans wider than 32767
// yield values only up to the lower end + 32767.
int RandomBetween(int a, int b);

// The smallest mask 2^k − 1 that covers x; 1 for 0.
uint32_t BitMaskFor(uint32_t x);

// One byte of the shift register.
uint8_t RandomShiftByte();
