/*
 * Checks what a combat object paints over itself and which mouse action it offers for the object
 * or cell it is asked about. The fixture aims the global draw surface at its own page and swaps
 * the shape service for a recorder, so bars and brackets are read back as pixels while shapes
 * arrive as text in `calls`. A drawing test makes its objects, draws at a fixed window position
 * and compares; the mouse test needs only simulated keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/draw_primitives.h"
#include "core/keyboard.h"
#include "core/special_options.h"
#include "core/surface.h"
#include "core/text_window.h"
#include "objects/combat_overlay.h"
#include "tests/objects/combat_fixture.h"
#include "tests/support/front_end_entry.h"
#include "world/game_state.h"

namespace {

class CombatDrawTest : public CombatTest {
  protected:
    void SetUp() override {
        CombatTest::SetUp();
        saved_surface_ = CurrentDrawSurface;
        saved_window_ = TextWindows[2];
        CurrentDrawSurface = &page_;
        // Colour 1 is the background: a pixel still reading 1 was not painted, unlike the 0 that
        // shading writes.
        ViewClear(page_, 1);
        // Window 2 starts 16 pixels right and 8 down: overlay positions are relative to it.
        TextWindows[2] = TextWindow{2, 8, 30, 150, 0, 0, 0, 0};
        // `calls` is a static member, so this lambda reaches it without a capture. The words
        // "fade" and "ghost" appear only for tables that are not null.
        SetFrontEndEntry(&FrontEndServices::draw_shape, [](const uint8_t*, int32_t frame, int32_t x,
                                                           int32_t y, int32_t window, uint32_t flags,
                                                           const uint8_t* fade, const uint8_t* ghost) {
            calls.push_back("frame " + std::to_string(frame) + " at " + std::to_string(x) + "," +
                            std::to_string(y) + " window " + std::to_string(window) + " flags " +
                            std::to_string(flags) + (fade != nullptr ? " fade" : "") +
                            (ghost != nullptr ? " ghost" : ""));
        });
        static const uint8_t table[256] = {};
        SetFrontEndEntry(&FrontEndServices::fade_table, [](const char*) { return table; });
    }
    // The page dies with the fixture, so the global surface pointer has to leave it before then.
    void TearDown() override {
        CurrentDrawSurface = saved_surface_;
        TextWindows[2] = saved_window_;
        InstallFrontEndServices(NullFrontEndServices());
        CombatTest::TearDown();
    }
    // Takes window coordinates, as Draw does, and adds the origin of window 2: At(88, 88) reads
    // page pixel (104, 96).
    uint8_t At(int32_t x, int32_t y) const { return ViewReadPixel(page_, x + 16, y + 8); }

    PixelBuffer page_{320, 200};
    PixelView* saved_surface_ = nullptr;
    TextWindow saved_window_{};
    FakeCombatType apc_{ObjectKind::Unit, 9, 3, kNoWeapon, CombatTypeFlag::kTransporter};
    FakeCombatType tank_{ObjectKind::Unit, 2, 9};
    FakeCombatType trooper_{ObjectKind::Infantry, 1, 2};
};

// The type is 24 by 24 pixels, so around (100, 100) its box begins at 100 - 12 = 88. The last
// check finds background at (88, 92), where a bracket under the bar would start.
TEST_F(CombatDrawTest, NothingUnlessSelectedOrTheShowAllOption) {
    Combatant* tank = Make(tank_, HouseId::kGoodGuy, 10, 10);
    tank->Draw(100, 100, 2);
    EXPECT_EQ(At(88, 88), 1);
    SpecialOptions = kSpecialShowAllStatus;  // every object shows its bar, but brackets only when selected
    tank->Draw(100, 100, 2);
    EXPECT_EQ(At(88, 88), kHealthFrameColour);
    EXPECT_EQ(At(89, 89), kHealthGoodColour);
    EXPECT_EQ(At(88, 92), 1);
}

TEST_F(CombatDrawTest, HealthBarBracketsAndPipsOfASelectedTransporter) {
    apc_.max_pips = 5;
    Combatant* apc = Make(apc_, HouseId::kGoodGuy, 10, 10);
    Combatant* rider = Make(trooper_, HouseId::kGoodGuy);
    Combatant* civilian = Make(trooper_, HouseId::kGoodGuy);
    civilian->pip = kPipCivilian;
    // The passenger list is linked by hand, so first, next and count have to agree. Its order is
    // the order of the pips, and three empty places make up the five of max_pips.
    apc->cargo.first = rider;
    rider->next = civilian;
    apc->cargo.count = 2;
    // 78 × 256 / 200 is 99.84, cut to 99. The 22 is the 24 pixel bar without its two frame
    // columns.
    apc->strength = 78;  // ratio 99: fair, (22 × 99 + 128) >> 8 = 9 pixels
    ASSERT_TRUE(apc->Select(VoiceReply::Silent));
    calls.clear();
    apc->Draw(100, 100, 2);

    // Bar: frame from (88, 88) to (111, 91), fill from (89, 89) to (97, 90) in colour 5.
    EXPECT_EQ(At(88, 88), kHealthFrameColour);
    EXPECT_EQ(At(111, 91), kHealthFrameColour);
    EXPECT_EQ(At(97, 90), kHealthFairColour);
    EXPECT_EQ(At(98, 90), 0);  // the shade table maps everything to 0
    // Brackets start below the bar: top 92, bottom 112, left 88, right 112, arms 4.
    EXPECT_EQ(At(88, 92), kBracketColour);
    // An arm of 4 reaches four pixels past its corner, so 88 + 4 = 92 is painted and 93 is not.
    // The right arm likewise ends at 92 + 4 = 96.
    EXPECT_EQ(At(92, 92), kBracketColour);
    EXPECT_EQ(At(93, 92), 1);
    EXPECT_EQ(At(112, 96), kBracketColour);
    EXPECT_EQ(At(108, 112), kBracketColour);
    // Pips at (left + 5, bottom - 3), 3 apart: the passengers, then the empty places.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "frame 1 at 93,109 window 2 flags 0", "frame 6 at 96,109 window 2 flags 0",
                         "frame 0 at 99,109 window 2 flags 0", "frame 0 at 102,109 window 2 flags 0",
                         "frame 0 at 105,109 window 2 flags 0"}));
}

TEST_F(CombatDrawTest, EnemiesShowBracketsOnlyAndInfantryDrawHigher) {
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 10, 10);
    enemy->discovery |= DiscoveryFlag::kByPlayer;
    ASSERT_TRUE(enemy->Select(VoiceReply::Silent));
    calls.clear();
    enemy->Draw(100, 100, 2);
    EXPECT_EQ(At(89, 89), 1);               // no health bar for an enemy
    EXPECT_EQ(At(88, 88), kBracketColour);  // so the brackets start at the top
    EXPECT_TRUE(calls.empty());             // and no pips

    Combatant* trooper = Make(trooper_, HouseId::kGoodGuy, 12, 12);
    // Both objects are drawn at the same place, so the enemy's brackets must be wiped before the
    // trooper's pixels are read.
    ViewClear(page_, 1);
    ASSERT_TRUE(trooper->Select(VoiceReply::Silent));
    trooper->Draw(100, 100, 2);
    EXPECT_EQ(At(88, 82), kHealthFrameColour);  // 6 pixels higher
}

// DrawPips is called directly, so the tank needs no selection and the point given is that of the
// first pip. The primary marker comes last, at (50 - 2, 60 - 3).
TEST_F(CombatDrawTest, PipsCountAndPrimaryMarker) {
    tank_.max_pips = 3;
    Combatant* tank = Make(tank_, HouseId::kGoodGuy, 10, 10);
    tank->SetCombatFlag(CombatFlag::kPrimary, true);
    tank->DrawPips(50, 60, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "frame 0 at 50,60 window 2 flags 0", "frame 0 at 53,60 window 2 flags 0",
                         "frame 0 at 56,60 window 2 flags 0", "frame 2 at 48,57 window 2 flags 0"}));
}

TEST_F(CombatDrawTest, CloakedDrawingPassesByLevel) {
    // CloakLevel stops at 3 for the player's own object, so an enemy's is needed to reach levels 4
    // and 5.
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 10, 10);
    struct Case {
        CloakState state;
        uint16_t stage;
        std::vector<std::string> passes;
    };
    // Stages 5, 12, 25 and 30 stand for levels 1 to 4, whose upper limits are 10, 19, 29 and 38.
    // The order of the passes counts too, as the lists are compared entry by entry.
    const std::vector<Case> cases = {
        {CloakState::Visible, 0, {"frame 3 at 5,6 window 2 flags 4400 fade ghost"}},
        {CloakState::Cloaking,
         5,
         {"frame 3 at 5,6 window 2 flags 4400 fade ghost", "frame 3 at 5,6 window 2 flags 560"}},
        {CloakState::Cloaking,
         12,
         {"frame 3 at 5,6 window 2 flags 4400 fade ghost", "frame 3 at 5,6 window 2 flags 816 fade ghost",
          "frame 3 at 5,6 window 2 flags 560"}},
        {CloakState::Cloaking,
         25,
         {"frame 3 at 5,6 window 2 flags 816 ghost", "frame 3 at 5,6 window 2 flags 560"}},
        {CloakState::Cloaking, 30, {"frame 3 at 5,6 window 2 flags 560"}},
        {CloakState::Cloaked, 0, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        enemy->cloak = c.state;
        enemy->cloak_stage.stage = c.stage;
        DrawCloaked(*enemy, nullptr, 3, 5, 6, 2);
        EXPECT_EQ(calls, c.passes) << int(c.state) << " " << c.stage;
    }
}

// A key stays down until it is released, so the order of the HoldKey lines matters: a check sees
// the keys left held by the lines above it.
TEST_F(CombatDrawTest, MouseActionsOnObjectsAndCells) {
    Combatant* mine = Make(tank_, HouseId::kGoodGuy, 10, 10);
    Combatant* other = Make(tank_, HouseId::kGoodGuy, 11, 10);
    Combatant* enemy = Make(tank_, HouseId::kBadGuy, 12, 10);
    ASSERT_TRUE(mine->Select(VoiceReply::Silent));
    EXPECT_EQ(mine->ActionOnObject(nullptr), MouseAction::kNone);
    EXPECT_EQ(mine->ActionOnObject(mine), MouseAction::kSelf);
    EXPECT_EQ(mine->ActionOnObject(enemy), MouseAction::kAttack);
    EXPECT_EQ(mine->ActionOnObject(other), MouseAction::kSelect);
    HoldKey(kKeyLeftShift, true);
    EXPECT_EQ(mine->ActionOnObject(other), MouseAction::kToggleSelect);
    HoldKey(kKeyLeftShift, false);
    HoldKey(kKeyRightAlt, true);
    EXPECT_EQ(mine->ActionOnObject(enemy), MouseAction::kMove);
    HoldKey(kKeyLeftCtrl, true);
    EXPECT_EQ(mine->ActionOnObject(enemy), MouseAction::kAreaGuard);
    HoldKey(kKeyRightAlt, false);
    EXPECT_EQ(mine->ActionOnObject(other), MouseAction::kAttack);  // Ctrl forces fire on a friend

    // An enemy's object offers the player nothing but selection.
    HoldKey(kKeyLeftCtrl, false);
    enemy->discovery |= DiscoveryFlag::kByPlayer;
    EXPECT_EQ(enemy->ActionOnObject(other), MouseAction::kSelect);
    EXPECT_EQ(enemy->ActionOnObject(mine), MouseAction::kNone);  // already selected

    // Cells: Ctrl fires at the ground; otherwise a move, or no move where the object cannot go.
    const CellNumber open = 20 * 64 + 20;
    EXPECT_EQ(mine->ActionOnCell(open), MouseAction::kMove);
    HoldKey(kKeyRightCtrl, true);
    EXPECT_EQ(mine->ActionOnCell(open), MouseAction::kAttack);
    HoldKey(kKeyRightCtrl, false);
    // No key is down here, and the same cell gave a move for the player's own tank.
    EXPECT_EQ(enemy->ActionOnCell(open), MouseAction::kNone);
}

}  // namespace
