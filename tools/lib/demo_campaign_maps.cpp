#include "tools/lib/demo_campaign_maps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>

#include "media/music_themes.h"
#include "objects/building_type.h"
#include "tools/lib/demo_theater_art.h"
#include "tools/lib/draw_canvas.h"
#include "world/tactical_map.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/tile_template.h"

namespace {

constexpr int kMapCells = 64;

std::string Cell(int column, int row) { return "@" + std::to_string(column) + ":" + std::to_string(row); }

// The game's coordinate of a cell's top-left corner, as the base plan writes it.
std::string Coordinate(int column, int row) {
    return std::to_string(static_cast<int64_t>(row) * 16777216 + static_cast<int64_t>(column) * 256);
}

// A small generator of its own, so that every map comes out the same on every machine.
class Dice {
  public:
    explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
    int Below(int count) {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(std::max(1, count)));
    }

  private:
    uint32_t state_;
};

// The map being laid out: the grid of legend characters the description draws, and which cells are
// taken (by what is drawn or kept clear for bases and starting positions).
class Sketch {
  public:
    Sketch(Theater theater, int left, int top, int width, int height)
        : theater_(theater), left_(left), top_(top), width_(width), height_(height) {
        grid_.fill('.');
        taken_.fill(false);
    }

    bool Inside(int column, int row, int margin = 1) const {
        return column >= left_ + margin && row >= top_ + margin && column < left_ + width_ - margin &&
               row < top_ + height_ - margin;
    }
    bool Free(int column, int row, int w, int h) const {
        for (int y = row; y < row + h; ++y)
            for (int x = column; x < column + w; ++x)
                if (!Inside(x, y) || taken_[y * kMapCells + x]) return false;
        return true;
    }
    void Take(int column, int row, int w, int h) {
        for (int y = row; y < row + h; ++y)
            for (int x = column; x < column + w; ++x)
                if (x >= 0 && y >= 0 && x < kMapCells && y < kMapCells) taken_[y * kMapCells + x] = true;
    }
    // Keeps a round patch clear (a starting position, a base's yard).
    void KeepClear(int column, int row, int radius) {
        for (int y = row - radius; y <= row + radius; ++y)
            for (int x = column - radius; x <= column + radius; ++x)
                if ((x - column) * (x - column) + (y - row) * (y - row) <= radius * radius) Take(x, y, 1, 1);
    }

    // Draws a type with its top-left cell at (column, row) over w × h cells.
    void Put(const char* kind, const std::string& name, int column, int row, int w, int h) {
        grid_[row * kMapCells + column] = Character(kind, name);
        Take(column, row, w, h);
    }

    // A mineral field: rich in its middle, thin at its rim.
    void Minerals(int column, int row, int radius) {
        for (int y = row - radius - 1; y <= row + radius + 1; ++y)
            for (int x = column - radius - 1; x <= column + radius + 1; ++x) {
                const int d = (x - column) * (x - column) + (y - row) * (y - row);
                if (d > (radius + 1) * (radius + 1) - 1 || !Free(x, y, 1, 1)) continue;
                Put("overlay", d <= radius * radius ? "KR6" : "KR3", x, y, 1, 1);
            }
    }

    // Scatters the theater's rock outcrops and ponds and its trees (or rocks) over the free land.
    void Scatter(Dice& dice, int outcrops, int objects) {
        const uint8_t bit = TheaterBit(theater_);
        std::vector<const TemplateTypeRow*> pieces;
        for (const TemplateTypeRow& row : TemplateTypeTable) {
            const std::string name = row.name;
            const bool cliff = name.size() >= 2 && name[0] == 'S' && name[1] >= '0' && name[1] <= '9';
            const bool pond = name.size() == 2 && name[0] == 'W';
            if ((row.theaters & bit) && (cliff || pond) && row.width <= 4 && row.height <= 4)
                pieces.push_back(&row);
        }
        for (int i = 0, tries = 0; i < outcrops && !pieces.empty() && tries < outcrops * 40; ++tries) {
            const TemplateTypeRow& piece = *pieces[dice.Below(static_cast<int>(pieces.size()))];
            const int x = left_ + dice.Below(width_), y = top_ + dice.Below(height_);
            // A cell of room all round, so that pieces stand apart and paths run between them.
            if (!Free(x - 1, y - 1, piece.width + 2, piece.height + 2)) continue;
            Put("template", piece.name, x, y, piece.width, piece.height);
            ++i;
        }
        std::vector<const TerrainTypeRow*> kinds;
        for (const TerrainTypeRow& row : TerrainTypeTable)
            if ((row.theaters & bit) && !(row.flags & kTerrainBlossoms)) kinds.push_back(&row);
        for (int i = 0, tries = 0; i < objects && !kinds.empty() && tries < objects * 40; ++tries) {
            const TerrainTypeRow& kind = *kinds[dice.Below(static_cast<int>(kinds.size()))];
            int w = 1, h = 1;
            TerrainFootprint(kind, w, h);
            const int x = left_ + dice.Below(width_), y = top_ + dice.Below(height_);
            if (!Free(x, y, w, h)) continue;
            Put("terrain", kind.name, x, y, w, h);
            ++i;
        }
    }

    // The [Legend] and [Grid] sections.
    std::string Sections() const {
        std::string text = "[Legend]\r\n";
        for (const auto& [key, character] : legend_) text += std::string(1, character) + "=" + key + "\r\n";
        text += "\r\n[Grid]\r\nat=" + std::to_string(left_) + "," + std::to_string(top_) + "\r\n";
        for (int row = top_; row < top_ + height_; ++row)
            text += std::string(&grid_[row * kMapCells + left_], static_cast<size_t>(width_)) + "\r\n";
        return text + "\r\n";
    }

