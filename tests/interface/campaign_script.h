#pragma once

#include <sstream>
#include <string>

// The start-up plays the logo movie before the title; every script's ticks count from the program's
// start, so a script written from the title on is moved on by that much.
constexpr long kLogoTicks = 36;

// The script with every line's tick moved on by `ticks` (lines without a tick are kept as they are).
inline std::string ShiftScript(const std::string& script, long ticks) {
    std::string out;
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
        out += std::to_string(tick + ticks) + rest + "\n";
    }
    return out;
}

// A script written as if the title came at the program's start, as the game plays it after its logo.
inline std::string AfterLogo(const std::string& script) { return ShiftScript(script, kLogoTicks); }

// The movies of a campaign's first mission, played before its first frame: the first faction's arrival
// and battle, the second faction's briefing and battle (its side choice's own movie comes before).
constexpr long kFirstFactionMoviesTicks = 119;
constexpr long kSecondFactionMoviesTicks = 152;
// A mission's win or loss movie, between its end and the score screen or the restart question; a later
// mission's arrival, before its briefing.
constexpr long kEndMovieTicks = 75;
constexpr long kArrivalMovieTicks = 44;

// Input scripts that begin a new campaign as a player does, through the main menu and the side choice:
// up from the first button wraps to the last, five steps up reach "new campaign" with the expansion's
// button or without it, then the first side is clicked. The mission's first frame comes about 180
// ticks later than a start straight from the title would, and later again by the mission's movies, so
// the lines that follow (written for a mission that starts at tick 30) are moved on by that much. Like
// every script from the title on, it is written with `AfterLogo`.
constexpr int kCampaignStartTicks = 180;

inline std::string NewCampaignScript(const std::string& script) {
    return "30 key up\n32 key up\n34 key up\n36 key up\n38 key up\n40 key enter\n90 click left 80 100\n" +
           ShiftScript(script, kCampaignStartTicks + kFirstFactionMoviesTicks);
}
