/*
 * Wraps DOS file handles, where a negative handle means closed. Reported failures go to the
 * virtual Error, whose answer tells the open and transfer loops to try again or give up. Reads and
 * writes share one loop that opens the file for the call when needed and then closes it again. A
 * name is either borrowed from the constructor's caller or an owned copy, and a flag bit tells
 * which, so only owned names are freed. The prompt comes from a single hook that serves every
 * DosFile.
 */
#include "core/dos_file.h"

#include <cstdio>
#include <cstring>

#include "core/fatal.h"

namespace {

// The run-time library's texts for the error numbers, indexed by number.
constexpr const char* kFileErrorTexts[] = {
    "Error 0",
    "No such file or directory",
    "Argument list too big",
    "Exec format error",
    "Bad file number",
    "Not enough memory",
    "Permission denied",
    "File exists",
    "Cross-device link",
    "Invalid argument",
    "File table overflow",
    "Too many open files",
    "No space left on device",
    "Argument too large",
    "Result too large",
    "Resource deadlock would occur",
};

// Bounds the whole message, name included; snprintf cuts a longer one and still terminates it.
constexpr int kPromptCapacity = 260;
constexpr const char kTextNoRetry[] = "\n Press any key to exit program.\n";

FileErrorPromptHook prompt_hook = nullptr;

}  // namespace

const char* FileErrorText(FileErrorCode code) {
    const int number = static_cast<int>(code);
    // Counted from the table, so a new text widens the accepted range by itself. With these 16
    // entries, 15 gives the last text and 16 gives "unknown error".
    constexpr int count = sizeof(kFileErrorTexts) / sizeof(kFileErrorTexts[0]);
    return (number >= 0 && number < count) ? kFileErrorTexts[number] : "unknown error";
}

void FormatFileError(char* out, int capacity, FileErrorCode code, const char* name) {
    // snprintf takes an unsigned size, so a negative capacity would turn into a huge one.
    if (capacity <= 0) return;
    if (name) {
        std::snprintf(out, capacity, "FILE ERROR(%s): %s. ", name, FileErrorText(code));
    } else {
        std::snprintf(out, capacity, "FILE ERROR: %s. ", FileErrorText(code));
    }
}

void SetFileErrorPromptHook(FileErrorPromptHook hook) { prompt_hook = hook; }

void ShutDownAndExit255() { QuitWithMessage(255, "%s", ""); }

// The const is cast away only to share the field with owned copies. kOwnedName stays clear, so the
// text must outlive its use here.
DosFile::DosFile(const char* name) : name_(const_cast<char*>(name)) {}

DosFile::~DosFile() {
    // Closing comes before the name is freed, because a failed close reports name_.
    DosFile::Close();
    if (flags_ & kOwnedName) delete[] name_;
}

const char* DosFile::FileName() const { return name_; }

const char* DosFile::SetName(const char* name) {
    // Copy first: the new name may be the stored one.
    char* copy = nullptr;
    if (name) {
        const size_t length = std::strlen(name);
        copy = new (std::nothrow) char[length + 1];
        if (copy) std::memcpy(copy, name, length + 1);
    }
    // The flag is cleared together with the delete, so that a failed copy below cannot lead to a
    // second delete of the old name.
    if (flags_ & kOwnedName) {
        delete[] name_;
        flags_ &= ~kOwnedName;
    }
    name_ = nullptr;
    if (!name) return nullptr;
    if (!copy) {
        Error(FileErrorCode::NotEnoughMemory, false, nullptr);
        return nullptr;
    }
    name_ = copy;
    flags_ |= kOwnedName;
    return name_;
}

bool DosFile::Create() {
    Close();
    if (!Open(FileRights::Write)) return false;
    Close();
    return true;
}

bool DosFile::Delete() {
    Close();
    if (!name_) {
        Error(FileErrorCode::NoSuchFile, false, nullptr);
        return false;
    }
    if (!IsAvailable(false)) return false;
    platform::DosError error;
    // A file that vanished between the probe and the removal is already gone, so that one error is
    // not reported.
    if (!platform::DosRemove(name_, error) && error != FileErrorCode::NoSuchFile) Error(error, false, name_);
    return true;
}

bool DosFile::IsAvailable(bool forced) {
    if (handle_ >= 0) return true;
    // The forced check goes through Open, so a missing file raises the prompt and can be retried.
    // The unforced one calls the platform directly and leaves rights_ and handle_ alone.
    if (forced) {
        const bool opened = DosFile::Open(FileRights::Read);
        DosFile::Close();
        return opened;
    }
    if (!name_) return false;
    platform::DosError error;
    const int handle = platform::DosOpen(name_, platform::DosOpenMode::Read, error);
    if (handle < 0) return false;
    if (!platform::DosClose(handle, error)) Error(error, false, name_);
    return true;
}

bool DosFile::IsOpen() const { return handle_ >= 0; }

