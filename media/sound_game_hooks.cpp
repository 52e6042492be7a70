#include "media/sound_game_hooks.h"

SoundGameHooks SoundHooks;
bool SoundStartedFlag = false;
bool MusicReady = false;

namespace {

constexpr uint8_t kDefaultEffectVolume = 224;
constexpr uint8_t kDefaultMusicVolume = 144;
constexpr uint32_t kDefaultOptionFlags = 0x01;

}  // namespace

uint8_t HookedEffectVolume() {
    return SoundHooks.effectVolume != nullptr ? SoundHooks.effectVolume() : kDefaultEffectVolume;
}

uint8_t HookedMusicVolume() {
    return SoundHooks.musicVolume != nullptr ? SoundHooks.musicVolume() : kDefaultMusicVolume;
}

uint32_t HookedOptionFlags() {
    return SoundHooks.optionFlags != nullptr ? SoundHooks.optionFlags() : kDefaultOptionFlags;
}
