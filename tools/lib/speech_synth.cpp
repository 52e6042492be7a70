#include "tools/lib/speech_synth.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/wav_file.h"

extern char** environ;

namespace {

constexpr const char kSpeaker[] = "espeak-ng";
constexpr size_t kAtOnce = 16;

struct Speaking {
    pid_t pid = -1;
    int output = -1;
};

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
    platform::WavData wav;
    std::string reason;
    if (!platform::DecodeWav(bytes, &wav, &reason))
        return error = "espeak-ng gave no sound for \"" + line.text + "\": " + reason, false;
    sound.rate = wav.rate;
    sound.channels = wav.channels;
    sound.bits = wav.bits;
    sound.bytes = std::move(wav.bytes);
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
