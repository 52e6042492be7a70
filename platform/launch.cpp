/*
 * Wraps a few POSIX calls for the launcher, with no state shared between the functions. Failures
 * come back as ordinary results: a fallback folder, a count of zero, an immediate return or an
 * errno value.
 */
#include "platform/launch.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace platform {

std::string OwnProgramFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so one byte is held back for the zero written below.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return ".";
    buffer[length] = 0;
    char* slash = std::strrchr(buffer, '/');
    if (slash == nullptr) return ".";
    // A program directly under the root, such as /game, would otherwise be cut to an empty string.
    if (slash == buffer) return "/";
    *slash = 0;
    return buffer;
}

int DeleteSwapFiles(const std::string& folder) {
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return 0;
    // From here the listing owns the descriptor: closedir closes it too, while fstatat and
    // unlinkat go on using it.
    DIR* listing = ::fdopendir(directory);
    if (listing == nullptr) {
        ::close(directory);
        return 0;
    }
    int deleted = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const size_t length = std::strlen(entry->d_name);
        // A name of exactly four characters passes; for GAME.swp the length 8 gives offset 4,
        // where .swp matches.
        if (length < 4 || strcasecmp(entry->d_name + length - 4, ".SWP") != 0) continue;
        struct stat info;
        // Never through a link: the entry itself must be a regular file.
        if (::fstatat(directory, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode)) continue;
        if (::unlinkat(directory, entry->d_name, 0) == 0) ++deleted;
    }
    ::closedir(listing);
    return deleted;
}

void WaitForTerminalKey() {
    if (!::isatty(STDIN_FILENO)) return;
    termios saved;
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

int ExecuteImage(const std::string& path, char* const argv[]) {
    ::execv(path.c_str(), argv);
    return errno;
}

}  // namespace platform
