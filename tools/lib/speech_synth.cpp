#include "tools/lib/speech_synth.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/byte_order.h"
#include "platform/wav_file.h"

#ifdef KORVALD_SPEECH_LIBRARY
#include <espeak-ng/speak_lib.h>
#else
extern char** environ;
#endif

namespace {

constexpr size_t kAtOnce = 16;

struct Speaking {
    pid_t pid = -1;
    int output = -1;
};

#ifdef KORVALD_SPEECH_LIBRARY

// The synthesiser's library, loaded once in this process with its data and its list of voices. Each
// line is spoken in a child forked from that state: the library carries state from one line into the
// next, so a child that starts from the freshly loaded library speaks exactly what the espeak-ng
// program speaks, without the program's start-up (its libraries and data) for every line.
int SpeakerRate() {
    static const int rate = [] {
        const int loaded =
            espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (loaded <= 0) return 0;
        espeak_ListVoices(nullptr);
        return loaded;
    }();
    return rate;
}

// The child's samples, gathered by the library's callback as little-endian bytes.
std::vector<uint8_t>& ChildSamples() {
    static std::vector<uint8_t> samples;
    return samples;
}

int KeepSamples(short* samples, int count, espeak_EVENT*) {
    if (samples == nullptr) return 0;
    std::vector<uint8_t>& kept = ChildSamples();
    const size_t at = kept.size();
    kept.resize(at + 2 * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        WriteLittle16(&kept[at + 2 * static_cast<size_t>(i)], static_cast<uint16_t>(samples[i]));
    return 0;
}

// A voice by its name, else (as the program takes a name it does not list, "en-gb") the voice of that
// language.
bool SelectVoice(const std::string& name) {
    if (espeak_SetVoiceByName(name.c_str()) == EE_OK) return true;
    espeak_VOICE wanted = {};
    wanted.languages = name.c_str();
    return espeak_SetVoiceByProperties(&wanted) == EE_OK;
}

// In the child: speaks the line and writes its samples to `output`; never returns. Some voices mix in
// noise drawn from the C library's generator, whose state the child inherits from this process and
// whatever it drew before; the child puts it back where a fresh program starts (the state of seed 1),
// so the line comes out as the espeak-ng program speaks it, whatever ran here first.
[[noreturn]] void SpeakInChild(const SpokenLine& line, int output) {
    std::srand(1);
    espeak_SetSynthCallback(KeepSamples);
    bool spoken = SelectVoice(line.voice) && espeak_SetParameter(espeakRATE, line.speed, 0) == EE_OK &&
                  espeak_SetParameter(espeakPITCH, line.pitch, 0) == EE_OK &&
                  espeak_Synth(line.text.c_str(), line.text.size() + 1, 0, POS_CHARACTER, 0,
                               espeakCHARS_AUTO | espeakENDPAUSE, nullptr, nullptr) == EE_OK &&
                  espeak_Synchronize() == EE_OK;
    const std::vector<uint8_t>& samples = ChildSamples();
    for (size_t done = 0; spoken && done < samples.size();) {
        const ssize_t put = write(output, samples.data() + done, samples.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0)
            spoken = false;
        else
            done += static_cast<size_t>(put);
    }
    _exit(spoken ? 0 : 1);
}

// Starts a child speaking one line, its samples on a pipe.
bool StartSpeaking(const SpokenLine& line, Speaking& speaking, std::string& error) {
    if (SpeakerRate() == 0) return error = "the espeak-ng library cannot load its data", false;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return error = std::string("pipe: ") + std::strerror(errno), false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        SpeakInChild(line, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return error = std::string("fork: ") + std::strerror(errno), false;
    }
    speaking.pid = pid;
    speaking.output = pipeEnds[0];
    return true;
}

// The child's bytes are the line's samples at the library's rate, 16-bit mono.
bool TakeSound(std::vector<uint8_t>&& bytes, PcmSound& sound, std::string&) {
    sound.rate = SpeakerRate();
    sound.channels = 1;
    sound.bits = 16;
    sound.bytes = std::move(bytes);
    return !sound.bytes.empty();
}

#else

constexpr const char kSpeaker[] = "espeak-ng";

// Starts the speaker on one line, its WAV output on a pipe. The text goes as one argument, never
// through a shell.
bool StartSpeaking(const SpokenLine& line, Speaking& speaking, std::string& error) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return error = std::string("pipe: ") + std::strerror(errno), false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    const std::string pitch = std::to_string(line.pitch);
    const std::string speed = std::to_string(line.speed);
    const char* argv[] = {kSpeaker,      "-v",       line.voice.c_str(), "-p",   pitch.c_str(), "-s",
                          speed.c_str(), "--stdout", line.text.c_str(),  nullptr};
    const int result =
        posix_spawnp(&speaking.pid, kSpeaker, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (result != 0) {
        close(pipeEnds[0]);
        error = result == ENOENT ? "espeak-ng is not installed (scripts/install_deps.sh installs it)"
                                 : std::string("cannot run espeak-ng: ") + std::strerror(result);
        return false;
    }
    speaking.output = pipeEnds[0];
    return true;
}

// The program's output is a WAV file.
bool TakeSound(std::vector<uint8_t>&& bytes, PcmSound& sound, std::string& reason) {
    platform::WavData wav;
    if (!platform::DecodeWav(bytes, &wav, &reason)) return false;
    sound.rate = wav.rate;
    sound.channels = wav.channels;
    sound.bits = wav.bits;
    sound.bytes = std::move(wav.bytes);
    return true;
}

#endif

bool FinishSpeaking(const SpokenLine& line, Speaking& speaking, PcmSound& sound, std::string& error) {
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t got = read(speaking.output, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    close(speaking.output);
    int status = 0;
    while (waitpid(speaking.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return error = "espeak-ng failed on \"" + line.text + "\"", false;
    std::string reason;
    if (!TakeSound(std::move(bytes), sound, reason))
        return error = "espeak-ng gave no sound for \"" + line.text + "\"" +
                       (reason.empty() ? "" : ": " + reason),
               false;
    return true;
}

}  // namespace

bool SpeakLines(const std::vector<SpokenLine>& lines, std::vector<PcmSound>& sounds, std::string& error) {
    sounds.assign(lines.size(), PcmSound{});
    for (size_t first = 0; first < lines.size(); first += kAtOnce) {
        const size_t end = std::min(lines.size(), first + kAtOnce);
        std::vector<Speaking> running(end - first);
        bool ok = true;
        size_t started = first;
        for (; started < end && ok; ++started)
            ok = StartSpeaking(lines[started], running[started - first], error);
        if (!ok) --started;
        // Every started speaker is waited for, also after a failure.
        for (size_t i = first; i < started; ++i) {
            std::string failure;
            if (!FinishSpeaking(lines[i], running[i - first], sounds[i], failure) && ok) {
                ok = false;
                error = failure;
            }
        }
        if (!ok) return false;
    }
    return true;
}
