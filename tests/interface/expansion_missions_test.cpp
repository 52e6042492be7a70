/*
 * Drives the expansion mission dialog from keys queued before it opens, against small scenario
 * files each test finds in its folder. The dialog runs until a key ends it, so every key list must
 * finish with one that does. Its answer comes back twice: as the return value, and in the globals
 * ScenarioNumber and ScenarioSide, which the fixture presets and puts back. The row list and the
 * marker file check are also tested on their own.
 */
#include "interface/expansion_missions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/keyboard.h"
#include "tests/interface/interface_fixture.h"
#include "tests/support/tick_clock.h"
#include "world/scenario.h"

namespace {

class ExpansionMissionsTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The first faction's missions 19 to 22 and 99, the second faction's 20: 19 and 99 lie
        // outside the expansion numbers, 21 has no name and 22 has it past the first 1,000 bytes.
        WriteHostFile("SCG19EA.INI", "[Basic]\nName=Too Early\n");
        WriteHostFile("SCG20EA.INI", "[Basic]\nName=The Valley\n");
        WriteHostFile("SCG21EA.INI", "[Basic]\nPlayer=GoodGuy\n");
        // The comment line takes 1,003 bytes with its line end (2 + 1,000 + 1), so [Basic] starts
        // beyond the first 1,000.
        WriteHostFile("SCG22EA.INI", "; " + std::string(1000, '-') + "\n[Basic]\nName=Far Down\n");
        WriteHostFile("SCG99EA.INI", "[Basic]\nName=Too Late\n");
        WriteHostFile("SCB20EA.INI", "[Basic]\nName=The Ridge\n");
        // No row gives 5 or 2, so a test can tell values the dialog set from values it left alone.
        ScenarioNumber = 5;
        ScenarioSide = 2;
    }
    void TearDown() override {
        ScenarioNumber = 1;
        ScenarioSide = 0;
        InterfaceTest::TearDown();
    }
    static void Keys(const std::vector<uint16_t>& keys) {
        for (uint16_t key : keys) Key(key);
    }
    VirtualTicks ticks_;
};

TEST_F(ExpansionMissionsTest, TheListShowsBothFactionsMissionsUnderTheirNames) {
    Keys({kKeyEnter});
    EXPECT_EQ(ExpansionMissionDialog(), 1) << "Enter takes the current row without the mouse";
    EXPECT_EQ(ScenarioNumber, 20u);
    EXPECT_EQ(ScenarioSide, 0);
    ExpectGolden(Capture(0, 0, 320, 200), "expansion_missions");
}

TEST_F(ExpansionMissionsTest, TheChoiceAndTheCancelSetTheScenario) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        int32_t result;
        uint32_t number;
        int8_t side;
    };
    // The rows stand as 20, 21, 22 of the first faction, then 20 of the second. Three steps down
    // from the first row reach the last: Enter there gives side 1, Escape the same number but side
    // 0.
    const Case cases[] = {
        {"the second faction's mission, three rows down",
         {kKeyKeypadDown, kKeyKeypadDown, kKeyKeypadDown, kKeyEnter},
         1,
         20,
         1},
        {"a mission without a name", {kKeyKeypadDown, kKeyEnter}, 1, 21, 0},
        {"a name past the first 1,000 bytes is not read",
         {kKeyKeypadDown, kKeyKeypadDown, kKeyEnter},
         1,
         22,
         0},
        {"cancel keeps the current row's number, with the first faction",
         {kKeyKeypadDown, kKeyKeypadDown, kKeyKeypadDown, kKeyEscape},
         0,
         20,
         0},
    };
    for (const Case& c : cases) {
        ScenarioNumber = 5;
        ScenarioSide = 2;
        // A key left over from one case would otherwise steer the next dialog.
        KeyQueueClear();
        Keys(c.keys);
        EXPECT_EQ(ExpansionMissionDialog(), c.result) << c.what;
        EXPECT_EQ(ScenarioNumber, c.number) << c.what;
        EXPECT_EQ(ScenarioSide, c.side) << c.what;
    }
}

TEST_F(ExpansionMissionsTest, RowsHoldTheirNumberAndText) {
    MissionListBox list(202, 52, 39, 216, 122, 0x16, nullptr, nullptr);
    EXPECT_EQ(list.AddMission(20, "KEL: ", "x"), 0);
    EXPECT_EQ(list.AddMission(98, "ZUR: ", "The Ridge"), 1);
    EXPECT_EQ(list.RowNumber(1), 98);
    // The text starts four bytes into the row.
    EXPECT_STREQ(list.RowText(1) + 4, "ZUR: The Ridge");
    // Only rows 0 and 1 exist, and a row past the end answers -1.
    EXPECT_EQ(list.RowNumber(2), -1);
}

TEST_F(ExpansionMissionsTest, AnEmptyListIgnoresEnterAndLeavesTheScenarioAsItWas) {
    for (const char* name :
         {"SCG19EA.INI", "SCG20EA.INI", "SCG21EA.INI", "SCG22EA.INI", "SCG99EA.INI", "SCB20EA.INI"}) {
        std::remove(HostPath(name).c_str());
    }
    // Enter cannot end an empty list, so the Escape must come last.
    Keys({kKeyEnter, kKeyEnter, kKeyEscape});
    EXPECT_EQ(ExpansionMissionDialog(), 0);
    EXPECT_EQ(ScenarioNumber, 5u);
    EXPECT_EQ(ScenarioSide, 2);
    EXPECT_EQ(KeyPeek(), 0) << "both Enters were taken, and ignored";
}

TEST_F(ExpansionMissionsTest, TheMarkerFileTellsWhetherTheMissionsArePresent) {
    EXPECT_FALSE(IsExpansionPresent());
    // An empty file is enough: its presence counts, not its content.
    WriteHostFile("EXPAND.DAT", "");
    EXPECT_TRUE(IsExpansionPresent());
}

}  // namespace
