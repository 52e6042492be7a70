#pragma once

#include <cstdint>

#include "core/game_build.h"

// Sound effects and speech. An effect is a short AUD sample taken from a cached MIX archive and
// played at a priority scaled by its volume; an effect at a map position outside the tactical view is
// quieter and panned. Speech plays one line at a time from a buffer of its own, with one more waiting.

// --- Effects ----------------------------------------------------------------------------------------

enum class EffectKind : uint8_t {
    Plain,      // NAME.AUD
    Child,      // NAME.JUV under the child-sounds option, else NAME.AUD
    Responses,  // NAME.V00 to NAME.V03, by the caller's variation
};

struct SoundEffectRow {
    const char* name;
    int32_t priority;
    EffectKind kind;
};

// Rows of the effect table in a build (108, or 104 without the four last rows).
int SoundEffectCount(GameVersion version = GameBuild::Version());
// The row of an effect id, or null for -1 and ids past the table.
const SoundEffectRow* SoundEffectAt(int id, GameVersion version = GameBuild::Version());
// The file of an effect: the row's name with the extension its kind and the variation choose.
// Writes at most `size` bytes (terminated) and returns false for an unknown id.
bool SoundEffectFileName(int id, int variation, char* name, int size,
                         GameVersion version = GameBuild::Version());

// The volume (before the effect-volume scaling) and pan of an effect at a map coordinate: 0, or a cell
// inside the tactical view, is full and centred; farther cells are quieter, and cells far enough to
// the side pan.
void EffectPlacement(uint32_t coordinate, int32_t* volume, int32_t* pan);
// Plays the effect for the map at its placement, scaled by the effect volume.
void PlayEffectAt(int id, uint32_t coordinate, int variation);
// The tracker or -1. Volume 0..255, pan as a signed 16-bit value (0 centre).
int PlayEffect(int id, int32_t volume, int variation, int32_t pan);

// --- Speech -----------------------------------------------------------------------------------------

using SpeechId = uint8_t;
constexpr SpeechId kNoSpeech = 255;
constexpr int kSpeechCount = 46;
constexpr int32_t kSpeechBufferSize = 50000;
constexpr int32_t kSpeechPriority = 254;

extern const char* const SpeechTable[kSpeechCount];

// The spoken lines' one buffer, held for the whole run, and the lines in it, waiting and playing.
struct SpeechState {
    uint8_t* buffer = nullptr;
    SpeechId queued = kNoSpeech;
    SpeechId playing = kNoSpeech;
    SpeechId loaded = kNoSpeech;  // the line the buffer holds
};
extern SpeechState TheSpeech;

// The fields of TheSpeech by their own names.
extern uint8_t*& SpeechBuffer;
extern SpeechId& QueuedSpeech;
extern SpeechId& PlayingSpeech;
extern SpeechId& LoadedSpeech;

// Game initialisation allocates the buffer once for the run; false when it cannot.
bool AllocateSpeechBuffer();

void QueueSpeech(SpeechId id);
// Starts the waiting speech when the speech sample is idle; every background pass.
void ServiceSpeech();
void StopSpeech();
// True while a speech waits or plays.
bool SpeechPlaying();
