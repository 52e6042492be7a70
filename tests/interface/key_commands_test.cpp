/*
 * Feeds single key codes to ProcessKey during a battle scenario and checks what each one leaves
 * behind: the selection, the events queued for the game, the dialog request, the view position or
 * the chat line. The fixture adds a message list, a fixed clock and a known last chat line to the
 * battle set up by its base class. All of these are globals shared between tests, so they are set
 * before each test and most are put back after it. Tests that look at queued events reset the
 * queue first, so that only the key just pressed is counted.
 */
#include "flow/key_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/keyboard.h"
#include "core/timer.h"
#include "interface/game_text.h"
#include "interface/message_list.h"
#include "interface/multiplayer_state.h"
#include "objects/building.h"
#include "objects/combat_type.h"
#include "objects/mobile_object.h"
#include "tests/interface/battle_fixture.h"
#include "world/game_session.h"
#include "world/house.h"

namespace {

class KeyCommands : public TacticalOrders {
  protected:
    void SetUp() override {
        TacticalOrders::SetUp();
        TheMessageList.Reset(0, 8, 6, 21, 7);
        // The clock starts at a fixed tick, and the chat test moves it on by hand before it
        // expires messages.
        TickClock.Set(100, false);
        GameType = GameMode::Single;
        DialogRequest = 0;
        // A marker text: as long as it reads "before", no chat line has been sent.
        std::snprintf(Multiplayer.Connection.LastChatLine, sizeof Multiplayer.Connection.LastChatLine, "%s",
                      "before");
    }
    void TearDown() override {
        TheMessageList.Reset(0, 0, 0, 0, 0);
        GameType = GameMode::Single;
        DialogRequest = 0;
        // The surrender test marks the player's house as defeated; the flag is cleared here, while
        // the base class has not yet torn the battle down.
        if (PlayerHouse != nullptr) PlayerHouse->Set(HouseFlag::kDefeated, false);
        TacticalOrders::TearDown();
    }
    // ProcessKey takes the key by reference and may change it. The result is 0 when the key was
    // used up, or the code as passed when it was left for others.
    int32_t Press(int32_t key) {
        ProcessKey(key);
        return key;
    }
    // The player's vehicles come first and the infantry after them, so an index means the same
    // object throughout a test. The casts rely on both kinds being mobile units.
    std::vector<MobileUnit*> Mobiles() {
        std::vector<MobileUnit*> found;
        for (GameObject* object : Objects(ObjectKind::Unit, true))
            found.push_back(static_cast<MobileUnit*>(object));
        for (GameObject* object : Objects(ObjectKind::Infantry, true))
            found.push_back(static_cast<MobileUnit*>(object));
        return found;
    }
    // Copies the selection in list order, so comparing it with an expected vector checks the count
    // and the order as well as the members.
    std::vector<GameObject*> Selection() const {
        std::vector<GameObject*> selected;
        for (int32_t i = 0; i < SelectedList.Count(); ++i)
            selected.push_back(SelectedList[static_cast<uint32_t>(i)]);
        return selected;
    }
};

TEST_F(KeyCommands, DigitsMakeSelectAddAndLookAtTeams) {
    std::vector<MobileUnit*> mobiles = Mobiles();
    // Three objects form the team and the fourth stays outside it.
    ASSERT_GE(mobiles.size(), 4u);
    // Another of the player's objects is in team 1 already; ctrl+1 takes it out.
    mobiles[3]->spare_byte = 0;
    mobiles[0]->Select(VoiceReply::Spoken);
    mobiles[1]->Select(VoiceReply::Spoken);
    mobiles[2]->Select(VoiceReply::Spoken);
    Press(kKey1 | kKeyCtrl);
    // The byte holds the team counted from zero, so key 1 stores 0, and 255 stands for no team.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(mobiles[static_cast<size_t>(i)]->spare_byte, 0) << i;
    EXPECT_EQ(mobiles[3]->spare_byte, 255);
    // 1 selects the team; only the first answers.
    UnselectAll();
    // Selecting the outsider first shows that a plain 1 replaces the selection: the count must be
    // 3, not 4.
    mobiles[3]->Select(VoiceReply::Spoken);
    // Cleared after the selecting above, so that only replies to the key press are counted.
    Sounds.clear();
    Press(kKey1);
    EXPECT_EQ(SelectedList.Count(), 3);
    EXPECT_FALSE(mobiles[3]->IsSelected());
    EXPECT_EQ(Voices(), 1);
    // Shift+1 adds the team to what is selected.
    UnselectAll();
    mobiles[3]->Select(VoiceReply::Spoken);
    Press(kKey1 | kKeyShift);
    // The outsider plus the three of the team.
    EXPECT_EQ(SelectedList.Count(), 4);
    // Alt+1 selects it and puts the view over it.
    UnselectAll();
    // Cell numbers are row * 64 + column: row 8, column 40 is cell 552. Starting from a known
    // place lets the test see the view move.
    LookAt(static_cast<CellNumber>(8 * 64 + 40));
    const Coordinate before = Map().PendingPosition();
    Press(kKey1 | kKeyAlt);
    EXPECT_EQ(SelectedList.Count(), 3);
    EXPECT_NE(Map().PendingPosition(), before);
}

TEST_F(KeyCommands, BookmarksStoreAndReturnToTheView) {
    const int16_t start = Map().Bookmark(0);
    ASSERT_GE(start, 0) << "the scenario's start sets every bookmark";
    // F7 before any store returns to where the scenario started.
    LookAt(static_cast<CellNumber>(10 * 64 + 30));
    Press(kKeyF7);
    EXPECT_EQ(CoordToCell(Map().PendingPosition()), start);
    // Shift+F8 stores the view; F8 comes back to it after a scroll.
    LookAt(static_cast<CellNumber>(12 * 64 + 20));
    // Bookmarks follow the function keys from F7 on, so F7 + 1 is F8 and stores into bookmark 1.
    Press((kKeyF7 + 1) | kKeyShift);
    EXPECT_EQ(Map().Bookmark(1), 12 * 64 + 20);
    int32_t distance = 1024;
    // Moves the view off the stored cell first; otherwise the check after F8 would hold even if
    // the key did nothing.
    Map().ScrollMap(64, distance, true);
    Press(kKeyF7 + 1);
    EXPECT_EQ(CoordToCell(Map().PendingPosition()), 12 * 64 + 20);
    EXPECT_EQ(Map().Bookmark(0), start);
}

TEST_F(KeyCommands, StopGuardAndScatterGoToTheMobileObjectsOnly) {
    std::vector<MobileUnit*> mobiles = Mobiles();
    ASSERT_GE(mobiles.size(), 1u);
    GameObject* tower = nullptr;
    for (GameObject* building : Objects(ObjectKind::Building, true)) {
        if (building->CanOrderAttack()) tower = building;
    }
    ASSERT_NE(tower, nullptr) << "the player's guard tower";
    mobiles[0]->Select(VoiceReply::Spoken);
    tower->Select(VoiceReply::Spoken);
    // With both selected, exactly one queued event, for the unit, proves that the tower was passed
    // over.
    ASSERT_EQ(SelectedList.Count(), 2);
    const Target unit = mobiles[0]->AsTarget();
    struct Row {
        int32_t key;
        EventType type;
    };
    for (const Row& row :
         {Row{CommandKey::kStop, EventType::Idle}, Row{CommandKey::kScatter, EventType::Scatter},
          Row{CommandKey::kGuard, EventType::MegaMission}}) {
        OutgoingEventList.Reset();
        Press(row.key);
        GameEvent expected;
        // Guard is queued as a mega mission, while stop and scatter are plain events that carry
        // just the unit, so the expected event is built in two ways.
        if (row.type == EventType::MegaMission) {
            MakeMegaMissionEvent(expected, unit, 9, 0, 0);
        } else {
            MakeTargetEvent(expected, row.type, unit);
        }
        ExpectQueued({expected}, EventTypeNames[static_cast<int>(row.type)]);
    }
}

TEST_F(KeyCommands, AOffersAnAllianceToTheSideOfTheSelectionInMultiplayerOnly) {
    const std::vector<GameObject*> enemies = Objects(ObjectKind::Unit, false);
    ASSERT_FALSE(enemies.empty());
    GameObject* enemy = enemies[0];
    // The enemy is marked as discovered by the player before the test selects it.
    enemy->MarkDiscoveredBy(LocalPlayerHouse());
    ASSERT_TRUE(enemy->Select(VoiceReply::Spoken));
    for (const GameMode type : {GameMode::Single, GameMode::Ipx}) {
        GameType = type;
        OutgoingEventList.Reset();
        Press(CommandKey::kAlly);
        if (type == GameMode::Single) {
            EXPECT_EQ(OutgoingEventList.Count(), 0);
        } else {
            GameEvent expected;
            ExpectQueued({MakeValueEvent(expected, EventType::Ally, IndexOf(enemy->Owner()))}, "ally");
        }
    }
    // Not for the player's own side.
    UnselectAll();
    // The game type is still Ipx from the last turn of the loop, so an empty queue here is due to
    // the owner and not to the game type.
    Objects(ObjectKind::Unit, true)[0]->Select(VoiceReply::Spoken);
    OutgoingEventList.Reset();
    Press(CommandKey::kAlly);
    EXPECT_EQ(OutgoingEventList.Count(), 0);
}

TEST_F(KeyCommands, NextAndPreviousWrapAndHomeFindsTheBase) {
    // Asked with no object to start from, the map gives the two ends of its cycle.
    GameObject* first = Map().NextObject(nullptr);
    GameObject* last = Map().PrevObject(nullptr);
    ASSERT_NE(first, nullptr);
    Press(CommandKey::kNextUnit);
    EXPECT_EQ(Selection(), std::vector<GameObject*>{first});
    Press(CommandKey::kNextUnit | kKeyShift);
    EXPECT_EQ(Selection(), std::vector<GameObject*>{last}) << "back from the first is the last";
    Press(CommandKey::kNextUnit);
    EXPECT_EQ(Selection(), std::vector<GameObject*>{first}) << "on from the last is the first";
    // Home on a selection looks at it; on none it selects the construction yard.
    LookAt(static_cast<CellNumber>(8 * 64 + 40));
    Press(kKeyHome);
    EXPECT_EQ(Selection(), std::vector<GameObject*>{first});
    EXPECT_NE(CoordToCell(Map().PendingPosition()), 8 * 64 + 40);
    UnselectAll();
    Press(kKeyHome);
    ASSERT_EQ(SelectedList.Count(), 1);
    EXPECT_EQ(SelectedList[0]->Kind(), ObjectKind::Building);
    EXPECT_EQ(static_cast<Building*>(SelectedList[0])->CombatTypeOf()->id, 6);
}

TEST_F(KeyCommands, SurrenderAndOptionsAreRequestsAndDefeatSilencesTheSurrender) {
    EXPECT_EQ(Press(CommandKey::kSurrender), 0);
    EXPECT_EQ(DialogRequest, 2);
    DialogRequest = 0;
    PlayerHouse->Set(HouseFlag::kDefeated, true);
    EXPECT_EQ(Press(CommandKey::kSurrender), CommandKey::kSurrender);
    EXPECT_EQ(DialogRequest, 0);
    OutgoingEventList.Reset();
    // The house is still defeated here, yet Esc works: it queues an event instead of setting the
    // dialog request.
    EXPECT_EQ(Press(kKeyEscape), 0);
    ASSERT_EQ(OutgoingEventList.Count(), 1);
    EXPECT_EQ(OutgoingEventList.At(0).Type(), EventType::Options);
    // With a modifier Esc is no request.
    EXPECT_EQ(Press(kKeySpace | kKeyShift), kKeySpace | kKeyShift);
    EXPECT_EQ(OutgoingEventList.Count(), 1);
}

TEST_F(KeyCommands, TheChatLineOpensByGameTypeAndSendsOnEnter) {
    const int32_t players = MaxPlayers();
    // The key of the last player: with 4 players it would be F1 + 3, which is F4.
    const int32_t last = kKeyF1 + players - 1;
    struct Row {
        GameMode type;
        int32_t key;
        bool opens;
        int32_t prefix;
    };
    // A null modem game opens the line on F1 and on the last player's key but not one beyond it,
    // while Ipx opens on the last key and not on F1. The prefix is a text number, unused in rows
    // that do not open.
    const Row rows[] = {
        {GameMode::Single, kKeyF1, false, 0},      {GameMode::NullModem, kKeyF1, true, 295},
        {GameMode::NullModem, last, true, 295},    {GameMode::Modem, kKeyF1 + 1, false, 0},
        {GameMode::Ipx, last, true, 294},          {GameMode::Ipx, kKeyF1, false, 0},
        {GameMode::NullModem, last + 1, false, 0},
    };
    for (const Row& row : rows) {
        GameType = row.type;
        int32_t key = row.key;
        ProcessKey(key);
        EXPECT_EQ(key, row.opens ? 0 : row.key) << row.key;
        EXPECT_EQ(TheMessageList.IsEditing(), row.opens) << static_cast<int>(row.type) << " " << row.key;
        if (row.opens) {
            EXPECT_STREQ(TheMessageList.Line(0)->Text(), GameText(row.prefix));
            // Esc closes the line without sending.
            EXPECT_EQ(Press(kKeyEscape), 0);
            // The line is checked as gone only after the clock has moved on and Expire has run,
            // which also leaves no open line for the next row.
            TickClock.Set(TickClock.Time() + 2, false);
            TheMessageList.Expire();
            EXPECT_FALSE(TheMessageList.IsEditing());
            EXPECT_STREQ(Multiplayer.Connection.LastChatLine, "before");
        }
    }
    // The open line takes the keys that would be commands; Enter sends and keeps the line.
    GameType = GameMode::NullModem;
    Press(kKeyF1);
    EXPECT_EQ(Press(kKeyEnter), 0);
    EXPECT_STREQ(Multiplayer.Connection.LastChatLine, "before") << "an empty line leaves the last one";
    TickClock.Set(TickClock.Time() + 2, false);
    TheMessageList.Expire();
    Press(kKeyF1);
    DialogRequest = 0;
    // The surrender command also returns 0, so the result alone does not tell typing from a
    // command; the dialog request and the edited text below do.
    EXPECT_EQ(Press(CommandKey::kSurrender), 0);
    EXPECT_EQ(Press(kKeyA), 0);
    EXPECT_EQ(DialogRequest, 0) << "R was typed, not a command";
    EXPECT_STREQ(TheMessageList.EditText(), "ra");
    EXPECT_EQ(Press(kKeyEnter), 0);
    EXPECT_STREQ(Multiplayer.Connection.LastChatLine, "ra");
}

}  // namespace
