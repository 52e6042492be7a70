#pragma once

#include <functional>

// Runs `body` with an exit hook installed that unwinds out of platform::ExitProgram. Returns the
// exit code the body ended with, or -1 when it returned normally.
int CaptureExitCode(const std::function<void()>& body);
