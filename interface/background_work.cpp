#include "interface/background_work.h"

#include "media/music_themes.h"
#include "media/sound_effects.h"
#include "media/sound_system.h"

void BackgroundCallback() {
    // The music stream and the speech queue are fed while digital sound runs.
    if (SoundCardId != 0) {
        TheThemePlayer.ThemeService();
        ServiceSpeech();
    }
}
