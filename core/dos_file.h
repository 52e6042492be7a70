#pragma once

#include <cstdint>

#include "platform/dos_files.h"

// Files over DOS handles. Every failure passes through the virtual `Error`; the base handler shows the
// "FILE ERROR" prompt, which lets the player retry a missing file or end the program (exit code 255).
// A file that is not open is opened for a read, write or size and closed again afterwards.

// The error numbers reported to `Error` (DOS numbering; the names of the C library's errno macros
// cannot be used here, so each has a descriptive name).
using FileErrorCode = platform::DosError;

// "No such file or directory" and the rest; "unknown error" for numbers outside the table.
const char* FileErrorText(FileErrorCode code);

enum class FileRights : int32_t { Read = 1, Write = 2, ReadWrite = 3 };

class DosFile {
  public:
    DosFile() = default;
    explicit DosFile(const char* name);  // keeps the pointer; the name is not copied
    // Frees an owned name and closes the file when it is still open.
    virtual ~DosFile();

    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    virtual const char* FileName() const;
    // Stores an owned copy of the name (null clears it) and returns the stored name.
    virtual const char* SetName(const char* name);
    virtual bool Create();
    // True when the file is gone (also when it never existed).
    virtual bool Delete();
    // True when the file can be opened for reading. Unforced, a quiet probe that never reports.
    virtual bool IsAvailable(bool forced = false);
    virtual bool IsOpen() const;
    virtual bool Open(const char* name, FileRights rights);
    virtual bool Open(FileRights rights = FileRights::Read);
    // Bytes read; fewer than asked at the end of the file, which is no error.
    virtual int32_t Read(void* buffer, int32_t count);
    // whence: 0 start, 1 current, 2 end. The new position, -1 after a failure.
    virtual int32_t Seek(int32_t offset, int whence);
    // Length in bytes; -1 after a failure, 0 when the file cannot be opened.
    virtual int32_t Size();
    virtual int32_t Write(const void* buffer, int32_t count);
    virtual void Close();
    // Reports a failure. Returns true when the failed operation is to be tried again and false when it
    // is given up; the base handler either returns true (retry chosen) or ends the program.
    virtual bool Error(FileErrorCode code, bool retry, const char* name);

  protected:
    FileRights rights_ = FileRights::Read;
    int32_t handle_ = -1;
    char* name_ = nullptr;
    uint8_t flags_ = 0;  // kOwnedName

    static constexpr uint8_t kOwnedName = 0x01;

  private:
    template <typename Step>
    int32_t Transfer(FileRights rights, int32_t count, Step step);
};

// Builds the prompt's first line into `out` (at most `capacity` bytes, always terminated):
// "FILE ERROR", "(" name ")" when a name is given, ": ", the error text and ". ".
void FormatFileError(char* out, int capacity, FileErrorCode code, const char* name);

// The FILE ERROR prompt that `Error` shows: given the error, whether a retry is offered and the file
// name, it returns true when the player chose to retry and false when the error is given up (the
// program then ends with exit code 255). The screen and keyboard prompt (file_error_prompt.h)
// installs itself at start-up; without one the message goes to standard output and the error is
// given up, since no answer can come.
using FileErrorPromptHook = bool (*)(FileErrorCode code, bool retry, const char* name);
void SetFileErrorPromptHook(FileErrorPromptHook hook);

// Runs the game's shut-down routine (`ShutDownHook`) and ends the program with exit code 255: the end
// of a file error given up or a refused data disc.
[[noreturn]] void ShutDownAndExit255();
