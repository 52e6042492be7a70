/*
 * Gives the game one way to read a file, whether it lies loose on disk, in memory, or as a stretch
 * of an archive file on disk. Open picks the source and records it in data_ or in_archive_; Read,
 * Seek, Size and Write branch on these two and otherwise pass to DosFile. The handle functions lay
 * a fixed table of GameFile objects over this, the handle being the index. Failures that reach
 * Error ask for the disc before a retry is allowed.
 */
#include "core/game_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/memory.h"

int32_t RequiredDisc = -1;

namespace {

RequireDiscHook require_disc_hook = nullptr;
ArchiveLookupHook archive_lookup = nullptr;

// Without a hook nothing counts as archived, and files come from disk alone.
bool FindArchived(const char* name, ArchivedFile* found) {
    return archive_lookup && archive_lookup(name, found);
}

// A static inside the function is built on first use, so a handle can be opened even while other
// files' globals are still being set up.
GameFile* FileHandleTable() {
    static GameFile table[kFileHandleCount];
    return table;
}

// The open entry of a handle, or null.
GameFile* OpenEntry(int16_t handle) {
    // This refuses the -1 of a failed HandleOpen, so the other handle functions may be given it:
    // they do nothing or return 0.
    if (handle < 0 || handle >= kFileHandleCount) return nullptr;
    GameFile* entry = &FileHandleTable()[handle];
    return entry->IsOpen() ? entry : nullptr;
}

}  // namespace

void SetRequireDiscHook(RequireDiscHook hook) { require_disc_hook = hook; }
void SetArchiveLookupHook(ArchiveLookupHook hook) { archive_lookup = hook; }

// A hook, when set, decides alone. Without one, -2 needs no disc, and any other number asks only
// for a ready CD drive, not for which disc is in it.
int RequestDisc(int disc) {
    if (require_disc_hook) return require_disc_hook(disc);
    if (disc == -2) return 1;
    const int drive = FirstCdDrive();
    return (drive != 0 && DriveReady(drive)) ? 1 : 0;
}

void RequireDiscOrExit() {
    if (RequestDisc(RequiredDisc)) return;
    ShutDownAndExit255();
}

GameFile::GameFile(const char* name) { GameFile::SetName(name); }

GameFile::~GameFile() { GameFile::Close(); }

// Looks in the archives first, while Open prefers the loose file; the order does not matter for a
// yes or no.
bool GameFile::IsAvailable(bool) {
    ArchivedFile found;
    if (FindArchived(FileName(), &found)) return true;
    return DosFile::IsAvailable(false);
}

bool GameFile::IsOpen() const { return data_ != nullptr || DosFile::IsOpen(); }

bool GameFile::Open(const char* name, FileRights rights) {
    SetName(name);
    return Open(rights);
}

bool GameFile::Open(FileRights rights) {
    BeginOperation();
    Close();
    // Drops whatever was open, so no archive state from an earlier file carries over.
    if (rights != FileRights::Read) return SearchPathFile::Open(rights);
    // A loose file on disk wins over an archived one of the same name.
    if (DosFile::IsAvailable(false)) return SearchPathFile::Open(FileRights::Read);

    ArchivedFile found;
    if (!FindArchived(FileName(), &found)) return SearchPathFile::Open(FileRights::Read);
    if (found.data) {
        data_ = found.data;
        length_ = found.size;
        position_ = 0;
        return true;
    }

    // Copied because the nested Open puts the archive's name in place of the member's.
    const std::string member = FileName();
    const std::string archive = found.archive_path;
    const bool opened = Open(archive.c_str(), FileRights::Read);
    const uint8_t search = search_flags_;
    // The search is off only while the member's name is put back, and the old flags return after
    // it. This happens before the result is tested, so a failed open also leaves the member's
    // name.
    search_flags_ |= kSearchOff;
    SetName(member.c_str());
    search_flags_ = search;
    if (!opened) return false;
    // Set only now, because the nested Open closes first and clears these fields. With offset 1000
    // and size 200, position 0 is byte 1000 of the archive.
    start_ = found.offset;
    length_ = found.size;
    position_ = 0;
    in_archive_ = 1;
    return true;
}

// A file that is not open is opened for this one read and closed again, so repeated reads of that
// kind each start at the beginning.
int32_t GameFile::Read(void* buffer, int32_t count) {
    BeginOperation();
    if (count <= 0) return 0;
    bool opened_here = false;
    if (!IsOpen()) {
        if (!Open(FileRights::Read)) return 0;
        opened_here = true;
    }
    int32_t got = 0;
    if (data_ || in_archive_) {
        // Stops at the member's end, since the archive goes on behind it: at position 150 of 200,
        // a request for 100 gives 50.
        const int32_t wanted = std::min(count, length_ - position_);
        if (wanted > 0 && data_) {
            std::memcpy(buffer, data_ + position_, wanted);
            got = wanted;
        } else if (wanted > 0) {
            // The handle is this object's own, so the seek is needed only when the position moved.
            const int32_t at = start_ + position_;
            if (handle_position_ == at || DosFile::Seek(at, 0) >= 0) {
                got = DosFile::Read(buffer, wanted);
                handle_position_ = at + got;
            }
        }
        position_ += got;
    } else {
        got = DosFile::Read(buffer, count);
    }
    if (opened_here) Close();
    return got;
}

