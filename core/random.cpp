/*
 * Keeps three separate generators in global state: a multiplying one, a walk through a fixed table
 * and a three-byte shift register. A draw advances just its own generator, so an added or dropped
 * call shifts the later results of that one alone. Seeding resets all three together.
 */
#include "core/random.h"

#include "platform/time_of_day.h"
#include "platform/timer_service.h"

uint32_t RandomTableIndex = 0;
uint32_t RandomLibraryState = 1;
ShiftRegister RandomShiftState = {0, 0, 0};

void SeedRandomNumbers(uint32_t seed) {
    RandomLibraryState = seed;
    RandomShiftState = {static_cast<uint8_t>(seed), static_cast<uint8_t>(seed >> 8),
                        static_cast<uint8_t>(seed >> 16)};
    RandomTableIndex = 0;
}

void Randomize() {
    // A run on a virtual clock repeats: it keeps the generator as it stands.
    if (platform::CurrentClockMode() != platform::ClockMode::Real) return;
    const int64_t milliseconds = platform::TimeOfDayMilliseconds();
    RandomLibraryState = static_cast<uint32_t>(milliseconds / 1000 + (milliseconds % 1000 >= 500 ? 1 : 0));
}

int LibraryRandom() {
    RandomLibraryState = RandomLibraryState * 1103515245u + 12345u;
    return static_cast<int>((RandomLibraryState >> 16) & 0x7FFF);
}

uint8_t NextTableRandom() {
    RandomTableIndex = (RandomTableIndex + 1) & 0xFF;
    return RandomTable[RandomTableIndex];
}

int TableRandomPick(int a, int b) {
    const uint32_t r = NextTableRandom();
    // Adding 128 rounds to the nearest step: for a 10 and b 20, r 12 gives 248 >> 8 = 0, so 10,
    // and r 13 gives 258 >> 8 = 1, so 11.
    uint32_t p = r * (static_cast<uint32_t>(b) - static_cast<uint32_t>(a)) + 128;
    if (p & 0xFF000000u) p = 0xFFFFFF;
    return static_cast<int>(static_cast<uint32_t>(a) + (p >> 8));
}

uint32_t BitMaskFor(uint32_t x) {
    uint32_t mask = 1;
    while (mask < x) mask = mask << 1 | 1;
    return mask;
}

int RandomBetween(int a, int b) {
    if (a > b) {
        const int swap = a;
        a = b;
        b = swap;
    }
    const uint32_t mask = BitMaskFor(static_cast<uint32_t>(b) - static_cast<uint32_t>(a));
    while (true) {
        // Values above b are drawn again, so one call may advance the generator several times: 3
        // to 8 has mask 7, and masked draws of 6 and 7 are rejected.
        const int64_t r = int64_t{a} + (static_cast<uint32_t>(LibraryRandom()) & mask);
        if (r <= b) return static_cast<int>(r);
    }
}

uint8_t RandomShiftByte() {
    ShiftRegister& s = RandomShiftState;
    // Each carry is read before its byte shifts; c1 enters inverted, so an all-zero register still
    // moves on.
    const uint8_t c2 = s.s2 >> 7;
    s.s2 = static_cast<uint8_t>(s.s2 << 1 | ((s.s0 >> 1) & 1));
    const uint8_t c1 = s.s1 >> 7;
    s.s1 = static_cast<uint8_t>(s.s1 << 1 | c2);
    const uint8_t bit = static_cast<uint8_t>(((s.s0 >> 2) - s.s0 - (1 - c1)) & 1);
    s.s0 = static_cast<uint8_t>(s.s0 >> 1 | bit << 7);
    return static_cast<uint8_t>(s.s0 ^ s.s1);
}
