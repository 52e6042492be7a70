/*
 * Checks the mission score arithmetic, the ranking and file form of the hall of fame, the typing
 * of a name into it, and the text of the playing time. The formula and table tests work on plain
 * values; those that load, save or type run on a fixture with a virtual clock and the score font.
 * File contents are compared with bytes built by hand in Record and Records, so the writer and the
 * parser are held to the layout itself and not merely to each other.
 */
#include "interface/mission_score.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/timer.h"
#include "interface/hall_of_fame.h"
#include "interface/screen_animation.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"
#include "tests/interface/interface_fixture.h"

namespace {

TEST(MissionScoreFormulas, LeadershipEconomyTotalAndMinutes) {
    // The last case traced: no own objects count as 1, so with one loss the ratio is 1 * 256 / 2 =
    // 128, giving 50. The money is 999 * 256 / 2000 = 127 rounded down, and (12700 + 128) >> 8 is
    // 50 again. Without the extra credits it would come to 100.
    struct Case {
        ScoreInputs in;
        MissionScores out;
    };
    // own objects, units lost, buildings lost, money, extra credits, starting credits, build level, time
    const Case cases[] = {
        // No losses: leadership 100; money kept whole: economy 100; total 100 times the level factor.
        {{10, 0, 0, 5000, 0, 5000, 0, 0}, {100, 100, 100, 1}},
        {{10, 0, 0, 5000, 0, 5000, 2, 3599}, {100, 100, 300, 1}},
        // Half the forces lost: r = 128, (12800 + 128) >> 8 = 50.
        {{10, 6, 4, 5000, 0, 5000, 0, 3600}, {50, 100, 80, 2}},
        // No money left of 256 or more: the ratio is raised to 1, still 0 %.
        {{10, 0, 0, 0, 0, 300, 0, 0}, {100, 0, 86, 1}},
        // More money than at the start is capped at 100 %.
        {{1, 0, 0, 9000, 0, 100, 0, 0}, {100, 100, 100, 1}},
        // Extra credits count with the starting credits; no own objects counts as one.
        {{0, 1, 0, 999, 1000, 1000, 1, 7200 * 10}, {50, 50, 146, 21}},
    };
    for (const Case& c : cases) {
        const MissionScores s = ComputeMissionScores(c.in);
        EXPECT_EQ(s.leadership, c.out.leadership) << c.in.own_objects << " " << c.in.units_lost_first;
        EXPECT_EQ(s.economy, c.out.economy) << c.in.money;
        EXPECT_EQ(s.total, c.out.total) << c.in.money;
        // Minutes are counted from one, 3600 time units each: 3599 is still minute 1, 3600 is
        // minute 2, and 72000 gives 20 + 1 = 21.
        EXPECT_EQ(s.minutes, c.out.minutes) << c.in.elapsed_time;
    }
}

TEST(HallOfFameTable, ANewScoreGoesAfterEqualOnesAndTheLastFallsOff) {
    // Each entry gets a mission and a name made from its first position, so a test can tell which
    // one has moved. The list must not be longer than the table; places beyond it keep their
    // default values.
    const auto table_of = [](std::vector<int32_t> scores) {
        HallOfFame table;
        for (size_t i = 0; i < scores.size(); ++i) {
            table.entries[i].score = scores[i];
            table.entries[i].mission = static_cast<int32_t>(i + 1);
            std::snprintf(table.entries[i].name, sizeof table.entries[i].name, "P%zu", i);
        }
        return table;
    };
    // The wanted scores must name all seven places, because the loop below reads one for every
    // entry of the table.
    struct Case {
        std::vector<int32_t> before;
        int32_t score;
        int32_t place;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {{}, 50, 0, {50, 0, 0, 0, 0, 0, 0}},
        {{90, 70, 40}, 50, 2, {90, 70, 50, 40, 0, 0, 0}},
        {{90, 50, 50, 10}, 50, 3, {90, 50, 50, 50, 10, 0, 0}},
        {{90, 80, 70, 60, 50, 40, 30}, 65, 3, {90, 80, 70, 65, 60, 50, 40}},
        {{90, 80, 70, 60, 50, 40, 30}, 95, 0, {95, 90, 80, 70, 60, 50, 40}},
        // A full table of scores all at least the new one: the seventh is replaced.
        {{90, 80, 70, 60, 50, 40, 30}, 30, 6, {90, 80, 70, 60, 50, 40, 30}},
        {{90, 80, 70, 60, 50, 40, 30}, 5, 6, {90, 80, 70, 60, 50, 40, 5}},
    };
    for (const Case& c : cases) {
        HallOfFame table = table_of(c.before);
        EXPECT_EQ(InsertHallOfFameScore(table, c.score, 9), c.place) << c.score;
        for (int32_t i = 0; i < kHallOfFameEntries; ++i) EXPECT_EQ(table.entries[i].score, c.after[i]) << i;
        // The inserted entry starts with an empty name, even where the one it pushed down had a
        // name; the caller fills it in afterwards.
        EXPECT_STREQ(table.entries[c.place].name, "");
        EXPECT_EQ(table.entries[c.place].mission, 9);
    }
    // The entries below move whole, names and missions with their scores.
    HallOfFame table = table_of({90, 70, 40});
    // 80 lands at place 1, so the entry of 70, made as P1 with mission 2, must now be at place 2.
    InsertHallOfFameScore(table, 80, 3);
    EXPECT_STREQ(table.entries[2].name, "P1");
    EXPECT_EQ(table.entries[2].mission, 2);
}

// One record as it stands in the file: twelve bytes of name padded with zeros, then score and
// mission, four bytes each with the lowest first. 0x01020304 becomes 04 03 02 01. The name may
// have at most twelve characters, or it would run into the score. Negative numbers are made
// unsigned before the shift, so -5 gives FB FF FF FF.
std::vector<uint8_t> Record(const char* name, int32_t score, int32_t mission) {
    std::vector<uint8_t> bytes(20, 0);
    std::memcpy(bytes.data(), name, std::strlen(name));
    for (int i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(score) >> (8 * i));
        bytes[16 + i] = static_cast<uint8_t>(static_cast<uint32_t>(mission) >> (8 * i));
    }
    return bytes;
}

