#pragma once

#include <cstdint>

// What the sound effects, the speech queue and the music player ask of the game. The sound engine
// knows nothing of the game: the front end fills these at start-up. A hook left null answers with the
// default named beside it.
struct SoundGameHooks {
    uint8_t (*effectVolume)() = nullptr;            // the options' effect volume; 224
    uint8_t (*musicVolume)() = nullptr;             // the options' music volume; 144
    uint32_t (*optionFlags)() = nullptr;            // the options' flag bits (score repeat, shuffle); 1
    int32_t (*gameType)() = nullptr;                // 0 single play; 0
    int32_t (*scenarioNumber)() = nullptr;          // 0
    const char* (*text)(int32_t number) = nullptr;  // a numbered text of the strings file; null

    // The tactical view, for effects at a map position; without them every effect plays centred.
    int32_t (*cellOf)(uint32_t coordinate) = nullptr;
    bool (*cellInView)(int32_t cell) = nullptr;
    int32_t (*viewCell)() = nullptr;   // the cell under the view's top-left corner
    int32_t (*viewWidth)() = nullptr;  // the view's width in 1/256 cell
    int32_t (*cellColumn)(int32_t cell) = nullptr;
    int32_t (*cellDistance)(int32_t from, int32_t to) = nullptr;
};

extern SoundGameHooks SoundHooks;

// The hooks' answers, with the defaults above.
uint8_t HookedEffectVolume();
uint8_t HookedMusicVolume();
uint32_t HookedOptionFlags();

constexpr uint32_t kOptionScoreRepeat = 0x02;
constexpr uint32_t kOptionScoreShuffle = 0x04;

// Set by the program entry once the sound system has started, and by game initialisation once the
// archives are registered.
extern bool SoundStartedFlag;
extern bool MusicReady;
