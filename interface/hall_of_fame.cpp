/*
 * Converts the score table between its 140-byte file image and an in-memory table, and ranks new
 * scores in it. Loading passes only the bytes really read to the parser, so a short file still
 * yields its complete records, and saving always writes the full image. Insertion changes the
 * table in memory alone; the caller has to save it afterwards, and the ranking relies on the
 * entries already standing in descending order.
 */
#include "interface/hall_of_fame.h"

#include <cstring>
#include <vector>

#include "core/byte_order.h"
#include "core/game_file.h"
#include "platform/dos_files.h"

namespace {

constexpr int32_t kScoreOffset = 12;
constexpr int32_t kMissionOffset = 16;

}  // namespace

HallOfFame ParseHallOfFame(std::span<const uint8_t> bytes) {
    HallOfFame table;
    for (int32_t i = 0; i < kHallOfFameEntries; ++i) {
        const size_t start = static_cast<size_t>(i) * kHallOfFameRecordSize;
        // With 50 bytes, records 0 and 1 are read and record 2 stops the loop, because 40 + 20
        // exceeds 50.
        if (start + kHallOfFameRecordSize > bytes.size()) break;
        const uint8_t* record = bytes.data() + start;
        const int32_t score = static_cast<int32_t>(ReadLittle32(record + kScoreOffset));
        const int32_t mission = static_cast<int32_t>(ReadLittle32(record + kMissionOffset));
        if (score < 0 || mission < 0) continue;
        HallOfFameEntry& entry = table.entries[i];
        // At most 11 of the 12 name bytes are copied, so the entry's last zero survives even when
        // the record has no terminator.
        for (int32_t c = 0; c < kHallOfFameNameLength && record[c] != 0; ++c) {
            entry.name[c] = static_cast<char>(record[c]);
        }
        entry.score = score;
        entry.mission = mission;
    }
    return table;
}

void SerializeHallOfFame(const HallOfFame& table, uint8_t (&bytes)[kHallOfFameFileSize]) {
    // The caller's buffer may be uninitialised, and the name loop below writes no terminator, so
    // both depend on this clearing.
    std::memset(bytes, 0, sizeof bytes);
    for (int32_t i = 0; i < kHallOfFameEntries; ++i) {
        const HallOfFameEntry& entry = table.entries[i];
        uint8_t* record = bytes + i * kHallOfFameRecordSize;
        for (int32_t c = 0; c < kHallOfFameNameLength && entry.name[c] != 0; ++c) {
            record[c] = static_cast<uint8_t>(entry.name[c]);
        }
        WriteLittle32(record + kScoreOffset, static_cast<uint32_t>(entry.score));
        WriteLittle32(record + kMissionOffset, static_cast<uint32_t>(entry.mission));
    }
}

int32_t InsertHallOfFameScore(HallOfFame& table, int32_t score, int32_t mission) {
    HallOfFameEntry* const entries = table.entries;
    if (entries[kHallOfFameEntries - 1].score >= score) entries[kHallOfFameEntries - 1].score = 0;
    // The search stops at index 6 without comparing it, so the place is always 0 to 6. With 900,
    // 700, 700, 400 at the top, a new 700 gets place 3.
    int32_t place = 0;
    while (place < kHallOfFameEntries - 1 && entries[place].score >= score) ++place;
    // Copying runs from the bottom up so that each entry is read before it is overwritten.
    for (int32_t i = kHallOfFameEntries - 1; i > place; --i) entries[i] = entries[i - 1];
    entries[place] = HallOfFameEntry{};
    entries[place].score = score;
    entries[place].mission = mission;
    return place;
}

HallOfFame LoadHallOfFame() {
    GameFile file(kHallOfFameFile);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return HallOfFame{};
    uint8_t bytes[kHallOfFameFileSize] = {};
    const int32_t read = file.Read(bytes, kHallOfFameFileSize);
    file.Close();
    return ParseHallOfFame({bytes, static_cast<size_t>(read > 0 ? read : 0)});
}

bool SaveHallOfFame(const HallOfFame& table) {
    uint8_t bytes[kHallOfFameFileSize];
    SerializeHallOfFame(table, bytes);
    return platform::ReplaceFileWhole(kHallOfFameFile, bytes, kHallOfFameFileSize);
}
