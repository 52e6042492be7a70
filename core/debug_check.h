#pragma once

// The debug build's checks of the rules the game's fast paths rest on: that an answer kept from
// earlier is the one the full work would give now, that a cell holds one mark of an object, that a
// walk skipped would have changed nothing. The optimised build neither calls the check nor keeps it.

#ifdef NDEBUG
inline constexpr bool kDebugChecks = false;
#else
inline constexpr bool kDebugChecks = true;
#endif

// Names the broken rule on the standard error stream and aborts, so that a debugger or a sanitizer
// stops at the caller.
[[noreturn]] void DebugCheckFailed(const char* rule);

// In the debug build, calls `holds` and stops the program, naming `rule`, when it gives false. In the
// optimised build it does nothing.
template <typename Holds>
inline void DebugCheck(const char* rule, Holds&& holds) {
    if constexpr (kDebugChecks) {
        if (!holds()) DebugCheckFailed(rule);
    }
}
