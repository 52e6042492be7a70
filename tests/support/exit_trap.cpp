/*
 * Turns a program exit into a C++ exception: the installed hook throws the code, CaptureExitCode
 * catches it and then puts the previous hook back.
 */
#include "tests/support/exit_trap.h"

#include "platform/process.h"

namespace {

struct ProgramExited {
    int code;
};

void ThrowOnExit(int code) { throw ProgramExited{code}; }

}  // namespace

int CaptureExitCode(const std::function<void()>& body) {
    const platform::ExitHook previous = platform::SetExitHook(ThrowOnExit);
    int code = -1;
    try {
        body();
    } catch (const ProgramExited& exited) {
        code = exited.code;
    }
    platform::SetExitHook(previous);
    return code;
}
