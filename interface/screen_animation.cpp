/*
 * Steps small screen effects from inside timed waits, with no thread or interrupt. A screen hands
 * a heap-allocated effect to StartScreenAnimation, which puts it in a shared slot table;
 * AnimatedPause then calls UpdateScreenAnimations on each pass, and every effect checks its own
 * countdown to see whether it is due. Typed text and zooming letters restore their background from
 * the hidden page and, when finished, leave their slot and delete themselves. Looping shapes stay
 * until DeleteScreenAnimations or a removal takes them out.
 */
#include "interface/screen_animation.h"

#include <cstring>

#include "core/draw_primitives.h"
#include "core/font.h"
#include "core/keyboard.h"
#include "core/mix_archive.h"
#include "core/scale_blit.h"
#include "core/surface.h"
#include "interface/background_work.h"
#include "interface/game_options.h"
#include "interface/game_text.h"
#include "interface/shape_drawing.h"
#include "media/sound_stream.h"
#include "media/sound_system.h"
#include "platform/timer_service.h"

ScreenAnimationState TheScreenAnimations;

namespace {

constexpr int32_t kCellWidth = 6;
constexpr uint8_t kBrightColour = 15;
constexpr uint32_t kShapeFlagsPlain = 0x10;
constexpr int32_t kLastClockFrame = 21;
constexpr int32_t kCashFrame = 24;

// Draws one character with the current colour map at (x, y) of `view`, its cell's background left
// as it is.
void DrawCharacter(PixelView& view, char character, int32_t x, int32_t y) {
    // The colour is entry 1 of the font map in force, so the map has to be set before each call.
    const char text[2] = {character, 0};
    TextBlitter(view, text, x, y, FontColorMap()[1], 0);
}

// Sets entries 0 to 15, so a map needs 16 bytes. A null map leaves the one in force.
void SetColourMap(const uint8_t* colour_map) {
    if (colour_map != nullptr) SetFontColorMap(colour_map, 0, 15);
}

}  // namespace

// What `data` points to depends on the derived class: a shape, a text or a single letter.
ScreenAnimation::ScreenAnimation(int32_t x, int32_t y, const void* data)
    : x_(x), y_(y), countdown_(kSystemClock, 0, true), data_(data) {}

FrameCycleAnimation::FrameCycleAnimation(int32_t x, int32_t y, const uint8_t* shape, int32_t frame_count,
                                         int32_t delay)
    : ScreenAnimation(x, y, shape), frame_count_(frame_count), delay_(delay) {}

bool FrameCycleAnimation::Step() {
    if (countdown_.TimeLeft() > 0) return false;
    countdown_.Set(delay_, true);
    // Advances before drawing, so the first frame shown is 1 and frame 0 comes after the wrap: a
    // count of 3 gives 1, 2, 0, 1.
    ++frame_;
    if (frame_ >= frame_count_) frame_ = 0;
    PixelView* const previous = SelectDrawSurface(&VisiblePage);
    DrawShapeFrame(static_cast<const uint8_t*>(data_), frame_, x_, y_, 0, kShapeFlagsPlain, nullptr, nullptr);
    RestoreDrawSurface(previous);
    return true;
}

void FrameCycleAnimation::Update() { Step(); }

CreditCountAnimation::CreditCountAnimation(int32_t x, int32_t y, const uint8_t* shape, int32_t frame_count,
                                           int32_t delay)
    : FrameCycleAnimation(x, y, shape, frame_count, delay),
      clock_sound_(RetrieveMixData("CLOCK1.AUD")),
      cash_sound_(RetrieveMixData("CASHTURN.AUD")) {}

void CreditCountAnimation::Update() {
    // Sounds follow a drawn frame, not a pass, so each plays once however often the wait loop
    // comes round. Frames 22, 23 and those past 24 are silent.
    if (!Step()) return;
    if (Frame() <= kLastClockFrame) {
        PlayScreenSample(clock_sound_, 70);
    } else if (Frame() == kCashFrame) {
        PlayScreenSample(cash_sound_, 70);
    }
}

TypewriterAnimation::TypewriterAnimation(int32_t text_number, int32_t x, int32_t y, const uint8_t* colour_map)
    : TypewriterAnimation(GameText(text_number), x, y, colour_map) {}

TypewriterAnimation::TypewriterAnimation(const char* text, int32_t x, int32_t y, const uint8_t* colour_map)
    : ScreenAnimation(x, y, text != nullptr ? text : ""), colour_map_(colour_map) {}

// Takes one more step than there are characters, then a pass to end. For "AB": bright A; A settles
// and bright B appears; B settles; the next pass finds the terminator behind index_ and deletes
// the object, without waiting for the countdown.
void TypewriterAnimation::Update() {
    const char* const text = static_cast<const char*>(data_);
    if (index_ > 0 && text[index_ - 1] == 0) {
        // The slot is cleared before the delete so that the table never points to a dead object.
        // No member may be touched afterwards.
        RemoveScreenAnimation(this);
        delete this;
        return;
    }
    if (countdown_.TimeLeft() > 0) return;
    countdown_.Set(1, true);
    const int32_t px = x_ + index_ * kCellWidth;
    if (index_ > 0) {
        // The character typed last step settles into its colours on the background.
        SetColourMap(colour_map_);
        DrawCharacter(HiddenPage, text[index_ - 1], px - kCellWidth, y_);
        // Seven columns and eight rows from y_ - 1 cover the bright copies, which were shifted one
        // pixel right, up and down. The seventh column lies in the next cell, so this must come
        // before the new character is drawn.
        ViewBlit(HiddenPage, VisiblePage, px - kCellWidth, y_ - 1, px - kCellWidth, y_ - 1, 7, 8, 0);
    }
    if (text[index_] != 0) {
        uint8_t bright[16];
        std::memset(bright, kBrightColour, sizeof bright);
        SetFontColorMap(bright, 0, 15);
        // Three shifted copies make the character bold. They go to the visible page only, so the
        // hidden page can wipe them at the next step.
        DrawCharacter(VisiblePage, text[index_], px, y_ - 1);
        DrawCharacter(VisiblePage, text[index_], px, y_ + 1);
        DrawCharacter(VisiblePage, text[index_], px + 1, y_);
    }
    ++index_;
}