// Nothing is padded here: fewer than seven records make a short file, and a test that wants the
// full size resizes the result to 140.
std::vector<uint8_t> Records(const std::vector<std::vector<uint8_t>>& records) {
    std::vector<uint8_t> bytes;
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

TEST(HallOfFameFile, SevenRecordsOfTwentyBytesExactly) {
    uint8_t bytes[kHallOfFameFileSize];
    // The buffer is not initialised, so this also shows that empty entries are written out as
    // zeros and not skipped.
    SerializeHallOfFame(HallOfFame{}, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), std::vector<uint8_t>(140, 0));

    HallOfFame partial;
    std::snprintf(partial.entries[0].name, sizeof partial.entries[0].name, "ANNA");
    // Four different bytes, so that a wrong byte order would show.
    partial.entries[0].score = 0x01020304;
    partial.entries[0].mission = 3;
    partial.entries[1].score = 70;
    partial.entries[1].mission = 21;
    SerializeHallOfFame(partial, bytes);
    std::vector<uint8_t> wanted = Records({Record("ANNA", 0x01020304, 3), Record("", 70, 21)});
    wanted.resize(140, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), wanted);

    HallOfFame full;
    std::vector<std::vector<uint8_t>> records;
    for (int32_t i = 0; i < kHallOfFameEntries; ++i) {
        // Eleven characters and the terminator fill the twelve bytes of a name exactly.
        std::snprintf(full.entries[i].name, sizeof full.entries[i].name, "ELEVENCHARS");
        full.entries[i].score = 700 - 100 * i;
        full.entries[i].mission = i + 1;
        records.push_back(Record("ELEVENCHARS", 700 - 100 * i, i + 1));
    }
    SerializeHallOfFame(full, bytes);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), Records(records));
    const HallOfFame back = ParseHallOfFame(bytes);
    for (int32_t i = 0; i < kHallOfFameEntries; ++i) {
        EXPECT_STREQ(back.entries[i].name, "ELEVENCHARS");
        EXPECT_EQ(back.entries[i].score, 700 - 100 * i);
    }
}

