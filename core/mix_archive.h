#pragma once

#include <cstdint>
#include <memory>

#include "core/list.h"

// MIX archives: one file holding many, each found by the 32-bit identifier of its upper-case name.
//
// Layout (little-endian):
//   0      i16   entry count n
//   2      u32   body size
//   6      n x 12 bytes: the index, MixIndexEntry rows sorted by id as signed 32-bit integers
//   6+12n  the body: the stored files, each at its offset
//
// The index is checked against the archive when it is read: a negative count reads as none, rows that
// are not in the file are absent, and rows whose bytes reach past the body are absent, so nothing is
// ever read outside the archive's data.

struct MixIndexEntry {
    int32_t id;
    uint32_t offset;  // from the start of the body
    uint32_t size;
};

constexpr int kMixHeaderSize = 6;
constexpr int kMixIndexEntrySize = 12;

struct MixHeader {
    int16_t count;
    uint32_t body_size;
};

// The header and one index row, from their little-endian bytes.
MixHeader ReadMixHeader(const uint8_t* bytes);
MixIndexEntry ReadMixIndexEntry(const uint8_t* bytes);

// True when the row's bytes lie inside a body of that size.
bool MixEntryInBody(const MixIndexEntry& entry, uint32_t body_size);

// A registered archive. Construction registers it (at the tail, so the list is in registration
// order); destruction unregisters it. The first registered archive holding a name wins.
class MixFile : public ListNode {
  public:
    // Resolves the name through the search path, makes sure the data disc is there (exit code 255 when
    // it is refused), reads the header and index and registers the archive. A missing archive file is
    // no error: the object then stays unregistered and holds nothing.
    explicit MixFile(const char* name);
    ~MixFile() override;

    MixFile(const MixFile&) = delete;
    MixFile& operator=(const MixFile&) = delete;

    // Reads the body into memory once. A body that cannot be allocated or read whole ends the program
    // ("Unable to load ..." / "Corrupt .MIX file ...", exit code 255).
    bool Cache();

    const char* Path() const { return path_.get(); }
    int32_t Count() const { return count_; }  // rows stored in the file
    int32_t BodySize() const { return body_size_; }
    const MixIndexEntry* Index() const { return index_.get(); }
    const uint8_t* Body() const { return body_.get(); }
    bool IsCached() const { return body_ != nullptr; }
    bool IsRegistered() const;

    // The row of the id (bisection in signed order), or null.
    const MixIndexEntry* FindEntry(int32_t id) const;

    MixFile* Next() const override { return static_cast<MixFile*>(ListNode::Next()); }

  private:
    std::unique_ptr<char[]> path_;
    int32_t count_ = 0;
    int32_t body_size_ = 0;
    std::unique_ptr<MixIndexEntry[]> index_;
    int32_t valid_count_ = 0;  // rows of `index_` that lie inside the body
    std::unique_ptr<uint8_t[]> body_;
};

// The first registered archive, or null.
MixFile* FirstMixFile();

// Raised each time an archive that held its body in memory goes: while it stays the same, a pointer
// into a held body seen earlier still points into that body.
uint32_t MixBodyGeneration();

// The identifier function: rotate the sum left by one and add each little-endian 32-bit word; 1 to 3
// remaining bytes form a last word in its low bytes. 0 for length 0.
uint32_t RotAddChecksum(const void* data, int32_t length);

// The id of a file name: RotAddChecksum of the name with a to z upper-cased (the name itself is not
// changed).
int32_t MixNameId(const char* name);

// -1, 0 or 1: the signed order of the index.
int CompareMixId(int32_t a, int32_t b);

// Looks the name up in the registered archives. On a hit: the archive, the size, and either the data
// pointer inside a cached body (offset relative to the body) or, uncached, a null data pointer and the
// offset from the start of the archive file. Any output pointer may be null.
bool LocateMixEntry(const char* name, const uint8_t** data, MixFile** archive, int32_t* offset,
                    int32_t* size);

// The file's bytes inside a cached archive, or null when not found or its archive is not cached.
const uint8_t* RetrieveMixData(const char* name);

// The first registered archive whose path ends with the name (ASCII letters without regard to case).
MixFile* FindMixFile(const char* name);

// FindMixFile and Cache; false when no such archive is registered.
bool CacheMixFile(const char* name);
