#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Death tests fork; "threadsafe" re-executes the program so the timer thread cannot deadlock them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Tests run headless on the virtual clock unless the environment says otherwise: CTest hands only
    // the first of the test properties' variables to the programs it discovers.
    setenv("KORVALD_VIDEO", "headless", 0);
    setenv("KORVALD_CLOCK", "virtual", 0);
    return RUN_ALL_TESTS();
}
