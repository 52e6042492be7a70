/*
 * Keeps a chain of archives and answers name lookups from their indexes. Construction reads the
 * header and index, drops rows that do not fit the body and appends the object to the chain headed
 * by `first_archive`; destruction takes it off again. A lookup turns the name into an id, walks
 * the chain from its head and bisects one index after another until the first hit. Bodies stay on
 * disk until Cache loads them, after which lookups answer a pointer into memory instead of a file
 * offset.
 */
#include "core/mix_archive.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/fatal.h"
#include "core/game_file.h"

namespace {

MixFile* first_archive = nullptr;
uint32_t body_generation = 0;

uint8_t UpperCase(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
uint8_t AsIs(uint8_t c) { return c; }

// Sums the bytes through `transform`, four at a time as little-endian words.
template <uint8_t (*transform)(uint8_t)>
uint32_t RotAdd(const uint8_t* bytes, size_t length) {
    // For the bytes "ABCDE" the first word, 0x44434241, becomes the sum; rotated left it is
    // 0x88868482, and adding the last word, 0x45, gives 0x888684C7. The addition wraps on
    // overflow.
    uint32_t sum = 0;
    while (length > 0) {
        const size_t take = std::min<size_t>(length, 4);
        uint32_t word = 0;
        for (size_t i = 0; i < take; ++i) word |= static_cast<uint32_t>(transform(bytes[i])) << (8 * i);
        sum = ((sum << 1) | (sum >> 31)) + word;
        bytes += take;
        length -= take;
    }
    return sum;
}

int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

bool LocateForGameFile(const char* name, ArchivedFile* found) {
    MixFile* archive = nullptr;
    if (!LocateMixEntry(name, &found->data, &archive, &found->offset, &found->size)) return false;
    found->archive_path = archive->Path();
    return true;
}

std::unique_ptr<char[]> CopyText(const char* text) {
    const size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

}  // namespace

MixHeader ReadMixHeader(const uint8_t* bytes) {
    return MixHeader{static_cast<int16_t>(bytes[0] | bytes[1] << 8),
                     static_cast<uint32_t>(ReadI32(bytes + 2))};
}

MixIndexEntry ReadMixIndexEntry(const uint8_t* bytes) {
    return MixIndexEntry{ReadI32(bytes), static_cast<uint32_t>(ReadI32(bytes + 4)),
                         static_cast<uint32_t>(ReadI32(bytes + 8))};
}

bool MixEntryInBody(const MixIndexEntry& entry, uint32_t body_size) {
    // Added in 64 bits: in 32 bits an offset of 0xFFFFFFFF with size 2 would wrap to 1 and seem to
    // fit.
    return uint64_t{entry.offset} + entry.size <= body_size;
}

uint32_t RotAddChecksum(const void* data, int32_t length) {
    if (!data || length <= 0) return 0;
    return RotAdd<AsIs>(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
}

int32_t MixNameId(const char* name) {
    return static_cast<int32_t>(RotAdd<UpperCase>(reinterpret_cast<const uint8_t*>(name), std::strlen(name)));
}

int CompareMixId(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

MixFile* FirstMixFile() { return first_archive; }

uint32_t MixBodyGeneration() { return body_generation; }

MixFile::MixFile(const char* name) {
    GameFile file(name);
    path_ = CopyText(file.FileName() ? file.FileName() : "");
    RequireDiscOrExit();
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return;

    uint8_t header_bytes[kMixHeaderSize];
    if (file.Read(header_bytes, kMixHeaderSize) == kMixHeaderSize) {
        const MixHeader header = ReadMixHeader(header_bytes);
        count_ = std::max<int32_t>(0, header.count);
        // Offsets from the start of the file must stay within 32 bits.
        const uint32_t body_limit = INT32_MAX - kMixHeaderSize - kMixIndexEntrySize * count_;
        // With 2 rows the limit is 2147483647 - 6 - 24 = 2147483617, so the cast cannot turn the
        // size negative.
        body_size_ = static_cast<int32_t>(std::min(header.body_size, body_limit));
        // A count larger than the file can hold reads only the rows there are, so no more room is
        // taken for them than the file has (a damaged header may claim 32,767 rows).
        const int32_t file_size = count_ > 0 ? file.Size() : 0;
        // A count of 100 in a 66-byte file gives (66 - 6) / 12 = 5 rows. If the size is negative
        // the stated count stands, and the read below limits the rows.
        const int32_t rows_in_file =
            file_size < 0 ? count_ : std::max(0, (file_size - kMixHeaderSize) / kMixIndexEntrySize);
        const int32_t wanted = std::min(count_, rows_in_file);
        if (wanted > 0) {
            std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[kMixIndexEntrySize * wanted]);
            if (raw) index_.reset(new (std::nothrow) MixIndexEntry[wanted]);
            if (index_) {
                const int32_t rows = file.Read(raw.get(), kMixIndexEntrySize * wanted) / kMixIndexEntrySize;
                for (int32_t row = 0; row < rows; ++row) {
                    const MixIndexEntry entry = ReadMixIndexEntry(raw.get() + kMixIndexEntrySize * row);
                    // A rejected row does not advance `valid_count_`, so the kept rows stay packed
                    // and in file order, which the bisection in FindEntry needs.
                    if (MixEntryInBody(entry, body_size_)) index_[valid_count_++] = entry;
                }
            }
        }
    }
    file.Close();

    // Also reached when the header could not be read in full: the archive is then registered
    // without rows.
    ClearLinks();
    SetArchiveLookupHook(LocateForGameFile);
    if (first_archive) {
        AddTail(*first_archive);
    } else {
        first_archive = this;
    }
}

MixFile::~MixFile() {
    if (body_) ++body_generation;
    const bool first = first_archive == this;
    // Remove answers the first node of what remains, so when the head goes, its successor or null
    // takes over.
    ListNode* rest = Remove();
    if (first) first_archive = static_cast<MixFile*>(rest);
}

bool MixFile::IsRegistered() const { return first_archive == this || Prev() != nullptr; }

bool MixFile::Cache() {
    if (body_) return true;
    // An empty body still gets one byte, so that `body_` becomes non-null and IsCached holds.
    std::unique_ptr<uint8_t[]> body(new (std::nothrow) uint8_t[body_size_ > 0 ? body_size_ : 1]);
    if (!body) FatalExit("Unable to load \"%s\".", Path());
    GameFile file(Path());
    int32_t got = 0;
    if (file.Open(FileRights::Read)) {
        // The start follows from the row count stated in the file, not from the rows kept: with 10
        // rows it is 6 + 120 = 126.
        file.Seek(kMixHeaderSize + kMixIndexEntrySize * count_, 0);
        got = file.Read(body.get(), body_size_);
        file.Close();
    }
    // A failed open leaves `got` at 0 and ends here too, unless the body is empty.
    if (got < body_size_) {
        FatalExit("Corrupt .MIX file \"%s\". Tried to read %ld, but got %ld.", Path(),
                  static_cast<long>(body_size_), static_cast<long>(got));
    }
    body_ = std::move(body);
    return true;
}

const MixIndexEntry* MixFile::FindEntry(int32_t id) const {
    if (!index_) return nullptr;
    const MixIndexEntry* begin = index_.get();
    const MixIndexEntry* end = begin + valid_count_;
    // The order is signed, so an id with the top bit set sorts before 0.
    const MixIndexEntry* hit = std::lower_bound(
        begin, end, id, [](const MixIndexEntry& row, int32_t key) { return CompareMixId(row.id, key) < 0; });
    return (hit != end && hit->id == id) ? hit : nullptr;
}

bool LocateMixEntry(const char* name, const uint8_t** data, MixFile** archive, int32_t* offset,
                    int32_t* size) {
    if (!name) return false;
    const int32_t id = MixNameId(name);
    for (MixFile* mix = first_archive; mix; mix = mix->Next()) {
        const MixIndexEntry* row = mix->FindEntry(id);
        if (!row) continue;
        if (archive) *archive = mix;
        if (size) *size = static_cast<int32_t>(row->size);
        int32_t where = static_cast<int32_t>(row->offset);
        const uint8_t* bytes = nullptr;
        // Uncached, body offset 100 in an archive of 10 rows becomes file offset 100 + 6 + 120 =
        // 226.
        if (mix->IsCached()) {
            bytes = mix->Body() + row->offset;
        } else {
            where += kMixHeaderSize + kMixIndexEntrySize * mix->Count();
        }
        if (data) *data = bytes;
        if (offset) *offset = where;
        return true;
    }
    return false;
}

const uint8_t* RetrieveMixData(const char* name) {
    const uint8_t* data = nullptr;
    if (!LocateMixEntry(name, &data, nullptr, nullptr, nullptr)) return nullptr;
    // The search stops at the first archive holding the name: if that one is uncached the answer
    // is null, even when a later, cached archive holds it too.
    return data;
}

MixFile* FindMixFile(const char* name) {
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    for (MixFile* mix = first_archive; mix; mix = mix->Next()) {
        const size_t path_length = std::strlen(mix->Path());
        if (length > path_length) continue;
        // Only the end of the path is compared, without looking for a separator: "local.mix" finds
        // both "data/LOCAL.MIX" and "mylocal.mix".
        const char* tail = mix->Path() + path_length - length;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) same = UpperCase(tail[i]) == UpperCase(name[i]);
        if (same) return mix;
    }
    return nullptr;
}

bool CacheMixFile(const char* name) {
    MixFile* mix = FindMixFile(name);
    return mix && mix->Cache();
}
