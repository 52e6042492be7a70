#pragma once

#include <cstdint>
#include <string>
#include <vector>

// DOS files by handle over POSIX.
//
// DOS names map to host paths: an optional drive letter and colon selects a drive of the drive map
// (the program's directory is the current drive C:; KORVALD_DRIVES maps further letters, the disc
// directory maps its own letter), `\` and `/` separate directories, and every component is matched
// without regard to letter case. Only plain names below a mapped directory are accepted: a name with a
// ".." component, a host absolute path ("/..."), or an unmapped drive is refused as not found.
//
// Failures come back as the DOS error numbers that the file layer prints.

namespace platform {

enum class DosError : int {
    None = 0,
    NoSuchFile = 1,
    ArgumentListTooBig = 2,
    ExecFormat = 3,
    BadFileNumber = 4,
    NotEnoughMemory = 5,
    PermissionDenied = 6,
    FileExists = 7,
    CrossDeviceLink = 8,
    InvalidArgument = 9,
    FileTableOverflow = 10,
    TooManyOpenFiles = 11,
    NoSpace = 12,
    ArgumentTooLarge = 13,
    ResultTooLarge = 14,
    ResourceDeadlock = 15,
    Unknown = 16,  // a host error with no DOS counterpart
};

// The DOS error number for a host errno value.
DosError DosErrorFromErrno(int host_errno);

// Drives are numbered from 0 (A:). The current drive is C: (2).
constexpr int kDriveCount = 26;
constexpr int kCurrentDrive = 2;

// Maps the drive to a host directory; an empty path unmaps it. The initial map comes from
// KORVALD_DRIVES ("D=/some/dir;E=/other"); the current drive maps to the host's working directory
// unless the map names it.
void SetDriveRoot(int drive, const std::string& host_directory);

// The host path a DOS name stands for. Components that exist are matched without regard to case;
// missing ones are kept as given (so a new file can be created). False when the name is refused.
bool ResolveDosName(const char* dos_name, std::string& host_path);

// Open modes of the DOS open and create calls.
enum class DosOpenMode { Read, Create, ReadWrite };

// A handle (>= 0) or -1 with `error` set. Create makes a new file or truncates an existing one.
int DosOpen(const char* dos_name, DosOpenMode mode, DosError& error);
bool DosClose(int handle, DosError& error);

// Bytes moved, or -1 with `error` set. A read at the end of the file gives 0.
int32_t DosRead(int handle, void* buffer, uint32_t count, DosError& error);
int32_t DosWrite(int handle, const void* buffer, uint32_t count, DosError& error);

// whence: 0 start, 1 current, 2 end. The new position, or -1 with `error` set.
int32_t DosSeek(int handle, int32_t offset, int whence, DosError& error);

// Removes a file; false with `error` set.
bool DosRemove(const char* dos_name, DosError& error);

// True when the drive is mapped and its directory can be listed (the find-first on "X:\*.*").
bool DosDriveReady(int drive);

// Free bytes on the drive's file system (statvfs, 64-bit); 0 for an unmapped drive. KORVALD_FREE_DISK
// (a decimal byte count) stands for the free space of every mapped drive, so that tests can play a full
// disk.
uint64_t DiskFreeBytes(int drive);

// Replaces the file a DOS name stands for with `size` bytes: they are written to a temporary file
// beside it, which is renamed over the old one only after a good write and close, so that a failure
// leaves the old file whole. False when the name is refused, the file is read-only (no write bit in its
// mode: it is left as it is) or any step fails.
bool ReplaceFileWhole(const char* dos_name, const void* data, uint32_t size);

// Writes `size` bytes to the host file `path` through a temporary file beside it: the data is synced
// to the disc before the temporary is renamed over `path`, and the folder after, so that neither a
// failure nor a power loss leaves a cut or empty file. False when any step fails (the old file stays).
bool WriteFileDurably(const std::string& path, const void* data, size_t size);

// The host's working directory ("." when it cannot be read) and the change to another one; the
// current drive C: follows the working directory.
std::string HostWorkingDirectory();
bool ChangeHostDirectory(const std::string& host_directory);

// The names of the plain files of the current drive's directory whose names begin with `prefix` and
// end with `suffix` (letter case ignored), sorted, as the DOS file search finds them.
std::vector<std::string> FindCurrentFiles(const char* prefix, const char* suffix);

// The file's last change as the DOS file search reports it: the DOS date (years from 1980 in bits
// 9-15, month 5-8, day 0-4) in the high 16 bits and the DOS time (hours 11-15, minutes 5-10, seconds
// / 2 in 0-4) in the low 16 bits, in local time. False when the name is refused or the file is not
// there. Times before 1980 read as 1 January 1980.
bool DosFileDateTime(const char* dos_name, uint32_t& date_time);

// Files held in memory, for tests and fuzzing: the DOS name (matched as given, without regard to
// case, before any drive is looked up) opens for reading onto the `size` bytes at `data`, which stay
// the caller's and must outlive the mapping. Reads and seeks on such a handle behave as on a host file
// of those bytes; opening it to write and removing it are refused (PermissionDenied). Mapping a name
// again replaces its bytes; a null `data` unmaps it. Handles still open keep the bytes they had.
void MapMemoryFile(const char* dos_name, const uint8_t* data, uint32_t size);

}  // namespace platform
