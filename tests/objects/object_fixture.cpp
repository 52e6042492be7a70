#include "tests/objects/object_fixture.h"

#include <cstdio>

#include "world/game_state.h"

namespace {

std::vector<std::string> calls;
int32_t player_house = 0;
bool pixel_visible = true;
int32_t damage_scale = 256;

std::string Describe(const GameObject& object) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X", object.AsTarget());
    return text;
}

void Record(const std::string& line) { calls.push_back(line); }

}  // namespace

void TestObject::Draw(int32_t x, int32_t y, int32_t window) {
    Record("draw " + Describe(*this) + " " + std::to_string(x) + "," + std::to_string(y) + " window " +
           std::to_string(window));
}

void TestObject::DetachTarget(Target target, bool all) {
    char text[48];
    std::snprintf(text, sizeof text, "detach %s %04X %d", Describe(*this).c_str(), target, all);
    Record(text);
}

void TestObject::RecordKill(GameObject* killer) {
    Record("kill " + Describe(*this) + " by " +
           (killer != nullptr ? Describe(*killer) : std::string("none")));
}

std::vector<std::string>& HookedTest::Calls() { return calls; }
int32_t& HookedTest::PlayerHouse() { return player_house; }
bool& HookedTest::PixelVisible() { return pixel_visible; }
int32_t& HookedTest::DamageScale() { return damage_scale; }

void HookedTest::SetUp() {
    calls.clear();
    player_house = 0;
    pixel_visible = true;
    damage_scale = 256;
    GameRunning = true;
    GameType = GameMode::Single;
    ForcedPlacement = 0;
    PendingPlacement = nullptr;
    SpecialOptions = 0;
    ResetSelectedList();

    ObjectHooks.put_overlap_footprint = [](GameObject& o, CellNumber cell) {
        Record("put overlap " + Describe(o) + " " + std::to_string(cell));
    };
    ObjectHooks.lift_overlap_footprint = [](GameObject& o, CellNumber cell) {
        Record("lift overlap " + Describe(o) + " " + std::to_string(cell));
    };
    ObjectHooks.adjust_threat_near_cell = [](CellNumber cell, int32_t threat, int32_t house) {
        Record("threat " + std::to_string(cell) + " " + std::to_string(threat) + " house " +
               std::to_string(house));
    };
    ObjectHooks.submit_to_layer = [](int32_t layer, GameObject& o) {
        Record("layer " + std::to_string(layer) + " add " + Describe(o));
    };
    ObjectHooks.remove_from_layer = [](int32_t layer, GameObject& o) {
        Record("layer " + std::to_string(layer) + " remove " + Describe(o));
    };
    ObjectHooks.add_to_logic_list = [](GameObject& o) { Record("logic add " + Describe(o)); };
    ObjectHooks.remove_from_logic_list = [](GameObject& o) { Record("logic remove " + Describe(o)); };
    ObjectHooks.player_house = [] { return player_house; };
    ObjectHooks.teams_detach = [](Target target, bool all) {
        char text[32];
        std::snprintf(text, sizeof text, "teams detach %04X %d", target, all);
        Record(text);
    };
    ObjectHooks.trigger_attacked = [](Trigger&, GameObject& o) { Record("trigger attacked " + Describe(o)); };
    ObjectHooks.modify_damage = [](int32_t damage, int32_t warhead, int32_t armour, int32_t distance) {
        Record("modify " + std::to_string(damage) + " warhead " + std::to_string(warhead) + " armour " +
               std::to_string(armour) + " distance " + std::to_string(distance));
        return damage * damage_scale / 256;
    };
    ObjectHooks.request_redraw = [] { Record("redraw"); };
    ObjectHooks.coord_to_pixel = [](Coordinate coord, int32_t& x, int32_t& y) {
        x = CoordX(coord) >> 8;
        y = CoordY(coord) >> 8;
        return pixel_visible;
    };
    ObjectHooks.player_defeated_in_multiplayer = [] { return false; };
    ObjectHooks.draw_planned_path = [](GameObject& o) { Record("path " + Describe(o)); };
}

void HookedTest::TearDown() {
    ObjectHooks = ObjectWorldHooks{};
    ResetSelectedList();
    GameRunning = false;
}