TEST(HallOfFameFile, ShortAndCorruptFilesCountTheirMissingRecordsAsEmpty) {
    // A name of twelve characters without a terminator is cut at eleven.
    std::vector<uint8_t> unterminated = Record("", 500, 2);
    // Overwrites all twelve name bytes, leaving no zero before the score that starts at byte 12.
    std::memcpy(unterminated.data(), "TWELVELETTER", 12);
    std::vector<uint8_t> bytes = Records({unterminated, Record("BEN", 400, 4), Record("CY", 300, 5)});
    // 53 of 60 bytes stay, so the third record has only 13 of its 20 and must be read as empty,
    // like the four that are absent altogether.
    bytes.resize(bytes.size() - 7);  // the third record cut short
    HallOfFame table = ParseHallOfFame(bytes);
    EXPECT_STREQ(table.entries[0].name, "TWELVELETTE");
    EXPECT_EQ(table.entries[0].score, 500);
    EXPECT_STREQ(table.entries[1].name, "BEN");
    for (int32_t i = 2; i < kHallOfFameEntries; ++i) {
        EXPECT_EQ(table.entries[i].score, 0) << i;
        EXPECT_STREQ(table.entries[i].name, "") << i;
    }
    // Negative numbers are not a score.
    table = ParseHallOfFame(Records({Record("BAD", -5, 1), Record("ODD", 10, -1), Record("OK", 9, 1)}));
    // A negative score or a negative mission empties the whole record, its name too. The records
    // behind it keep their places: OK is still found third.
    EXPECT_EQ(table.entries[0].score, 0);
    EXPECT_STREQ(table.entries[0].name, "");
    EXPECT_EQ(table.entries[1].score, 0);
    EXPECT_EQ(table.entries[2].score, 9);
    EXPECT_EQ(ParseHallOfFame({}).entries[0].score, 0);
}

class HallOfFameTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The virtual clock is chosen before the timers start.
        platform::SetClockMode(platform::ClockMode::Virtual);
        ASSERT_TRUE(TimerSystemStart(60, 0));
        // The font selected until now is kept, so that TearDown can put it back for whatever runs
        // next.
        previous_font_ = FontSelect(GameFonts.score);
    }
    void TearDown() override {
        // Animations left by a test go first, while the font and the timers they may use are still
        // there.
        DeleteScreenAnimations();
        FontSelect(previous_font_);
        TimerSystemStop();
        TickClock.Reset(false);
        InterfaceTest::TearDown();
    }
    // The key code that types a character on the keyboard's positions (0 for none here).
    static uint16_t Code(char c) {
        static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        // The code of the first key in each row; the others follow by their position. For 'B', the
        // row starts at 46 and b is at index 4, so the code is 50 with the shift bit added.
        static const int first[] = {17, 31, 46};
        for (int r = 0; r < 3; ++r) {
            const size_t at = rows[r].find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            if (at == std::string::npos) continue;
            return static_cast<uint16_t>((first[r] + at) |
                                         (std::isupper(static_cast<unsigned char>(c)) ? kKeyShift : 0));
        }
        switch (c) {
            case '\r': return 43;
            case '\b': return 15;
            case '\t': return 16;
            case ' ': return 61;
            case '1': return 2;
            case '!': return 2 | kKeyShift;
            case '`': return 1;
            case '~': return 1 | kKeyShift;
            default: return 0;
        }
    }
    const uint8_t* previous_font_ = nullptr;
};

