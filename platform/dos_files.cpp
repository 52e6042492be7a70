/*
 * Serves DOS-style file calls from the host file system. A name is split into a drive and
 * components; the drive's root directory comes from a table filled from the settings on first use,
 * and the components are matched without regard to case. Open and remove look first among the
 * names mapped to memory, whose handles are numbered apart so that close, read, write and seek can
 * tell the two kinds by value. Host errno values become DOS error codes on the way back. The
 * tables are shared by all these calls and changed without a lock.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/settings.h"

namespace platform {
namespace {

struct DriveMap {
    std::array<std::string, kDriveCount> roots;
};

// Letters of either case give 0 for A to 25 for Z, anything else -1. The cast matters because
// toupper is undefined for negative char values.
int DriveFromLetter(char letter) {
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return (upper >= 'A' && upper <= 'Z') ? upper - 'A' : -1;
}

// "D=/dir;E=/other": entries that do not read are ignored.
void ReadDriveSetting(DriveMap& map, const std::string& text) {
    size_t begin = 0;
    // Equality is allowed so that an empty tail after a final semicolon is read harmlessly. For
    // "D=/dir;E=/other", 15 characters long, begin runs 0, 7, 16 and the loop stops.
    while (begin <= text.size()) {
        size_t end = text.find(';', begin);
        if (end == std::string::npos) end = text.size();
        const std::string entry = text.substr(begin, end - begin);
        // At least one character must follow the equals sign, so "D=" leaves the root as it was
        // instead of clearing it.
        if (entry.size() > 2 && entry[1] == '=') {
            const int drive = DriveFromLetter(entry[0]);
            if (drive >= 0) map.roots[drive] = entry.substr(2);
        }
        begin = end + 1;
    }
}

// The order of the steps decides who wins: the drive list may replace the default root of the
// current drive, and the disc directory then replaces whatever the list gave for the disc's
// letter.
DriveMap& Drives() {
    static DriveMap map = [] {
        DriveMap initial;
        initial.roots[kCurrentDrive] = ".";
        ReadDriveSetting(initial, Setting("DRIVES"));
        const std::string disc = Setting("DISC_DIR");
        if (!disc.empty()) {
            const int drive = DriveFromLetter(Setting("DISC_DRIVE", "D")[0]);
            if (drive >= 0) initial.roots[drive] = disc;
        }
        return initial;
    }();
    return map;
}

// lstat does not follow links, so a dangling symbolic link still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of `directory` whose name equals `name` without regard to case; the smallest such name
// when several differ only in case, so the choice does not depend on the directory's order.
bool FindWithoutCase(const std::string& directory, const std::string& name, std::string& found) {
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return false;
    bool any = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) != 0) continue;
        // The first match overwrites whatever the caller left in found; later ones must be smaller
        // in byte order, where capitals come first: SAVE.DAT is chosen over save.dat.
        if (!any || found > entry->d_name) found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
}

// Memory files: the mapped names, and the open handles on them, numbered from a base far above any
// host descriptor so that the two kinds never meet.
struct MemoryFile {
    std::string name;
    // Borrowed, not copied: the bytes must stay valid while the name is mapped or a handle on them
    // is open.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// Holds its own copy of the pointer and size, so mapping the name anew or removing it does not
// disturb a handle already open.
struct MemoryHandle {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // May lie beyond size after a seek; reads there return 0 bytes.
    int64_t position = 0;
    bool open = false;
};

// Slot 3 of the handle list, for example, is handed out as 1073741827.
constexpr int kMemoryHandleBase = 1 << 30;

std::vector<MemoryFile>& MemoryFiles() {
    static std::vector<MemoryFile> files;
    return files;
}

std::vector<MemoryHandle>& MemoryHandles() {
    static std::vector<MemoryHandle> handles;
    return handles;
}

// Compares the whole text of the name, so a name with a drive or directory in front does not match
// a bare one. The pointer holds until the list of mapped files next changes.
const MemoryFile* FindMemoryFile(const char* dos_name) {
    if (!dos_name) return nullptr;
    for (const MemoryFile& file : MemoryFiles()) {
        if (::strcasecmp(file.name.c_str(), dos_name) == 0) return &file;
    }
    return nullptr;
}

// The open memory handle, or null for a host descriptor (or a memory handle already closed).
MemoryHandle* OpenMemoryHandle(int handle) {
    if (handle < kMemoryHandleBase) return nullptr;
    std::vector<MemoryHandle>& handles = MemoryHandles();
    const size_t slot = static_cast<size_t>(handle - kMemoryHandleBase);
    // The pointer is good until another open, which may grow the list and move its elements.
    return slot < handles.size() && handles[slot].open ? &handles[slot] : nullptr;
}

bool IsMemoryHandle(int handle) { return handle >= kMemoryHandleBase; }

int OpenMemoryFile(const MemoryFile& file, DosOpenMode mode, DosError& error) {
    // Mapped data is constant, so both writing modes are refused before a slot is taken.
    if (mode != DosOpenMode::Read) {
        error = DosError::PermissionDenied;
        return -1;
    }
    std::vector<MemoryHandle>& handles = MemoryHandles();
    // The lowest closed slot is used again before the list grows. A handle number can therefore
    // come back for another file once it has been closed.
    size_t slot = 0;
    while (slot < handles.size() && handles[slot].open) ++slot;
    if (slot == handles.size()) handles.emplace_back();
    handles[slot] = MemoryHandle{file.data, file.size, 0, true};
    error = DosError::None;
    return kMemoryHandleBase + static_cast<int>(slot);
}

}  // namespace

void MapMemoryFile(const char* dos_name, const uint8_t* data, uint32_t size) {
    if (!dos_name) return;
    std::vector<MemoryFile>& files = MemoryFiles();
    for (size_t i = 0; i < files.size(); ++i) {
        if (::strcasecmp(files[i].name.c_str(), dos_name) != 0) continue;
        // A name already mapped takes the new data, and null data removes it. Null data for an
        // unknown name changes nothing.
        if (data) {
            files[i].data = data;
            files[i].size = size;
        } else {
            files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
    if (data) files.push_back(MemoryFile{dos_name, data, size});
}

// Many host errors share one DOS code: a link loop or an overlong name reads as a missing file,
// and a busy device or an I/O error as a refused permission.
DosError DosErrorFromErrno(int host_errno) {
    switch (host_errno) {
        case 0: return DosError::None;
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return DosError::NoSuchFile;
        case E2BIG: return DosError::ArgumentListTooBig;
        case ENOEXEC: return DosError::ExecFormat;
        case EBADF: return DosError::BadFileNumber;
        case ENOMEM: return DosError::NotEnoughMemory;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case EIO:
        case ENXIO:
        case ENODEV:
        case EBUSY: return DosError::PermissionDenied;
        case EEXIST: return DosError::FileExists;
        case EXDEV: return DosError::CrossDeviceLink;
        case EINVAL:
        case ESPIPE: return DosError::InvalidArgument;
        case ENFILE: return DosError::FileTableOverflow;
        case EMFILE: return DosError::TooManyOpenFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return DosError::NoSpace;
        case EDOM: return DosError::ArgumentTooLarge;
        case ERANGE:
        case EOVERFLOW: return DosError::ResultTooLarge;
        case EDEADLK: return DosError::ResourceDeadlock;
        default: return DosError::Unknown;
    }
}

void SetDriveRoot(int drive, const std::string& host_directory) {
    // An empty directory takes the drive away, since name resolution, the readiness test and the
    // free space figure treat an empty root as no drive. Numbers out of range are ignored.
    if (drive >= 0 && drive < kDriveCount) Drives().roots[drive] = host_directory;
}

// Builds the host path one component at a time from the drive's root. With /cd as the root of D,
// "D:\data\a.ini" becomes /cd/DATA/A.INI if the disc spells it so. "D:a.ini" and "D:\a.ini" mean
// the same, as no current directory is kept per drive. On failure host_path is left alone.
bool ResolveDosName(const char* dos_name, std::string& host_path) {
    if (!dos_name || !*dos_name) return false;
    int drive = kCurrentDrive;
    const char* rest = dos_name;
    // Reading the second character is within bounds because the name is known not to be empty; at
    // worst it is the terminator.
    if (rest[1] == ':') {
        drive = DriveFromLetter(rest[0]);
        if (drive < 0) return false;
        rest += 2;
    } else if (rest[0] == '/') {
        return false;  // a host absolute path
    }
    const std::string& root = Drives().roots[drive];
    if (root.empty()) return false;

    std::string path = root;
    std::string component;
    for (const char* p = rest;; ++p) {
        // The terminator ends a component just as either slash does, so the last one needs no
        // separate treatment after the loop.
        if (*p != '\0' && *p != '\\' && *p != '/') {
            component += *p;
            continue;
        }
        // Refused rather than folded, so that the text of a name cannot climb above the drive's
        // root.
        if (component == "..") return false;
        if (!component.empty() && component != ".") {
            std::string candidate = path + "/" + component;
            std::string found;
            // The directory is searched only when the exact spelling is absent. A component found
            // neither way stays as written, which lets a file be created under a new name; success
            // here does not mean that the file exists.
            if (!Exists(candidate) && FindWithoutCase(path, component, found)) candidate = path + "/" + found;
            path = std::move(candidate);
        }
        component.clear();
        if (*p == '\0') break;
    }
    host_path = std::move(path);
    return true;
}

int DosOpen(const char* dos_name, DosOpenMode mode, DosError& error) {
    if (const MemoryFile* file = FindMemoryFile(dos_name)) return OpenMemoryFile(*file, mode, error);
    std::string path;
    if (!ResolveDosName(dos_name, path)) {
        error = DosError::NoSuchFile;
        return -1;
    }
    int flags = O_CLOEXEC;
    switch (mode) {
        case DosOpenMode::Read: flags |= O_RDONLY; break;
        case DosOpenMode::Create: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        case DosOpenMode::ReadWrite: flags |= O_RDWR; break;
    }
    int handle;
    do {
        // The mode counts only when the file is created, and the process's umask reduces it
        // further.
        handle = ::open(path.c_str(), flags, 0644);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        error = DosErrorFromErrno(errno);
        return -1;
    }
    struct stat info;
    // The check is made on the open handle, so it concerns the very object that was opened. A host
    // open for reading succeeds on a directory, too.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);  // DOS opens files only, never directories or devices
        error = DosError::PermissionDenied;
        return -1;
    }
    error = DosError::None;
    return handle;
}

bool DosClose(int handle, DosError& error) {
    if (IsMemoryHandle(handle)) {
        MemoryHandle* file = OpenMemoryHandle(handle);
        error = file ? DosError::None : DosError::BadFileNumber;
        // The slot stays in the list marked closed, so a second close of the same number reports a
        // bad file number.
        if (file) file->open = false;
        return file != nullptr;
    }
    // An interrupted close is taken as done: on Linux the descriptor is already released, and a
    // retry could close a file that has since received the same number.
    if (::close(handle) != 0 && errno != EINTR) {
        error = DosErrorFromErrno(errno);
        return false;
    }
    error = DosError::None;
    return true;
}

int32_t DosRead(int handle, void* buffer, uint32_t count, DosError& error) {
    // The result is a signed 32-bit count with -1 for failure, so larger requests are cut to what
    // it can express.
    const size_t asked = count > INT32_MAX ? INT32_MAX : count;
    if (IsMemoryHandle(handle)) {
        MemoryHandle* file = OpenMemoryHandle(handle);
        if (!file) {
            error = DosError::BadFileNumber;
            return -1;
        }
        // A position at or past the end leaves nothing to read, and the call succeeds with 0.
        const int64_t left = file->position < file->size ? file->size - file->position : 0;
        const size_t moved = asked < static_cast<uint64_t>(left) ? asked : static_cast<size_t>(left);
        if (moved > 0) std::memcpy(buffer, file->data + file->position, moved);
        file->position += static_cast<int64_t>(moved);
        error = DosError::None;
        return static_cast<int32_t>(moved);
    }
    ssize_t got;
    do {
        // One successful host read ends the call, so the count may be smaller than asked before
        // the end of the file.
        got = ::read(handle, buffer, asked);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error = DosErrorFromErrno(errno);
        return -1;
    }
    error = DosError::None;
    return static_cast<int32_t>(got);
}

int32_t DosWrite(int handle, const void* buffer, uint32_t count, DosError& error) {
    if (IsMemoryHandle(handle)) {
        error = DosError::BadFileNumber;  // opened for reading only, as a host file would be
        return -1;
    }
    const size_t asked = count > INT32_MAX ? INT32_MAX : count;
    size_t done = 0;
    // The host may accept part of the data, so the rest is offered again from where it stopped. A
    // count of 0 makes no host call and returns 0.
    while (done < asked) {
        const ssize_t put = ::write(handle, static_cast<const char*>(buffer) + done, asked - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) {
            if (done > 0) break;  // report what reached the file; the caller sees a short write
            error = DosErrorFromErrno(errno);
            return -1;
        }
        if (put == 0) break;
        done += static_cast<size_t>(put);
    }
    error = DosError::None;
    return static_cast<int32_t>(done);
}

int32_t DosSeek(int handle, int32_t offset, int whence, DosError& error) {
    int host_whence;
    switch (whence) {
        case 0: host_whence = SEEK_SET; break;
        case 1: host_whence = SEEK_CUR; break;
        case 2: host_whence = SEEK_END; break;
        default: error = DosError::InvalidArgument; return -1;
    }
    if (IsMemoryHandle(handle)) {
        MemoryHandle* file = OpenMemoryHandle(handle);
        if (!file) {
            error = DosError::BadFileNumber;
            return -1;
        }
        const int64_t from =
            host_whence == SEEK_SET ? 0 : (host_whence == SEEK_CUR ? file->position : file->size);
        // Computed in 64 bits: with a size of 100, whence 2 and offset -30 the position is 70. A
        // negative result fails and leaves the old position.
        const int64_t position = from + offset;
        if (position < 0) {
            error = DosError::InvalidArgument;
            return -1;
        }
        file->position = position;  // moved even when too large to report, as on a host file
        if (position > INT32_MAX) {
            error = DosError::ResultTooLarge;
            return -1;
        }
        error = DosError::None;
        return static_cast<int32_t>(position);
    }
    const off_t position = ::lseek(handle, offset, host_whence);
    if (position < 0) {
        error = DosErrorFromErrno(errno);
        return -1;
    }
    if (position > INT32_MAX) {
        error = DosError::ResultTooLarge;
        return -1;
    }
    error = DosError::None;
    return static_cast<int32_t>(position);
}

bool DosRemove(const char* dos_name, DosError& error) {
    if (FindMemoryFile(dos_name)) {
        error = DosError::PermissionDenied;
        return false;
    }
    std::string path;
    if (!ResolveDosName(dos_name, path)) {
        error = DosError::NoSuchFile;
        return false;
    }
    struct stat info;
    // lstat looks at the name itself, so a link to a directory passes this test and unlink removes
    // the link, not the directory.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        error = DosError::PermissionDenied;
        return false;
    }
    if (::unlink(path.c_str()) != 0) {
        error = DosErrorFromErrno(errno);
        return false;
    }
    error = DosError::None;
    return true;
}

bool DosDriveReady(int drive) {
    if (drive < 0 || drive >= kDriveCount) return false;
    const std::string& root = Drives().roots[drive];
    if (root.empty()) return false;
    // Opening the root tests that it exists, is a directory and can be read; mere configuration of
    // the drive is not enough.
    DIR* dir = ::opendir(root.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

uint64_t DiskFreeBytes(int drive) {
    if (drive < 0 || drive >= kDriveCount) return 0;
    const std::string& root = Drives().roots[drive];
    if (root.empty()) return 0;
    const int64_t figure = SettingNumber("FREE_DISK", -1);
    // A configured figure of 0 or more replaces the host's for every drive that has a root; the
    // default of -1 means ask the host.
    if (figure >= 0) return static_cast<uint64_t>(figure);
    struct statvfs info;
    if (::statvfs(root.c_str(), &info) != 0) return 0;
    // Both factors are widened before multiplying: 2,000,000 blocks of 4096 bytes make
    // 8,192,000,000, beyond 32 bits. f_bavail counts the blocks open to unprivileged users.
    return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

bool WriteFileDurably(const std::string& path, const void* data, size_t size) {
    // The temporary lies beside the target, so the rename stays within one file system and swaps
    // the file in one step. Until then a failure leaves the old file untouched.
    const std::string temporary = path + ".tmp";
    const int handle = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle < 0) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    size_t written = 0;
    bool ok = true;
    while (ok && written < size) {
        const ssize_t step = ::write(handle, bytes + written, size - written);
        if (step < 0 && errno == EINTR) continue;
        ok = step > 0;
        if (ok) written += static_cast<size_t>(step);
    }
    // The data reaches the disc before the name points at it, and the name before the call returns:
    // a file system that does not order the two would otherwise leave an empty file after a power loss.
    ok = ok && ::fsync(handle) == 0;
    // Close comes first in the expression so that the handle is released even after a failed
    // write.
    ok = ::close(handle) == 0 && ok;
    if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    const size_t slash = path.rfind('/');
    // The folder of "save/a.dat" is "save", of "/a.dat" it is "/", and of a bare "a.dat" it is
    // ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // From here on false means that the new file is in place but its name may not yet be on the
    // disc.
    if (directory < 0) return false;
    ok = ::fsync(directory) == 0;
    ::close(directory);
    return ok;
}

bool ReplaceFileWhole(const char* dos_name, const void* data, uint32_t size) {
    std::string path;
    if (dos_name == nullptr || !ResolveDosName(dos_name, path)) return false;
    // A file made read-only is kept as it stands: a rename over it would replace it all the same.
    struct stat existing = {};
    // One write bit of the three is enough to allow the replacement, and a file that does not
    // exist yet passes.
    if (::stat(path.c_str(), &existing) == 0 && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return WriteFileDurably(path, data, size);
}

std::string HostWorkingDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string(".");
}

// Drive roots given as relative paths, such as the default "." of the current drive, move along
// with this change.
bool ChangeHostDirectory(const std::string& host_directory) { return ::chdir(host_directory.c_str()) == 0; }

bool DosFileDateTime(const char* dos_name, uint32_t& date_time) {
    std::string path;
    if (!ResolveDosName(dos_name, path)) return false;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    const time_t seconds = info.st_mtime;
    struct tm local;
    if (::localtime_r(&seconds, &local) == nullptr) return false;
    // tm_year counts from 1900, and the DOS date begins in 1980. Earlier times become midnight on
    // 1 January 1980, 0x00210000.
    if (local.tm_year < 80) {
        date_time = (1u << 5 | 1u) << 16;
        return true;
    }
    // The year has seven bits, so later years stop at 127, which is 2107.
    const uint32_t year = static_cast<uint32_t>(std::min(local.tm_year - 80, 127));
    const uint32_t date =
        year << 9 | static_cast<uint32_t>(local.tm_mon + 1) << 5 | static_cast<uint32_t>(local.tm_mday);
    const uint32_t time = static_cast<uint32_t>(local.tm_hour) << 11 |
                          static_cast<uint32_t>(local.tm_min) << 5 | static_cast<uint32_t>(local.tm_sec / 2);
    // The date fills the upper half and the time the lower, with seconds in steps of two. 23
    // August 1995, 14:30:10 local time, gives 0x1F17 and 0x73C5, together 0x1F1773C5.
    date_time = date << 16 | time;
    return true;
}

std::vector<std::string> FindCurrentFiles(const char* prefix, const char* suffix) {
    std::vector<std::string> names;
    const std::string& root = Drives().roots[kCurrentDrive];
    DIR* listing = ::opendir(root.empty() ? "." : root.c_str());
    if (listing == nullptr) return names;
    const size_t before = std::strlen(prefix);
    const size_t after = std::strlen(suffix);
    while (const dirent* entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        // Keeps the suffix comparison inside the name and stops prefix and suffix from sharing
        // characters: "AB" and "BC" do not match "ABC".
        if (length < before + after) continue;
        if (strncasecmp(entry->d_name, prefix, before) != 0) continue;
        if (strcasecmp(entry->d_name + length - after, suffix) != 0) continue;
        struct stat info;
        const std::string path = (root.empty() ? std::string(".") : root) + "/" + entry->d_name;
        // stat follows links, so a link to a regular file is listed, while directories are passed
        // over.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        names.push_back(entry->d_name);
    }
    ::closedir(listing);
    // readdir promises no order; sorting by bytes makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