  private:
    char Character(const char* kind, const std::string& name) {
        static constexpr char kPool[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        const std::string key = std::string(kind) + " " + name;
        const auto found = legend_.find(key);
        if (found != legend_.end()) return found->second;
        const char character = kPool[std::min(legend_.size(), sizeof kPool - 2)];
        legend_[key] = character;
        return character;
    }

    Theater theater_;
    int left_, top_, width_, height_;
    std::array<char, kMapCells * kMapCells> grid_{};
    std::array<bool, kMapCells * kMapCells> taken_{};
    std::map<std::string, char> legend_;
};

std::string MapSection(Theater theater, int left, int top, int width, int height) {
    return "[MAP]\r\nX=" + std::to_string(left) + "\r\nY=" + std::to_string(top) +
           "\r\nWidth=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) +
           "\r\nTheater=" + TheaterTable[static_cast<int>(theater)].name + "\r\n\r\n";
}

std::string SideSection(const char* side, int credits, const char* edge) {
    return std::string("[") + side + "]\r\nCredits=" + std::to_string(credits) + "\r\nEdge=" + edge +
           "\r\nAllies=" + side + "\r\n\r\n";
}

// ---- Multiplayer maps: six starting positions round the middle, a mineral field in front of each
// start and a rich one in the centre.

struct MultiplayerMap {
    const char* name;
    const char* title;
    Theater theater;
    int size;  // the square playable area, centred on the grid
    int turn;  // where the ring of starts begins, in 256ths of a turn
    int outcrops, objects;
};

constexpr MultiplayerMap kMultiplayerMaps[] = {
    {"SCM02EA", "Dune Sea", Theater::Desert, 56, 0, 14, 40},
    {"SCM03EA", "Frozen Pass", Theater::Winter, 52, 21, 16, 50},
    {"SCM04EA", "Green Hollow", Theater::Jungle, 44, 10, 0, 0},
    {"SCM05EA", "Stone Circle", Theater::Temperate, 60, 32, 22, 60},
    {"SCM06EA", "Glacier Rim", Theater::Winter, 60, 5, 20, 45},
    {"SCM07EA", "Red Mesa", Theater::Desert, 48, 16, 12, 30},
};

std::string MultiplayerDescription(const MultiplayerMap& map, uint32_t seed) {
    const int left = (kMapCells - map.size) / 2, top = left;
    const int centre = kMapCells / 2;
    Sketch sketch(map.theater, left, top, map.size, map.size);
    std::string text =
        std::string(
            "; A map for two to six players laid out by the demo set's map maker.\r\n[Basic]\r\nName=") +
        map.title + "\r\nPlayer=Multi1\r\nBuildLevel=98\r\n\r\n" +
        MapSection(map.theater, left, top, map.size, map.size) + "[Waypoints]\r\n";
    const int radius = map.size * 36 / 100;
    int starts[6][2];
    for (int k = 0; k < 6; ++k) {
        const int angle = map.turn + k * 256 / 6;
        starts[k][0] = centre + SinTurn(angle) * radius / 4096;
        starts[k][1] = centre - CosTurn(angle) * radius / 4096;
        text += std::to_string(k) + "=" + Cell(starts[k][0], starts[k][1]) + "\r\n";
    }
    text += "26=" + Cell(centre - 10, centre - 8) + "\r\n\r\n";
    for (int k = 1; k <= 6; ++k) text += SideSection(("Multi" + std::to_string(k)).c_str(), 50, "North");
    // The fields first: in front of each start, toward the middle, and the rich one in the centre.
    for (const auto& start : starts) {
        sketch.Minerals(start[0] + (centre - start[0]) * 6 / std::max(1, radius),
                        start[1] + (centre - start[1]) * 6 / std::max(1, radius), 2);
    }
    sketch.Minerals(centre, centre, 3);
    for (const auto& start : starts) sketch.KeepClear(start[0], start[1], 4);
    Dice dice(seed);
    sketch.Scatter(dice, map.outcrops, map.objects);
    text += sketch.Sections();
    text += "[Briefing]\r\nDestroy every other side on the map.\r\n";
    return text;
}

// ---- Expansion missions: laid out as the campaign's are (below), each from its own seed, at the
// strength of the middle of a campaign.

struct PlayerMission {
    const char* name;
    const char* title;
    bool playerIsGoodGuy;
    Theater theater;
    int strength;  // 1 and up: the enemy's extra forces and how soon it strikes
    const char* briefing;
};

constexpr PlayerMission kMissions[] = {
    {"SCG21EA", "Sand Line", true, Theater::Desert, 1,
     "The enemy has built a forward base among the dunes.|Destroy every enemy building and unit before its "
     "strikes grow."},
    {"SCG22EA", "Cold Front", true, Theater::Winter, 2,
     "Snow covers the enemy's approach to our valley base.|Break its base; its tanks are stronger than "
     "before."},
    {"SCB21EA", "White Silence", false, Theater::Winter, 1,
     "The GoodGuy side holds the frozen land with a new base.|Hold our outpost and destroy every enemy "
     "building and unit."},
    {"SCB22EA", "Dust Storm", false, Theater::Desert, 2,
     "The GoodGuy side has brought heavier tanks into the desert.|Wear down its waves, then take its "
     "base apart."},
};

std::string Lines(const std::string& text) {
    std::string out;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t bar = text.find('|', from);
        out += text.substr(from, bar == std::string::npos ? std::string::npos : bar - from) + "\r\n";
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return out;
}

// What a mission description is made from: an expansion mission's row or a campaign mission's.
struct MissionPlan {
    std::string name, title;
    bool playerIsGoodGuy = true;
    Theater theater = Theater::Temperate;
    int strength = 1;
    int buildLevel = 1;
    std::string briefing;  // lines split at '|'
    // The movies and theme [Basic] names; empty for none.
    std::string intro, brief, action, win, lose, theme;
};

// The campaigns past their first missions: every scenario the territory choices reach, for each
// side, each with its own land (its own seed), in a theater of its stage of the campaign, the enemy
// stronger and the build level higher as the campaign goes on.
constexpr const char* kCampaignNames[] = {
    "SCG02EA", "SCG03EA", "SCG04EA", "SCG04WA", "SCG04WB", "SCG05EA", "SCG05WA", "SCG05WB",
    "SCG06EA", "SCG07EA", "SCG08EA", "SCG08EB", "SCG09EA", "SCG10EA", "SCG10EB", "SCG11EA",
    "SCG12EA", "SCG12EB", "SCG13EA", "SCG13EB", "SCG14EA", "SCG15EA", "SCG15EB", "SCG15EC",
    "SCB02EA", "SCB02EB", "SCB03EA", "SCB03EB", "SCB04EA", "SCB04EB", "SCB05EA", "SCB06EA",
    "SCB06EB", "SCB06EC", "SCB07EA", "SCB07EB", "SCB07EC", "SCB08EA", "SCB08EB", "SCB09EA",
    "SCB10EA", "SCB10EB", "SCB11EA", "SCB11EB", "SCB12EA", "SCB13EA", "SCB13EB", "SCB13EC",
};

constexpr const char* kPlaceWords[] = {"Iron",    "Amber",  "Silent",  "Broken", "Grey",
                                       "Burning", "Hollow", "Distant", "Bitter", "Last"};
constexpr const char* kThingWords[] = {"Ridge", "Ford",    "Crossing", "Gate", "Valley",
                                       "Watch", "Harbour", "Road",     "Line", "Stand"};
constexpr const char* kObjectives[] = {
    "Destroy the enemy base that holds the crossing.",
    "Clear the valley of every enemy building and unit.",
    "The enemy has dug in around its refinery: break its base.",
    "Drive the enemy out of the region and destroy all it has built.",
    "Hold our new base against the waves, then destroy the enemy's.",
};

// The themes a campaign mission may name: the rows every build knows, each from the mission its
// rotation first offers it (the score screens' and menu's own themes stay theirs).
std::string CampaignTheme(int index, int number) {
    const ThemePlayer themes(GameVersion::V122);
    std::vector<std::string> names;
    for (int row = 9; row <= 33; ++row) {
        const ThemeInfo* const info = themes.Row(static_cast<ThemeId>(row));
        if (info != nullptr && info->firstScenario <= number) names.emplace_back(info->name);
    }
    return names.empty() ? std::string() : names[static_cast<size_t>(index * 7 + number) % names.size()];
}

// The four stages of a campaign (by mission number) and the faction's name in its movies' names.
int CampaignStage(int number, int last) { return std::min(3, (number - 1) * 4 / last); }
const char* FactionMovieWord(bool first) { return first ? "KEL" : "ZUR"; }
// The first mission of a stage, for the movies the stage's missions share.
int StageFirstMission(int stage, int last) {
    for (int number = 1; number <= last; ++number)
        if (CampaignStage(number, last) == stage) return number;
    return 1;
}

// The movies a mission names, by its file name ("SCG05EA"): its own arrival where the game plays one
// (before every campaign mission but the second faction's first, which follows that side's movie of
// the side choice), its own briefing and battle, and the win and loss of its stage of the campaign
// (an expansion mission's are those of the last stage).
void NameMovies(const std::string& name, MissionPlan& plan) {
    const bool first = name[2] == 'G';
    const int number = std::atoi(name.substr(3, 2).c_str());
    const int stage = number >= 20 ? 3 : CampaignStage(number, first ? 15 : 13);
    const std::string code = name.substr(2);
    const std::string faction = FactionMovieWord(first);
    plan.intro = number < 20 && (first || number > 1) ? "INT-" + code : "";
    plan.brief = "BRF-" + code;
    plan.action = "ACT-" + code;
    plan.win = faction + "WIN" + std::to_string(stage + 1);
    plan.lose = faction + "LOSE" + std::to_string(stage + 1);
}

bool CampaignPlan(const std::string& name, MissionPlan& plan) {
    int index = -1;
    for (int i = 0; i < static_cast<int>(std::size(kCampaignNames)); ++i)
        if (name == kCampaignNames[i]) index = i;
    if (index < 0) return false;
    const bool first = name[2] == 'G';
    const int number = std::atoi(name.substr(3, 2).c_str());
    const int last = first ? 15 : 13;
    // The first faction fights through the temperate lands, the winter and the desert, and home
    // again; the second starts in the desert.
    static constexpr Theater kFirst[] = {Theater::Temperate, Theater::Winter, Theater::Desert,
                                         Theater::Temperate};
    static constexpr Theater kSecond[] = {Theater::Desert, Theater::Temperate, Theater::Winter,
                                          Theater::Desert};
    const int stage = CampaignStage(number, last);
    plan.name = name;
    plan.title = std::string(kPlaceWords[index % 10]) + " " + kThingWords[(index / 10 + index * 3) % 10];
    plan.playerIsGoodGuy = first;
    plan.theater = first ? kFirst[stage] : kSecond[stage];
    plan.strength = 1 + number * 3 / last;
    plan.buildLevel = std::min(number, 13);
    plan.briefing =
        std::string(kObjectives[(index + number) % 5]) + "|" +
        (number == last ? "This is the last battle of the campaign." : "Win here and the way ahead opens.");
    NameMovies(name, plan);
    plan.theme = CampaignTheme(index, number);
    return true;
}

// The header and [Basic] section of a mission: its name, the player's side, the build level, no money
// carried over, and the movies and theme it names.
std::string BasicSection(const MissionPlan& mission) {
    std::string text = std::string("; A mission laid out by the demo set's map maker.\r\n[Basic]\r\nName=") +
                       mission.title + "\r\nPlayer=" + (mission.playerIsGoodGuy ? "GoodGuy" : "BadGuy") +
                       "\r\nBuildLevel=" + std::to_string(mission.buildLevel) +
                       "\r\nCarryOverMoney=0\r\nPercent=0\r\n";
    for (const auto& [key, value] : {std::pair<const char*, const std::string*>{"Intro", &mission.intro},
                                     {"Brief", &mission.brief},
                                     {"Action", &mission.action},
                                     {"Win", &mission.win},
                                     {"Lose", &mission.lose},
                                     {"Theme", &mission.theme}})
        if (!value->empty()) text += std::string(key) + "=" + *value + "\r\n";
    return text + "\r\n";
}

MissionPlan PlanOf(const PlayerMission& mission, int index) {
    MissionPlan plan;
    plan.name = mission.name;
    plan.title = mission.title;
    plan.playerIsGoodGuy = mission.playerIsGoodGuy;
    plan.theater = mission.theater;
    plan.strength = mission.strength;
    plan.buildLevel = 4 + mission.strength * 2;
    plan.briefing = mission.briefing;
    NameMovies(mission.name, plan);
    plan.theme = CampaignTheme(index + 3, plan.buildLevel);
    return plan;
}

// The missions drawn by hand in tools/data/scenarios, whose [Basic] sections name the movies
// NameMovies gives them: the titles their arrivals and briefings letter, and the corner of the
// briefing's map the player's base lies in (bit 0 east, bit 1 north).
struct DrawnMission {
    const char* name;
    const char* title;
    int corner;
};
constexpr DrawnMission kDrawnMissions[] = {
    {"SCG01EA", "Beachhead", 0}, {"SCB01EA", "Northern Outpost", 3}, {"SCG20EA", "The Valley", 0}};

// ---- Campaign missions: each laid out from its own seed. The map grows and the enemy's base and
// forces with it as the campaign goes on; the two bases face each other from opposite corners, chosen
// per mission, across a river or a ridge of the theater with a few crossings, a mineral field by
// each base and a rich one between them.

// The campaign's stage of a mission and how far through the campaign it is, 0 to 256.
struct CampaignStep {
    int number, last;
    int Progress() const { return (number - 1) * 256 / std::max(1, last - 1); }
};

// Something a side has from a mission of the campaign on.
struct Joins {
    const char* type;
    int from;
};

std::vector<std::string> JoinedBy(std::span<const Joins> list, int number) {
    std::vector<std::string> out;
    for (const Joins& joins : list)
        if (joins.from <= number) out.emplace_back(joins.type);
    return out;
}

// A side's base: its buildings in the order they stand (and are planned), and what it fields.
struct SideForces {
    std::vector<std::string> buildings;
    std::vector<std::string> tanks, infantry;
};

SideForces ForcesOf(bool goodGuy, int number) {
    // The core of every base, then what later missions add; the tanks and soldiers each side fields,
    // its newest last.
    static constexpr Joins kGoodGuyBase[] = {{"FACT", 1}, {"PYLE", 1},  {"NUKE", 1},  {"PROC", 1},
                                             {"GTWR", 1}, {"NUKE", 2},  {"SILO", 2},  {"GTWR", 3},
                                             {"WEAP", 4}, {"NUK2", 6},  {"GTWR", 6},  {"HQ", 8},
                                             {"ATWR", 9}, {"PROC", 11}, {"ATWR", 12}, {"NUK2", 13}};
    static constexpr Joins kBadGuyBase[] = {{"FACT", 1}, {"HAND", 1},  {"NUKE", 1},  {"PROC", 1},
                                            {"GUN", 1},  {"NUKE", 2},  {"SILO", 2},  {"GUN", 3},
                                            {"AFLD", 4}, {"NUK2", 6},  {"GUN", 6},   {"HQ", 8},
                                            {"SAM", 9},  {"PROC", 11}, {"OBLI", 11}, {"NUK2", 12}};
    static constexpr Joins kGoodGuyTanks[] = {{"MTNK", 1}, {"JEEP", 1}, {"APC", 3},
                                              {"ARTY", 6}, {"MSAM", 9}, {"HTNK", 10}};
    static constexpr Joins kBadGuyTanks[] = {{"LTNK", 1}, {"BGGY", 1}, {"BIKE", 3},
                                             {"ARTY", 6}, {"FTNK", 7}, {"STNK", 11}};
    static constexpr Joins kGoodGuySoldiers[] = {{"E1", 1}, {"E2", 1}, {"E3", 3}, {"E6", 5}};
    static constexpr Joins kBadGuySoldiers[] = {{"E1", 1}, {"E3", 1}, {"E4", 4}, {"E5", 9}};
    SideForces forces;
    forces.buildings = JoinedBy(goodGuy ? std::span<const Joins>(kGoodGuyBase) : kBadGuyBase, number);
    forces.tanks = JoinedBy(goodGuy ? std::span<const Joins>(kGoodGuyTanks) : kBadGuyTanks, number);
    forces.infantry = JoinedBy(goodGuy ? std::span<const Joins>(kGoodGuySoldiers) : kBadGuySoldiers, number);
    return forces;
}

// The mission's frame: where the canonical layout (our base toward the lower left, the enemy's toward
// the upper right) lands on the map, turned to the mission's corner.
class Frame {
  public:
    Frame(int left, int top, int width, int height, bool flipX, bool flipY)
        : left_(left), top_(top), width_(width), height_(height), flipX_(flipX), flipY_(flipY) {}
    int X(int u) const { return flipX_ ? left_ + width_ - 1 - u : left_ + u; }
    int Y(int v) const { return flipY_ ? top_ + height_ - 1 - v : top_ + v; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Where the enemy stands as a player would say it.
    const char* EnemyQuarter() const {
        static constexpr const char* kQuarters[2][2] = {{"north-east", "north-west"},
                                                        {"south-east", "south-west"}};
        return kQuarters[flipY_][flipX_];
    }
    const char* PlayerEdge() const { return flipY_ ? "North" : "South"; }
    const char* EnemyEdge() const { return flipY_ ? "South" : "North"; }

  private:
    int left_, top_, width_, height_;
    bool flipX_, flipY_;
};

struct Placed {
    std::string type;
    int column, row;
};

// Sets a base's buildings down around its yard, nearest first, each with a cell of room around it
// so that units pass between them.
std::vector<Placed> LayOutBase(Sketch& sketch, const std::vector<std::string>& buildings, int x, int y) {
    std::vector<Placed> placed;
    for (const std::string& name : buildings) {
        const BuildingType* const type = BuildingTypeAt(BuildingTypeFromName(name.c_str()));
        if (type == nullptr) continue;
        const int w = type->Width(), h = type->Height();
        bool done = false;
        for (int ring = 0; ring <= 14 && !done; ++ring) {
            for (int dy = -ring; dy <= ring && !done; ++dy) {
                for (int dx = -ring; dx <= ring && !done; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const int cx = x + dx - w / 2, cy = y + dy - h / 2;
                    if (!sketch.Free(cx - 1, cy - 1, w + 2, h + 2)) continue;
                    sketch.Take(cx, cy, w, h);
                    placed.push_back({name, cx, cy});
                    done = true;
                }
            }
        }
    }
    return placed;
}

// The nearest free cell to (x, y), taken; false when none lies within reach.
bool TakeCellNear(Sketch& sketch, int x, int y, int& cx, int& cy) {
    for (int ring = 0; ring <= 12; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring || !sketch.Free(x + dx, y + dy, 1, 1))
                    continue;
                cx = x + dx;
                cy = y + dy;
                sketch.Take(cx, cy, 1, 1);
                return true;
            }
    return false;
}

// The line between the bases' halves of the map: a river of the theater's water or a ridge of its
// rock, with its crossings left open. The jungle has neither.
enum class Divide { kNone, kRiver, kRidge };

int LayDivide(Sketch& sketch, const Frame& frame, Theater theater, Divide divide, Dice& dice,
              std::string& pieces) {
    if (divide == Divide::kNone) return 0;
    const uint8_t bit = TheaterBit(theater);
    std::vector<const TemplateTypeRow*> kinds;
    for (const TemplateTypeRow& row : TemplateTypeTable) {
        const std::string name = row.name;
        const bool fits = divide == Divide::kRiver ? (name == "W2" || (name == "W1" && !(bit & k__TW)))
                                                   : (name.size() == 3 && name[0] == 'S' && row.width == 2 &&
                                                      row.height == 2 && row.land == LandType::Rock);
        if ((row.theaters & bit) && fits) kinds.push_back(&row);
    }
    if (kinds.empty()) return 0;
    // From the canonical upper left to the lower right, across the way from one base to the other;
    // the middle and one more stretch, chosen per mission, stay open.
    const int steps = std::max(frame.Width(), frame.Height());
    const int ford = steps / 5 + dice.Below(steps / 5);
    const bool fordFirst = dice.Below(2) == 0;
    int laid = 0;
    for (int t = 0; t < steps; ++t) {
        const int middle = std::abs(t - steps / 2);
        const int fordAt = fordFirst ? ford : steps - ford;
        if (middle <= 3 || std::abs(t - fordAt) <= 2) continue;
        // Two pieces side by side at each step, so that the steps of a slanting line join up.
        const int u = t * frame.Width() / steps, v = t * frame.Height() / steps;
        for (int side = 0; side < 2; ++side) {
            const TemplateTypeRow& piece = *kinds[dice.Below(static_cast<int>(kinds.size()))];
            const int pu = u + side * piece.width;
            const int px = std::min(frame.X(pu), frame.X(pu + piece.width - 1));
            const int py = std::min(frame.Y(v), frame.Y(v + piece.height - 1));
            if (!sketch.Free(px, py, piece.width, piece.height)) continue;
            sketch.Put("template", piece.name, px, py, piece.width, piece.height);
            ++laid;
        }
    }
    pieces = divide == Divide::kRiver ? "river" : "ridge";
    return laid;
}

std::string TeamList(const std::vector<std::pair<std::string, int>>& members) {
    std::string text = std::to_string(members.size());
    for (const auto& [type, count] : members) text += "," + type + ":" + std::to_string(count);
    return text;
}

std::string CampaignMissionDescription(const MissionPlan& mission, const CampaignStep& step, uint32_t seed) {
    const bool good = mission.playerIsGoodGuy;
    const char* player = good ? "GoodGuy" : "BadGuy";
    const char* enemy = good ? "BadGuy" : "GoodGuy";
    const int progress = step.Progress();
    Dice dice(seed);
    const int corner = dice.Below(4);  // the first draw: the briefing movie shows it too
    // The map grows from 44 × 40 cells to 60 × 58 over the campaign.
    const int width = 44 + progress * 16 / 256, height = 40 + progress * 18 / 256;
    const int left = (kMapCells - width) / 2, top = (kMapCells - height) / 2;
    const Frame frame(left, top, width, height, corner & 1, (corner & 2) != 0);
    Sketch sketch(mission.theater, left, top, width, height);

    // The two yards, a little apart from their corners by the mission's own measure.
    const int ourU = 8 + dice.Below(3), ourV = height - 9 - dice.Below(3);
    const int theirU = width - 10 - dice.Below(3), theirV = 8 + dice.Below(3);
    const SideForces ours = ForcesOf(good, std::max(1, step.number - 4));
    const SideForces theirs = ForcesOf(!good, step.number);
    const std::vector<Placed> ourBase = LayOutBase(sketch, ours.buildings, frame.X(ourU), frame.Y(ourV));
    const std::vector<Placed> theirBase =
        LayOutBase(sketch, theirs.buildings, frame.X(theirU), frame.Y(theirV));
    // Where each side's forces gather: between its base and the middle.
    const int ourFrontX = frame.X(ourU + 6), ourFrontY = frame.Y(ourV - 6);
    const int theirFrontX = frame.X(theirU - 6), theirFrontY = frame.Y(theirV + 6);
    sketch.KeepClear(ourFrontX, ourFrontY, 3);
    sketch.KeepClear(theirFrontX, theirFrontY, 3);
    // A field by each base and the rich one in the middle.
    const int centreX = frame.X(width / 2), centreY = frame.Y(height / 2);
    sketch.Minerals(frame.X(ourU + 9), frame.Y(ourV + 1), 1);
    sketch.Minerals(frame.X(theirU - 9), frame.Y(theirV - 1), 1);
    sketch.Minerals(centreX, centreY, 2 + progress / 128);
    Divide divide = Divide::kNone;
    if (mission.theater != Theater::Jungle) divide = dice.Below(2) == 0 ? Divide::kRiver : Divide::kRidge;
    std::string divideWord;
    LayDivide(sketch, frame, mission.theater, divide, dice, divideWord);

    std::string text = BasicSection(mission) + MapSection(mission.theater, left, top, width, height);
    text += "[Waypoints]\r\n0=" + Cell(ourFrontX, ourFrontY) + "\r\n1=" + Cell(theirFrontX, theirFrontY) +
            "\r\n2=" + Cell(centreX, centreY) +
            "\r\n26=" + Cell(std::max(left, frame.X(ourU) - 5), std::max(top, frame.Y(ourV) - 4)) +
            "\r\n27=" + Cell(frame.X(ourU + 4), frame.Y(height - 2)) + "\r\n\r\n";
    text += SideSection("GoodGuy", good ? 20 + step.number : 20 + 4 * step.number,
                        good ? frame.PlayerEdge() : frame.EnemyEdge()) +
            SideSection("BadGuy", good ? 20 + 4 * step.number : 20 + step.number,
                        good ? frame.EnemyEdge() : frame.PlayerEdge()) +
            SideSection("Neutral", 0, "North");

    // Teams: the enemy's waves, larger and with more kinds as the campaign goes on, its strikes with
    // its newest tanks once alerted, and what the player's side keeps at home when the computer plays it.
    const int waveSize = 2 + progress * 4 / 256;
    std::vector<std::pair<std::string, int>> wave = {{theirs.infantry[0], waveSize}};
    if (theirs.infantry.size() > 1) wave.push_back({theirs.infantry.back(), 1 + progress / 128});
    std::vector<std::pair<std::string, int>> strike = wave;
    strike.push_back({theirs.tanks.back(), 1 + progress * 2 / 256});
    if (theirs.tanks.size() > 1)
        strike.push_back({theirs.tanks[(theirs.tanks.size() - 1) / 2], 1 + progress / 128});
    std::vector<std::pair<std::string, int>> home = {{ours.infantry[0], 4}};
    if (ours.infantry.size() > 1) home.push_back({ours.infantry[1], 2});
    text += "[TeamTypes]\r\n";
    text += std::string("wave=") + enemy + ",0,0,0,0,0,7,1,0,0," + TeamList(wave) +
            ",2,Move:2,Attack Base:30,1,1\r\n";
    text += std::string("strike=") + enemy + ",0,0,0,1,0,10,1,0,0," + TeamList(strike) +
            ",2,Move:2,Attack Base:40,1,1\r\n";
    text += std::string("home=") + player + ",0,0,0,0,0,5,0,0,0," + TeamList(home) + ",1,Guard:0,1,1\r\n\r\n";
    // The enemy is alerted sooner as the campaign goes on.
    text += std::string("[Triggers]\r\nwin=All Destr.,Win,0,") + enemy +
            ",None,0\r\nlose=All Destr.,Lose,0," + player + ",None,0\r\neprod=Time,Production,1," + enemy +
            ",None,0\r\nealert=Time,Autocreate," + std::to_string(std::max(2, 12 - progress * 10 / 256)) +
            "," + enemy + ",None,0\r\npprod=Time,Production,1," + player + ",None,0\r\n\r\n";
    // The enemy's base plan: all it has, rebuilt when lost; what stands at the start grows with the campaign.
    text += "[Base]\r\nCount=" + std::to_string(theirBase.size()) + "\r\n";
    for (size_t i = 0; i < theirBase.size(); ++i) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", static_cast<int>(i));
        text += std::string(key) + "=" + theirBase[i].type + "," +
                Coordinate(theirBase[i].column, theirBase[i].row) + "\r\n";
    }
    text += "\r\n";
    const size_t theirStanding = std::min(theirBase.size(), static_cast<size_t>(6 + progress * 8 / 256));

