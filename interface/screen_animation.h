#pragma once

#include <cstdint>

#include "core/timer.h"

// Small effects that run while the between-mission screens wait: a looping shape, a counter shape with
// its clock sounds, text that types itself a character at a time, a letter that flies in and shrinks
// into place. Up to eight are registered at once; every timed wait of those screens (`AnimatedPause`)
// steps all of them. Nothing runs from an interrupt: they advance only inside the waits.
//
// The effects draw on the visible screen and take their backgrounds from the hidden page, which must
// hold a copy of the screen before they start.

class ScreenAnimation {
  public:
    // Stores the position and the data (not owned) and starts the countdown at 0, so that the first
    // Update acts at once.
    ScreenAnimation(int32_t x, int32_t y, const void* data);
    virtual ~ScreenAnimation() = default;
    ScreenAnimation(const ScreenAnimation&) = delete;
    ScreenAnimation& operator=(const ScreenAnimation&) = delete;

    // One step; the base does nothing.
    virtual void Update() {}

    int32_t X() const { return x_; }
    int32_t Y() const { return y_; }

  protected:
    int32_t x_;
    int32_t y_;
    TickCountdown countdown_;
    const void* data_;
};

// A keyframe shape's frames shown one after another at (x, y), every `delay` ticks, round and round.
class FrameCycleAnimation : public ScreenAnimation {
  public:
    FrameCycleAnimation(int32_t x, int32_t y, const uint8_t* shape, int32_t frame_count, int32_t delay);
    void Update() override;
    int32_t Frame() const { return frame_; }

  protected:
    // Advances and draws when due; true when it did.
    bool Step();

  private:
    int32_t frame_ = 0;
    int32_t frame_count_;
    int32_t delay_;
};

// The money counter: a frame cycle that ticks "CLOCK1.AUD" on frames 0 to 21 and rings "CASHTURN.AUD"
// on frame 24.
class CreditCountAnimation : public FrameCycleAnimation {
  public:
    CreditCountAnimation(int32_t x, int32_t y, const uint8_t* shape, int32_t frame_count, int32_t delay);
    void Update() override;

  private:
    const void* clock_sound_;
    const void* cash_sound_;
};

// Text typed at (x, y) one character a tick in 6-pixel cells: the newest character bright and bold,
// each earlier one in the colour map. Removes and deletes itself when the text has been typed.
class TypewriterAnimation : public ScreenAnimation {
  public:
    // By text number of the strings file, or a text that must stay valid until typing ends.
    TypewriterAnimation(int32_t text_number, int32_t x, int32_t y, const uint8_t* colour_map);
    TypewriterAnimation(const char* text, int32_t x, int32_t y, const uint8_t* colour_map);
    void Update() override;

  private:
    int32_t index_ = 0;
    const uint8_t* colour_map_;
};

// One letter shown large at the right of its line that shrinks into its 6 × 6 cell at (x, y) in five
// ticks; removes and deletes itself when it stands in place.
class ZoomLetterAnimation : public ScreenAnimation {
  public:
    // `letter`: a one-letter text that must stay valid until the animation ends.
    ZoomLetterAnimation(const char* letter, int32_t x, int32_t y, const uint8_t* colour_map);
    void Update() override;

  private:
    int32_t step_ = 5;
    const uint8_t* colour_map_;
};

// Where each zoom step draws the letter and how large.
struct ZoomLetterStep {
    int32_t x;  // 0: the letter's own x
    int32_t size;
};
constexpr ZoomLetterStep kZoomLetterSteps[6] = {{0, 6}, {80, 20}, {107, 30}, {134, 40}, {180, 60}, {228, 80}};

constexpr int32_t kScreenAnimationSlotCount = 8;

// What one between-mission screen keeps of its effects: the registered animations (DeleteScreenAnimations
// empties them as the screen ends) and the skip the player asked for (ScoreSkipRequested below).
struct ScreenAnimationState {
    ScreenAnimation* slots[kScreenAnimationSlotCount] = {};
    bool skip_requested = false;
};
extern ScreenAnimationState TheScreenAnimations;

inline ScreenAnimation* (&ScreenAnimationSlots)[kScreenAnimationSlotCount] = TheScreenAnimations.slots;

// Stores the animation in the first empty slot and returns the slot; -1 when every slot is taken (the
// table then keeps nothing, and the caller deletes the animation).
int32_t RegisterScreenAnimation(ScreenAnimation* animation);
// Registers the animation, deleting it when refused; the slot or -1.
int32_t StartScreenAnimation(ScreenAnimation* animation);
// Takes the animation out of its slot (not deleted).
void RemoveScreenAnimation(const ScreenAnimation* animation);
// Deletes every registered animation.
void DeleteScreenAnimations();
// Steps every registered animation, slot 0 first.
void UpdateScreenAnimations();
// True while the slot holds an animation (false for -1).
bool ScreenAnimationRunning(int32_t slot);
// True while any slot holds an animation.
bool AnyScreenAnimationRunning();
// Pauses a tick at a time until the animation of the slot has removed itself; at once for -1.
void WaitForScreenAnimation(int32_t slot);

// Set by AnimatedPause when the player holds Ctrl and Q: every later pause is 0 ticks. The screens
// clear it when they start and when they end.
inline bool& ScoreSkipRequested = TheScreenAnimations.skip_requested;

// Waits `ticks` (0 when the skip is set) while the background work and the animations run, at least
// one pass.
void AnimatedPause(int32_t ticks);

// Plays a sample of the archives at priority 255, centre pan and the effect-scaled volume; nothing for
// a null sample.
void PlayScreenSample(const void* sample, int32_t volume);
