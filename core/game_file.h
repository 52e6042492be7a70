#pragma once

#include <cstdint>

#include "core/search_path.h"

// The file class of all game data: a `SearchPathFile` that also finds files inside the registered MIX
// archives. A loose file (current directory, then the search path) always wins over an archived copy.
// Every failure is taken as a sign that the data disc is missing and asks for it; when the disc is
// there the failed operation is tried once more and then given up (`Open` false, `Read` 0), and when
// the player refuses the disc the program ends with exit code 255.
//
// A GameFile is in one of three modes: loose (a plain DOS file), in memory (served from a cached
// archive's body) or in archive (its DOS handle is on the archive file, reads confined to the file's
// stretch of it).

// The data disc the current game needs: -1 any data disc, -2 disc checks off (-CD), 0 to 2 a disc.
extern int32_t RequiredDisc;

// The data-disc request of the game flow: nonzero when the disc is in the drive (after prompting for
// it when needed), 0 when the player refused it or there is no CD-ROM drive. The interface installs
// its prompt; without one the request answers from the drive alone: 1 for -2, else 1 when a CD-ROM
// drive is ready, else 0.
using RequireDiscHook = int (*)(int disc);
void SetRequireDiscHook(RequireDiscHook hook);
int RequestDisc(int disc);

// Asks for `RequiredDisc`; when that is refused, shuts down and ends the program with exit code 255.
void RequireDiscOrExit();

// Where a file lies inside a registered archive: either `data`, its bytes in a cached body, or
// (uncached, `data` null) `offset` bytes into the archive file at `archive_path`; `size` bytes long.
struct ArchivedFile {
    const uint8_t* data = nullptr;
    const char* archive_path = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
};
// The look-up of a name in the registered archives, filled by the archive module when the first
// archive registers; null (no archives): nothing is archived.
using ArchiveLookupHook = bool (*)(const char* name, ArchivedFile* found);
void SetArchiveLookupHook(ArchiveLookupHook hook);

class GameFile : public SearchPathFile {
  public:
    GameFile() = default;
    explicit GameFile(const char* name);  // resolves the name through the search path
    ~GameFile() override;                 // closes

    // True when the name is in a registered archive or the loose file can be opened (quiet probe).
    bool IsAvailable(bool forced = false) override;
    bool IsOpen() const override;
    bool Open(const char* name, FileRights rights) override;
    // Writing opens a loose file; reading opens the loose file when it exists, else the archived copy.
    bool Open(FileRights rights = FileRights::Read) override;
    int32_t Read(void* buffer, int32_t count) override;
    // In memory or in archive the position is clamped to [0, length].
    int32_t Seek(int32_t offset, int whence) override;
    int32_t Size() override;
    // Archived files cannot be written: EACCES is reported and 0 returned.
    int32_t Write(const void* buffer, int32_t count) override;
    void Close() override;
    // Every failure asks for the data disc (see above); a second failure of one operation gives up.
    bool Error(FileErrorCode code, bool retry, const char* name) override;

  private:
    void BeginOperation() { failures_ = 0; }

    int32_t in_archive_ = 0;
    const uint8_t* data_ = nullptr;
    int32_t start_ = 0;
    int32_t position_ = 0;
    int32_t length_ = 0;
    int32_t handle_position_ = -1;  // in archive: where the DOS handle stands, -1 when not known
    uint8_t failures_ = 0;
};

// File handles: small integers over a table of ten GameFile objects; -1 is no file. Operations on -1
// or on an entry that is not open do nothing and give 0.
constexpr int kFileHandleCount = 10;

// The first free entry opened on the name; -1 when none is free or the open fails.
int16_t HandleOpen(const char* name, FileRights rights);
void HandleClose(int16_t handle);
int32_t HandleRead(int16_t handle, void* buffer, int32_t count);
int32_t HandleWrite(int16_t handle, const void* buffer, int32_t count);
int32_t HandleSize(int16_t handle);
int32_t HandleSeek(int16_t handle, int32_t offset, int16_t whence);

// True when the name is archived or exists as a loose file; never prompts.
bool FileExists(const char* name);

// Whole-file routines over the handles. FileLoadInto reads at most `size` bytes; FileSaveFrom creates
// or truncates the file; FileLoadNew returns a block of the file's size from MemAllocate with the
// given flags (the caller releases it), or null.
int32_t FileLoadInto(const char* name, void* buffer, int32_t size);
int32_t FileSaveFrom(const char* name, const void* buffer, int32_t size);
void* FileLoadNew(const char* name, uint32_t allocation_flags);
