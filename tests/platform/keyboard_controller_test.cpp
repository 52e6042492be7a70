/*
 * Checks how key usages become set 1 scan code bytes, and how the BIOS keyboard state follows
 * bytes sent through the controller. The second test connects a handler that passes the bytes on
 * to the BIOS, then reads the flags after each batch. State carries over from batch to batch, so
 * their order matters.
 */
#include "platform/keyboard_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyboardController, EncodesSetOneBytes) {
    struct Case {
        int usage;
        bool release;
        std::vector<uint8_t> bytes;
    };
    // A release sets bit 7 of the press code, 0x1E to 0x9E, and keeps the 0xE0 prefix. Pause sends
    // press and release bytes together, so its own release is empty.
    const Case cases[] = {
        {4, false, {0x1E}},  // A
        {4, true, {0x9E}},
        {82, false, {0xE0, 0x48}},  // up
        {82, true, {0xE0, 0xC8}},
        {228, false, {0xE0, 0x1D}},                         // right ctrl
        {88, false, {0xE0, 0x1C}},                          // keypad enter
        {96, false, {0x48}},                                // keypad 8
        {70, false, {0xE0, 0x2A, 0xE0, 0x37}},              // print screen
        {72, false, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},  // pause
        {72, true, {}},
        {500, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        const platform::ScanCodeBytes scan = platform::EncodeScanCode(c.usage, c.release);
        EXPECT_EQ(std::vector<uint8_t>(scan.bytes, scan.bytes + scan.count), c.bytes);
    }
}

TEST(KeyboardController, BiosKeepsLocksAndShiftsFromPassedOnBytes) {
    platform::ResetBiosKeyboard();
    const platform::KeyboardIrqHandler passEverything = [] { platform::BiosKeyboardPassOn(); };
    platform::ConnectKeyboardController(passEverything);
    platform::SendKeyboardBytes(std::vector<uint8_t>{0x3A, 0x3A, 0x3A, 0xBA});  // caps lock held: one toggle
    EXPECT_EQ(platform::BiosShiftFlags(), 0x40);
    platform::SendKeyboardBytes(std::vector<uint8_t>{0x3A, 0xBA, 0x45, 0x2A});
    EXPECT_EQ(platform::BiosShiftFlags(), 0x22);  // num lock on, left shift held
    // The 0x45 in here is also num lock's code, but must not toggle it.
    platform::SendKeyboardBytes(std::vector<uint8_t>{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});  // pause
    EXPECT_EQ(platform::BiosShiftFlags(), 0x22);
    platform::SendKeyboardBytes(std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x38});  // fake shift, right alt
    EXPECT_EQ(platform::BiosShiftFlags(), 0x22);
    // 0x10 remains after a reset; the held right alt adds 0x08.
    EXPECT_EQ(platform::BiosKeyboardStatus(), 0x18);
    platform::ConnectKeyboardController(nullptr);
    platform::ResetBiosKeyboard();
    EXPECT_EQ(platform::BiosShiftFlags(), 0);
    EXPECT_EQ(platform::BiosKeyboardStatus(), 0x10);
}

}  // namespace
