#pragma once

#include <sstream>
#include <string>

// Input scripts that begin a new campaign as a player does, through the main menu and the side choice:
// up from the first button wraps to the last, five steps up reach "new campaign" with the expansion's
// button or without it, then the first side is clicked. The mission's first frame comes about 180
// ticks later than a start straight from the title would, so the lines that follow (written for a
// mission that starts at tick 30) are moved on by that much.
constexpr int kCampaignStartTicks = 180;

inline std::string NewCampaignScript(const std::string& script) {
    std::string out = "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n90 click left 80 100\n";
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        long tick = 0;
        if (!(fields >> tick)) {
            out += line + "\n";
            continue;
        }
        std::string rest;
        std::getline(fields, rest);
        out += std::to_string(tick + kCampaignStartTicks) + rest + "\n";
    }
    return out;
}
