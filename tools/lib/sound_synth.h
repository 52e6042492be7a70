#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/aud_writer.h"

// A small software synthesiser for the demo data set's sounds: oscillators with frequency sweeps,
// noise, envelopes and one-pole filters, mixed into a mono signal. It computes in integers only, so
// the same sound comes out bit for bit on every machine.

enum class Waveform { Square, Triangle, Saw, Sine };

// An attack-then-decay envelope: a linear rise over `attack` samples, a hold, then a fall that halves
// the level every `halfLife` samples (0: no fall), and a short linear release at the very end so the
// sound never ends in a click.
struct Envelope {
    int attack = 32;
    int hold = 0;
    int halfLife = 0;
};

class SynthSignal {
  public:
    SynthSignal(int rate, int samples) : rate_(rate), samples_(static_cast<size_t>(samples), 0) {}

    int Rate() const { return rate_; }
    int Length() const { return static_cast<int>(samples_.size()); }
    // Samples for a duration in milliseconds.
    int Ms(int milliseconds) const { return rate_ * milliseconds / 1000; }

    // A tone from `start` for `length` samples, its frequency (in 1/16 Hz) moving linearly from
    // `fromHz16` to `toHz16`, at a peak of `amplitude` (of 32,767).
    void AddTone(int start, int length, Waveform wave, int32_t fromHz16, int32_t toHz16, int32_t amplitude,
                 const Envelope& envelope);
    // White noise through a one-pole low-pass: `smoothing` 0 passes it all, larger values darken it.
    void AddNoise(int start, int length, int32_t amplitude, int smoothing, const Envelope& envelope,
                  uint32_t seed);
    // A one-pole low-pass over the whole signal (the same smoothing scale).
    void LowPass(int smoothing);
    // Multiplies the signal by `numerator` / 256, clipping.
    void Gain(int32_t numerator);

    // The signal as 16-bit (or 8-bit) PCM, clipped.
    PcmSound ToPcm(int bits = 16) const;

  private:
    int rate_;
    std::vector<int32_t> samples_;
};

// The envelope's level (0 to 65,536) at sample `t` of `length`.
int32_t EnvelopeLevel(const Envelope& envelope, int t, int length);

// Note numbers in semitones from A at 110 Hz, to frequencies in 1/16 Hz.
int32_t NoteHz16(int semitone);
