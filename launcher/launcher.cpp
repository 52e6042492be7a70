/*
 * Runs the start-up checks, then hands the process over to the image its caller names. Both checks
 * come before the directory change and the swap file deletion, so a refused start has touched
 * neither. Once the hand-over succeeds nothing after it runs, so the code behind that call deals
 * with failure alone.
 */
#include "launcher/launcher.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/launch.h"
#include "platform/memory_services.h"

namespace {

constexpr const char kMemoryWarning[] =
    "Warning - There is very little free conventional DOS memory in the system.\r\n";
constexpr const char kDiskError[] =
    "Error - insufficient disk space to run Vortaxis.\r\nVtx requires 8,388,608 bytes of disk space.\r\n";
constexpr const char kClosingText[] =
    "Please read the Vtx manual for more information.\r\n\r\nPress a key to continue.\r\n";

// The game is not run after a warning, although the text asks for a key "to continue".
int Refuse(const char* message) {
    std::fputs(message, stdout);
    std::fputs(kClosingText, stdout);
    // Flushed before the wait, since buffered text could otherwise stay unseen while the program
    // waits for the key.
    std::fflush(stdout);
    platform::WaitForTerminalKey();
    return kLauncherRefused;
}

}  // namespace

int LauncherMain(const char* image, int argc, char** argv) {
    if (platform::FreeMemoryFigure() <= kLauncherMemory) return Refuse(kMemoryWarning);
    if (platform::DiskFreeBytes(platform::kCurrentDrive) < kLauncherDiskSpace) return Refuse(kDiskError);

    const std::string folder = platform::OwnProgramFolder();
    platform::ChangeHostDirectory(folder);
    platform::DeleteSwapFiles(folder);

    const std::string path = folder + "/" + image;
    std::vector<char*> arguments;
    // Stands in for argv[0]; the pointer stays valid because path is not changed before the call.
    arguments.push_back(const_cast<char*>(path.c_str()));
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    // The null pointer ends the list, as in argv itself.
    arguments.push_back(nullptr);
    const int error = platform::ExecuteImage(path, arguments.data());
    std::fprintf(stderr, "%s: cannot run %s: %s\n", argc > 0 ? argv[0] : "launcher", path.c_str(),
                 std::strerror(error));
    return kLauncherNoImage;
}
