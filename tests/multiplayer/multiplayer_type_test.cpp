/*
 * Feeds key codes to the menu that picks the kind of multiplayer game, then runs the choice around
 * it with scripted answers. The two lambdas stand in for the serial menu and the dialog; each
 * counts its runs and uses the count to pick its next answer, so resetting a counter restarts its
 * script.
 */
#include <gtest/gtest.h>

#include <vector>

#include "multiplayer/multiplayer_type.h"

namespace {

TEST(MultiplayerType, KeysMoveTheHighlightRoundAndChoose) {
    struct Case {
        std::vector<int32_t> keys;
        int32_t chosen;
    };
    // Key 43 chooses the highlighted button, 98 moves down, 96 up, and 110 cancels. Three times 98
    // goes serial, network, cancel and back to serial.
    const Case cases[] = {
        {{43}, kSerialGameButton},
        {{98, 43}, kNetworkGameButton},
        {{96, 43}, kCancelTypeButton},  // up from the first wraps to the last
        {{98, 98, 98, 43}, kSerialGameButton},
        {{98, 110}, kCancelTypeButton},
        {{0x8000 + 101}, kNetworkGameButton},
        {{0x8000 + 103, 43}, kSerialGameButton},  // no such button
    };
    for (const Case& c : cases) {
        MultiplayerTypeMenu menu;
        int32_t chosen = 0;
        for (int32_t key : c.keys) {
            // Input returns 0 until a button is chosen.
            if (!chosen) chosen = menu.Input(key);
        }
        EXPECT_EQ(chosen, c.chosen) << c.keys.size();
    }
}

TEST(MultiplayerType, SerialMenuResultsAndTheNetwork) {
    int serial_runs = 0, dialog_runs = 0;
    std::vector<int32_t> serial_answers, buttons;
    const auto serial = [&] {
        ++serial_runs;
        return serial_answers[static_cast<size_t>(serial_runs - 1)];
    };
    const auto choose = [&] {
        ++dialog_runs;
        return buttons[static_cast<size_t>(dialog_runs - 1)];
    };
    // Without IPX the serial menu answers at once.
    serial_answers = {2};
    EXPECT_EQ(ChooseMultiplayerType(false, serial, choose), 2);
    EXPECT_EQ(dialog_runs, 0);
    // The serial menu backed out of returns to this dialog, which then chooses the network.
    serial_runs = 0;
    serial_answers = {0, 1};
    buttons = {kSerialGameButton, kNetworkGameButton};
    EXPECT_EQ(ChooseMultiplayerType(true, serial, choose), kNetworkGameType);
    dialog_runs = 0;
    serial_runs = 0;
    buttons = {kSerialGameButton, kSerialGameButton};
    // The serial answers are still 0 and 1: the first backs out to the dialog, the second becomes
    // the result.
    EXPECT_EQ(ChooseMultiplayerType(true, serial, choose), 1);
    dialog_runs = 0;
    buttons = {kCancelTypeButton};
    EXPECT_EQ(ChooseMultiplayerType(true, serial, choose), 0);
}

}  // namespace