ZoomLetterAnimation::ZoomLetterAnimation(const char* letter, int32_t x, int32_t y, const uint8_t* colour_map)
    : ScreenAnimation(x, y, letter != nullptr ? letter : ""), colour_map_(colour_map) {}

// Counts step_ down from 5: the letter appears 80 pixels large at x 228, then 60 at 180, and so on
// to 20 at x 80. The sixth step sets it in its cell.
void ZoomLetterAnimation::Update() {
    if (countdown_.TimeLeft() > 0) return;
    countdown_.Set(1, true);
    const char letter = *static_cast<const char*>(data_);
    // Wipes the previous, larger letter. The first step has none, and step_ + 1 would be 6, past
    // the end of the table.
    if (step_ < 5) {
        const ZoomLetterStep& last = kZoomLetterSteps[step_ + 1];
        ViewBlit(HiddenPage, VisiblePage, last.x, y_, last.x, y_, last.size, last.size, 0);
    }
    // Set again at each step, because the font map is shared and another effect may have changed
    // it.
    SetColourMap(colour_map_);
    if (step_ == 0) {
        RemoveScreenAnimation(this);
        // Drawn on the hidden page too, so later background copies keep the finished letter.
        DrawCharacter(HiddenPage, letter, x_, y_);
        ViewBlit(HiddenPage, VisiblePage, x_, y_, x_, y_, kCellWidth, kCellWidth, 0);
        delete this;
        return;
    }
    const ZoomLetterStep& step = kZoomLetterSteps[step_];
    // The hidden page's top left corner serves as scratch space for the letter, so it no longer
    // holds a copy of the screen. The 5 × 5 source is then stretched, 16 times each way for size
    // 80.
    ViewFillBox(HiddenPage, 0, 0, 7, 7, 0);
    DrawCharacter(HiddenPage, letter, 0, 0);
    ScaleBlit(HiddenPage, VisiblePage, 0, 0, step.x, y_, 5, 5, step.size, step.size, 0, nullptr);
    --step_;
}

int32_t RegisterScreenAnimation(ScreenAnimation* animation) {
    for (int32_t slot = 0; slot < kScreenAnimationSlotCount; ++slot) {
        if (ScreenAnimationSlots[slot] == nullptr) {
            ScreenAnimationSlots[slot] = animation;
            return slot;
        }
    }
    return -1;
}

// Takes ownership either way. Callers should keep the slot, not the pointer, as the effect may be
// deleted here or delete itself later.
int32_t StartScreenAnimation(ScreenAnimation* animation) {
    const int32_t slot = RegisterScreenAnimation(animation);
    if (slot < 0) delete animation;
    return slot;
}

void RemoveScreenAnimation(const ScreenAnimation* animation) {
    for (ScreenAnimation*& slot : ScreenAnimationSlots) {
        if (slot == animation) slot = nullptr;
    }
}

void DeleteScreenAnimations() {
    for (ScreenAnimation*& slot : ScreenAnimationSlots) {
        ScreenAnimation* const animation = slot;
        slot = nullptr;
        delete animation;
    }
}

void UpdateScreenAnimations() {
    for (ScreenAnimation* animation : ScreenAnimationSlots) {
        // An effect may delete itself in this call, so the pointer must not be used after it.
        if (animation != nullptr) animation->Update();
    }
}

bool ScreenAnimationRunning(int32_t slot) {
    return slot >= 0 && slot < kScreenAnimationSlotCount && ScreenAnimationSlots[slot] != nullptr;
}

bool AnyScreenAnimationRunning() {
    for (const ScreenAnimation* animation : ScreenAnimationSlots) {
        if (animation != nullptr) return true;
    }
    return false;
}

// Meant for effects that remove themselves; a frame cycle keeps its slot, and this would go on
// waiting.
void WaitForScreenAnimation(int32_t slot) {
    while (ScreenAnimationRunning(slot)) AnimatedPause(1);
}

void AnimatedPause(int32_t ticks) {
    if (!ScoreSkipRequested && KeyIsDown(kKeyLeftCtrl) && KeyIsDown(kKeyQ)) {
        ScoreSkipRequested = true;
        // Drops the queued key presses so that the skip keys are not read as input later.
        KeyQueueClear();
    }
    // The skip shortens the pauses, not the effects, which still wait for their own countdowns.
    TickCountdown wait(kSystemClock, ScoreSkipRequested ? 0 : ticks, true);
    // Without a running clock time cannot pass: one pass only.
    const bool timed = TimerSystemInstalled();
    const LazyStreamRefill lazy;
    for (;;) {
        BackgroundCallback();
        UpdateScreenAnimations();
        if (!timed || wait.TimeLeft() <= 0) break;
        platform::IdleWait();
    }
}

void PlayScreenSample(const void* sample, int32_t volume) {
    if (sample != nullptr) SamplePlay(sample, 255, Options.VolumeScale(volume), 0);
}
