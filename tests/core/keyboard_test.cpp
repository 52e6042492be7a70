/*
 * Feeds scan code bytes, queued buttons and window events to the keyboard handler and checks the
 * key codes, keys-down state, pointer and characters that come out. The handler fills a shared
 * ring of 16-bit entries, which KeyPeek, KeyGet and their Ascii forms read. Flags, lock state,
 * held keys and the ring outlive a test, so the fixture removes and reinstalls the handler around
 * each of its tests. In a key code the low byte is the key, and 0x100, 0x200, 0x400 and 0x800 mark
 * shift, ctrl, alt and release.
 */
#include "core/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard_controller.h"
#include "tests/support/key_queue_entries.h"

namespace {

class KeyboardTest : public testing::Test {
  protected:
    // Also called between scripts inside a test, so it first removes a handler that is still
    // installed and lets go of held keys before installing afresh.
    void SetUp() override {
        KeyboardRemove();
        platform::ResetBiosKeyboard();
        KeyboardInstall(KeyboardBlockImage);
        KeyFlagsClear(0x0DEE);  // as the game sets it up
        KeyLockState = 0;
    }
    void TearDown() override {
        KeyboardRemove();
        // A key a test left held (a shift without its release) stays held for later tests otherwise.
        platform::ResetBiosKeyboard();
    }

    static void Send(const std::vector<uint8_t>& bytes) { platform::SendKeyboardBytes(bytes); }

    // Fills the ring with presses of 'a' until only `free` entries are left.
    static void FillLeaving(int free) {
        // Without this flag a press of a key already held adds nothing and the loop would not end.
        // The ring is full at kKeyQueueEntries - 1 entries, which the bound allows for.
        KeyFlagsSet(kKeyFlagQueueRepeats);
        while (static_cast<int>(KeyQueueEntries().size()) < kKeyQueueEntries - 1 - free) Send({0x1E});
    }
};

struct ScanScript {
    const char* name;
    uint32_t setFlags;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> queued;
};

TEST_F(KeyboardTest, ScanCodeScriptsGiveTheirKeyCodes) {
    // Scan bytes and key codes are different numbers: the byte 0x1E is the letter a, queued as
    // 0x1F, while the queued code 0x1E is caps lock. A release is the same byte with 0x80 added,
    // so 0x9E lets go of a. In the second script 0x2A queues shift as 0x2C, and 0x1E then queues
    // 0x1F + 0x100 = 0x11F.
    const ScanScript scripts[] = {
        {"letter", 0, {0x1E, 0x9E}, {0x1F}},
        {"shift queues itself, then the shifted letter", 0, {0x2A, 0x1E, 0x9E, 0xAA}, {0x2C, 0x11F}},
        {"caps lock toggles the shift bit", 0, {0x3A, 0xBA, 0x1E}, {0x1E, 0x11F}},
        {"caps lock with shift held", 0, {0x3A, 0xBA, 0x2A, 0x1E}, {0x1E, 0x2C, 0x1F}},
        {"caps lock leaves digits alone", 0, {0x3A, 0xBA, 0x02}, {0x1E, 0x02}},
        {"ctrl + C", 0, {0x1D, 0x2E}, {0x3A, 0x230}},
        {"right ctrl becomes left ctrl", 0, {0xE0, 0x1D, 0x1E}, {0x3A, 0x21F}},
        {"right alt kept distinct", kKeyFlagDistinctExtended, {0xE0, 0x38, 0x3B}, {0x3E, 0x470}},
        {"arrow up is the keypad's 8", 0, {0xE0, 0x48, 0xE0, 0xC8}, {96}},
        {"arrow up kept distinct", kKeyFlagDistinctExtended, {0xE0, 0x48}, {83}},
        {"arrow left, right, down", 0, {0xE0, 0x4B, 0xE0, 0x4D, 0xE0, 0x50}, {92, 102, 98}},
        {"num lock toggles keypad shift", 0, {0x45, 0xC5, 0x48, 0xE0, 0x48}, {0x5A, 0x160, 0x160}},
        {"keypad enter and slash", 0, {0xE0, 0x1C, 0xE0, 0x35}, {43, 55}},
        {"E0 with an unknown byte is swallowed", 0, {0xE0, 0x5B, 0x1E}, {0x1F}},
        {"print screen drops its fake shift", 0, {0xE0, 0x2A, 0xE0, 0x37}, {124}},
        {"pause sequence swallowed", 0, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x1E}, {0x1F}},
        {"releases queued with the flag", kKeyFlagQueueReleases, {0x1E, 0x9E}, {0x1F, 0x81F}},
        {"repeats queued by default", 0, {0x1E, 0x1E, 0x1E}, {0x1F, 0x1F, 0x1F}},
        {"a release ends the repeat", 0, {0x1E, 0x9E, 0x1E}, {0x1F, 0x1F}},
        {"escape and function keys", 0, {0x01, 0x3B, 0x44, 0x57, 0x58}, {110, 112, 121, 122, 123}},
        {"unknown scan codes are not queued", 0, {0x54, 0x00, 0x1E}, {0x1F}},
        {"acknowledge byte", kKeyFlagQueueReleases, {0xFA}, {0x880}},
    };
    for (const ScanScript& script : scripts) {
        SCOPED_TRACE(script.name);
        // Some scripts end with shift or ctrl still held, whose bit would otherwise mark the keys
        // of the next script.
        SetUp();
        KeyFlagsSet(script.setFlags);
        Send(script.bytes);
        EXPECT_EQ(KeyQueueEntries(), script.queued);
    }
}

