#include "interface/campaign_finales.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/game_build.h"
#include "core/game_file.h"
#include "core/keyboard.h"
#include "core/memory.h"
#include "core/mouse.h"
#include "core/palette.h"
#include "core/picture.h"
#include "core/surface.h"
#include "core/timer.h"
#include "core/video_mode.h"
#include "core/video_state.h"
#include "interface/background_work.h"
#include "interface/front_end_state.h"
#include "interface/key_wait.h"
#include "interface/mission_score.h"
#include "interface/movie_calls.h"
#include "interface/program_messages.h"
#include "interface/run_files.h"
#include "interface/screen_animation.h"
#include "interface/text_print.h"
#include "media/sound_system.h"
#include "objects/building.h"
#include "platform/timer_service.h"

namespace {

constexpr int32_t kFadeTicks = 15;
constexpr int32_t kTrailerPictureTicks = 180;
constexpr int32_t kScreenBytes = 64000;

// The target picture of the second faction's finale: the caption typed along its bottom, the bands
// above and below the four targets that choose nothing.
constexpr int32_t kCaptionText = 675;
constexpr int32_t kCaptionX = 0;
constexpr int32_t kCaptionY = 180;
constexpr int32_t kFirstChoiceRow = 22;
constexpr int32_t kLastChoiceRow = 177;
constexpr int32_t kSplitX = 160;
constexpr int32_t kSplitY = 100;
constexpr uint8_t kCaptionColours[16] = {0, 0, 237, 0, 44, 0, 251, 0, 253, 0, 0, 0, 0, 0, 82, 0};
constexpr int32_t kSamplePriority = 255;
constexpr int32_t kSampleVolume = 128;

void WaitTicks(int32_t ticks) {
    TickCountdown wait(kSystemClock, ticks, true);
    while (wait.TimeLeft() > 0) {
        BackgroundCallback();
        platform::IdleWait();
    }
}

// The ATTRACT2 picture for three seconds, faded in from black and out again; keys do not cut it short.
void ShowTrailerPicture() {
    FadeToPalette(BlackPalette, kFadeTicks, BackgroundCallback);
    {
        GameFile picture("ATTRACT2.CPS");
        MemoryBlock work(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
        MemoryBlock screen(VisiblePage.Offset(), kScreenBytes);
        LoadCompressedPicture(picture, work, screen, PicturePalette);
    }
    FadeToPalette(PicturePalette, kFadeTicks, BackgroundCallback);
    KeyQueueClear();
    WaitTicks(kTrailerPictureTicks);
    FadeToPalette(BlackPalette, kFadeTicks, BackgroundCallback);
}

// The leader's speech and the music loop of the target picture, held whole in memory.
struct FinaleSamples {
    FinaleSamples() : speech(LoadSampleFile("ZOLTFINL.AUD")), loop(LoadSampleFile("LOOPIE6M.AUD")) {}
    // The sound players may still read the samples: they are all stopped before the samples' memory
    // goes (the movies that follow silence the music anyway).
    ~FinaleSamples() {
        for (int tracker = 0; tracker < kMaxTrackers; ++tracker) TrackerStop(tracker);
        FreeSample(speech);
        FreeSample(loop);
    }
    FinaleSamples(const FinaleSamples&) = delete;
    FinaleSamples& operator=(const FinaleSamples&) = delete;
    void* speech;
    void* loop;
};

void PlaySample(void* sample) {
    if (sample != nullptr) SamplePlay(sample, kSamplePriority, kSampleVolume, 0);
}

// The choice loop of the target picture: clicks count once the speech has ended and the caption is
// typed; the loop sample starts again whenever it ends. True in `caption_shown` when the caption came.
int32_t ChooseTarget(const FinaleSamples& samples, bool& caption_shown) {
    caption_shown = false;
    for (;;) {
        if (!caption_shown && !SamplePlaying(samples.speech)) {
            caption_shown = true;
            StartScreenAnimation(
                new TypewriterAnimation(kCaptionText, kCaptionX, kCaptionY, kCaptionColours));
            MouseShow();
        }
        AnimatedPause(1);
        // A headless run whose input has ended cannot choose: the first target stands.
        if (NoInputCanCome()) return 1;
        if (KeyPeek() == 0) {
            if (!SamplePlaying(samples.loop)) PlaySample(samples.loop);
            continue;
        }
        if (SamplePlaying(samples.speech)) {
            KeyQueueClear();
            continue;
        }
        const uint16_t key = KeyGet();
        if ((key & 0xFF) != kKeyLeftButton || (key & kKeyRelease) != 0) continue;
        const int32_t choice = ZurEndingChoiceAt(MouseClickX, MouseClickY);
        if (choice != 0) return choice;
    }
}

}  // namespace

int32_t ZurEndingChoiceAt(int32_t x, int32_t y) {
    if (y < kFirstChoiceRow || y > kLastChoiceRow) return 0;
    if (x < kSplitX) return y < kSplitY ? 2 : 3;
    return y < kSplitY ? 1 : 4;
}

void PlayTrailers() {
    GameFile trailer("TRAILER.VQA");
    if (trailer.IsAvailable()) {
        ShowTrailerPicture();
        PlayMovie("TRAILER", kMovieNoTheme, ClearAfterMovie::kYes);
    }
    ShowTrailerPicture();
    PlayMovie("QZ2TEASE", kMovieNoTheme, ClearAfterMovie::kYes);
}

namespace {

// The campaigns of 1.19 and older end without the trailers.
void PlayEndingTrailers() {
    if (GameBuild::AtLeast(GameVersion::V120)) PlayTrailers();
}

}  // namespace

void PlayKelEnding() {
    const bool temple = TempleStruck != 0;
    PlayMovie(temple ? "KELFINB" : "KELFINA", kMovieNoTheme, ClearAfterMovie::kYes);
    ShowMissionScore();
    PlayMovie(temple ? "KELEND2" : "KELEND1", kMovieNoTheme, ClearAfterMovie::kYes);
    PlayEndingTrailers();
}

void PlayZurEnding() {
    std::unique_ptr<uint8_t[]> picture(new uint8_t[kScreenBytes]);
    const int16_t spacing = FontCharSpacing;
    ShowMissionScore();
    const uint8_t* const previous_font = FontSelect(GameFonts.score);

    std::unique_ptr<uint8_t[]> palette;
    {
        GameFile palette_file("SATSEL.PAL");
        int32_t size = 0;
        palette.reset(LoadFileToMemory(palette_file, &size));
        if (palette != nullptr && size < kPaletteBytes) palette.reset();
    }
    {
        MemoryBlock work(kScreenBytes);
        MemoryBlock page(HiddenPage.Offset(), static_cast<int32_t>(HiddenPage.StorageSize()));
        CpsLoad("SATSEL.CPS", work, page, nullptr);
        std::memcpy(picture.get(), HiddenPage.Offset(), kScreenBytes);
    }
    int32_t choice = 1;
    {
        const FinaleSamples samples;
        PlayMovie("ZURFINAL", kMovieNoTheme, ClearAfterMovie::kNo);

        MouseHide();
        WaitVerticalRetrace(RetraceSense);
        if (palette != nullptr) SetDisplayPalette(palette.get());
        std::memcpy(VisiblePage.Offset(), picture.get(), kScreenBytes);
        MouseShow();
        KeyQueueClear();
        PlaySample(samples.speech);
        PlaySample(samples.loop);

        bool caption_shown = false;
        choice = ChooseTarget(samples, caption_shown);
        if (caption_shown) MouseHide();
        picture.reset();
        DeleteScreenAnimations();
        ViewFillBox(VisiblePage, 0, kCaptionY, 319, 199, 0);
        MouseHide();
        KeyQueueClear();
        FontSelect(previous_font);
        FontCharSpacing = spacing;
    }

    char movie[16];
    std::snprintf(movie, sizeof movie, "ZUREND%d", choice);
    PlayMovie(movie, kMovieNoTheme, ClearAfterMovie::kYes, MovieScreen::kReady);
    PlayEndingTrailers();
}
