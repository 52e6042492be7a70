/*
 * Builds sounds by adding tones and noise into one shared buffer of 32-bit samples, each source
 * scaled by EnvelopeLevel at its own time. LowPass and Gain act on what has been mixed so far and
 * leave later additions alone, so the order of calls shapes the result. Sums may pass 16 bits
 * while mixing; ToPcm brings them into range at the end.
 */
#include "tools/lib/sound_synth.h"

#include <algorithm>

#include "tools/lib/byte_writer.h"

namespace {

constexpr int32_t kUnity = 65536;
constexpr int kReleaseSamples = 64;

// 2^(k/12) in 1/65,536.
constexpr int32_t kSemitoneRatios[12] = {65536, 69433, 73562,  77936,  82570,  87480,
                                         92682, 98193, 104032, 110218, 116772, 123715};

// One cycle of the waveform at a 32-bit phase, -32,767 to 32,767.
int32_t WaveAt(Waveform wave, uint32_t phase) {
    const int32_t x = static_cast<int32_t>(phase >> 16) - 32768;  // -32,768 to 32,767 over the cycle
    switch (wave) {
        case Waveform::Square: return phase < 0x80000000u ? 32767 : -32767;
        case Waveform::Saw: return std::max(x, -32767);
        case Waveform::Triangle: {
            const int32_t folded = x < 0 ? -x : x;  // 0 to 32,768
            return std::clamp(2 * folded - 32768, -32767, 32767);
        }
        case Waveform::Sine:
        default: {
            // A parabola per half cycle: close enough to a sine for the ear.
            const int64_t a = x < 0 ? -static_cast<int64_t>(x) : x;
            const int64_t value = 4 * a * (32768 - a) / 32768;  // 0 to 32,768
            // The first half cycle has x below 0 and comes out positive: a quarter of the way in,
            // a is 16,384 and the value 32,768, cut to 32,767.
            return static_cast<int32_t>(std::min<int64_t>(value, 32767)) * (x < 0 ? 1 : -1);
        }
    }
}

}  // namespace

int32_t EnvelopeLevel(const Envelope& envelope, int t, int length) {
    int32_t level = kUnity;
    if (envelope.attack > 0 && t < envelope.attack)
        level = static_cast<int32_t>(int64_t{kUnity} * t / envelope.attack);
    const int falling = t - envelope.attack - envelope.hold;
    if (envelope.halfLife > 0 && falling > 0) {
        const int halvings = falling / envelope.halfLife;
        if (halvings >= 16) return 0;
        const int32_t base = kUnity >> halvings;
        // Falls in a straight line between halvings: with halfLife 100 and falling 150, base is
        // 32,768 and the level 32,768 - 16,384 × 50 / 100 = 24,576.
        level = base -
                static_cast<int32_t>(int64_t{base / 2} * (falling % envelope.halfLife) / envelope.halfLife);
    }
    const int left = length - t;
    // The release scales whatever level is reached, so a sound shorter than 64 samples starts
    // below its full level.
    if (left < kReleaseSamples)
        level = static_cast<int32_t>(int64_t{level} * std::max(left, 0) / kReleaseSamples);
    return level;
}

int32_t NoteHz16(int semitone) {
    // Rounds down so that step stays 0 to 11: semitone -1 gives octave -1 and step 11, where plain
    // division would give octave 0 and step -1.
    int octave = semitone >= 0 ? semitone / 12 : -((11 - semitone) / 12);
    const int step = semitone - octave * 12;
    int64_t hz16 = int64_t{110 * 16} * kSemitoneRatios[step] >> 16;
    hz16 = octave >= 0 ? hz16 << octave : hz16 >> -octave;
    return static_cast<int32_t>(hz16);
}

void SynthSignal::AddTone(int start, int length, Waveform wave, int32_t fromHz16, int32_t toHz16,
                          int32_t amplitude, const Envelope& envelope) {
    uint32_t phase = 0;
    for (int t = 0; t < length; ++t) {
        const int at = start + t;
        // Skipped samples do not advance the phase, yet the sweep and the envelope still follow t.
        if (at < 0 || at >= Length()) continue;
        const int64_t hz16 = fromHz16 + int64_t{toHz16 - fromHz16} * t / std::max(length, 1);
        // A full cycle is 2^32 and wraps by unsigned overflow: 440 Hz is 7,040 here, and at a rate
        // of 44,000 a cycle takes 100 samples.
        phase += static_cast<uint32_t>((hz16 << 28) / rate_);  // 2^32 / 16 per Hz16
        const int64_t level = int64_t{EnvelopeLevel(envelope, t, length)} * amplitude >> 16;
        samples_[static_cast<size_t>(at)] += static_cast<int32_t>(WaveAt(wave, phase) * level >> 15);
    }
}

void SynthSignal::AddNoise(int start, int length, int32_t amplitude, int smoothing, const Envelope& envelope,
                           uint32_t seed) {
    uint32_t state = seed * 2654435761u + 12345u;
    int32_t filtered = 0;
    for (int t = 0; t < length; ++t) {
        state = state * 1664525u + 1013904223u;
        const int32_t white = static_cast<int32_t>(state >> 16) - 32768;
        // Moves 1/2^smoothing of the way to the new value. From smoothing 2 up, the result is
        // doubled below.
        filtered += (white - filtered) >> smoothing;
        // A darker noise is quieter; make up for the lost level.
        const int32_t value = std::clamp(filtered << std::min(smoothing, 3) / 2, -32767, 32767);
        const int at = start + t;
        // Tested after the generator and filter have stepped, so a start before the buffer drops
        // noise without changing what follows.
        if (at < 0 || at >= Length()) continue;
        const int64_t level = int64_t{EnvelopeLevel(envelope, t, length)} * amplitude >> 16;
        samples_[static_cast<size_t>(at)] += static_cast<int32_t>(value * level >> 15);
    }
}

void SynthSignal::LowPass(int smoothing) {
    int32_t y = 0;
    for (int32_t& x : samples_) {
        y += (x - y) >> smoothing;
        x = y;
    }
}

void SynthSignal::Gain(int32_t numerator) {
    for (int32_t& x : samples_) x = static_cast<int32_t>(int64_t{x} * numerator >> 8);
}

PcmSound SynthSignal::ToPcm(int bits) const {
    PcmSound sound;
    sound.rate = rate_;
    sound.channels = 1;
    sound.bits = bits;
    for (const int32_t x : samples_) {
        const int32_t value = std::clamp(x, -32768, 32767);
        if (bits == 16) {
            PutLittle16(sound.bytes, static_cast<uint32_t>(value));
        } else {
            // 8-bit samples are unsigned with silence at 128: -32,768 becomes 0 and 32,767 becomes
            // 255.
            sound.bytes.push_back(static_cast<uint8_t>((value >> 8) + 128));
        }
    }
    return sound;
}
