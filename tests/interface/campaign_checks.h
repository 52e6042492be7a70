#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/png_file.h"

// What the runs of the game program are held to: the frame lines of a check log and how many
// colours a captured picture shows.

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
