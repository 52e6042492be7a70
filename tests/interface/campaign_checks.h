#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_file.h"

// What the runs of the game program are held to: the frame lines of a check log and how many
// colours a captured picture shows.

// The closing line of a check log ("player credits C spent S harvested H buildings B infantry I units
// U"): the player's side as the game ended; every field -1 when the log has no such line.
struct PlayerCensus {
    int credits = -1, spent = -1, harvested = -1, buildings = -1, infantry = -1, units = -1;
};
inline PlayerCensus ReadPlayerCensus(const std::string& log) {
    PlayerCensus c;
    const size_t at = log.rfind("player ");
    if (at == std::string::npos) return c;
    std::sscanf(log.c_str() + at, "player credits %d spent %d harvested %d buildings %d infantry %d units %d",
                &c.credits, &c.spent, &c.harvested, &c.buildings, &c.infantry, &c.units);
    return c;
}

// The check log's lines as frame and check, in their order; the closing line of the player's census
// is not a frame.
inline std::vector<std::pair<std::string, std::string>> CheckLines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string frame, check;
        if (!(fields >> frame >> check) || frame.find_first_not_of("0123456789") != std::string::npos)
            continue;
        lines.emplace_back(frame, check);
    }
    return lines;
}

// The number of palette indexes a captured picture uses (-1, with a failure, when it cannot be read).
inline int DistinctColours(const std::string& path) {
    platform::IndexedImage image;
    std::string error;
    if (!platform::ReadPngFile(path, image, &error)) {
        ADD_FAILURE() << path << ": " << error;
        return -1;
    }
    return static_cast<int>(std::set<uint8_t>(image.pixels.begin(), image.pixels.end()).size());
}

// The frames a log holds more than once (a saved game loaded plays them again) must repeat the check
// they had the first time. Counts the frames played again and the distinct frames.
struct RepeatedFrames {
    int repeated = 0;
    size_t distinct = 0;
};
inline RepeatedFrames ExpectRepeatedFramesAlike(const std::string& text) {
    std::map<std::string, std::string> first;
    RepeatedFrames frames;
    for (const auto& [frame, check] : CheckLines(text)) {
        const auto [at, fresh] = first.emplace(frame, check);
        if (fresh) continue;
        ++frames.repeated;
        EXPECT_EQ(at->second, check) << "frame " << frame;
    }
    frames.distinct = first.size();
    return frames;
}
