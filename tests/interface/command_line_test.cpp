#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/search_path.h"
#include "core/special_options.h"
#include "core/video_mode.h"
#include "core/video_state.h"
#include "interface/command_line.h"
#include "interface/multiplayer_state.h"
#include "media/sound_system.h"
#include "objects/building_type.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario.h"

namespace {

// Runs the parser over the arguments after a program name; the globals it sets start from known values.
bool Parse(std::vector<std::string> arguments) {
    IpxSocketNumber = 0;
    Multiplayer.BridgeOn = false;
    Multiplayer.StealthMode = false;
    Multiplayer.OwnGameMessagesOnly = true;
    AttractOn = 0;
    CompatibilityMode = false;
    NoDigitalSoundFlag = 0;
    BonusMissionMode = false;
    ClearSearchPath();
    std::vector<char*> argv;
    static char name[] = "GAME.122";
    argv.push_back(name);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ResetKeepsOnlyTheTopFourOptionBits) {
    SpecialOptions = 0xFFFFFFFF;
    ScenarioNumber = 9;
    ScenarioSide = 3;
    PlayerFaction = HouseId::kBadGuy;
    RevealWholeMap = true;
    EXPECT_TRUE(Parse({}));
    EXPECT_EQ(SpecialOptions, 0xF0380021u);
    EXPECT_EQ(ScenarioNumber, 1u);
    EXPECT_EQ(ScenarioSide, 0);
    EXPECT_EQ(PlayerFaction, HouseId::kGoodGuy);
    EXPECT_FALSE(RevealWholeMap);
}

TEST(CommandLine, SocketTakesZeroToSixteenThousandThreeHundredEightyThree) {
    const struct {
        const char* argument;
        uint16_t socket;
    } cases[] = {
        {"-SOCKET100", 0x4064}, {"-socket0", 0x4000}, {"-SOCKET16383", 0x7FFF},
        {"-SOCKET16384", 0},    {"-SOCKET65636", 0},  {"-SOCKET-1", 0},
        {"-SOCKET", 0},         {"-SOCKETx", 0},      {"-SOCKET99999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Parse({c.argument}));
        EXPECT_EQ(IpxSocketNumber, c.socket) << c.argument;
    }
}

TEST(CommandLine, DestinationNetworkNeedsFourNumbers) {
    EXPECT_TRUE(Parse({"-DESTNET1.2.3"}));
    EXPECT_FALSE(Multiplayer.BridgeOn);
    EXPECT_TRUE(Parse({"-destnet1a.2.ff.104.7"}));
    EXPECT_TRUE(Multiplayer.BridgeOn);
    const uint8_t network[4] = {0x1A, 0x02, 0xFF, 0x04};
    EXPECT_EQ(std::memcmp(Multiplayer.BridgeAddress.network, network, 4), 0);
    EXPECT_TRUE(Multiplayer.BridgeAddress.IsBroadcast() == false);
    for (uint8_t byte : Multiplayer.BridgeAddress.node) EXPECT_EQ(byte, 0xFF);
}

TEST(CommandLine, SwitchesAreFoundAnywhereAndValuesAtFixedOffsets) {
    EXPECT_TRUE(Parse({"/x-STEALTH"}));
    EXPECT_TRUE(Multiplayer.StealthMode);
    EXPECT_TRUE(Parse({"-messages"}));
    EXPECT_FALSE(Multiplayer.OwnGameMessagesOnly);
    EXPECT_TRUE(Parse({"--ATTRACT"}));
    EXPECT_EQ(AttractOn, 1);
    EXPECT_TRUE(Parse({"-o"}));
    EXPECT_TRUE(CompatibilityMode);
    EXPECT_TRUE(Parse({"-0"}));
    EXPECT_TRUE(CompatibilityMode);
    EXPECT_TRUE(Parse({"-oo"}));
    EXPECT_FALSE(CompatibilityMode);

    // -CD comes before -STEALTH: the rest of the argument is its path, in the case it was typed.
    EXPECT_TRUE(Parse({"-CD-Stealth"}));
    EXPECT_FALSE(Multiplayer.StealthMode);
    ASSERT_NE(SearchPathHead(), nullptr);
    EXPECT_STREQ(SearchPathHead()->prefix, "-Stealth\\");
    EXPECT_TRUE(Parse({"-cdData;Other"}));
    ASSERT_NE(SearchPathHead(), nullptr);
    EXPECT_STREQ(SearchPathHead()->prefix, "Data\\");
    ASSERT_NE(SearchPathHead()->next, nullptr);
    EXPECT_STREQ(SearchPathHead()->next->prefix, "Other\\");
}

TEST(CommandLine, NoSoundSwitchTakesOnlyQ) {
    EXPECT_TRUE(Parse({"-X"}));
    EXPECT_EQ(NoDigitalSoundFlag, 0);
    EXPECT_TRUE(Parse({"-xqq"}));
    EXPECT_EQ(NoDigitalSoundFlag, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Parse({"-XQZ", "-STEALTH"}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid option switch.\n");
    EXPECT_FALSE(Multiplayer.StealthMode);
}

TEST(CommandLine, VideoSwitchSetsTheGraphicsModeNowAndTheModeRestoredAtExit) {
    const int32_t mode = CurrentVideoMode;
    const int32_t restored = GetRestoreVideoMode();
    EXPECT_TRUE(Parse({"-V3"}));
    EXPECT_EQ(CurrentVideoMode, kVideoMode13);
    EXPECT_EQ(GetRestoreVideoMode(), 3);
    // The next test in this process starts in the mode this one found. The mode restored at exit goes
    // back only when a set before this test had found it: when the parse made the process's first set,
    // that set found the start mode, as any first set would, and a restore mode put back to none would
    // send every later return to the start mode to no mode at all.
    VideoModeSet(mode);
    if (restored != -1) SetRestoreVideoMode(restored);
}

TEST(CommandLine, HelpEndsTheProgramAndShowsTheParameters) {
    for (const char* help : {"/?", "-?", "-h", "/H"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Parse({help, "-STEALTH"})) << help;
        const std::string text = testing::internal::GetCapturedStdout();
        EXPECT_NE(text.find("Parameters:\r\n"), std::string::npos);
        EXPECT_NE(text.find("  -SOCKET   = Network Socket ID (0 - 16383)\n  -STEALTH"), std::string::npos);
        EXPECT_NE(text.find("(\"Boss mode\")\r\n"), std::string::npos);
        EXPECT_NE(text.find("  -o        = Enable compatability with version 1.07.\r\n"), std::string::npos);
        EXPECT_FALSE(Multiplayer.StealthMode);
    }
    EXPECT_TRUE(Parse({"-help"}));
}

TEST(CommandLine, HiddenSwitchesAreKnownByTheirDigestAlone) {
    EXPECT_TRUE(Parse({"-korvaldbonus"}));
    EXPECT_TRUE(SpecialOptionOn(kSpecialBonusMissions));
    EXPECT_TRUE(BonusMissionMode);
    EXPECT_TRUE(Parse({"-KORVALDRULESA"}));
    EXPECT_EQ(SpecialOptions & 0x7, 0x3u);
    EXPECT_TRUE(Parse({"-KORVALDRULESA", "-KORVALDRULESB"}));
    EXPECT_EQ(SpecialOptions & 0x7, 0x4u);
    EXPECT_TRUE(Parse({"-KorvaldIntro"}));
    EXPECT_TRUE(SpecialOptionOn(kSpecialIntroRequest));
    // The reference build does not know the older builds' bonus digest, and a longer text is another.
    EXPECT_TRUE(Parse({"-KORVALDMISSIONS", "-KORVALDBONUSX"}));
    EXPECT_FALSE(BonusMissionMode);
}

TEST(CommandLine, DigestIgnoresCaseAndCountsOnly124Characters) {
    EXPECT_EQ(HashArgument(nullptr), 0u);
    EXPECT_EQ(HashArgument(""), 0u);
    EXPECT_EQ(HashArgument("-korvaldbonus"), HashArgument("-KORVALDBONUS"));
    EXPECT_EQ(HashArgument("-KORVALDBONUS"), 0x4E47FD99u);
    const std::string base(124, 'A');
    EXPECT_EQ(HashArgument((base + "B").c_str()), HashArgument((base + "C").c_str()));
    EXPECT_NE(HashArgument(std::string(123, 'A').c_str()), HashArgument(base.c_str()));
}

}  // namespace