    // The forces, in the yards in front of the bases.
    std::string units = "[UNITS]\r\n", infantry = "[INFANTRY]\r\n";
    // Each piece of a force stands by the next of its side's gathering points in turn.
    struct Point {
        int x, y;
    };
    const auto field = [&](const char* side, const SideForces& forces, int tanks, int soldiers,
                           const std::vector<Point>& points, int facing) {
        size_t next = 0;
        int cx = 0, cy = 0;
        const auto take = [&] {
            const Point& point = points[next++ % points.size()];
            return TakeCellNear(sketch, point.x, point.y, cx, cy);
        };
        for (int i = 0; i < tanks; ++i) {
            if (!take()) continue;
            units += std::string(side) + "," + forces.tanks[static_cast<size_t>(i) % forces.tanks.size()] +
                     ",256," + Cell(cx, cy) + "," + std::to_string(facing) + ",Guard,None\r\n";
        }
        if (take())
            units += std::string(side) + ",HARV,256," + Cell(cx, cy) + "," + std::to_string(facing) +
                     ",Harvest,None\r\n";
        // The soldiers in as many cells as there are points still without a piece, three to a cell
        // at most.
        const int taken = tanks + 1;
        const int cells =
            std::min(soldiers, std::max((soldiers + 2) / 3, static_cast<int>(points.size()) - taken));
        for (int c = 0; c < cells; ++c) {
            if (!take()) continue;
            for (int k = 0, i = c; k < 3 && i < soldiers; ++k, i += cells)
                infantry += std::string(side) + "," +
                            forces.infantry[static_cast<size_t>(i) % forces.infantry.size()] + ",256," +
                            Cell(cx, cy) + "," + std::to_string(k + 1) + ",Area Guard," +
                            std::to_string(facing) + ",None\r\n";
        }
    };
    // The player's forces stand among its buildings, so that the base is in sight from the start
    // (what the player's units see is what the player knows of the map, its own buildings too); the
    // enemy's wait in front of its base.
    std::vector<Point> ourPoints;
    for (const Placed& building : ourBase) {
        const BuildingType* const type = BuildingTypeAt(BuildingTypeFromName(building.type.c_str()));
        ourPoints.push_back({building.column + type->Width() / 2, building.row + type->Height()});
    }
    if (ourPoints.empty()) ourPoints.push_back({ourFrontX, ourFrontY});
    const int ourFacing = frame.Y(0) < frame.Y(1) ? 32 : 160, theirFacing = ourFacing == 32 ? 160 : 32;
    field(player, ours, 3 + progress * 2 / 256, 6 + progress * 3 / 256, ourPoints, ourFacing);
    field(enemy, theirs, 2 + progress * 5 / 256, 6 + progress * 4 / 256, {{theirFrontX, theirFrontY}},
          theirFacing);

