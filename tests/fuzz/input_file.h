#pragma once

// A fuzz input as a file: for the life of this object the file layer serves `name` from the input's
// bytes in memory. The current drive is unmapped, so every name not served is missing at once,
// without a look at any directory, and nothing an input does can touch the host's files.
#include <cstddef>
#include <cstdint>

#include "platform/dos_files.h"

class InputFile {
  public:
    InputFile(const char* name, const uint8_t* data, size_t size) : name_(name) {
        static const bool unmapped = [] {
            platform::SetDriveRoot(platform::kCurrentDrive, "");
            return true;
        }();
        (void)unmapped;
        static const uint8_t empty = 0;
        platform::MapMemoryFile(name_, size != 0 ? data : &empty, static_cast<uint32_t>(size));
    }
    ~InputFile() { platform::MapMemoryFile(name_, nullptr, 0); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

  private:
    const char* name_;
};
