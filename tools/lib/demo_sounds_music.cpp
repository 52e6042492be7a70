#include "tools/lib/demo_sounds_music.h"

#include <algorithm>

#include "tools/lib/sound_synth.h"

namespace {

constexpr int kRate = 11025;
constexpr int kSectionBeats = 16;  // four bars

struct ThemeStyle {
    int root;    // semitones from A 110 Hz
    int tempo;   // beats a minute
    int chords;  // which progression
    Waveform lead;
    uint32_t state;  // the style's own random numbers, for the notes
};

constexpr int kMinorScale[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kProgressions[3][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 4}};

int Next(uint32_t& state, int count) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(count));
}

ThemeStyle StyleOf(int seed) {
    uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 99u;
    const Waveform leads[3] = {Waveform::Square, Waveform::Triangle, Waveform::Saw};
    ThemeStyle style{};
    style.root = -5 + Next(state, 10);
    style.tempo = 96 + 8 * Next(state, 6);
    style.chords = Next(state, 3);
    style.lead = leads[Next(state, 3)];
    style.state = state;
    return style;
}

}  // namespace

PcmSound RenderThemeSection(int seed, int part, int beats) {
    ThemeStyle style = StyleOf(seed);
    uint32_t notes = style.state + static_cast<uint32_t>(part) * 7919u;
    const int beat = kRate * 60 / style.tempo;
    SynthSignal signal(kRate, beat * beats);
    const int eighth = beat / 2;
    const int shift = part == 1 ? 2 : 0;  // the second section starts its progression elsewhere
    int melody = 7 + Next(notes, 5) + (part == 1 ? 3 : 0);  // a scale step, above the bass
    for (int b = 0; b < beats; ++b) {
        const int bar = b / 4;
        const int chord = kProgressions[style.chords][(bar + shift) % 4];
        const int chordNote = kMinorScale[chord % 7];
        const int at = b * beat;
        // Bass: the chord's root on every eighth, the octave on the off-beat.
        for (int half = 0; half < 2; ++half) {
            const int note = style.root - 12 + chordNote + (half == 1 ? 12 : 0);
            signal.AddTone(at + half * eighth, eighth, Waveform::Saw, NoteHz16(note), NoteHz16(note), 7000,
                           {48, eighth / 3, eighth / 3});
        }
        // Drums: a kick on 1 and 3, a snare on 2 and 4, a hat on every eighth.
        if (b % 2 == 0) {
            signal.AddTone(at, beat / 2, Waveform::Sine, NoteHz16(-5), NoteHz16(-29), 16000,
                           {8, 0, beat / 10});
        } else {
            signal.AddNoise(at, beat / 2, 9000, 1, {8, 0, beat / 12}, static_cast<uint32_t>(seed * 977 + b));
        }
        for (int half = 0; half < 2; ++half)
            signal.AddNoise(at + half * eighth, eighth / 3, 2500, 0, {4, 0, eighth / 20},
                            static_cast<uint32_t>(seed * 31 + b * 2 + half));
        if (part == 2) {
            // The break: the chord held over the bar, its third and fifth, in place of the tune.
            if (b % 4 == 0) {
                for (const int step : {2, 4}) {
                    const int note = style.root + kMinorScale[(chord + step) % 7];
                    signal.AddTone(at, beat * 4, Waveform::Triangle, NoteHz16(note), NoteHz16(note), 3500,
                                   {beat / 2, beat * 2, beat});
                }
            }
            continue;
        }
        // The tune: a walk on the scale, a note a beat, with a rest now and then.
        if (Next(notes, 5) != 0) {
            melody = std::clamp(melody + Next(notes, 5) - 2, 4, 17);
            const int note = style.root + 12 + kMinorScale[melody % 7] + 12 * (melody / 7 - 1);
            signal.AddTone(at, beat, style.lead, NoteHz16(note), NoteHz16(note), 5500,
                           {200, beat / 2, beat / 3});
        }
    }
    return signal.ToPcm();
}

std::vector<uint8_t> RenderThemeSong(int seed, int seconds) {
    const PcmSound sections[3] = {RenderThemeSection(seed, 0, kSectionBeats),
                                  RenderThemeSection(seed, 1, kSectionBeats),
                                  RenderThemeSection(seed, 2, kSectionBeats)};
    static constexpr int kOrder[8] = {0, 0, 1, 0, 2, 1, 0, 2};
    PcmSound song = sections[0];
    song.bytes.clear();
    const size_t least = static_cast<size_t>(seconds) * kRate * song.FrameBytes();
    for (int i = 0; song.bytes.size() < least; ++i) {
        const PcmSound& section = sections[kOrder[i % 8]];
        song.bytes.insert(song.bytes.end(), section.bytes.begin(), section.bytes.end());
    }
    return EncodeAud(song, AudCodec::Adpcm);
}