    Dice scatter(seed ^ 0x5A5A5A5Au);
    sketch.Scatter(scatter, 6 + progress * 8 / 256, 20 + progress * 16 / 256);
    text += sketch.Sections();
    text += "[STRUCTURES]\r\n";
    for (const Placed& building : ourBase)
        text += std::string(player) + "," + building.type + ",256," + Cell(building.column, building.row) +
                ",0,None\r\n";
    for (size_t i = 0; i < theirStanding; ++i)
        text += std::string(enemy) + "," + theirBase[i].type + ",256," +
                Cell(theirBase[i].column, theirBase[i].row) + ",0,None\r\n";
    text += "\r\n" + units + "\r\n" + infantry + "\r\n";
    std::string briefing = std::string(good ? "The BadGuy forces" : "The GoodGuy forces") +
                           " hold a base in the " + frame.EnemyQuarter() + ".";
    if (!divideWord.empty())
        briefing += "|A " + divideWord +
                    " runs between the two bases: cross it in the middle or at its one other gap.";
    text += "[Briefing]\r\n" + Lines(briefing + "|" + mission.briefing);
    return text;
}

// ---- Bonus missions: a GoodGuy column against the creatures of a lost valley.

struct BonusMission {
    const char* name;
    const char* title;
    Theater theater;
    int creatures;
};

