/*
 * Dispatches a command line to one of the subcommands that register themselves before main runs.
 * Each static KvtoolCommand adds its own address to a shared list; main scans that list for the
 * format and verb in argv[1] and argv[2] and gives the handler the remaining arguments. The
 * handler's return value becomes the exit code, and 2 also prints the command's usage line.
 */
#include "tools/kvtool/kvtool.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A function-local static is built on first use, so commands in other source files can register in
// whatever order their static initialisers run.
std::vector<const KvtoolCommand*>& Registry() {
    static std::vector<const KvtoolCommand*> commands;
    return commands;
}

int Usage() {
    std::fprintf(stderr, "usage: kvtool FORMAT VERB ARGS...\n");
    for (const KvtoolCommand* command : Registry()) {
        std::fprintf(stderr, "  kvtool %s %s %s\n", command->format, command->verb, command->usage);
    }
    return 2;
}

}  // namespace

KvtoolCommand::KvtoolCommand(const char* format_, const char* verb_, const char* usage_,
                             KvtoolHandler handler_)
    : format(format_), verb(verb_), usage(usage_), handler(handler_) {
    Registry().push_back(this);
}

int KvtoolFail(const char* format, ...) {
    std::fputs("kvtool: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    for (const KvtoolCommand* command : Registry()) {
        if (std::strcmp(command->format, argv[1]) == 0 && std::strcmp(command->verb, argv[2]) == 0) {
            const int status = command->handler(std::span<const char* const>(argv + 3, argc - 3));
            if (status == 2)
                std::fprintf(stderr, "usage: kvtool %s %s %s\n", command->format, command->verb,
                             command->usage);
            // What the command printed must have reached its reader: a full device or a closed pipe
            // fails the command, whatever it found.
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                KvtoolFail("%s %s: cannot write the standard output", argv[1], argv[2]);
                // A handler's own failure code is kept; a success turns into 1.
                return status == 0 ? 1 : status;
            }
            return status;
        }
    }
    return Usage();
}
