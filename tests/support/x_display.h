#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/png_file.h"

// Programs under an X server of their own (Xvfb), for the tests of the game in a real window.

// A program started with the test's environment less the variables named in `drop`, plus `add`
// ("NAME=value"); with `read_output` its standard output can be read from `output`. Its standard
// error goes to the file `error_path`.
struct ChildProgram {
    pid_t pid = -1;
    int output = -1;
};
ChildProgram SpawnProgram(const std::vector<std::string>& argv, const std::vector<std::string>& add,
                          const std::vector<std::string>& drop, bool read_output,
                          const std::string& error_path = "/dev/null");
// The program's exit code once it has ended; -1 when a signal ended it.
int WaitProgram(pid_t pid);
bool ProgramOnPath(const char* program);

// An Xvfb server of 1280 × 1024, 24-bit, started at construction and stopped at destruction.
// `Display()` is empty when the server could not start.
class XServer {
  public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return display_; }
    // A shell command run against the server's display, its output dropped; its exit code.
    int Run(const std::string& command) const;

  private:
    ChildProgram server_;
    std::string display_;
};

// A picture in 8-bit RGB, as the window probe writes it (binary PPM).
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
bool ReadPpm(const std::string& path, RgbPicture& picture);

// The pixels of an indexed capture whose colour differs (by more than the rounding of six-bit colours)
// from the middle of their block in a window picture of any size: 0 when the window shows the capture
// scaled to its size.
int ScaledDifferences(const platform::IndexedImage& capture, const RgbPicture& window);
