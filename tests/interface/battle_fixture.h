#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/search_path.h"
#include "interface/cursor_layer.h"
#include "interface/tactical_map.h"
#include "interface/widget.h"
#include "objects/combat_object.h"
#include "objects/game_object.h"
#include "objects/game_sound.h"
#include "platform/disc.h"
#include "tests/tools/built_demo_set.h"
#include "tools/lib/map_capture.h"
#include "world/display_layer.h"
#include "world/event_queue.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/placement_cursor.h"

inline std::vector<GameSoundCall> Sounds;

// The sounds heard other than spoken lines, the replies of vehicles and soldiers among them.
inline int32_t Voices() {
    int32_t voices = 0;
    for (const GameSoundCall& call : Sounds) voices += call.kind != GameSoundKind::Speech ? 1 : 0;
    return voices;
}

inline std::string Bytes(const GameEvent& event) {
    std::string text;
    char hex[4];
    for (const uint8_t byte : event.bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", byte);
        text += hex;
    }
    return text;
}

// The first mission read onto the game's map display object, the player's orders given with the mouse
// over the view as the tactical button hands them on.
class TacticalOrders : public DemoArchivesOnDisc {
  protected:
    void SetUp() override {
        DemoArchivesOnDisc::SetUp();
        std::string error;
        ASSERT_TRUE(capture_.Start(root_, "SCG01EA", error)) << error;
        capture_.Step(1);  // the sides' census of the first frame
        // A placed building ends the placement, as in the game.
        SetActivePlacementCursor(Map().Placement());
        OutgoingEventList.Reset();
        Sounds.clear();
        RecordGameSounds([](const GameSoundCall& call) { Sounds.push_back(call); });
        UnselectAll();
    }
    void TearDown() override {
        RecordGameSounds(nullptr);
        // The selection goes while its objects are still there: left listed, a later test's clicks
        // would give them orders.
        UnselectAll();
        Map().Placement().ClearPendingPlacement();
        Map().SetTargetingMode(0);
        Map().SetSellMode(0);
        Map().SetRepairMode(0);
        RevealWholeMap = false;
        ClearSearchPath();
        RequiredDisc = -1;
        // The display took its shapes and cursors from the capture's archives, which go with it: the
        // next test that installs the display sets it up anew.
        GameMap = nullptr;
        DemoArchivesOnDisc::TearDown();
    }

    TacticalMap& Map() { return MapDisplay(); }

    // The player's (or another side's) objects of a kind on the ground layer, in layer order.
    std::vector<GameObject*> Objects(ObjectKind kind, bool players) {
        std::vector<GameObject*> found;
        const DisplayLayer& ground = DisplayLayers[0];
        for (int32_t i = 0; i < ground.Count(); ++i) {
            GameObject* object = ground[static_cast<uint32_t>(i)];
            if (object->Kind() == kind && (object->Owner() == LocalPlayerHouse()) == players)
                found.push_back(object);
        }
        return found;
    }
    // Puts the view's corner over a cell and every cell in sight.
    void LookAt(CellNumber cell) {
        ++ScenarioSetupDepth;
        Map().SetTacticalPosition(
            MakeCoord(static_cast<uint32_t>((cell & 63) * 256), static_cast<uint32_t>((cell >> 6) * 256)));
        --ScenarioSetupDepth;
        RevealWholeMap = true;
    }
    // The screen pixel of a coordinate in the view.
    void ScreenOf(Coordinate coord, int32_t& x, int32_t& y) {
        ASSERT_TRUE(Map().CoordToPixel(coord, x, y));
        x += Map().ViewX();
        y += Map().ViewY();
    }
    // A click of the left button at a screen pixel: press, then release at the same place.
    void Click(int32_t x, int32_t y) {
        Map().HandleViewMouse(kInputLeftPress, x, y, false);
        Map().HandleViewMouse(kInputLeftRelease, x, y, false);
    }
    void ClickOn(Coordinate coord) {
        int32_t x = 0;
        int32_t y = 0;
        ScreenOf(coord, x, y);
        Click(x, y);
    }
    // Centre of a cell.
    static Coordinate Centre(CellNumber cell) {
        return MakeCoord(static_cast<uint32_t>((cell & 63) * 256 + 128),
                         static_cast<uint32_t>((cell >> 6) * 256 + 128));
    }
    std::vector<GameEvent> Queued() const {
        std::vector<GameEvent> events;
        for (int32_t i = 0; i < OutgoingEventList.Count(); ++i) events.push_back(OutgoingEventList.At(i));
        return events;
    }
    void ExpectQueued(const std::vector<GameEvent>& expected, const std::string& what) {
        const std::vector<GameEvent> queued = Queued();
        ASSERT_EQ(queued.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Bytes(queued[i]), Bytes(expected[i])) << what << " " << i;
    }

    ScenarioMapCapture capture_;
};
