#pragma once

#include <string>
#include <vector>

#include "tools/lib/demo_mission_movies.h"

// The scenarios of the demo set that are laid out by code rather than drawn by hand in
// tools/data/scenarios: the multiplayer maps, the campaign missions past the first, the expansion
// missions and the bonus missions. Each is
// written as a scenario description (scenario_writer.h) from a row of a table here: its theater,
// its size, its land (rock outcrops and ponds of the theater's own templates, its trees or rocks),
// mineral fields and, for a mission, the bases, forces, teams and triggers that win and lose it.

// The base names ("SCM02EA", ...) in the order stored.
std::vector<std::string> GeneratedScenarioNames();

// The description of one of them; false for a name not among them.
bool GeneratedScenarioDescription(const std::string& name, std::string& description);

// Every movie the campaign missions name, each once: every mission's briefing and battle, and the
// win and loss each stage of a campaign shares.
const std::vector<MissionMovie>& CampaignMissionMovies();

// The expansion marker's bytes: its presence alone turns the expansion missions on.
std::vector<uint8_t> ExpansionMarker();
