#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/dos_file.h"

// The search path: directory prefixes that a `SearchPathFile` tries, in order, after the current
// directory. It is built at start-up (from "-CD" or from the CD-ROM drive) and only grows.

struct SearchPathEntry {
    std::unique_ptr<SearchPathEntry> next;
    char prefix[220];  // ends in a backslash or a colon
};

// The first entry, or null while the search path is empty.
const SearchPathEntry* SearchPathHead();

// Adds the ";"-separated directories of `list` to the search path. An entry without a trailing colon
// or backslash gets a backslash; an entry beginning "?:" stands for the first CD-ROM drive and is
// skipped when there is none or it is not ready; an entry too long for its 220-byte buffer is
// skipped. Result: 1 when the last entry was a "?:" entry without CD-ROM drive, or nothing was added;
// else 2 when a "?:" entry found its drive not ready; else 0. A null list gives 0.
int SetSearchPath(const char* list);

// Empties the search path (for tests; the game never shrinks it).
void ClearSearchPath();

// True when drive `drive` (0 = A) answers a directory search.
bool DriveReady(int drive);

// The CD-ROM drive letters of the CD-ROM extensions, one drive number (0 = A) per drive.
class CdDriveList {
  public:
    // Reads the list; returns the first drive number (0 when there is no CD-ROM drive).
    int CdDrivesRead();
    const std::array<uint8_t, 26>& Drives() const { return drives_; }

  private:
    std::array<uint8_t, 26> drives_{};
};

// The drive number of the first CD-ROM drive (0 = A, which also stands for none).
int FirstCdDrive();

// A `DosFile` that resolves its name through the current directory and then the search path.
class SearchPathFile : public DosFile {
  public:
    SearchPathFile() = default;
    explicit SearchPathFile(const char* name);
    ~SearchPathFile() override = default;

    // Stores the name; while the search is on and the file is not found under the name as passed, the
    // first search-path prefix under which it is found is put in front. Returns the stored name.
    const char* SetName(const char* name) override;
    bool Open(const char* name, FileRights rights) override;
    bool Open(FileRights rights = FileRights::Read) override;
    // The prompt of the base file; when the player chose to retry, the name is looked for along the
    // search path again, so that a file put back in its own directory (or a disc put back) is found.
    bool Error(FileErrorCode code, bool retry, const char* name) override;

    void SetSearch(bool on) { search_flags_ = on ? 0 : kSearchOff; }

  protected:
    uint8_t search_flags_ = 0;  // kSearchOff

    static constexpr uint8_t kSearchOff = 0x01;
};
