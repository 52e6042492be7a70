#pragma once

#include <cstdint>

// The memory services of the DOS extender, on the host: conventional (DOS) memory is ordinary heap
// memory, locking a region succeeds and does nothing (nothing is ever paged out from under the timer
// or sound callbacks), and the free-memory report is a configured figure.

namespace platform {

// The free-memory figure the extender reports: KORVALD_FREE_MEMORY bytes, 64 MiB when unset.
// Values below 0 count as 0.
int64_t FreeMemoryFigure();

// A block of conventional memory of `paragraphs` 16-byte paragraphs, 16-byte aligned, or null.
// `selector` receives the number by which the extender knows the block (never 0).
void* DosMemoryAllocate(uint32_t paragraphs, uint32_t* selector);

// Releases a block of DosMemoryAllocate; null is ignored.
void DosMemoryRelease(void* block);

// Locking and unlocking: no-ops that succeed. The number of bytes currently locked is kept so that
// callers (and tests) can see that every lock is undone.
void LockRegion(const void* address, uint32_t size);
void UnlockRegion(const void* address, uint32_t size);
int64_t LockedByteCount();

}  // namespace platform