constexpr BonusMission kBonusMissions[] = {
    {"SCJ01EA", "Lost Valley", Theater::Temperate, 4}, {"SCJ02EA", "Fern Marsh", Theater::Jungle, 6},
    {"SCJ03EA", "Bone Flats", Theater::Desert, 8},     {"SCJ04EA", "Ice Age", Theater::Winter, 10},
    {"SCJ05EA", "The Nest", Theater::Temperate, 12},
};

std::string BonusDescription(const BonusMission& mission, uint32_t seed) {
    std::string text =
        std::string("; A bonus mission laid out by the demo set's map maker.\r\n[Basic]\r\nName=") +
        mission.title + "\r\nPlayer=GoodGuy\r\nBuildLevel=1\r\nCarryOverMoney=0\r\nPercent=0\r\n\r\n" +
        MapSection(mission.theater, 8, 8, 48, 48) +
        "[Waypoints]\r\n0=@14:48\r\n1=@46:14\r\n26=@12:42\r\n27=@20:52\r\n\r\n";
    text += SideSection("GoodGuy", 0, "South") + SideSection("BadGuy", 0, "North") +
            SideSection("Neutral", 0, "North");
    text +=
        "[Triggers]\r\nwin=All Destr.,Win,0,BadGuy,None,0\r\nlose=All Destr.,Lose,0,GoodGuy,None,0\r\n\r\n";
    Sketch sketch(mission.theater, 8, 8, 48, 48);
    sketch.Take(9, 40, 14, 14);  // the column's landing ground
    sketch.Take(36, 9, 18, 14);  // the creatures' den
    Dice dice(seed);
    sketch.Scatter(dice, 10, 60);
    text += sketch.Sections();
    text += "[UNITS]\r\n";
    for (int i = 0; i < 3; ++i) text += "GoodGuy,MTNK,256," + Cell(13 + i * 3, 44) + ",32,Guard,None\r\n";
    text += "GoodGuy,JEEP,256,@20:47,32,Guard,None\r\n";
    static constexpr const char* kCreatures[] = {"TRIC", "TREX", "RAPT", "STEG"};
    for (int i = 0; i < mission.creatures; ++i)
        text += std::string("BadGuy,") + kCreatures[i % 4] + ",256," +
                Cell(40 + (i % 4) * 3, 12 + (i / 4) * 3) + ",128," + (i % 3 == 0 ? "Hunt" : "Area Guard") +
                ",None\r\n";
    text += "\r\n[INFANTRY]\r\n";
    for (int i = 0; i < 6; ++i)
        text += "GoodGuy,E1,256," + Cell(14 + (i / 3) * 2, 48) + "," + std::to_string(1 + i % 3) +
                ",Area Guard,0,None\r\n";
    text +=
        "\r\n[Briefing]\r\nSomething large moves in the valley to the north-east.\r\n"
        "Find the creatures and stop every one of them.\r\n";
    return text;
}

