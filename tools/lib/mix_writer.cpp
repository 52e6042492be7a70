/*
 * Builds MIX archives from named members, and reads their index back to list or extract them. An
 * archive is a small header, an index of id, offset and size, and the joined bodies, with offsets
 * counted from the start of the body. Packing fills in the index and leaves the byte layout to the
 * raw writer; extraction goes through the reader, which drops unusable rows. Names are not stored,
 * so lookups compare the ids made from them.
 */
#include "tools/lib/mix_writer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A negative id prints as its unsigned bits, -1 as FFFFFFFF; 8 digits and the terminator fill the
// 9 characters.
std::string HexId(int32_t id) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(id));
    return text;
}

}  // namespace

std::vector<uint8_t> WriteMixArchive(int16_t count, uint32_t body_size,
                                     const std::vector<MixIndexEntry>& rows,
                                     const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    PutU16(out, static_cast<uint16_t>(count));
    PutU32(out, body_size);
    for (const MixIndexEntry& row : rows) {
        PutU32(out, static_cast<uint32_t>(row.id));
        PutU32(out, row.offset);
        PutU32(out, row.size);
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool PackMixArchive(const std::vector<MixMember>& members, std::vector<uint8_t>& archive,
                    std::string& error) {
    if (members.size() > INT16_MAX) {
        error = "too many files for one archive (at most 32767)";
        return false;
    }
    struct Row {
        MixIndexEntry entry;
        // Points into `members`, which must stay unchanged while the rows are in use.
        const std::string* name;
    };
    std::vector<Row> rows;
    std::vector<uint8_t> body;
    for (const MixMember& member : members) {
        const uint64_t end = body.size() + member.data.size();
        // Checked before the casts to 32 bits below, with room kept for header and index, so that
        // the whole file stays within INT32_MAX bytes.
        if (end > INT32_MAX - kMixHeaderSize - kMixIndexEntrySize * members.size()) {
            error = "the archive's body would exceed 2 GB";
            return false;
        }
        rows.push_back(Row{{MixNameId(member.name.c_str()), static_cast<uint32_t>(body.size()),
                            static_cast<uint32_t>(member.data.size())},
                           &member.name});
        body.insert(body.end(), member.data.begin(), member.data.end());
    }
    // The offsets are already set, so sorting moves only index rows: bodies of 10 and 5 bytes keep
    // offsets 0 and 10. Equal ids end up side by side, which the next loop relies on.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return CompareMixId(a.entry.id, b.entry.id) < 0; });
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].entry.id == rows[i - 1].entry.id) {
            error = "\"" + *rows[i - 1].name + "\" and \"" + *rows[i].name + "\" have the same identifier " +
                    HexId(rows[i].entry.id);
            return false;
        }
    }
    std::vector<MixIndexEntry> index;
    for (const Row& row : rows) index.push_back(row.entry);
    archive =
        WriteMixArchive(static_cast<int16_t>(rows.size()), static_cast<uint32_t>(body.size()), index, body);
    return true;
}

bool ReadMixContents(const std::vector<uint8_t>& archive, MixContents& contents, std::string& error) {
    if (archive.size() < kMixHeaderSize) {
        error = "too short for a MIX archive";
        return false;
    }
    const MixHeader header = ReadMixHeader(archive.data());
    const uint32_t count = header.count < 0 ? 0 : static_cast<uint32_t>(header.count);
    contents = MixContents{};
    contents.body_size = header.body_size;
    // Worked out from the header's count even if the file ends before the last row.
    contents.body_start = kMixHeaderSize + kMixIndexEntrySize * count;
    // Whole rows only: 30 bytes after the header hold 2 rows of 12 bytes.
    const size_t rows_in_file = (archive.size() - kMixHeaderSize) / kMixIndexEntrySize;
    for (size_t row = 0; row < std::min<size_t>(count, rows_in_file); ++row) {
        const MixIndexEntry entry =
            ReadMixIndexEntry(archive.data() + kMixHeaderSize + kMixIndexEntrySize * row);
        if (MixEntryInBody(entry, header.body_size)) contents.rows.push_back(entry);
    }
    return true;
}

bool ExtractMixMember(const std::vector<uint8_t>& archive, const std::string& name,
                      std::vector<uint8_t>& data, std::string& error) {
    MixContents contents;
    if (!ReadMixContents(archive, contents, error)) return false;
    const int32_t id = MixNameId(name.c_str());
    for (const MixIndexEntry& row : contents.rows) {
        if (row.id != id) continue;
        const uint64_t begin = uint64_t{contents.body_start} + row.offset;
        // The reader tested the row against the body size in the header; a file cut short can
        // still lack the bytes. The 64-bit sum cannot wrap.
        if (begin + row.size > archive.size()) {
            error = "\"" + name + "\" reaches past the end of the archive file";
            return false;
        }
        data.assign(archive.begin() + begin, archive.begin() + begin + row.size);
        return true;
    }
    error = "\"" + name + "\" is not in the archive";
    return false;
}