TEST_F(KeyboardTest, RepeatsAreDroppedWithoutTheFlag) {
    KeyFlagsClear(kKeyFlagQueueRepeats);
    // The first press is queued, the two repeats are dropped, and the release, though not queued
    // itself, makes the last press count as new.
    Send({0x1E, 0x1E, 0x1E, 0x9E, 0x1E});
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{0x1F, 0x1F}));
}

TEST_F(KeyboardTest, ReleasesClearTheKeysDownMapWhetherQueuedOrNot) {
    Send({0xE0, 0x48});
    EXPECT_TRUE(KeyIsDown(96));
    EXPECT_TRUE(KeyIsDown(83));  // mapped as the handler maps it
    Send({0xE0, 0xC8});
    EXPECT_FALSE(KeyIsDown(96));
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{96}));
}

TEST_F(KeyboardTest, SettingTheReleaseFlagClearsTheKeysDownMap) {
    Send({0x2A});
    ASSERT_TRUE(KeyIsDown(44));
    KeyFlagsSet(kKeyFlagQueueReleases);
    EXPECT_FALSE(KeyIsDown(44));
}

TEST_F(KeyboardTest, FullRingDropsTheEntryButStillReleasesTheModifier) {
    KeyFlagsSet(kKeyFlagQueueReleases);
    Send({0x1D});  // ctrl down
    FillLeaving(0);
    const std::vector<uint16_t> full = KeyQueueEntries();
    Send({0x9D});  // ctrl up, lost
    EXPECT_EQ(KeyQueueEntries(), full);
    EXPECT_FALSE(KeyIsDown(58));
    KeyQueueClear();
    // The letter was never released, so this press is a repeat; it is queued because FillLeaving
    // set the repeat flag. A ctrl still thought held would give 0x21F.
    Send({0x1E});
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{0x1F}));  // no ctrl bit
}

TEST_F(KeyboardTest, ClickIsThreeEntriesAndLostWholeWithTwoFree) {
    InputStateBlock& block = InputBlock();
    block.pointerX = 123;
    block.pointerY = 45;
    FillLeaving(2);
    const std::vector<uint16_t> before = KeyQueueEntries();
    KeyQueuePut(kKeyLeftButton);
    // The code, x and y go in together or not at all: a code without its position would make the
    // reader take later entries for coordinates.
    EXPECT_EQ(KeyQueueEntries(), before);
    EXPECT_TRUE(KeyIsDown(kKeyLeftButton));  // the button state follows even so

    KeyQueueClear();
    FillLeaving(3);
    KeyQueuePut(kKeyRightButton);
    std::vector<uint16_t> entries = KeyQueueEntries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(kKeyQueueEntries - 1));
    EXPECT_EQ(std::vector<uint16_t>(entries.end() - 3, entries.end()), (std::vector<uint16_t>{66, 123, 45}));
}

