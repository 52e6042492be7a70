#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The lines of a multiplayer player's input script (tick, action) that build a base as a player does,
// from the game's first frames at `from` on: the base carrier deployed, the forces of the start sent
// out of the way, a power plant, a refinery and a barracks built from the sidebar and a soldier
// trained. Captures are taken as it goes: yard.png, power.png, refinery.png, barracks.png and, some
// 2,000 ticks after the soldier's order, base.png. The tick after the last line.
inline int AddBaseBuilding(std::vector<std::pair<int, std::string>>& lines, int from) {
    const auto at = [&](int t, const std::string& what) { lines.emplace_back(t, what); };
    // H selects the carrier and centres the view on it, and a click on the centre deploys it. Where
    // the map's edge keeps the view from centring, that click drives it to the centre, and the next
    // deploys it there. Where the yard does not fit (its own side's units stand round it at the
    // start), it drives three cells on, east, south, west or north, and tries again. Once the yard
    // stands, H selects it, and every click after selects it again.
    const char* const drives[] = {"232 108", "160 180", "88 108", "160 36"};
    int t = from;
    for (const char* drive : drives) {
        for (const int deploy : {0, 900, 1800}) {
            at(t + deploy, "key h");
            at(t + deploy + 10, "click left 160 108");
        }
        at(t + 2100, "key h");
        at(t + 2110, std::string("click left ") + drive);
        t += 3200;
    }
    at(t, "key h");
    at(t + 10, "click left 160 108");
    at(t + 1000, "capture yard.png");
    // The forces of the start stand round the yard, where the base goes: a band over the whole view
    // selects them, and a click sends them to its top left corner.
    at(t + 1010, "press left 4 12");
    at(t + 1015, "move 120 100");
    at(t + 1020, "move 236 196");
    at(t + 1025, "release left 236 196");
    at(t + 1035, "click left 24 20");
    // The sidebar's left strip: the power plant first, the wall, and once the plant stands the
    // refinery and the barracks. A finished building goes to the placement cursor with a click on
    // it, and is put down by a click on the battlefield where it may stand: next to the yard, which
    // H has centred in the view, on one of its sides, tried in turn (a soldier or a tank may still
    // stand on one).
    const auto build = [&](int at_tick, int strip_y, int ticks, const std::vector<std::string>& spots) {
        const std::string strip = "click left 264 " + std::to_string(strip_y);
        at(at_tick, strip);
        at(at_tick + ticks, "key h");
        at(at_tick + ticks + 10, strip);
        int tick = at_tick + ticks + 20;
        for (const std::string& spot : spots) {
            at(tick, "move " + spot);
            at(tick + 10, "click left " + spot);
            tick += 30;
        }
        return tick;
    };
    // Round the yard, nearest first: east, west, north, the corners, south, and a little farther.
    const std::vector<std::string> spots = {"180 104", "60 104",  "108 56", "132 56",  "60 56",  "180 56",
                                            "60 128",  "108 176", "60 176", "180 176", "108 44", "60 44",
                                            "156 44",  "36 104",  "36 152", "216 44"};
    // The refinery stands three cells wide and four deep with its bib; the pointer is on its middle
    // column, third row. Beside the yard, east and west, then a row higher, and north of the plant.
    const std::vector<std::string> refinery_spots = {"192 116", "48 116", "192 92",  "48 92",
                                                     "192 68",  "48 68",  "216 116", "24 116"};
    t += 1100;
    t = build(t, 102, 1000, spots);  // the power plant, first
    at(t + 10, "capture power.png");
    t = build(t + 100, 150, 2400, refinery_spots);  // the refinery, third
    at(t + 10, "capture refinery.png");
    t = build(t + 100, 174, 1200, spots);  // the barracks, fourth
    at(t + 10, "capture barracks.png");
    at(t + 100, "click left 299 102");  // a soldier, first of the right strip
    at(t + 2000, "capture base.png");
    return t + 2010;
}

// The closing census of a player's check log ("player credits C spent S harvested H buildings B
// infantry I units U", its last), for a base built as above from `credits` at the start: its power
// plant, refinery, barracks and soldier paid for; the yard and the three buildings standing, the
// soldier beside the two of the start, and the refinery's harvester with the vehicles of the start but
// the base carrier; or nothing left of them for a player who gave up (`gave_up`).
inline void ExpectBaseInCensus(const std::string& log, int credits, bool gave_up = false) {
    int left = -1, spent = -1, harvested = -1, buildings = -1, infantry = -1, units = -1;
    const size_t census = log.rfind("player ");
    ASSERT_NE(census, std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + census,
                          "player credits %d spent %d harvested %d buildings %d infantry %d units %d", &left,
                          &spent, &harvested, &buildings, &infantry, &units),
              6);
    EXPECT_EQ(left + spent - harvested, credits);
    EXPECT_EQ(spent, 300 + 2000 + 300 + 100);
    EXPECT_EQ(buildings, gave_up ? 0 : 4);
    EXPECT_EQ(infantry, gave_up ? 0 : 3);
    EXPECT_EQ(units, gave_up ? 0 : 5);
}
