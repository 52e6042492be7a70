#include "core/game_build.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GameBuild, LibraryCodeSeesTheExecutablesConstant) {
    // GameBuildText lives in the core library; the constant is defined by the test program.
    EXPECT_STREQ(GameBuildText(), "1.22");
    EXPECT_TRUE(GameBuild::Is122());
    EXPECT_FALSE(GameBuild::Is107());
    EXPECT_TRUE(GameBuild::AtLeast(GameVersion::V118));
    EXPECT_EQ(GameBuild::Number(), 122);
}