TEST_F(KeyboardTest, KeyGetTakesAClickWithItsPosition) {
    InputStateBlock& block = InputBlock();
    block.pointerX = 300;
    block.pointerY = 7;
    KeyQueuePut(kKeyLeftButton);
    // The position is stored when the button is queued, so moving the pointer now must not change
    // the 300 and 7 read back below.
    block.pointerX = 5;
    block.pointerY = 190;
    KeyQueuePut(kKeyLeftButton | kKeyRelease);  // button releases are always queued
    Send({0x1E});
    EXPECT_EQ(KeyPeek(), kKeyLeftButton);
    EXPECT_EQ(KeyGet(), kKeyLeftButton);
    EXPECT_EQ(MouseClickX, 300);
    EXPECT_EQ(MouseClickY, 7);
    EXPECT_EQ(KeyGet(), kKeyLeftButton | kKeyRelease);
    EXPECT_EQ(MouseClickX, 5);
    EXPECT_EQ(MouseClickY, 190);
    EXPECT_EQ(KeyGet(), 0x1F);
    EXPECT_EQ(KeyPeek(), 0);
}

TEST_F(KeyboardTest, CharacterReadersSkipKeysWithoutCharacters) {
    KeyFlagsSet(kKeyFlagQueueReleases);
    Send({0x2A});                                // shift: an ignored key
    KeyQueuePut(kKeyRightButton | kKeyRelease);  // a release, with its position
    Send({0xAA, 0x57, 0x1E});                    // shift release, F11, then 'a'
    EXPECT_EQ(KeyPeekAscii(), 'a');
    // The peek removes what it skips: shift, the button release with its two position entries, the
    // shift release and F11 are gone. F11 is skipped although KeyToAscii has 0xFA for it.
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{0x1F}));
    EXPECT_EQ(KeyGetAscii(), 'a');
    EXPECT_EQ(KeyPeekAscii(), 0);

    Send({0x3A, 0xBA, 0x1D, 0x1E});  // caps lock, ctrl + A
    // The reader returns the bare control character, without the modifier bits that KeyToAscii
    // keeps.
    EXPECT_EQ(KeyGetAscii(), 1);
    EXPECT_EQ(KeyLockState, 1);
}

TEST_F(KeyboardTest, CharacterReadersSeeTheNumLockState) {
    Send({0x45, 0xC5, 0x48});  // num lock on, keypad 8
    EXPECT_EQ(KeyPeekAscii(), '8');
    KeyQueueClear();
    // Clearing the queue leaves the lock state alone, so this second press turns num lock off.
    Send({0x45, 0xC5, 0x48});  // num lock off again
    EXPECT_EQ(KeyGetAscii(), 0xB8);
}

struct AsciiCase {
    uint16_t code;
    // 1 is caps lock and 2 is num lock.
    uint16_t lockState;
    uint32_t setFlags;
    uint16_t expected;
};

