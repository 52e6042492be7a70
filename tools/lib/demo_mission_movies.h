#pragma once

#include <string>

#include "tools/lib/demo_set.h"
#include "world/theater.h"

// The movies the campaign missions name in [Basic]: the arrival on the mission's ground, a briefing
// at the map table, the battle under way, and the win and loss that close a mission. Each is a short scene
// drawn by code in the game's palette, on the ground of the mission's theater, with a few notes of
// synthesised sound.

enum class MissionMovieRole { kIntro, kBrief, kAction, kWin, kLose };

// What one movie shows. The arrival, the briefing and the battle belong to one mission (its title is
// lettered on the arrival's sky and the briefing's map); a win and a loss are shared by the missions of one
// stage of a campaign.
struct MissionMovie {
    std::string name;  // without ".VQA"
    MissionMovieRole role = MissionMovieRole::kBrief;
    Theater theater = Theater::Temperate;
    bool firstFaction = true;
    int number = 1;     // the mission's number, or the stage's first mission for a win or a loss
    std::string title;  // the mission's name, for an arrival or a briefing
    int corner = 0;     // where our base lies on the briefing's map: bit 0 east, bit 1 north
};

// The frames of each kind of movie (the briefing is the longest, for its map to draw itself; the
// arrival the shortest, as it comes before the briefing).
constexpr int kBriefMovieFrames = 24;
constexpr int kIntroMovieFrames = 12;
constexpr int kOtherMissionMovieFrames = 16;

bool MakeMissionMovie(const DemoContext& context, const MissionMovie& movie, DemoBytes& out,
                      std::string& error);