int32_t GameFile::Seek(int32_t offset, int whence) {
    BeginOperation();
    if (!data_ && !in_archive_) return DosFile::Seek(offset, whence);
    int64_t position = position_;
    if (whence == 0) position = 0;
    if (whence == 2) position = length_;
    // Summed in 64 bits so that a large offset cannot overflow, then held within the file: in 200
    // bytes, -50 from the end gives 150 and 500 from the start gives 200. Only position_ moves;
    // Read seeks the handle later.
    position = std::clamp<int64_t>(position + offset, 0, length_);
    position_ = static_cast<int32_t>(position);
    return position_;
}

int32_t GameFile::Size() {
    BeginOperation();
    if (data_ || in_archive_) return length_;
    return DosFile::Size();
}

int32_t GameFile::Write(const void* buffer, int32_t count) {
    BeginOperation();
    if (data_ || in_archive_) {
        Error(FileErrorCode::PermissionDenied, false, FileName());
        return 0;
    }
    return DosFile::Write(buffer, count);
}

void GameFile::Close() {
    in_archive_ = 0;
    // The memory is let go, not freed; the object only borrows it from the archive lookup.
    data_ = nullptr;
    start_ = 0;
    position_ = 0;
    length_ = 0;
    // No real position equals -1, so the first read from an archive member seeks.
    handle_position_ = -1;
    DosFile::Close();
}

bool GameFile::Error(FileErrorCode, bool, const char*) {
    ++failures_;
    RequireDiscOrExit();
    // The disc is there: a first failure may have been a disc change, so try once more; a repeated
    // one will not go away by retrying.
    return failures_ < 2;
}

// An entry is taken just while its file is open, so closing it frees the number for the next open.
// A full table and a failed open both give -1.
int16_t HandleOpen(const char* name, FileRights rights) {
    GameFile* table = FileHandleTable();
    for (int16_t handle = 0; handle < kFileHandleCount; ++handle) {
        if (table[handle].IsOpen()) continue;
        table[handle].SetName(name);
        return table[handle].Open(rights) ? handle : -1;
    }
    return -1;
}

void HandleClose(int16_t handle) {
    if (GameFile* file = OpenEntry(handle)) file->Close();
}

int32_t HandleRead(int16_t handle, void* buffer, int32_t count) {
    GameFile* file = OpenEntry(handle);
    return file ? file->Read(buffer, count) : 0;
}

int32_t HandleWrite(int16_t handle, const void* buffer, int32_t count) {
    GameFile* file = OpenEntry(handle);
    return file ? file->Write(buffer, count) : 0;
}

int32_t HandleSize(int16_t handle) {
    GameFile* file = OpenEntry(handle);
    return file ? file->Size() : 0;
}

int32_t HandleSeek(int16_t handle, int32_t offset, int16_t whence) {
    GameFile* file = OpenEntry(handle);
    return file ? file->Seek(offset, whence) : 0;
}

bool FileExists(const char* name) {
    GameFile file(name);
    return file.IsAvailable(false);
}

// The handle needs no test: after a failed open the read returns 0 and the close does nothing.
int32_t FileLoadInto(const char* name, void* buffer, int32_t size) {
    const int16_t handle = HandleOpen(name, FileRights::Read);
    const int32_t got = HandleRead(handle, buffer, size);
    HandleClose(handle);
    return got;
}

int32_t FileSaveFrom(const char* name, const void* buffer, int32_t size) {
    const int16_t handle = HandleOpen(name, FileRights::Write);
    const int32_t put = HandleWrite(handle, buffer, size);
    HandleClose(handle);
    return put;
}

// The caller owns the returned block. Null means that the open or the allocation failed; the
// handle is closed in either case.
void* FileLoadNew(const char* name, uint32_t allocation_flags) {
    const int16_t handle = HandleOpen(name, FileRights::Read);
    if (handle < 0) return nullptr;
    const int32_t size = HandleSize(handle);
    void* buffer =
        MemAllocate(static_cast<uint32_t>(size > 0 ? size : 0), static_cast<int>(allocation_flags));
    if (buffer) HandleRead(handle, buffer, size);
    HandleClose(handle);
    return buffer;
}
