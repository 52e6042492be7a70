/*
 * Moves flying objects at fractional speeds and decides when a projectile goes off. Both keep
 * their state between frames in their own record, so Move and Check each count on being called
 * once per frame, and Check on Arm having come first.
 */
#include "objects/flash_flight_fuse.h"

#include "objects/coordinate_math.h"

uint8_t FlightPhysics::SetSpeed(int32_t maximum, int32_t fraction) {
    int64_t product = static_cast<int64_t>(maximum) * fraction + 128;
    if (product > 0xFFFFFF) product = 0xFFFFFF;
    speed = static_cast<uint8_t>(product >> 8);
    return speed;
}

FlightResult FlightPhysics::Move(Coordinate& coord, Facing facing) {
    // 1.
    if (speed == 0) return FlightResult::NoMove;
    // 2.
    const int32_t total = accumulator + speed;
    // With 4 left over and speed 23 the total is 27: 20 is moved and 7 kept.
    accumulator = total % 10;
    // 3.
    if (total / 10 == 0) return FlightResult::NoMove;
    // 4.
    const Coordinate moved = MoveCoord(total - accumulator, facing, coord);
    if (moved == coord) return FlightResult::NoMove;
    // 5. Off the 64 by 64 map.
    if ((moved & 0xC000C000u) != 0) return FlightResult::Refused;
    coord = moved;
    return FlightResult::Moved;
}

void Fuse::Clear() {
    timer = 0;
    arming = 0;
    target = 0;
    last_distance = 0;
}

void Fuse::Arm(Coordinate from, Coordinate target_coord, int32_t fuse_time, int32_t arming_delay) {
    const auto byte = [](int32_t value) {
        return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    };
    // The timer is never shorter than the arming delay, so it cannot run out first.
    timer = byte(fuse_time > arming_delay ? fuse_time : arming_delay);
    arming = byte(arming_delay);
    target = target_coord;
    last_distance = CoordDistance(target, from);
}

bool Fuse::Check(Coordinate coord) {
    // 1.
    if (timer != 0) --timer;
    // 2.
    if (arming != 0) {
        --arming;
        return false;
    }
    // 3.
    if (timer == 0) return true;
    // 4.
    const uint16_t distance = CoordDistance(target, coord);
    if (distance < 16) return true;
    // Growing distance means the target was passed: 120 then 150 detonates, 300 then 320 does not.
    if (distance < 256 && distance > last_distance) return true;
    // 5.
    last_distance = distance;
    return false;
}