bool DosFile::Open(const char* name, FileRights rights) {
    // If no name gets stored, because it is null or memory ran out, the Open below finds name_
    // null and reports NoSuchFile.
    SetName(name);
    return Open(rights);
}

bool DosFile::Open(FileRights rights) {
    Close();
    if (!name_) {
        Error(FileErrorCode::NoSuchFile, false, nullptr);
        return false;
    }
    for (;;) {
        rights_ = rights;
        // Preset for a rights value outside the three cases: the handle stays -1 and this code is
        // reported.
        platform::DosError error = FileErrorCode::InvalidArgument;
        int handle = -1;
        switch (rights) {
            case FileRights::Read:
                handle = platform::DosOpen(name_, platform::DosOpenMode::Read, error);
                break;
            case FileRights::Write:
                handle = platform::DosOpen(name_, platform::DosOpenMode::Create, error);
                break;
            case FileRights::ReadWrite:
                handle = platform::DosOpen(name_, platform::DosOpenMode::ReadWrite, error);
                break;
        }
        if (handle >= 0) {
            handle_ = handle;
            return true;
        }
        // Only a missing file offers a retry. On a false answer handle_ is still -1 from the Close
        // above.
        if (!Error(error, error == FileErrorCode::NoSuchFile, name_)) return false;
    }
}

// One read or write of the whole count, opening the file for the call when it is not open. `step`
// moves at most the bytes asked from the given offset and returns the bytes moved or -1 with `error`.
// A short read ends the transfer; a short write is reported as a full disk.
template <typename Step>
int32_t DosFile::Transfer(FileRights rights, int32_t count, Step step) {
    if (count < 0) return 0;
    bool opened_here = false;
    if (!IsOpen()) {
        if (!Open(rights)) return 0;
        // Remembered so that the call closes only what it opened itself.
        opened_here = true;
    }
    int32_t total = 0;
    while (total < count) {
        platform::DosError error;
        const int32_t asked = count - total;
        const int32_t moved = step(total, asked, error);
        if (moved < 0) {
            if (Error(error, false, name_)) continue;
            break;
        }
        total += moved;
        // If a write of 100 bytes moves 60, NoSpace is reported, and a true answer goes round
        // again with offset 60 and 40 asked.
        if (moved < asked && (rights == FileRights::Read || !Error(FileErrorCode::NoSpace, false, name_)))
            break;
    }
    if (opened_here) Close();
    return total;
}

int32_t DosFile::Read(void* buffer, int32_t count) {
    return Transfer(FileRights::Read, count, [&](int32_t offset, int32_t asked, platform::DosError& error) {
        return platform::DosRead(handle_, static_cast<uint8_t*>(buffer) + offset, asked, error);
    });
}

int32_t DosFile::Write(const void* buffer, int32_t count) {
    return Transfer(FileRights::Write, count, [&](int32_t offset, int32_t asked, platform::DosError& error) {
        return platform::DosWrite(handle_, static_cast<const uint8_t*>(buffer) + offset, asked, error);
    });
}

int32_t DosFile::Seek(int32_t offset, int whence) {
    // A seek does not open the file itself, since a position set on a temporary handle would be
    // lost at its close.
    if (!IsOpen()) {
        Error(FileErrorCode::BadFileNumber, false, name_);
        return -1;
    }
    platform::DosError error;
    const int32_t position = platform::DosSeek(handle_, offset, whence, error);
    if (position < 0) Error(error, false, name_);
    return position;
}

int32_t DosFile::Size() {
    if (!IsOpen()) {
        if (!Open(FileRights::Read)) return 0;
        const int32_t size = Size();
        Close();
        return size;
    }
    platform::DosError error;
    // The end position is the length. From position 10 in a 50-byte file, here is 10, end is 50
    // and the last seek goes back to 10.
    const int32_t here = platform::DosSeek(handle_, 0, 1, error);
    const int32_t end = here < 0 ? -1 : platform::DosSeek(handle_, 0, 2, error);
    if (end < 0 || platform::DosSeek(handle_, here, 0, error) < 0) {
        Error(error, false, name_);
        return -1;
    }
    return end;
}

void DosFile::Close() {
    if (handle_ < 0) return;
    platform::DosError error;
    const int handle = handle_;
    // Cleared before the platform call, so the object counts as closed even if closing fails, and
    // a nested Close does nothing.
    handle_ = -1;
    if (!platform::DosClose(handle, error)) Error(error, false, name_);
}

bool DosFile::Error(FileErrorCode code, bool retry, const char* name) {
    if (prompt_hook) {
        if (prompt_hook(code, retry, name)) return true;
        // Does not return, so a caller sees false only from an overriding handler.
        ShutDownAndExit255();
    }
    char message[kPromptCapacity];
    FormatFileError(message, kPromptCapacity, code, name);
    std::fputs(message, stdout);
    std::fputs(kTextNoRetry, stdout);
    std::fflush(stdout);
    ShutDownAndExit255();
}
