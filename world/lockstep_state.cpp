/*
 * Defines the one lockstep state object that the header's reference names alias.
 */
#include "world/lockstep_state.h"

LockstepState TheLockstep;

void ResetLockstepCounters() { TheLockstep.counters = {}; }
