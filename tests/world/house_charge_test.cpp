/*
 * Drives one charge through its life by setting GameFrame by hand and calling the charge
 * functions, so each result depends only on the frame numbers written in the test. SetUp starts
 * every test at frame 1000 with a 9000-frame charge that is not yet present; EnableCharge must
 * come before holding, updating or using it. Speech ids reach `spoken` through the recorder, which
 * TearDown removes because it is global.
 */
#include <gtest/gtest.h>

#include <vector>

#include "objects/game_sound.h"
#include "world/special_weapon.h"

namespace {

// At namespace scope because the recording lambda captures nothing and so can reach only static
// storage.
std::vector<int32_t> spoken;

class ChargeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        spoken.clear();
        RecordGameSounds([](const GameSoundCall& call) {
            if (call.kind == GameSoundKind::Speech) spoken.push_back(call.id);
        });
        GameFrame = 1000;
        InitCharge(ion_, 9000, 27, 26, 26, 16);
    }
    void TearDown() override { RecordGameSounds(nullptr); }
    SpecialWeaponCharge ion_{};
};

TEST_F(ChargeTest, ChargeHoldResumeReady) {
    EXPECT_EQ(ChargeProgress(ion_), 0);
    ASSERT_TRUE(EnableCharge(ion_, false, true, false));
    EXPECT_EQ(spoken, std::vector<int32_t>{26});
    EXPECT_FALSE(EnableCharge(ion_, false, true, false));  // already present: nothing changes
    EXPECT_EQ(ion_.countdown.start, 1000);

    GameFrame = 5500;
    EXPECT_EQ(ChargeProgress(ion_), 51);
    ASSERT_TRUE(HoldCharge(ion_, true));
    EXPECT_FALSE(HoldCharge(ion_, true));
    EXPECT_EQ(ion_.held_frames, 4500);
    GameFrame = 8000;
    EXPECT_EQ(ChargeProgress(ion_), 51);  // the held time counts
    ASSERT_TRUE(HoldCharge(ion_, false));
    // Held at 5500 with 4500 frames left and released at 8000, the charge ends at 8000 + 4500 =
    // 12500. One frame earlier the progress, 8999 * 102 / 9000, already rounds to 102, so the
    // update at 12500 returns true for the ready flag alone.
    GameFrame = 12499;
    EXPECT_TRUE(UpdateCharge(ion_, true));
    EXPECT_FALSE(ion_.IsReady());
    GameFrame = 12500;
    EXPECT_TRUE(UpdateCharge(ion_, true));
    EXPECT_TRUE(ion_.IsReady());
    EXPECT_EQ(ChargeProgress(ion_), 102);
    EXPECT_EQ(spoken.back(), 27);
    EXPECT_FALSE(UpdateCharge(ion_, true));
    EXPECT_FALSE(HoldCharge(ion_, true));  // ready charges are not held

    EXPECT_FALSE(UseCharge(ion_, true));  // restarts
    EXPECT_FALSE(ion_.IsReady());
    EXPECT_EQ(ion_.countdown.duration, 9000);
    EXPECT_EQ(spoken.back(), 26);
}

TEST_F(ChargeTest, AtMostOneProgressChangePerStep) {
    ASSERT_TRUE(EnableCharge(ion_, false, false, false));
    int32_t changes = 0;
    // Runs one frame past the 9000 needed, so a second ready report would spoil the count: 103
    // progress values plus one ready change make 104.
    for (int32_t frame = 0; frame <= 9001; ++frame, ++GameFrame) {
        const int32_t before = ion_.last_progress;
        if (UpdateCharge(ion_, false)) {
            ++changes;
            EXPECT_TRUE(ion_.IsReady() || ion_.last_progress != before);
        }
    }
    EXPECT_TRUE(ion_.IsReady());
    // Each rounded value 0..102 is reported once while charging, then the ready change.
    EXPECT_EQ(changes, 104);
}

TEST_F(ChargeTest, HeldChargeReportsOnceAndStaysSilent) {
    ASSERT_TRUE(EnableCharge(ion_, false, true, true));  // held: no charging speech
    EXPECT_TRUE(spoken.empty());
    EXPECT_TRUE(ion_.IsOnHold());
    // Holds the frames still to run, not those elapsed: nothing has elapsed here, yet it is the
    // full 9000.
    EXPECT_EQ(ion_.held_frames, 9000);
    EXPECT_FALSE(UpdateCharge(ion_, true));  // last progress is already -1
    HoldCharge(ion_, false);
    GameFrame += 100;
    EXPECT_TRUE(UpdateCharge(ion_, true));
    HoldCharge(ion_, true);
    // Going on hold drops the reported progress back to -1, which counts as one change; the next
    // update finds -1 again and returns false.
    EXPECT_TRUE(UpdateCharge(ion_, true));
    EXPECT_FALSE(UpdateCharge(ion_, true));
    SpeakChargeStatus(ion_);
    EXPECT_EQ(spoken.back(), 16);
}

TEST_F(ChargeTest, OneShotCharges) {
    SpecialWeaponCharge nuke{};
    InitCharge(nuke, 12600, 28, kNoSpeech, 35, 16);
    ASSERT_TRUE(EnableCharge(nuke, true, true, false));
    EXPECT_TRUE(spoken.empty());  // no charging speech
    EXPECT_FALSE(HoldCharge(nuke, true));
    EXPECT_FALSE(DisableCharge(nuke, false));
    EXPECT_TRUE(nuke.IsPresent());
    ASSERT_TRUE(DisableCharge(nuke, true));
    EXPECT_FALSE(nuke.IsPresent());
    EXPECT_FALSE(DisableCharge(nuke, true));

    ASSERT_TRUE(EnableCharge(nuke, true, false, false));
    EXPECT_FALSE(UseCharge(nuke, false));  // not ready
    ForceChargeReady(nuke, true);
    EXPECT_EQ(spoken.back(), 28);
    // True here means the charge is gone: a one-shot loses its flags when used, while the
    // repeating charge above restarts and returns false.
    EXPECT_TRUE(UseCharge(nuke, false));
    EXPECT_FALSE(nuke.IsPresent());
    EXPECT_FALSE(nuke.IsOneShot());

    EXPECT_TRUE(DisableRemovesOneShotUnforced(GameVersion::V119));
    EXPECT_FALSE(DisableRemovesOneShotUnforced(GameVersion::V122));
}

TEST_F(ChargeTest, RecordLayout) {
    EnableCharge(ion_, true, false, false);
    uint8_t bytes[kChargeRecordSize];
    RecordWriter writer(bytes, sizeof bytes);
    WriteRecordOf(writer, ion_);
    EXPECT_EQ(writer.Position(), 28u);
    EXPECT_EQ(bytes[0], ChargeFlag::kPresent | ChargeFlag::kOneShot);
    // Two bytes, low one first, are enough: 1000 is 0x03E8, stored as E8 03.
    EXPECT_EQ(bytes[4] | bytes[5] << 8, 1000);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 9000);
    EXPECT_EQ(bytes[12], 0xFF);
    EXPECT_EQ(bytes[20], 27);
    EXPECT_EQ(bytes[23], 16);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 9000);
    // Never passed to InitCharge, so its full time can only come from the record.
    SpecialWeaponCharge copy{};
    RecordReader reader(bytes, sizeof bytes);
    ReadRecordInto(reader, copy);
    EXPECT_EQ(copy.full_time, 9000);
    EXPECT_EQ(copy.countdown.start, 1000);
    EXPECT_EQ(copy.flags, bytes[0]);
}

}  // namespace
