#pragma once

#include <cstdint>

#include "media/sound_system.h"

// What the sound effects, the speech queue and the music player ask of the game. The sound engine
// knows nothing of the game: the layers above answer with InstallSoundGameServices at start-up (the
// simulation the map, the view, the game's mode and scenario; the front end the player's options and
// the texts). Until then every entry is the null form named beside it, which is how the engine plays
// with no game above it. Callers never test an entry.
struct SoundGameServices {
    uint8_t (*effectVolume)();            // the options' effect volume; the null form 224
    uint8_t (*musicVolume)();             // the options' music volume; the null form 144
    uint32_t (*optionFlags)();            // the options' flag bits (score repeat, shuffle); the null form 1
    int32_t (*gameType)();                // 0 single play; the null form 0
    int32_t (*scenarioNumber)();          // the null form 0
    const char* (*text)(int32_t number);  // a numbered text of the strings file; the null form null

    // The tactical view, for effects at a map position. With the null forms every cell is in view, so
    // every effect plays centred at full volume.
    int32_t (*cellOf)(uint32_t coordinate);  // the null form 0
    bool (*cellInView)(int32_t cell);        // the null form true
    int32_t (*viewCell)();                   // the cell under the view's top-left corner; the null form 0
    int32_t (*viewWidth)();                  // the view's width in 1/256 cell; the null form 0
    int32_t (*cellColumn)(int32_t cell);     // the null form the low six bits (64 cells a row)
    int32_t (*cellDistance)(int32_t from, int32_t to);  // the null form 0
};

// The table in use; the null forms until InstallSoundGameServices.
const SoundGameServices& SoundGame();
// The table with every entry in its null form.
const SoundGameServices& NullSoundGameServices();
// Replaces the whole table; an entry given as null keeps its null form.
void InstallSoundGameServices(const SoundGameServices& services);

constexpr uint32_t kOptionScoreRepeat = 0x02;
constexpr uint32_t kOptionScoreShuffle = 0x04;

// Set by the program entry once the sound system has started, and by game initialisation once the
// archives are registered (fields of TheSoundSystem).
inline bool& SoundStartedFlag = TheSoundSystem.started;
inline bool& MusicReady = TheSoundSystem.music_ready;