uint32_t SeedOf(const std::string& name) {
    uint32_t seed = 2166136261u;
    for (const char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    return seed;
}

}  // namespace

std::vector<std::string> GeneratedScenarioNames() {
    std::vector<std::string> names;
    for (const MultiplayerMap& map : kMultiplayerMaps) names.push_back(map.name);
    for (const PlayerMission& mission : kMissions) names.push_back(mission.name);
    for (const char* name : kCampaignNames) names.push_back(name);
    for (const BonusMission& mission : kBonusMissions) names.push_back(mission.name);
    return names;
}

bool GeneratedScenarioDescription(const std::string& name, std::string& description) {
    for (const MultiplayerMap& map : kMultiplayerMaps)
        if (name == map.name) return description = MultiplayerDescription(map, SeedOf(name)), true;
    for (size_t i = 0; i < std::size(kMissions); ++i)
        if (name == kMissions[i].name) {
            const MissionPlan plan = PlanOf(kMissions[i], static_cast<int>(i));
            const CampaignStep step{plan.buildLevel, plan.playerIsGoodGuy ? 15 : 13};
            return description = CampaignMissionDescription(plan, step, SeedOf(name)), true;
        }
    MissionPlan plan;
    if (CampaignPlan(name, plan)) {
        const int number = std::atoi(name.substr(3, 2).c_str());
        const CampaignStep step{number, name[2] == 'G' ? 15 : 13};
        return description = CampaignMissionDescription(plan, step, SeedOf(name)), true;
    }
    for (const BonusMission& mission : kBonusMissions)
        if (name == mission.name) return description = BonusDescription(mission, SeedOf(name)), true;
    return false;
}

