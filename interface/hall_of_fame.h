#pragma once

#include <cstdint>
#include <span>

// The hall of fame: the seven best campaign scores, kept in "HALLFAME.DAT" as seven records of 20
// bytes, little-endian, highest score first:
//   0   12 bytes  name, zero-terminated (at most 11 characters)
//   12  i32       score, 0 for an empty entry
//   16  i32       mission: the scenario number the score was made in

constexpr const char* kHallOfFameFile = "HALLFAME.DAT";
constexpr int32_t kHallOfFameEntries = 7;
constexpr int32_t kHallOfFameRecordSize = 20;
constexpr int32_t kHallOfFameFileSize = kHallOfFameEntries * kHallOfFameRecordSize;
constexpr int32_t kHallOfFameNameSize = 12;
constexpr int32_t kHallOfFameNameLength = 11;

struct HallOfFameEntry {
    char name[kHallOfFameNameSize] = {};
    int32_t score = 0;
    int32_t mission = 0;
};

struct HallOfFame {
    HallOfFameEntry entries[kHallOfFameEntries];
};

// The table from a file's bytes. A name is cut at 11 characters; records the bytes do not hold
// whole, and records with a negative score or mission, count as empty.
HallOfFame ParseHallOfFame(std::span<const uint8_t> bytes);
// The seven records as the file holds them (the bytes behind a name's terminator are zero).
void SerializeHallOfFame(const HallOfFame& table, uint8_t (&bytes)[kHallOfFameFileSize]);

// Makes room for a new score and returns its place: when the seventh score is at least `score` it
// is dropped, so the new one always finds a place; the place is the first entry whose score is below
// it (after every equal one). Later entries move down, the last falling off; the new entry has an
// empty name.
int32_t InsertHallOfFameScore(HallOfFame& table, int32_t score, int32_t mission);

// The table of the file; seven empty entries when there is none (or it cannot be read).
HallOfFame LoadHallOfFame();
// Writes the table whole through a temporary file renamed over the old one; false when that fails
// (the old file is kept).
bool SaveHallOfFame(const HallOfFame& table);
