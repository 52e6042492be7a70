/*
 * Turns a constant table of animation rows into one array of AnimType records, whose position in
 * the array is the animation id. The array is shared and changes at run time: LoadAnimShapes gives
 * the records their shapes and puts their frame counts back to the values of the rows.
 * CompleteFrameCounts later replaces the counts that are still -1 by what the shape holds, so it
 * has to run after the shapes are loaded. Other code reaches a record through AnimTypeAt, which
 * hands out a pointer into the array itself.
 */
#include "objects/anim_type.h"

#include <array>
#include <cstdio>
#include <utility>

#include "core/dos_file.h"
#include "core/keyframe_shape.h"
#include "core/mix_archive.h"
#include "core/picture.h"
#include "objects/type_table.h"

namespace {

// The short names keep a table row on one line. Flags combine by or: N | G | C is 0x01 | 0x02 |
// 0x40 = 0x43.
constexpr uint8_t N = AnimFlag::kSpeedScaled;
constexpr uint8_t G = AnimFlag::kGround;
constexpr uint8_t T = AnimFlag::kTranslucent;
constexpr uint8_t W = AnimFlag::kWhite;
constexpr uint8_t F = AnimFlag::kFlame;
constexpr uint8_t S = AnimFlag::kScorch;
constexpr uint8_t C = AnimFlag::kCrater;
constexpr uint8_t K = AnimFlag::kSticksToBoat;
// Resolved by CompleteFrameCounts. A 0 in the loop end column is a real value and stays: IONSFX
// keeps loop end 0 and 15 frames, while ATOMSFX keeps loop end 0 and gets its frame count from the
// shape.
constexpr int32_t kAll = -1;  // every frame of the shape / loop end = frames
// Used in both the sound and the next column. It cannot be 0 there, since 0 as a next id names the
// first row, FBALL1.
constexpr uint8_t X = kAnimNone;

// clang-format off
constexpr std::array<AnimTypeRow, kAnimTypeCount> kRows = {{
    // name        size key  flags      dmg st start lstart lend  frames loops sound next
    {"FBALL1",     67,  6,   N | C,     0,  1, 0,   0,   kAll, kAll, 1,   81, X},
    {"VEH-HIT2",   21,  1,   N | G | C, 0,  1, 0,   0,   kAll, kAll, 1,   43, X},
    {"FRAG1",      45,  3,   N | G | C | K, 0, 1, 0, 0,  kAll, kAll, 1,   77, X},
    {"FRAG3",      41,  3,   N | G | C, 0,  1, 0,   0,   kAll, kAll, 1,   78, X},
    {"VEH-HIT1",   30,  4,   N | K,     0,  1, 0,   0,   kAll, kAll, 1,   81, X},
    {"VEH-HIT2",   21,  1,   N | K,     0,  1, 0,   0,   kAll, kAll, 1,   81, X},
    {"VEH-HIT3",   19,  3,   N | K,     0,  1, 0,   0,   kAll, kAll, 1,   81, X},
    {"ART-EXP1",   41,  1,   N | C,     0,  1, 0,   0,   kAll, kAll, 1,   82, X},
    {"NAPALM1",    21,  5,   S,         0,  1, 0,   0,   kAll, kAll, 1,   40, X},
    {"NAPALM2",    41,  5,   S,         0,  1, 0,   0,   kAll, kAll, 1,   40, X},
    {"NAPALM3",    78,  5,   S,         0,  1, 0,   0,   kAll, kAll, 1,   40, X},
    {"SMOKEY",     24,  2,   N | T,     0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"PIFF",       13,  1,   N,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"PIFFPIFF",   20,  2,   N,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-N",    0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-NE",   0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-E",    0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-SE",   0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-S",    0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-SW",   0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-W",    0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FLAME-NW",   0,   9,   F,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-N",     0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-NE",    0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-E",     0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-SE",    0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-S",     0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-SW",    0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-W",     0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"CHEM-NW",    0,   9,   0,         0,  1, 0,   0,   kAll, kAll, 1,   X,  X},
    {"FIRE3",      23,  0,   G,         8,  1, 0,   0,   kAll, kAll, 2,   X,  X},
    {"FIRE2",      23,  0,   G | S,     16, 1, 0,   0,   kAll, kAll, 3,   X,  X},
    {"FIRE1",      23,  0,   G | S,     16, 1, 0,   0,   kAll, kAll, 3,   X,  X},
    {"FIRE4",      7,   0,   G,         8,  1, 0,   0,   kAll, kAll, 3,   X,  X},
    {"GUNFIRE",    16,  0,   G | T,     0,  1, 0,   0,   0,    1,    1,   X,  X},
    {"SMOKE_M",    28,  30,  N | G,     0,  1, 0,   67,  kAll, kAll, 6,   X,  X},
    {"BURN-S",     11,  13,  G,         8,  1, 0,   30,  62,   kAll, 4,   X,  X},
    {"BURN-M",     14,  13,  G,         16, 1, 0,   30,  62,   kAll, 4,   X,  X},
    {"BURN-L",     23,  13,  G | S,     24, 1, 0,   30,  62,   kAll, 4,   X,  X},
    {"BURN-S",     11,  13,  G,         8,  1, 0,   30,  62,   kAll, 4,   X,  35},
    {"BURN-M",     14,  13,  G,         16, 1, 0,   30,  62,   kAll, 4,   X,  39},
    {"BURN-L",     23,  13,  G | S,     24, 1, 0,   30,  62,   kAll, 4,   X,  40},
    {"SAMFIRE",    55,  4,   0,         0,  1, 0,   0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  130, 0,         0,  1, 126, 0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  112, 0,         0,  1, 108, 0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  94,  0,         0,  1, 90,  0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  76,  0,         0,  1, 72,  0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  58,  0,         0,  1, 54,  0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  40,  0,         0,  1, 36,  0,   0,    18,   0,   X,  X},
    {"SAMFIRE",    55,  22,  0,         0,  1, 18,  0,   0,    18,   0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 0,   0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 42,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 36,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 30,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 24,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 18,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 12,  0,   0,    6,    0,   X,  X},
    {"MINIGUN",    18,  0,   0,         0,  1, 6,   0,   0,    6,    0,   X,  X},
    {"SMOKLAND",   32,  72,  N | G,     0,  1, 0,   72,  91,   kAll, 255, X,  X},
    {"IONSFX",     48,  11,  S | C,     0,  1, 0,   0,   0,    15,   0,   49, 7},
    {"ATOMSFX",    72,  19,  S | C,     0,  1, 0,   0,   0,    kAll, 0,   53, X},
    {"DEVIATOR",   48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"DOLLAR",     48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"EARTH",      48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"EMPULSE",    48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"INVUN",      48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"MINE",       48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"RAPID",      48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"STEALTH2",   48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"MISSILE2",   48,  0,   N,         0,  2, 0,   0,   0,    kAll, 0,   X,  X},
    {"ATOMDOOR",   48,  19,  S | C | K, 0,  1, 0,   0,   0,    kAll, 0,   X,  X},
    {"MOVEFLSH",   24,  0,   N | G | W, 0,  1, 0,   0,   0,    kAll, 0,   X,  X},
    {"FLMSPT",     42,  58,  N | G,     0,  1, 0,   33,  99,   66,   255, X,  X},
    {"TRIC",       32,  4,   N | G | T, 0,  2, 176, 0,   0,    20,   0,   X,  X},
    {"TREX",       48,  4,   N | G | T, 0,  2, 144, 0,   0,    40,   0,   X,  X},
    {"STEG",       33,  4,   N | G | T, 0,  2, 176, 0,   0,    22,   0,   X,  X},
    {"RAPT",       24,  4,   N | G | T, 0,  2, 144, 0,   0,    40,   0,   X,  X},
    {"CHEMBALL",   21,  5,   0,         0,  1, 0,   0,   kAll, kAll, 1,   40, X},
}};
// clang-format on

std::array<AnimType, kAnimTypeCount> Types = TypesOfRows<AnimType, int8_t, kAnimTypeCount>(kRows);

}  // namespace

// Indestructible, stored bits 1 and 4, and run every frame; nothing else.
AnimType::AnimType(int8_t type_id, const AnimTypeRow& row)
    : ObjectType(0, row.name,
                 {.stored_bit1 = true, .stored_bit4 = true, .indestructible = true, .runs_ai = true}, 0, 0),
      anim_flags(row.flags),
      id(type_id),
      size(row.size),
      key_frame(row.key_frame),
      damage(row.damage),
      steps(row.steps),
      start_frame(row.start),
      loop_start(row.loop_start),
      loop_end(row.loop_end),
      frames(row.frames),
      loops(row.loops),
      sound(row.sound),
      next(row.next) {}

// Works on one record at a time and changes nothing once both counts are known, so it can be
// called for each new animation of the type. It reads shape_data, which LoadAnimShapes must have
// set before.
void AnimType::CompleteFrameCounts() {
    if (frames == -1) frames = KeyframeCount(static_cast<const uint8_t*>(shape_data));
    // Must come after the line above, because it copies the finished count. For a shape of 91
    // frames SMOKE_M gets frames 91 and loop end 91, while BURN-S gets frames 91 and keeps its own
    // loop end 62.
    if (loop_end == -1) loop_end = frames;
}

// The pointer leads into the shared array: the caller does not own it, and a change made through
// it is seen by every animation of that type.
AnimType* AnimTypeAt(int32_t id) {
    // The narrowing gives "no animation" its meaning: kAnimNone, 255, becomes -1 here and yields
    // null, so a next field can be passed in unchecked.
    const int8_t index = static_cast<int8_t>(id);
    // Valid ids run from 0 to 77, CHEMBALL being the last. A row added to the table needs
    // kAnimTypeCount raised with it, and the ids in AnimId count on the order of the rows.
    if (index < 0 || index >= kAnimTypeCount) return nullptr;
    return &Types[static_cast<size_t>(index)];
}

// The loose file is tried first and so replaces an archived shape of the same name. The result
// does not tell which source it came from, and archived data belongs to its archive, so callers
// must not free it.
const void* LoadLooseOrArchivedShape(const char* name) {
    DosFile file(name);
    if (file.IsAvailable()) return LoadFileToMemory(file);
    return RetrieveMixData(name);
}

// Can be run again, for instance when the set of archives has changed: pointers and counts are
// then set anew. Shapes are asked for once per row, not once per name, so the eight SAMFIRE rows
// make eight requests.
void LoadAnimShapes() {
    for (size_t i = 0; i < Types.size(); ++i) {
        AnimType& type = Types[i];
        // The longest names in the table have 8 characters, which with ".SHP" and the closing zero
        // take 13 of the 16 bytes. A longer name would be cut by snprintf and then not be found.
        char name[16];
        std::snprintf(name, sizeof name, "%s.SHP", type.IniName());
        // Assigned even when the result is null, so that a shape from an earlier load does not
        // stay behind.
        type.shape_data = LoadLooseOrArchivedShape(name);
        // Counts filled from shapes loaded before are filled again from these.
        type.frames = kRows[i].frames;
        // Has to be put back together with frames. If an earlier shape had 20 frames and the new
        // one has 30, a loop end left at 20 would no longer be -1, and CompleteFrameCounts would
        // not correct it.
        type.loop_end = kRows[i].loop_end;
    }
}
