/*
 * Passes the simulation's requests for effects, voices and speech to the sound engine, showing
 * each accepted one first to an optional recorder, so a test can follow them in order. Ids below
 * zero, and speech ids past the last, end quietly before either is reached; a request by name is
 * the exception and is recorded first.
 */
#include "objects/game_sound.h"

#include <cstring>

#include "media/sound_effects.h"

namespace {

void (*Recorder)(const GameSoundCall& call) = nullptr;

void Record(GameSoundKind kind, int32_t id, const char* name, Coordinate coord, int32_t variation) {
    if (Recorder != nullptr) Recorder(GameSoundCall{kind, id, name, coord, variation});
}

}  // namespace

void PlaySoundAt(int32_t effect, Coordinate coord) {
    if (effect < 0) return;
    Record(GameSoundKind::Effect, effect, nullptr, coord, -1);
    PlayEffectAt(effect, coord, -1);
}

int32_t SoundEffectIdOf(const char* name) {
    if (name == nullptr) return -1;
    const int count = SoundEffectCount();
    for (int id = 0; id < count; ++id) {
        const SoundEffectRow* row = SoundEffectAt(id);
        if (row != nullptr && std::strcmp(row->name, name) == 0) return id;
    }
    return -1;
}

void PlaySoundNamed(const char* name, Coordinate coord) {
    const int32_t effect = SoundEffectIdOf(name);
    // An unknown name gives -1: the recorder still gets that id with the name, and only the engine
    // call is held back.
    Record(GameSoundKind::Effect, effect, name, coord, -1);
    if (effect >= 0) PlayEffectAt(effect, coord, -1);
}

void PlayVoice(int32_t effect, int32_t variation) {
    if (effect < 0) return;
    Record(GameSoundKind::Voice, effect, nullptr, 0, variation);
    PlayEffectAt(effect, 0, variation);
}

void SaySpeech(int32_t speech) {
    if (speech < 0 || speech >= kSpeechCount) return;
    Record(GameSoundKind::Speech, speech, nullptr, 0, -1);
    QueueSpeech(static_cast<SpeechId>(speech));
}

void RecordGameSounds(void (*recorder)(const GameSoundCall& call)) { Recorder = recorder; }
