#include "tools/lib/speech_synth.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wav_file.h"

extern char** environ;

namespace {

// The demo set's voices: the plain one, and the one that breathes noise drawn from the C library's
// generator into its lines.
const std::vector<SpokenLine> kLines = {
    {"Affirmative.", "en-us", 50, 175},
    {"Affirmative.", "en-us+f3", 60, 170},
    {"Yes sir.", "en-us+f3", 50, 175},
};

// The espeak-ng program's samples of one line, from a fresh process as a player's machine would run it.
bool SpokenByTheProgram(const SpokenLine& line, platform::WavData& wav, std::string& error) {
    int ends[2];
    if (pipe(ends) != 0) return error = "pipe", false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    const std::string pitch = std::to_string(line.pitch);
    const std::string speed = std::to_string(line.speed);
    const char* argv[] = {"espeak-ng",   "-v",       line.voice.c_str(), "-p",   pitch.c_str(), "-s",
                          speed.c_str(), "--stdout", line.text.c_str(),  nullptr};
    pid_t pid = -1;
    const int started =
        posix_spawnp(&pid, "espeak-ng", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (ssize_t got; started == 0 && (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + got);
    close(ends[0]);
    if (started != 0) return error = "espeak-ng cannot be started", false;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return error = "espeak-ng failed", false;
    return platform::DecodeWav(bytes, &wav, &error);
}

// Every line comes out the same whatever this process drew from the C library's generator before,
// and as the espeak-ng program speaks it.
TEST(SpeechSynth, ALineIsTheSameWhateverTheProcessDrewBefore) {
    std::vector<PcmSound> first;
    std::string error;
    ASSERT_TRUE(SpeakLines(kLines, first, error)) << error;
    for (int i = 0; i < 3; ++i) static_cast<void>(std::rand());
    std::vector<PcmSound> again;
    ASSERT_TRUE(SpeakLines(kLines, again, error)) << error;
    std::srand(12345);
    std::vector<PcmSound> reseeded;
    ASSERT_TRUE(SpeakLines(kLines, reseeded, error)) << error;
    for (size_t i = 0; i < kLines.size(); ++i) {
        SCOPED_TRACE(kLines[i].voice + " \"" + kLines[i].text + "\"");
        ASSERT_FALSE(first[i].bytes.empty());
        EXPECT_TRUE(again[i].bytes == first[i].bytes);
        EXPECT_TRUE(reseeded[i].bytes == first[i].bytes);
        platform::WavData program;
        ASSERT_TRUE(SpokenByTheProgram(kLines[i], program, error)) << error;
        EXPECT_EQ(program.rate, first[i].rate);
        EXPECT_EQ(program.bits, 16);
        EXPECT_EQ(program.channels, 1);
        EXPECT_TRUE(program.bytes == first[i].bytes)
            << program.bytes.size() << " bytes from the program, " << first[i].bytes.size() << " here";
    }
}

}  // namespace
