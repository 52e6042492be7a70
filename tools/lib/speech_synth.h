#pragma once

#include <string>
#include <vector>

#include "tools/lib/aud_writer.h"

// Spoken lines for the demo data set, made by the espeak-ng program (a Debian package that
// scripts/install_deps.sh installs). The same line with the same voice gives the same bytes.

struct SpokenLine {
    std::string text;
    std::string voice = "en-us";
    int pitch = 50;   // 0 to 99
    int speed = 175;  // words a minute
};

// Speaks every line, several at a time, into 16-bit mono PCM at the speaker's rate. False with a
// message when espeak-ng is missing or fails.
bool SpeakLines(const std::vector<SpokenLine>& lines, std::vector<PcmSound>& sounds, std::string& error);
