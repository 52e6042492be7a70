#pragma once

#include <cstdint>

#include "objects/coordinate.h"

// The simulation's sounds and spoken lines, played straight by the sound engine. An effect at a map
// coordinate is placed by the engine (quieter and panned outside the tactical view, through the map's
// answers that InstallGameWorld gives it); coordinate 0 plays centred at full volume. Without a
// started sound system nothing plays.

// An effect by id at a map coordinate; -1 plays nothing.
void PlaySoundAt(int32_t effect, Coordinate coord);
// An effect by the name of its row in the effect table (no extension); an unknown name plays nothing.
void PlaySoundNamed(const char* name, Coordinate coord);
// The effect id of a name in the effect table, -1 when there is none.
int32_t SoundEffectIdOf(const char* name);
// A unit's voice reply, centred: `variation` tells the mixer which object speaks. The selection and
// order operations call the replies only when asked to answer (`VoiceReply::Spoken`).
void PlayVoice(int32_t effect, int32_t variation);
// Queues a spoken line by speech id (the engine keeps one waiting at a time).
void SaySpeech(int32_t speech);

// What the simulation asked to hear, for a test that has no sound engine to listen to: every call
// above reaches the recorder (when one is set) before the engine. `name` is set for an effect asked
// for by name; `variation` for a voice.
enum class GameSoundKind : uint8_t { Effect, Voice, Speech };
struct GameSoundCall {
    GameSoundKind kind;
    int32_t id;
    const char* name;
    Coordinate coord;
    int32_t variation;
};
// Null stops recording.
void RecordGameSounds(void (*recorder)(const GameSoundCall& call));
