/*
 * Picks the one event step for a frame, playback taking precedence over the game mode; in single
 * play the move comes first, so a command just queued can execute in the same step.
 */
#include "world/event_queue.h"

#include "world/game_session.h"
#include "world/lockstep.h"
#include "world/recording.h"

void StepEventsSinglePlayer() {
    MoveOutgoingToDoList();
    if (RecordOn) RecordFrameEvents();
    ExecuteDueEvents();
    RemoveExecutedHead();
}

void ProcessEventQueue() {
    if (PlaybackOn) {
        PlaybackFrameEvents();
        return;
    }
    switch (GameType) {
        case GameMode::Single: StepEventsSinglePlayer(); break;
        case GameMode::Modem: StepEventsModem(); break;
        case GameMode::NullModem: StepEventsSerial(); break;
        case GameMode::Ipx: StepEventsNetwork(); break;
        default: break;
    }
}