const std::vector<MissionMovie>& CampaignMissionMovies() {
    static const std::vector<MissionMovie> movies = [] {
        std::vector<MissionMovie> list;
        // A mission's own movies: its arrival (where it has one), briefing and battle.
        const auto own = [&list](const MissionPlan& plan, int corner) {
            const int number = std::atoi(plan.name.substr(3, 2).c_str());
            if (!plan.intro.empty())
                list.push_back({plan.intro, MissionMovieRole::kIntro, plan.theater, plan.playerIsGoodGuy,
                                number, plan.title, corner});
            list.push_back({plan.brief, MissionMovieRole::kBrief, plan.theater, plan.playerIsGoodGuy, number,
                            plan.title, corner});
            list.push_back({plan.action, MissionMovieRole::kAction, plan.theater, plan.playerIsGoodGuy,
                            number, plan.title, 0});
        };
        for (const DrawnMission& drawn : kDrawnMissions) {
            MissionPlan plan;
            plan.name = drawn.name;
            plan.title = drawn.title;
            plan.playerIsGoodGuy = drawn.name[2] == 'G';
            NameMovies(drawn.name, plan);
            own(plan, drawn.corner);
        }
        for (const char* name : kCampaignNames) {
            MissionPlan plan;
            if (CampaignPlan(name, plan)) own(plan, Dice(SeedOf(plan.name)).Below(4));
        }
        for (size_t i = 0; i < std::size(kMissions); ++i)
            own(PlanOf(kMissions[i], static_cast<int>(i)), Dice(SeedOf(kMissions[i].name)).Below(4));
        // The stages' wins and losses, on the ground of each stage's first mission.
        for (const bool first : {true, false}) {
            const int last = first ? 15 : 13;
            for (int stage = 0; stage < 4; ++stage) {
                const std::string word = FactionMovieWord(first);
                const std::string sample = std::string(first ? "SCG" : "SCB") +
                                           (StageFirstMission(stage, last) < 10 ? "0" : "") +
                                           std::to_string(StageFirstMission(stage, last)) + "EA";
                MissionPlan plan;
                // A stage that starts with the hand-made first mission takes its next one's ground.
                if (!CampaignPlan(sample, plan) && !CampaignPlan(first ? "SCG02EA" : "SCB02EA", plan))
                    continue;
                for (const MissionMovieRole role : {MissionMovieRole::kWin, MissionMovieRole::kLose})
                    list.push_back(
                        {word + (role == MissionMovieRole::kWin ? "WIN" : "LOSE") + std::to_string(stage + 1),
                         role, plan.theater, first, StageFirstMission(stage, last), "", 0});
            }
        }
        return list;
    }();
    return movies;
}

std::vector<uint8_t> ExpansionMarker() {
    static constexpr char kText[] = "Korvald expansion missions\r\n";
    return std::vector<uint8_t>(kText, kText + sizeof kText - 1);
}
