#pragma once

#include <cstdint>

#include "objects/coordinate.h"
#include "objects/record_stream.h"

// Three small records that objects embed and step once per frame: the blink of a combat object, the
// movement of aircraft and projectiles at a fractional speed, and the fuse that decides when a
// projectile detonates.

// Bits 0 to 6 the steps left, bit 7 the toggle (drawn with the special remap while set).
struct FlashCounter {
    uint8_t value;

    // False when no step is left; otherwise one step less, the toggle becomes bit 0 of the new count,
    // and true (the caller redraws).
    // Every combat object steps its counter each frame, and nearly every counter is at rest: inline.
    bool Step() {
        const int32_t count = value & 0x7F;
        if (count == 0) return false;
        const int32_t left = count - 1;
        value = static_cast<uint8_t>(left | (left & 1) << 7);
        return true;
    }
    // Loads the step count (low seven bits), keeping the toggle.
    void Load(int32_t count) { value = static_cast<uint8_t>((value & 0x80) | (count & 0x7F)); }
    bool Toggled() const { return value & 0x80; }
};
static_assert(sizeof(FlashCounter) == 1);

// The results of FlightPhysics::Move.
enum class FlightResult : int32_t { NoMove = 0, Moved = 1, Refused = 2 };

struct FlightPhysics {
    int32_t accumulator;  // movement not yet applied, in 1/256 cell
    uint8_t speed;        // 1/256 cell per frame

    // speed = (maximum × fraction + 128) >> 8, the sum capped at 0xFFFFFF first; the fraction is 0 to
    // 255. The stored byte is returned.
    uint8_t SetSpeed(int32_t maximum, int32_t fraction);
    // Moves the coordinate along the facing by the whole tens of the accumulated speed; the rest stays
    // in the accumulator. A step that would leave the 64 by 64 map is refused and the coordinate kept.
    FlightResult Move(Coordinate& coord, Facing facing);

    // The record fields, 5 bytes.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U32(self.accumulator);
        io.U8(self.speed);
    }
};

struct Fuse {
    uint8_t timer;           // frames until it goes off on its own
    uint8_t arming;          // frames before it can go off at all
    Coordinate target;       //
    uint16_t last_distance;  // the distance to the target at the previous check

    void Clear();
    // Timer = the larger of fuse time and arming delay, both capped at 255; the target stored and its
    // distance from `from` taken.
    void Arm(Coordinate from, Coordinate target_coord, int32_t fuse_time, int32_t arming_delay);
    // Once per frame: true when the projectile must detonate (its time is up, it is within 16 of the
    // target, or within 256 and has passed its closest approach). Nothing goes off while arming.
    bool Check(Coordinate coord);

    // The record fields, 8 bytes.
    template <class Io, class Self>
    static void RecordFields(Io& io, Self& self) {
        io.U8(self.timer);
        io.U8(self.arming);
        io.U32(self.target);
        io.U16(self.last_distance);
    }
};
