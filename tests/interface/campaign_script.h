#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interface/territory_select.h"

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

// An input script written line by line in the order of the campaign; the captures go to a folder
// given when the script is written out, one per run.
class CampaignScript {
  public:
    void Key(int tick, const std::string& key) { Line(tick, "key " + key); }
    void Move(int tick, int x, int y) { Line(tick, "move " + std::to_string(x) + " " + std::to_string(y)); }
    void Click(int tick, int x, int y) {
        Line(tick, "click left " + std::to_string(x) + " " + std::to_string(y));
    }
    // The main menu's new campaign (up from the first button wraps to the last: five steps up reach
    // it with or without the expansion's button), then a click on a side of the side choice.
    void NewCampaign(int side_x) {
        for (int tick = 30; tick <= 38; tick += 2) Key(tick, "up");
        Key(40, "enter");
        Capture(85, "side_choice");
        Click(90, side_x, 100);
    }
    // A name typed into the hall of fame a key every 10 ticks, then Enter.
    void Name(int tick, const std::string& letters) {
        for (char c : letters) Key(tick += 10, std::string(1, c));
        Capture(tick + 5, "hall_of_fame_" + letters);
        Key(tick + 10, "enter");
    }
    // A click on the country of a click value on the side's territory map, and later a key that ends
    // the country's statistics.
    void Territory(int tick, int32_t side, int32_t click_value, int stats_key) {
        const TerritoryPoint site = TerritorySiteOf(TerritoryMapOf(side, false), click_value);
        Capture(tick - 5, "territory_map_" + std::to_string(click_value));
        Click(tick, site.x, site.y);
        Capture(stats_key - 5, "territory_stats_" + std::to_string(click_value));
        Key(stats_key, "space");
    }
    void Capture(int tick, const std::string& name) {
        captures_.push_back(name);
        Line(tick, "capture @/" + name + ".png");
    }
    void Quit(int tick) { Line(tick, "quit"); }
    // A movie of `ticks` that plays from `tick` on: the lines at that tick and after come that much
    // later. Ticks are written as if the movie were not there.
    void Movie(int tick, long ticks) { movies_.emplace_back(tick, ticks); }
    // A capture `into` ticks into the movie that plays from `tick` on.
    void CaptureInMovie(int tick, int into, const std::string& name) {
        captures_.push_back(name);
        in_movie_.emplace_back(static_cast<int>(lines_.size()), into);
        Line(tick, "capture @/" + name + ".png");
    }

    const std::vector<std::string>& Captures() const { return captures_; }

    // The script in order of ticks (lines of one tick keep their order), captures into `folder`; its
    // ticks are written from the title on and moved on by the start-up's logo.
    std::string Text(const std::string& folder) const {
        std::vector<std::pair<int, std::string>> lines = lines_;
        for (auto& [tick, action] : lines) {
            long moved = tick;
            for (const auto& [from, ticks] : movies_)
                if (tick >= from) moved += ticks;
            tick = static_cast<int>(moved);
        }
        // A capture in a movie: its tick moved to the movie's start, then on into it.
        for (const auto& [index, into] : in_movie_) {
            const int from = lines_[static_cast<size_t>(index)].first;
            for (const auto& [start, ticks] : movies_)
                if (start == from) lines[static_cast<size_t>(index)].first -= static_cast<int>(ticks) - into;
        }
        std::stable_sort(lines.begin(), lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (const auto& [tick, action] : lines) {
            std::string line = action;
            const size_t at = line.find('@');
            if (at != std::string::npos) line.replace(at, 1, folder);
            text += std::to_string(tick + kLogoTicks) + " " + line + "\n";
        }
        return text;
    }

  private:
    void Line(int tick, std::string action) { lines_.emplace_back(tick, std::move(action)); }

    std::vector<std::pair<int, std::string>> lines_;
    std::vector<std::string> captures_;
    std::vector<std::pair<int, long>> movies_;
    std::vector<std::pair<int, int>> in_movie_;  // the line's index and the ticks into its movie
};
