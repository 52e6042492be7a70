#pragma once

#include "world/event_lists.h"

// The frame's step of the events, over the two rings (world/event_lists.h): the single-player step
// here, the playback in world/recording.h, the multiplayer steps in world/lockstep.h.

// Single play: move the outgoing list to the do list, record, execute the due events, drop the
// executed head entries.
void StepEventsSinglePlayer();

// Once per game frame: the playback step while PlaybackOn, else the step of the game type.
void ProcessEventQueue();