TEST(KeyToAscii, Table) {
    // The character sits in the low byte, and the shift, ctrl and alt bits of the code are kept
    // above it: 0x11F gives 0x100 + 0x41. With ctrl and alt together, 0x670 keeps both bits but
    // takes the character of alt, 0x98.
    const AsciiCase cases[] = {
        {0x1F, 0, 0, 'a'},
        {0x11F, 0, 0, 0x141},  // 'A', the shift bit kept
        {0x21F, 0, 0, 0x201},  // ctrl + A: a control character
        {0x230, 0, 0, 0x203},  // ctrl + C
        {0x202, 0, 0, 0x231},  // ctrl + 1 keeps its digit
        {0x41F, 0, 0, 0x461},  // alt + A
        {0x102, 0, 0, 0x121},  // shift + 1
        {0x10D, 0, 0, 0x12B},  // shift + =
        {0x0F, 0, 0, 8},       // backspace
        {0x10, 0, 0, 9},       // tab
        {0x2B, 0, 0, 13},      // enter
        {0x3D, 0, 0, ' '},
        {0x0E, 0, 0, 0},  // no character
        {110, 0, 0, 27},
        {0x81F, 0, 0, 0},   // release
        {0x8012, 0, 0, 0},  // a widget's code
        {62, 0, 0, 0xBE},
        {kKeyLeftButton, 0, 0, 0xC6},
        {kKeyRightButton, 0, 0, 0xC7},
        {kKeyLeftButton | kKeyRelease, 0, 0, 0},
        {112, 0, 0, 0xC5},     // F1
        {121, 0, 0, 0xBC},     // F10
        {0x470, 0, 0, 0x498},  // alt + F1
        {0x479, 0, 0, 0x48F},  // alt + F10
        {0x270, 0, 0, 0x2A2},  // ctrl + F1
        {0x170, 0, 0, 0x1AC},  // shift + F1
        {0x670, 0, 0, 0x698},  // alt wins over ctrl
        {122, 0, 0, 0xFA},     // F11
        {96, 0, 0, 0xB8},      // up
        {92, 0, 0, 0xB5},      // left
        {97, 0, 0, 0xB4},      // centre
        {99, 0, 0, 0xAE},      // insert
        {104, 0, 0, 0xAD},     // delete
        {96, 2, 0, '8'},       // num lock: the digits
        {99, 2, 0, '0'},
        {104, 2, 0, '.'},
        {90, 2, 0, 0},
        {96, 2, kKeyFlagKeypadNavigation, 0xB8},
        {83, 2, 0, 0xB8},  // a distinct arrow key keeps its navigation character
        {108, 0, 0, 13},   // keypad enter
        {100, 2, 0, '*'},
    };
    KeyboardInstall(KeyboardBlockImage);
    // Clearing no bits serves to read the flags in force. After each case a flag it set is cleared
    // again only if it was not on at the start.
    const uint32_t flags = KeyFlagsClear(0);
    for (const AsciiCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "code " << c.code);
        KeyLockState = c.lockState;
        KeyFlagsSet(c.setFlags);
        EXPECT_EQ(KeyToAscii(c.code), c.expected);
        KeyFlagsClear(c.setFlags & ~flags);
    }
    KeyLockState = 0;
    KeyboardRemove();
}

TEST_F(KeyboardTest, KeyboardPointerMovesThePointerAndMakesButtons) {
    KeyFlagsSet(kKeyFlagKeyboardPointer);
    InputStateBlock& block = InputBlock();
    block.pointerX = 160;
    block.pointerY = 100;
    Send({0x4D});  // keypad 6: right by one
    EXPECT_EQ(block.pointerX, 161);
    // The step is 1 alone and 16 with shift held, so y goes from 100 to 84.
    Send({0x2A, 0x48, 0xAA});  // shift + keypad 8: up by 16
    EXPECT_EQ(block.pointerY, 84);
    Send({0x1D, 0x47, 0x9D});  // ctrl + keypad 7: top left
    EXPECT_EQ(block.pointerX, 0);
    EXPECT_EQ(block.pointerY, 0);
    Send({0x4B});  // left, clamped at 0
    EXPECT_EQ(block.pointerX, 0);
    Send({0x52, 0xD2});  // keypad 0: left button press and release
    // The keypad moves leave no entries, while shift and ctrl do. Both the press and the release
    // of the button carry the position 0, 0.
    EXPECT_EQ(KeyQueueEntries(),
              (std::vector<uint16_t>{0x2C, 0x3A, kKeyLeftButton, 0, 0, kKeyLeftButton | kKeyRelease, 0, 0}));
    EXPECT_EQ(block.buttonState, 0);
}

TEST_F(KeyboardTest, WindowKeyEventsReachTheHandler) {
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyDown, 225});  // left shift
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyDown, 5});    // B
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyUp, 5});
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyUp, 225});
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyDown, 81});  // down arrow
    // B comes while shift is held, hence 0x32 + 0x100; the releases change the state but are not
    // queued.
    EXPECT_EQ(KeyQueueEntries(), (std::vector<uint16_t>{0x2C, 0x132, 98}));
    EXPECT_EQ(platform::BiosShiftFlags() & 0x03, 0);
    KeyboardRemove();
    platform::DispatchWindowEvent({platform::WindowEventKind::KeyDown, 5});
    // With the handler removed the event adds nothing, and the three entries already queued can
    // still be read.
    EXPECT_EQ(KeyQueueEntries().size(), 3u);
}

}  // namespace