TEST_F(HallOfFameTest, TheFileIsKeptWholeThroughATemporaryFile) {
    // Loading before anything has been saved must give an empty table.
    HallOfFame table = LoadHallOfFame();
    EXPECT_EQ(table.entries[0].score, 0);
    InsertHallOfFameScore(table, 77, 2);
    std::snprintf(table.entries[0].name, sizeof table.entries[0].name, "DORA");
    ASSERT_TRUE(SaveHallOfFame(table));
    const std::vector<uint8_t> file = ReadHostFile("HALLFAME.DAT");
    std::vector<uint8_t> wanted = Record("DORA", 77, 2);
    wanted.resize(140, 0);
    EXPECT_EQ(file, wanted);
    EXPECT_STREQ(LoadHallOfFame().entries[0].name, "DORA");
    // A short file on disk reads as far as it goes.
    WriteHostFile("HALLFAME.DAT", Record("EVE", 12, 1));
    table = LoadHallOfFame();
    EXPECT_STREQ(table.entries[0].name, "EVE");
    EXPECT_EQ(table.entries[1].score, 0);
}

TEST_F(HallOfFameTest, NameEntryTakesPrintableCharactersInUpperCaseAndBackspace) {
    struct Case {
        std::string keys;
        const char* name;
    };
    // Each case ends with Enter, which closes the entry. In the third, two backspaces leave B of
    // BOB and x makes it BX; in the fourth, backspaces on an empty name do nothing.
    const Case cases[] = {
        {"ann\r", "ANN"},
        {"a\tb\tc\r", "ABC"},  // keys outside 32 to 126 are dropped
        {"bob\b\bx\r", "BX"},
        {"\b\bz\r", "Z"},
        {"a b!~\r", "A B!~"},
        {"abcdefghijklmno\r", "ABCDEFGHIJO"},  // the eleventh place takes the last key
        {"abcdefghijk\b\r", "ABCDEFGHIJ "},    // backspace in the last place blanks it
        {"\r", ""},
    };
    for (const Case& c : cases) {
        char name[kHallOfFameNameSize];
        // Filled with other characters, so a missing terminator or a place left unwritten shows in
        // the comparison.
        std::memset(name, 'x', sizeof name);
        // The last place drops keys that wait behind the one it takes: feed keys as the entry reads them.
        static std::string pending;
        pending = c.keys;
        // The hook captures nothing, which is why the waiting keys are in a static string, set
        // anew for every case. It puts in one key at a time, and only when the queue is empty.
        constexpr platform::PumpHook feed = [] {
            if (!pending.empty() && KeyPeek() == 0) {
                KeyQueuePut(Code(pending.front()));
                pending.erase(0, 1);
            }
        };
        platform::AddPumpHook(feed);
        EnterHallOfFameName(name, 19, 120, kScoreColoursC);
        // The hook is taken out before the next case adds it again.
        platform::RemovePumpHook(feed);
        EXPECT_STREQ(name, c.name) << c.keys;
        // The entry must not leave any animation of its own running once it returns.
        EXPECT_FALSE(AnyScreenAnimationRunning());
    }
}

TEST_F(HallOfFameTest, PlayingTimeShowsMinutesThenHoursUpToNineFiftyNine) {
    struct Case {
        int32_t minutes;
        const char* text;
    };
    // 125 minutes are 2 * 60 + 5, shown as 2:05 with the minutes padded to two digits. From 600
    // on, the text stays at 9:59, so the hours never need a second digit.
    for (const Case& c : {Case{1, "0:01"}, Case{59, "0:59"}, Case{60, "1:00"}, Case{125, "2:05"},
                          Case{599, "9:59"}, Case{600, "9:59"}, Case{5000, "9:59"}}) {
        char text[32];
        FormatScoreTime(c.minutes, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.minutes;
    }
}

}  // namespace
