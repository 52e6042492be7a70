#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/mix_archive.h"

// Writing and inspecting MIX archives, in the record layout of core/mix_archive.h.

struct MixMember {
    std::string name;  // stored under its upper-case id
    std::vector<uint8_t> data;
};

// Packs the members: the bodies in the order given, the index sorted by signed id. False, with a
// message naming both members, when two names have the same id; false when the archive would exceed
// the format's limits (32767 entries, a 32-bit body).
bool PackMixArchive(const std::vector<MixMember>& members, std::vector<uint8_t>& archive, std::string& error);

// Writes the header and the rows exactly as given (no sorting, no checks), then the body bytes: for
// building damaged archives in tests.
std::vector<uint8_t> WriteMixArchive(int16_t count, uint32_t body_size,
                                     const std::vector<MixIndexEntry>& rows,
                                     const std::vector<uint8_t>& body);

// An archive read for inspection, checked as the game checks it: a negative count reads as none, rows
// missing from the file or reaching past the body are left out.
struct MixContents {
    uint32_t body_size = 0;
    uint32_t body_start = 0;          // offset of the body in the file
    std::vector<MixIndexEntry> rows;  // in index order
};

bool ReadMixContents(const std::vector<uint8_t>& archive, MixContents& contents, std::string& error);

// The bytes of the member named `name`; false when it is not there or its bytes are not in the file.
bool ExtractMixMember(const std::vector<uint8_t>& archive, const std::string& name,
                      std::vector<uint8_t>& data, std::string& error);
