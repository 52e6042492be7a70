/*
 * Records what the objects and the front end are asked to do as lines of text, and sets up and
 * takes down the game state around each test. The callbacks capture nothing, so they share the
 * file's `calls` and `pixel_visible`, which outlive a test and are reset in SetUp.
 */
#include "tests/objects/object_fixture.h"

#include <cstdio>

#include "tests/support/object_lists.h"
#include "world/game_state.h"

namespace {

std::vector<std::string> calls;
bool pixel_visible = true;

std::string Describe(const GameObject& object) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X", object.AsTarget());
    return text;
}

void Record(const std::string& line) { calls.push_back(line); }

// Lists of cell offsets closed by an end mark: 0 entries here, and the single offset 1, the next
// column, in the list below.
constexpr int16_t kOwnCell[] = {kCellListEnd};
constexpr int16_t kOwnAndRightCells[] = {1, kCellListEnd};

}  // namespace

const int16_t* TestObject::OverlapCellList() const { return IsSelected() ? kOwnAndRightCells : kOwnCell; }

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

std::vector<std::string>& ObjectTest::Calls() { return calls; }
bool& ObjectTest::PixelVisible() { return pixel_visible; }

void ObjectTest::SetUp() {
    calls.clear();
    pixel_visible = true;
    world_.Begin(map_);
    ResetHouseState();
    SetPlayer(HouseId::kGoodGuy);
    EmptyObjectLists();
    GameRunning = true;
    GameType = GameMode::Single;
    ForcedPlacement = 0;
    PendingPlacement = nullptr;
    SpecialOptions = 0;
    ResetSelectedList();

    // Kept before the recorder goes in, so that TearDown can put it back.
    kept_front_end_ = FrontEnd();
    FrontEndServices front_end = NullFrontEndServices();
    front_end.display_changed = [](DisplayChange change) {
        if (change.part == DisplayPart::TacticalMap) Record("redraw");
    };
    front_end.coord_to_pixel = [](Coordinate coord, int32_t& x, int32_t& y) {
        // The high bytes hold the cell: an x of 0x0A80 gives column 10.
        x = CoordX(coord) >> 8;
        y = CoordY(coord) >> 8;
        return pixel_visible;
    };
    front_end.draw_planned_path = [](GameObject& o) { Record("path " + Describe(o)); };
    InstallFrontEndServices(front_end);
}

void ObjectTest::TearDown() {
    // Restored first, so the clean-up below no longer reaches the recorder.
    InstallFrontEndServices(kept_front_end_);
    ResetSelectedList();
    EmptyObjectLists();
    player_.Release();
    ResetHouseState();
    GameRunning = false;
    world_.End();
}
