/*
 * Prints the broken rule on its own line, then aborts.
 */
#include "core/debug_check.h"

#include <cstdio>
#include <cstdlib>

void DebugCheckFailed(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}
