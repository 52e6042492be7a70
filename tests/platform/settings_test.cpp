/*
 * Checks that a setting made at run time is read back as text or number, and that an empty one
 * gives the caller's default.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

TEST(Settings, ReadsOverridesAndFallsBack) {
    platform::SetSetting("TEST_SETTING", "");
    EXPECT_EQ(platform::Setting("TEST_SETTING", "dflt"), "dflt");
    EXPECT_EQ(platform::SettingNumber("TEST_SETTING", 7), 7);
    platform::SetSetting("TEST_SETTING", "42");
    EXPECT_EQ(platform::Setting("TEST_SETTING"), "42");
    EXPECT_EQ(platform::SettingNumber("TEST_SETTING", 7), 42);
    // Digits with a letter after them count as no number.
    platform::SetSetting("TEST_SETTING", "4x");
    EXPECT_EQ(platform::SettingNumber("TEST_SETTING", 7), 7);
    platform::SetSetting("TEST_SETTING", "");
}
