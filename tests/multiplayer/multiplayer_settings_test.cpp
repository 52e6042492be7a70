/*
 * Checks that multiplayer settings survive being read from and written to INI text, first in
 * memory and then through a file on disk, and goes on to the scenario list and the driver that
 * runs the set-up dialogs. Part of what is read lands in the MultiplayerState passed in, the rest
 * in globals such as PhoneIndex, CurrentSerialSettings, InitStringList and PhoneBookEntries. Those
 * globals outlive a test, so values it depends on must be set before it reads or writes. The file
 * tests work on the global Multiplayer and on KORVALD.INI.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "interface/multiplayer_settings.h"
#include "multiplayer/net_setup_driver.h"
#include "tests/support/file_fixture.h"
#include "tests/support/loopback_machines.h"
#include "world/game_session.h"
#include "world/scenario.h"

namespace {

// The writer works in place on a zero-terminated buffer that it can grow, so the text is copied
// into a vector and given its terminator first. The returned string ends at the first zero byte.
std::string Written(const std::string& before, const MultiplayerState& state) {
    std::vector<char> text(before.begin(), before.end());
    text.push_back(0);
    EXPECT_TRUE(WriteMultiplayerSettingsInto(text, state));
    return text.data();
}

TEST(MultiplayerSettings, ReadsTheSectionsWithTheirRules) {
    const char* text =
        "[MultiPlayer]\r\nHandle=AVeryLongHandleName\r\nColor=9\r\nSide=1\r\nPhoneIndex=2\r\n"
        "[SerialDefaults]\r\nPort=2f8\r\nIRQ=3\r\nBaud=0\r\nDialMethod=p\r\nCallWaitString=*70,\r\n"
        "[InitStrings]\r\n000=atz\r\n001=at&f1\r\n"
        "[PhoneBook]\r\n000=bob|5551234|3f8|4|9600|P|1|2|*70,\r\n001=alice||2e8|5\r\n002=a|b|c|d\r\n";
    MultiplayerState state;
    PlaybackOn = 0;
    ReadMultiplayerSettingsFrom(text, state);
    EXPECT_STREQ(state.PlayerName, "AVeryLongHa");  // 11 characters
    EXPECT_EQ(state.PreferredColor, 5);             // held to the last colour
    EXPECT_EQ(state.PlayerHouse, 1);
    EXPECT_EQ(PhoneIndex, 2);
    // Baud 0: no serial line at all.
    EXPECT_EQ(CurrentSerialSettings.port, 0);
    // The section does give Port=2f8 and IRQ=3, but a baud rate of 0 overrides both. The dial
    // method and the call waiting string are still taken from the text.
    EXPECT_EQ(CurrentSerialSettings.irq, -1);
    EXPECT_EQ(CurrentSerialSettings.baud, -1);
    // The letter is read without regard to case: p gives 1 here as P does in bob's line, while 0
    // is the value written as T.
    EXPECT_EQ(CurrentSerialSettings.dial_method, 1);
    EXPECT_STREQ(CurrentSerialSettings.call_wait_string, "*70,");
    // The section names no index for the call waiting string, so it gets the default 3, as alice's
    // short line does below.
    EXPECT_EQ(CurrentSerialSettings.call_wait_index, 3);
    EXPECT_EQ(InitStringList, (std::vector<std::string>{"ATZ", "AT&F1"}));

    // This has to be an ASSERT, because the entries are indexed right after it and a shorter list
    // would be read past its end.
    ASSERT_EQ(PhoneBookEntries.size(), 3u);
    const PhoneBookEntry& bob = PhoneBookEntries[0];
    EXPECT_STREQ(bob.name, "BOB");
    EXPECT_STREQ(bob.number, "5551234");
    // Ports are hexadecimal without a prefix, the other numbers decimal: 3f8 becomes 0x3f8, while
    // 9600 stays 9600.
    EXPECT_EQ(bob.settings.port, 0x3f8);
    EXPECT_EQ(bob.settings.irq, 4);
    EXPECT_EQ(bob.settings.baud, 9600);
    EXPECT_EQ(bob.settings.dial_method, 1);
    EXPECT_EQ(bob.settings.init_string_index, 1);
    EXPECT_EQ(bob.settings.call_wait_index, 2);
    EXPECT_STREQ(bob.settings.call_wait_string, "*70,");
    // An empty number keeps its place; missing trailing fields take their defaults.
    const PhoneBookEntry& alice = PhoneBookEntries[1];
    EXPECT_STREQ(alice.number, "");
    EXPECT_EQ(alice.settings.port, 0x2e8);
    EXPECT_EQ(alice.settings.irq, 5);
    EXPECT_EQ(alice.settings.baud, -1);
    EXPECT_EQ(alice.settings.dial_method, 0);
    EXPECT_EQ(alice.settings.call_wait_index, 3);
    // In a|b|c|d the third field is the port, and c is a valid hexadecimal digit, so it reads as
    // 12.
    EXPECT_EQ(PhoneBookEntries[2].settings.port, 0xc);
    EXPECT_EQ(PhoneBookEntries[2].settings.irq, -1);  // "d" does not read as a number

    // Missing sections give the defaults, and the one init string "ATZ".
    MultiplayerState fresh;
    // The second read replaces the globals left by the first: PhoneIndex goes from 2 to -1 and the
    // three phone book entries disappear. A missing section therefore resets its values instead of
    // keeping them.
    ReadMultiplayerSettingsFrom("", fresh);
    EXPECT_STREQ(fresh.PlayerName, "Noname");
    EXPECT_EQ(PhoneIndex, -1);
    EXPECT_EQ(CurrentSerialSettings.call_wait_index, 3);
    EXPECT_EQ(InitStringList, (std::vector<std::string>{"ATZ"}));
    EXPECT_TRUE(PhoneBookEntries.empty());
}

TEST(MultiplayerSettings, SyncBugIsReadOnlyDuringPlaybackAndNeverWritten) {
    const char* text = "[SyncBug]\r\nFrame=120\r\nType=building\r\nCoord=1A2B\r\nthis=DEADBEEF\r\n";
    MultiplayerState state;
    // SyncBug is global, so it is put back to its defaults first. The first read then has to leave
    // frame at the largest 32-bit signed value, although the text holds Frame=120.
    SyncBug = SyncBugSettings();
    PlaybackOn = 0;
    ReadMultiplayerSettingsFrom(text, state);
    EXPECT_EQ(SyncBug.frame, 2147483647);
    PlaybackOn = 1;
    ReadMultiplayerSettingsFrom(text, state);
    // Cleared before the checks, so that neither the write below nor a later test runs in
    // playback.
    PlaybackOn = 0;
    EXPECT_EQ(SyncBug.frame, 120);
    // The type is given by name and stored as a number: building becomes 7. Coord and this are
    // hexadecimal, Frame is decimal.
    EXPECT_EQ(SyncBug.type, 7);
    EXPECT_EQ(SyncBug.coord, 0x1A2Bu);
    EXPECT_EQ(SyncBug.object, 0xDEADBEEFu);

    // SyncBug now holds the values just read, and the section must still come out exactly as it
    // went in.
    const std::string after = Written(text, state);
    EXPECT_NE(after.find("[SyncBug]\r\nFrame=120\r\nType=building\r\nCoord=1A2B\r\nthis=DEADBEEF\r\n"),
              std::string::npos)
        << after;
}

TEST(MultiplayerSettings, WritingRoundTripsAndKeepsTheOtherSections) {
    // The starting text has sections that must survive (Options, Intro), an empty InitStrings to
    // be filled, a SerialDefaults with an outdated key, and no MultiPlayer or PhoneBook section at
    // all.
    const std::string before =
        "[Options]\r\nGameSpeed=3\r\n\r\n[InitStrings]\r\n\r\n[SerialDefaults]\r\nStale=1\r\n\r\n[Intro]\r\n"
        "PlayIntro=0\r\n";
    MultiplayerState state;
    CopyNetName(state.PlayerName, "Zed");
    state.PreferredColor = 4;
    state.PlayerHouse = 1;
    PhoneIndex = 0;
    // Starts from the defaults so that nothing an earlier test read into this global reaches the
    // output.
    CurrentSerialSettings = SerialSettings();
    CurrentSerialSettings.port = 0x3e8;
    CurrentSerialSettings.irq = 4;
    CurrentSerialSettings.baud = 19200;
    InitStringList.clear();  // an empty list is written as the one "ATZ"
    PhoneBookEntries.clear();
    PhoneBookEntry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", "A|B");  // a bar cannot move the fields after it
    std::snprintf(entry.number, sizeof entry.number, "%s", "12|34");
    entry.settings.baud = 2400;
    PhoneBookEntries.push_back(entry);
    // A default entry has an empty name and number. It is still written and read back, so the
    // entries after such a one would keep their positions.
    PhoneBookEntries.push_back(PhoneBookEntry());

    const std::string after = Written(before, state);
    EXPECT_NE(after.find("[Options]\r\nGameSpeed=3\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("[Intro]\r\nPlayIntro=0\r\n"), std::string::npos) << after;
    EXPECT_NE(after.find("[InitStrings]\r\n000=ATZ\r\n"), std::string::npos) << after;
    // Nine fields need exactly eight bars. The name A|B loses its bar and becomes AB, 12|34
    // becomes 1234, and the untouched fields show their defaults: port 0, IRQ -1, T, 0, 3 and an
    // empty call waiting string.
    EXPECT_NE(after.find("[PhoneBook]\r\n000=AB|1234|0|-1|2400|T|0|3|\r\n001=||0|-1|-1|T|0|3|\r\n"),
              std::string::npos)
        << after;
    // SerialDefaults is replaced as a whole, so a key the writer does not know is dropped there,
    // unlike the keys of Options and Intro.
    EXPECT_EQ(after.find("Stale"), std::string::npos) << after;
    EXPECT_NE(after.find("Port=3e8"), std::string::npos) << after;

    MultiplayerState back;
    // Reading the result back shows that both sides agree on the format, such as the hexadecimal
    // port. The phone book names return without their bars.
    ReadMultiplayerSettingsFrom(after.c_str(), back);
    EXPECT_STREQ(back.PlayerName, "Zed");
    EXPECT_EQ(back.PreferredColor, 4);
    EXPECT_EQ(back.PlayerHouse, 1);
    EXPECT_EQ(PhoneIndex, 0);
    EXPECT_EQ(CurrentSerialSettings.port, 0x3e8);
    EXPECT_EQ(CurrentSerialSettings.baud, 19200);
    ASSERT_EQ(PhoneBookEntries.size(), 2u);
    EXPECT_STREQ(PhoneBookEntries[0].name, "AB");
    EXPECT_STREQ(PhoneBookEntries[0].number, "1234");
    EXPECT_EQ(PhoneBookEntries[0].settings.baud, 2400);
}

class MultiplayerSettingsFile : public FileTest {};

TEST_F(MultiplayerSettingsFile, TheFileIsReplacedWholeThroughATemporaryFile) {
    WriteHostFile("KORVALD.INI", std::string("[Intro]\r\nPlayIntro=1\r\n"));
    // The calls without arguments use the global Multiplayer, so the name is set there and not in
    // a local state.
    CopyNetName(Multiplayer.PlayerName, "Disk");
    ASSERT_TRUE(WriteMultiplayerSettings());
    const std::vector<uint8_t> bytes = ReadHostFile("KORVALD.INI");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("[Intro]\r\nPlayIntro=1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Handle=Disk"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(HostPath("KORVALD.INI.tmp")));

    // Changing the name in memory first makes sure that the "Disk" found afterwards came from the
    // file.
    CopyNetName(Multiplayer.PlayerName, "Other");
    ReadMultiplayerSettings();
    EXPECT_STREQ(Multiplayer.PlayerName, "Disk");
}

// A file larger than any buffer is written back with every byte it held; one that holds a zero byte,
// or is read-only, is never written, and its settings before the zero byte are read all the same.
TEST_F(MultiplayerSettingsFile, EveryByteNotOursIsKeptAndAFileNotToWriteStaysAsItIs) {
    const std::string head = "[MultiPlayer]\r\nHandle=Disk\r\n";
    // The key of a line is the offset at which it starts, beginning with Line37, so no two lines
    // are alike and a lost or moved block would show. The loop stops at 1,572,864 bytes or just
    // above.
    std::string large = head + "[Notes]\r\n";
    while (large.size() < 3 * (1u << 19)) large += "Line" + std::to_string(large.size()) + "=kept\r\n";
    // The field written is the result expected from WriteMultiplayerSettings, and it also selects
    // which checks apply to the file afterwards.
    const struct {
        const char* what;
        std::string text;
        bool read_only;
        bool written;
    } cases[] = {
        {"a file of 1.5 MiB", large, false, true},
        {"a zero byte", head + std::string(1, '\0') + "[Options]\r\nGameSpeed=2\r\n", false, false},
        {"read-only", large, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = HostPath("KORVALD.INI");
        std::filesystem::remove(path);
        WriteHostFile("KORVALD.INI", c.text);
        // On POSIX systems, renaming a file over another depends on the directory's permissions,
        // not on the target's. A replacement through a temporary file would therefore succeed
        // unless the target's own mode is respected.
        if (c.read_only) std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        // Reading has to work in all three cases. In the one with a zero byte, Handle stands
        // before that byte and is still found.
        CopyNetName(Multiplayer.PlayerName, "Other");
        ReadMultiplayerSettings();
        EXPECT_STREQ(Multiplayer.PlayerName, "Disk");
        CopyNetName(Multiplayer.PlayerName, "Newer");
        EXPECT_EQ(WriteMultiplayerSettings(), c.written);
        const std::vector<uint8_t> bytes = ReadHostFile("KORVALD.INI");
        const std::string after(bytes.begin(), bytes.end());
        if (c.written) {
            // Every line of the file's own section is there, beyond the first mebibyte too.
            EXPECT_NE(after.find(c.text.substr(c.text.find("[Notes]"))), std::string::npos);
            EXPECT_GT(after.size(), c.text.size());
            EXPECT_NE(after.find("Handle=Newer"), std::string::npos);
        } else {
            // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 1.5 MiB.
            EXPECT_TRUE(after == c.text);
        }
        EXPECT_FALSE(std::filesystem::exists(HostPath("KORVALD.INI.tmp")));
        // Gives the owner full access again, so that the next case or the clean-up does not meet a
        // read-only file.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

// A missing file differs from an empty text: the empty text sets the name to "Noname", while here
// the name in memory stays.
TEST_F(MultiplayerSettingsFile, WithoutTheFileTheValuesStay) {
    CopyNetName(Multiplayer.PlayerName, "Kept");
    ReadMultiplayerSettings();
    EXPECT_STREQ(Multiplayer.PlayerName, "Kept");
    EXPECT_EQ(InitStringList, (std::vector<std::string>{"ATZ"}));
}

TEST_F(MultiplayerSettingsFile, TheScenarioListHoldsTheNumbersWhoseFileExists) {
    ReadMultiScenarioNames();
    EXPECT_TRUE(MultiScenarioNumbers.empty());
    EXPECT_TRUE(MultiScenarioNames.empty());
    // The files are created in the order 7, 1, 3, but the list must come out ascending.
    WriteHostFile("SCM07EA.INI", std::string("[Basic]\r\nName=Seven Hills\r\n"));
    WriteHostFile("SCM01EA.INI", std::string("[Basic]\r\nName=") + std::string(50, 'n') + "\r\n");
    WriteHostFile("SCM03EA.INI", std::string("[Map]\r\nX=1\r\n"));
    WriteHostFile("SCM04WA.INI", std::string("[Basic]\r\nName=West\r\n"));  // not an east map
    ReadMultiScenarioNames();
    EXPECT_EQ(MultiScenarioNumbers, (std::vector<int32_t>{1, 3, 7}));
    // The two lists run in parallel, so an index into one fits the other. A name of 50 characters
    // is cut to 39, and scenario 3, whose file has no name, gets "Nulls-Ville".
    EXPECT_EQ(MultiScenarioNames,
              (std::vector<std::string>{std::string(39, 'n'), "Nulls-Ville", "Seven Hills"}));
    ResetMultiplayerSettings();
    EXPECT_TRUE(MultiScenarioNumbers.empty());
}

// Dialogs that answer as scripted.
class ScriptedDialogs : public NetSetupDialogs {
  public:
    // The state is held by reference, so the dialogs see what the driver changes while it runs.
    // The scripts need one answer for every call, as the indexing is unchecked.
    ScriptedDialogs(std::vector<int> joins, std::vector<bool> hosts, const MultiplayerState& state)
        : joins_(std::move(joins)), hosts_(std::move(hosts)), state_(state) {}
    int JoinDialog() override {
        // Recorded on entry: the driver must have set InNetSetup and lifted stealth mode before it
        // opens the dialog.
        seen_in_setup.push_back(state_.Connection.InNetSetup && !state_.StealthMode);
        Opened();
        return joins_[calls_join_++];
    }
    bool HostDialog() override {
        Opened();
        return hosts_[calls_host_++];
    }
    // With a manager given: the global channel's retry delay and time-out as each dialog opens; each
    // dialog leaves the timing of a round trip of 0 behind, as one that measured nothing does.
    IpxManager* manager = nullptr;
    std::vector<std::pair<int32_t, int32_t>> timings;
    std::vector<bool> seen_in_setup;
    size_t calls_join_ = 0, calls_host_ = 0;

  private:
    // Reads the timing before overwriting it, so an entry shows what the driver set and not what
    // this dialog leaves behind.
    void Opened() {
        if (!manager) return;
        timings.emplace_back(manager->GlobalConnection()->RetryDelay(),
                             manager->GlobalConnection()->TimeOut());
        manager->IpxSetTiming(2, -1, 0);
    }
    std::vector<int> joins_;
    std::vector<bool> hosts_;
    const MultiplayerState& state_;
};

TEST_F(MultiplayerSettingsFile, TheSetupDriverRunsTheDialogsInTurnAndSavesAStartedGame) {
    auto manager = MakeGameIpxManager();
    NetScreen screen;
    NetworkGame game(*manager, Multiplayer, screen);
    Multiplayer.StealthMode = true;
    CopyNetName(Multiplayer.Connection.GameName, "Old");

    // Host, cancel the host dialog, host again and start: the settings are saved, the options given.
    ScriptedDialogs hosting({1, 1}, {false, true}, Multiplayer);
    // The credits must reach the global MultiplayerCredits once the host starts the game.
    Multiplayer.Credits = 4321;
    EXPECT_TRUE(NetSetupDriver(game, hosting));
    EXPECT_EQ(hosting.calls_join_, 2u);
    EXPECT_EQ(hosting.seen_in_setup, (std::vector<bool>{true, true}));
    EXPECT_TRUE(Multiplayer.StealthMode);
    EXPECT_FALSE(Multiplayer.Connection.InNetSetup);
    EXPECT_EQ(MultiplayerCredits, 4321);
    EXPECT_FALSE(ReadHostFile("KORVALD.INI").empty());

    // Each dialog opens on the set-up's timing, whatever the one before it left behind.
    LoopbackMachines machine(1);
    auto own_manager = MakeGameIpxManager(machine.Driver(0));
    ASSERT_TRUE(own_manager->IpxManagerInit());
    NetworkGame own_game(*own_manager, Multiplayer, screen);
    // A join answer of 1 leads to the host dialog, and false there leads back. The run is join,
    // host, join, host, join, and the final 0 ends it successfully, which makes five openings.
    ScriptedDialogs turns({1, 1, 0}, {false, false}, Multiplayer);
    turns.manager = own_manager.get();
    EXPECT_TRUE(NetSetupDriver(own_game, turns));
    EXPECT_EQ(turns.timings, (std::vector<std::pair<int32_t, int32_t>>(5, {30, 600})));

    // A cancelled setup saves nothing.
    std::filesystem::remove(HostPath("KORVALD.INI"));
    // The earlier runs saved the file, so it was removed first; finding it now would mean that the
    // cancelled set-up wrote it.
    ScriptedDialogs cancelled({-1}, {}, Multiplayer);
    EXPECT_FALSE(NetSetupDriver(game, cancelled));
    EXPECT_FALSE(std::filesystem::exists(HostPath("KORVALD.INI")));
    EXPECT_STREQ(Multiplayer.Connection.GameName, "");
    // Puts the global state back, so that the credits and stealth mode set here do not leak into
    // later tests.
    Multiplayer = MultiplayerState();
}

}  // namespace
