/*
 * Turns a cell into its 33-byte saved record and back, compares and clears runs of cells as raw
 * bytes, and finds the rules of a land type. The record's writer and reader mirror each other
 * offset by offset, so a change to one needs the same change in the other.
 */
#include "world/cell.h"

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace {

void PutU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in) {
    // The top byte is widened before its shift, because a value of 128 or more shifted by 24 as an
    // int would reach the sign bit.
    return in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24;
}

// The object slots carry Targets while the map is coded for a save; the low 32 bits of the slot are
// what the record holds.
uint32_t SlotWord(const GameObject* slot) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot)); }
GameObject* SlotFromWord(uint32_t word) {
    return reinterpret_cast<GameObject*>(static_cast<uintptr_t>(word));
}

// One row of cleared cells, the unit in which runs of cells are compared and cleared.
constexpr uint32_t kClearedRowCells = 64;
// Not all zero bytes: a default cell has template 255 and overlay and smudge -1, so zeroing memory
// would not clear a cell.
const std::array<Cell, kClearedRowCells> ClearedRow{};

}  // namespace

bool CellsAreCleared(const Cell* cells, uint32_t count) {
    for (uint32_t at = 0; at < count; at += kClearedRowCells) {
        // The last run may be short: 100 cells go as 64 and then 36.
        const uint32_t run = std::min(kClearedRowCells, count - at);
        if (std::memcmp(cells + at, ClearedRow.data(), run * sizeof(Cell)) != 0) return false;
    }
    return true;
}

void ClearCellRun(Cell* cells, uint32_t count) {
    for (uint32_t at = 0; at < count; at += kClearedRowCells) {
        const uint32_t run = std::min(kClearedRowCells, count - at);
        std::memcpy(static_cast<void*>(cells + at), ClearedRow.data(), run * sizeof(Cell));
    }
}

const LandRow& LandRowOf(LandType land) {
    const int index = static_cast<int>(land);
    // LandType is signed, so a byte of 0xFF arrives as -1 and needs the lower bound too.
    return LandTable[index >= 0 && index < kLandTypeCount ? index : static_cast<int>(LandType::Rock)];
}

void WriteCellRecord(const Cell& cell, uint8_t* out) {
    out[0] = cell.flags;
    std::memcpy(out + 1, cell.reserved1, 3);
    out[4] = cell.templateType;
    out[5] = cell.icon;
    out[6] = static_cast<uint8_t>(cell.overlay);
    out[7] = cell.overlayData;
    out[8] = static_cast<uint8_t>(cell.smudge);
    out[9] = cell.smudgeData;
    out[10] = cell.owner.Byte();
    out[11] = cell.infantryOwner.Byte();
    // Only the low 32 bits of each slot survive, so the pointers must already be encoded as
    // Targets.
    PutU32(out + 12, SlotWord(cell.occupiers));
    for (int i = 0; i < 3; ++i) PutU32(out + 16 + 4 * i, SlotWord(cell.overlappers[i]));
    out[28] = cell.occupancy;
    std::memcpy(out + 29, cell.reserved29, 3);
    out[32] = static_cast<uint8_t>(cell.land);
}

bool ReadCellRecord(const uint8_t* in, Cell& cell) {
    // Tested ahead of the assignments, so that a refusal changes nothing.
    if (in[32] >= kLandTypeCount) return false;
    cell.flags = in[0];
    std::memcpy(cell.reserved1, in + 1, 3);
    cell.templateType = in[4];
    cell.icon = in[5];
    cell.overlay = static_cast<int8_t>(in[6]);
    cell.overlayData = in[7];
    cell.smudge = static_cast<int8_t>(in[8]);
    cell.smudgeData = in[9];
    cell.owner = HouseIdByte::FromByte(in[10]);
    cell.infantryOwner = HouseIdByte::FromByte(in[11]);
    cell.occupiers = SlotFromWord(GetU32(in + 12));
    for (int i = 0; i < 3; ++i) cell.overlappers[i] = SlotFromWord(GetU32(in + 16 + 4 * i));
    cell.occupancy = in[28];
    std::memcpy(cell.reserved29, in + 29, 3);
    cell.land = static_cast<LandType>(in[32]);
    return true;
}
