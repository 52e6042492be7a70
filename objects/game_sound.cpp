#include "objects/game_sound.h"

#include <cstring>

#include "media/sound_effects.h"
#include "world/front_end_services.h"

namespace {

int32_t LastVoice = -1;
uint32_t VoiceCount = 0;

}  // namespace

void PlaySoundAt(int32_t effect, Coordinate coord) {
    if (effect < 0) return;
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

void PlaySoundNamed(const char* name, Coordinate coord) { PlaySoundAt(SoundEffectIdOf(name), coord); }

void PlayVoice(int32_t effect, int32_t variation) {
    if (effect < 0 || !FrontEnd().voices_on()) return;
    LastVoice = effect;
    ++VoiceCount;
    PlayEffectAt(effect, 0, variation);
}

int32_t LastVoiceEffect() { return LastVoice; }

uint32_t VoiceRepliesPlayed() { return VoiceCount; }

void SaySpeech(int32_t speech) {
    if (speech < 0 || speech >= kSpeechCount) return;
    QueueSpeech(static_cast<SpeechId>(speech));
}
