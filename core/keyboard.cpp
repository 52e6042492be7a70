#include "core/keyboard.h"

#include <algorithm>

#include "core/timer.h"
#include "platform/input_script.h"
#include "platform/keyboard_controller.h"
#include "platform/timer_service.h"
#include "platform/window_events.h"

uint16_t KeyLockState = 0;
int32_t MouseClickX = 0;
int32_t MouseClickY = 0;

const InputStateBlock KeyboardBlockImage{};

namespace {

void (*pointerMoved)() = nullptr;

// Scan code 00h to 58h → key number.
constexpr uint8_t kScanTable[89] = {
    127, 110, 2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  15,  16,   // 00-0F
    17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  43,  58,  31,  32,   // 10-1F
    33,  34,  35,  36,  37,  38,  39,  40,  41,  1,   44,  29,  46,  47,  48,  49,   // 20-2F
    50,  51,  52,  53,  54,  55,  57,  100, 60,  61,  30,  112, 113, 114, 115, 116,  // 30-3F
    117, 118, 119, 120, 121, 90,  125, 91,  96,  101, 105, 92,  97,  102, 106, 93,   // 40-4F
    98,  103, 99,  104, 127, 127, 127, 122, 123,                                     // 50-58
};
constexpr uint8_t kAcknowledgeLowBits = 0x7A;  // FAh with the release bit taken off

// Scan codes that follow an E0h prefix, their key numbers, and what each becomes unless the extended
// keys are kept distinct.
constexpr uint8_t kExtendedScans[16] = {0x38, 0x1D, 0x52, 0x53, 0x4B, 0x47, 0x4F, 0x48,
                                        0x50, 0x49, 0x51, 0x4D, 0x35, 0x1C, 0x37, 0x46};
constexpr uint8_t kExtendedKeys[16] = {62, 64, 75, 76, 79, 80, 81, 83, 84, 85, 86, 89, 95, 108, 124, 0};
constexpr uint8_t kAlternativeKeys[16] = {60, 58, 99, 104, 92, 91, 93, 96, 98, 101, 103, 102, 55, 43, 124, 0};

// Keys that produce no character: the lock and modifier keys and the acknowledge byte. The first ten
// also go to the BIOS.
constexpr uint8_t kIgnoredKeys[11] = {30, 44, 57, 58, 60, 62, 64, 90, 128, 128, 128};
constexpr int kPassedOnIgnoredKeys = 10;

// Codes that go to the BIOS when their flag is set.
struct PassOn {
    uint16_t code;
    uint32_t flag;
};
constexpr PassOn kPassOnCodes[17] = {
    {0x220, 0x8},   {0x320, 0x8},                                   // ctrl + S
    {0x60C, 0x10},  {0x70D, 0x10},  {0x66A, 0x10},  {0x669, 0x10},  // the speed keys
    {0x230, 0x20},  {0x330, 0x20},                                  // ctrl + C
    {0x7D, 0x40},   {0x17D, 0x40},                                  // scroll lock
    {0x25A, 0x80},  {0x35A, 0x80},                                  // ctrl + num lock
    {0x200, 0x100},                                                 // ctrl + break
    {0x410, 0x400}, {0x46E, 0x400}, {0x26E, 0x400},                 // alt + tab, alt + esc, ctrl + esc
    {0x7C, 0x100},                                                  // print screen
};

// Keyboard pointer: steps (normal, then with shift), jump positions for ctrl + keypad, the direction
// of each keypad key 91 to 103, and the jump position for (dy & 3) * 4 + (dx & 3).
constexpr int8_t kStepTable[6] = {-1, 0, 1, -16, 0, 16};
struct Position {
    int16_t x, y;
};
constexpr Position kJumpPositions[9] = {{160, 0}, {319, 0}, {319, 69}, {319, 137}, {160, 137},
                                        {0, 137}, {0, 69},  {0, 0},    {160, 69}};
struct Step {
    int8_t dx, dy;
};
constexpr Step kKeypadSteps[13] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 0},  {0, 0}, {0, -1}, {0, 0},
                                   {0, 1},   {0, 0},  {0, 0},  {1, -1}, {1, 0}, {1, 1}};
constexpr uint16_t kJumpIndex[16] = {8, 2, 8, 6, 4, 3, 8, 5, 8, 8, 8, 8, 0, 1, 8, 7};

// Characters of keys 0 to 61, plain and shifted (0: no character).
constexpr uint8_t kPlainTable[62] = {
    0,   '`', '1', '2', '3', '4', '5', '6', '7', '8',  '9', '0', '-', '=',  0,   8,    // 0-15
    9,   'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o',  'p', '[', ']', '\\', 0,   'a',  // 16-31
    's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '\'', 0,   13,  0,   '-',  'z', 'x',  // 32-47
    'c', 'v', 'b', 'n', 'm', ',', '.', '/', 0,   0,    0,   0,   0,   ' ',             // 48-61
};
constexpr uint8_t kShiftedTable[62] = {
    0,   '~', '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 0,   8,    // 0-15
    9,   'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', '|', 0,   'A',  // 16-31
    'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', 0,   13,  0,   '-', 'Z', 'X',  // 32-47
    'C', 'V', 'B', 'N', 'M', '<', '>', '?', 0,   0,   0,   0,   0,   ' ',            // 48-61
};

// Keys 75 to 109: the navigation characters, and the digits of keys 90 to 109 with num lock on.
constexpr uint8_t kNavigationTable[35] = {
    0xAE, 0xAD, 0,    0,    0xB5, 0xB9, 0xB1, 0,    0xB8, 0xB0, 0xB7, 0xAF, 0,    0,    0xB3,  // 75-89
    0,    0xB9, 0xB5, 0xB1, 0,    '/',  0xB8, 0xB4, 0xB0, 0xAE, '*',  0xB7, 0xB3, 0xAF, 0xAD,  // 90-104
    '-',  '+',  0,    13,   0,                                                                 // 105-109
};
constexpr uint8_t kDigitTable[20] = {0,   '7', '4', '1', 0,   '/', '8', '5', '2', '0',
                                     '*', '9', '6', '3', '.', '-', '+', 0,   13,  0};

// Caps lock toggles the shift bit of the letter keys, num lock that of the keypad's digit keys.
constexpr bool IsCapsKey(uint8_t key) {
    return (key >= 17 && key <= 26) || (key >= 31 && key <= 39) || (key >= 46 && key <= 52);
}
constexpr bool IsNumKey(uint8_t key) {
    return (key >= 91 && key <= 93) || (key >= 96 && key <= 99) || (key >= 101 && key <= 104);
}

constexpr uint16_t kCapsLockOn = 0x1, kNumLockOn = 0x2;
constexpr uint8_t kQueueMask = 2 * kKeyQueueEntries - 1;

bool installed = false;

InputStateBlock& Block() { return InputBlock(); }

uint8_t KeyNumber(uint16_t code) { return static_cast<uint8_t>(code & 0xFF); }

bool Down(uint8_t key) { return key < 128 && (Block().keysDown[key >> 3] & (1u << (key & 7))) != 0; }

void SetDown(uint8_t key, bool down) {
    if (key >= 128) return;  // the acknowledge byte has no place in the map
    uint8_t& byte = Block().keysDown[key >> 3];
    const uint8_t bit = static_cast<uint8_t>(1u << (key & 7));
    byte = down ? (byte | bit) : (byte & ~bit);
}

// The alternative key of an extended key, unless the extended keys are kept distinct.
uint8_t MapExtended(uint8_t key) {
    if (Block().flags & kKeyFlagDistinctExtended) return key;
    for (int i = 0; i < 16; ++i) {
        if (kExtendedKeys[i] == key) return kAlternativeKeys[i];
    }
    return key;
}

bool IsIgnoredKey(uint8_t key, int count) {
    for (int i = 0; i < count; ++i) {
        if (kIgnoredKeys[i] == key) return true;
    }
    return false;
}

void ReadLockStates() {
    const uint8_t bios = platform::BiosShiftFlags();
    Block().lockStates =
        static_cast<uint16_t>(((bios & 0x40) ? kCapsLockOn : 0) | ((bios & 0x20) ? kNumLockOn : 0));
}

bool QueueEmpty() { return Block().head == Block().tail; }

uint16_t QueueFront() { return Block().keyQueue[Block().head / 2]; }

uint16_t QueueTake() {
    InputStateBlock& block = Block();
    const uint16_t entry = block.keyQueue[block.head / 2];
    block.head = (block.head + 2) & kQueueMask;
    return entry;
}

// Appends one entry; false when the ring is full (one entry always stays free).
bool QueueAppend(uint16_t entry) {
    InputStateBlock& block = Block();
    const uint32_t next = (block.tail + 2) & kQueueMask;
    if (next == block.head) return false;
    block.keyQueue[block.tail / 2] = entry;
    block.tail = next;
    return true;
}

bool CarriesPosition(uint8_t key) { return key >= kKeyLeftButton && key <= 68; }

// Takes an entry and, for a button entry, the position behind it.
uint16_t TakeEntry() {
    const uint16_t entry = QueueTake();
    if (CarriesPosition(KeyNumber(entry))) {
        MouseClickX = static_cast<int16_t>(QueueEmpty() ? 0 : QueueTake());
        MouseClickY = static_cast<int16_t>(QueueEmpty() ? 0 : QueueTake());
    }
    return entry;
}

// Entries the character readers pass over: ignored keys, releases, and key numbers from 122 on.
bool HasNoCharacter(uint16_t entry) {
    const uint8_t key = KeyNumber(entry);
    return IsIgnoredKey(key, 11) || (entry & kKeyRelease) || key >= 122;
}

void WaitForEntry() {
    platform::PumpWindowEvents();
    // Events due at the moment the wait reaches are taken at once, not one round later.
    while (QueueEmpty()) {
        platform::IdleWait();
        platform::PumpWindowEvents();
    }
}

// The keyboard pointer: the keypad moves the pointer and two keys act as the mouse buttons.
uint16_t KeyboardPointer(uint16_t code) {
    InputStateBlock& block = Block();
    uint8_t key = KeyNumber(code);
    if (key == 99) key = kKeyLeftButton;
    if (key == 104) key = kKeyRightButton;
    if ((block.flags & kKeyFlagPointerButtonKeys) && (key == 43 || key == 61 || key == 108))
        key = kKeyLeftButton;
    const bool release = (code & kKeyRelease) != 0;
    if (key == kKeyLeftButton || key == kKeyRightButton) {
        const uint8_t bit = key == kKeyLeftButton ? 1 : 2;
        block.buttonState = release ? (block.buttonState & ~bit) : (block.buttonState | bit);
        return static_cast<uint16_t>((code & 0xFF00) | key);
    }
    if (release) return code;
    const bool movesPointer =
        (key >= 91 && key <= 93) || (key >= 96 && key <= 98) || (key >= 101 && key <= 103);
    if (!movesPointer) return code;
    const Step step = kKeypadSteps[key - 91];
    if (code & kKeyCtrl) {
        const Position jump = kJumpPositions[kJumpIndex[(step.dy & 3) * 4 + (step.dx & 3)]];
        block.pointerX = jump.x;
        block.pointerY = jump.y;
    } else {
        const int shift = (code & kKeyShift) ? 3 : 0;
        block.pointerX = std::clamp(block.pointerX + kStepTable[step.dx + 1 + shift], 0, 319);
        block.pointerY = std::clamp(block.pointerY + kStepTable[step.dy + 1 + shift], 0, 199);
    }
    block.queuedX = static_cast<int16_t>(block.pointerX);
    block.queuedY = static_cast<int16_t>(block.pointerY);
    if (pointerMoved) pointerMoved();
    return kKeyPointerMove;
}

enum class Outcome { PassOn, Swallow };

// Steps 1 to 15 of the handler for one byte; what happens to the byte at the controller is decided by
// the caller.
Outcome HandleByte(uint8_t byte) {
    InputStateBlock& block = Block();
    ReadLockStates();
    block.enhancedKeyboard = (platform::BiosKeyboardStatus() & 0x10) ? 1 : 0;
    block.scanLog[block.scanLogIndex] = byte;
    block.scanLogIndex = (block.scanLogIndex + 1) & 15;

    // An E1h sequence (the pause key) is taken out of the stream.
    if (byte == 0xE1) block.pauseCountdown = 3;
    if (block.pauseCountdown != 0) {
        --block.pauseCountdown;
        return (block.flags & kKeyFlagPassPause) ? Outcome::PassOn : Outcome::Swallow;
    }
    if (byte == 0xE0) {
        block.extendedPending = 1;
        return Outcome::PassOn;
    }

    uint16_t release = 0;
    if (byte & 0x80) {
        byte &= 0x7F;
        release = kKeyRelease;
    }
    uint8_t key;
    if (block.extendedPending) {
        block.extendedPending = 0;
        int found = -1;
        for (int i = 0; i < 16 && found < 0; ++i) {
            if (kExtendedScans[i] == byte) found = i;
        }
        if (found < 0) return Outcome::Swallow;
        key = kExtendedKeys[found];
    } else if (byte == kAcknowledgeLowBits) {
        key = kKeyAcknowledge;
    } else {
        // Bytes beyond the table are keys this keyboard does not know.
        key = byte < sizeof(kScanTable) ? kScanTable[byte] : kKeyUnknown;
    }

    const bool leftCtrl = Down(58), rightCtrl = Down(64);
    if (leftCtrl && !rightCtrl && key == 90 && !block.enhancedKeyboard &&
        !(block.flags & kKeyFlagPassPause)) {
        return Outcome::Swallow;  // ctrl + num lock is pause
    }
    const bool ctrl = leftCtrl || rightCtrl;
    const bool alt = Down(60) || Down(62);
    key = MapExtended(key);
    bool shift = Down(44) || Down(57);
    if ((block.lockStates & kCapsLockOn) && IsCapsKey(key)) shift = !shift;
    if ((block.lockStates & kNumLockOn) && IsNumKey(key)) shift = !shift;
    const uint16_t modifiers =
        static_cast<uint16_t>((shift ? kKeyShift : 0) | (ctrl ? kKeyCtrl : 0) | (alt ? kKeyAlt : 0));
    block.lastModifiers = static_cast<uint8_t>(modifiers >> 8);
    const uint16_t code = static_cast<uint16_t>(release | modifiers | key);

    if (block.flags & kKeyFlagDebugKeys) {
        if (block.debugBreak) {
            if (code == 0x73 || (code >= 0x76 && code <= 0x78)) block.debugBreak = 0;
            return Outcome::PassOn;
        }
        if (code == 0x7D) {
            block.debugBreak = 1;
            return Outcome::Swallow;
        }
    }
    if (code == 0x668 || code == 0x64C) return Outcome::PassOn;  // ctrl + alt + del and its keypad twin
    if (code == 0x230 || code == 0x27E) block.breakFlag = 1;

    KeyQueuePut(code);

    if (IsIgnoredKey(key, kPassedOnIgnoredKeys)) return Outcome::PassOn;
    for (const PassOn& passOn : kPassOnCodes) {
        if (passOn.code == code && (block.flags & passOn.flag)) return Outcome::PassOn;
    }
    if (block.flags & kKeyFlagPassAll) return Outcome::PassOn;
    return Outcome::Swallow;
}

}  // namespace

InputStateBlock& InputBlock() {
    static InputStateBlock block;
    return block;
}

void KeyboardInstall(const InputStateBlock& image) {
    if (installed) return;
    InputStateBlock& block = Block();
    block = image;
    const uint8_t shiftFlags = platform::BiosShiftFlags();
    const uint8_t status = platform::BiosKeyboardStatus();
    ReadLockStates();
    if (shiftFlags & 0x02) SetDown(44, true);
    if (shiftFlags & 0x01) SetDown(57, true);
    if (status & 0x08) SetDown(62, true);
    if (status & 0x04) SetDown(64, true);
    if (status & 0x02) block.extendedPending = 1;
    if (status & 0x01) block.pauseCountdown = 2;
    platform::ConnectKeyboardController(KeyboardInterrupt);
    installed = true;
    platform::PlayInputScriptFromSetting(SystemClockTicks);
}

bool KeyboardRemove() {
    if (!installed) return true;
    platform::ConnectKeyboardController(nullptr);
    installed = false;
    return true;
}

bool KeyboardInstalled() { return installed; }

void KeyboardInterrupt() {
    if (HandleByte(platform::KeyboardDataPort()) == Outcome::PassOn) {
        ++Block().passedOnCount;
        platform::BiosKeyboardPassOn();
    }
    // A swallowed byte is acknowledged at the controller, which needs nothing here.
}

void KeyQueuePut(uint16_t code) {
    InputStateBlock& block = Block();
    block.queuedX = static_cast<int16_t>(block.pointerX);
    block.queuedY = static_cast<int16_t>(block.pointerY);
    if (code == 0) return;
    if ((block.flags & kKeyFlagKeyboardPointer) && !(code & kKeyAlt)) code = KeyboardPointer(code);

    const uint8_t key = KeyNumber(code);
    const uint32_t tail = block.tail;
    bool queued = QueueAppend(code);
    if (queued && (key == kKeyPointerMove || key == kKeyLeftButton || key == kKeyRightButton)) {
        queued = QueueAppend(static_cast<uint16_t>(block.queuedX)) &&
                 QueueAppend(static_cast<uint16_t>(block.queuedY));
    }
    // A code that does not fit is lost whole, but the keys-down map below is kept up to date all the
    // same, so that a lost release does not leave a modifier held.
    if (!queued || key == kKeyPointerMove || key == kKeyUnknown) block.tail = tail;

    if (code & kKeyRelease) {
        SetDown(key, false);
        if (!(block.flags & kKeyFlagQueueReleases) && key != kKeyLeftButton && key != kKeyRightButton) {
            block.tail = tail;
        }
        return;
    }
    if (Down(key) && !(block.flags & kKeyFlagQueueRepeats)) block.tail = tail;
    SetDown(key, true);
}

uint16_t KeyPeek() {
    platform::PumpWindowEvents();
    return QueueEmpty() ? 0 : QueueFront();
}

uint16_t KeyGet() {
    WaitForEntry();
    return TakeEntry();
}

uint16_t KeyToAscii(uint16_t code) {
    const uint16_t high = code & 0xFF00;
    const auto withHigh = [high](int character) { return static_cast<uint16_t>(high | (character & 0xFF)); };
    if (code & (kKeyRelease | kKeyNoCharacter)) return 0;
    const uint8_t key = KeyNumber(code);
    if (key == kKeyEscape) return withHigh(kCharEscape);
    if (key < 62) {
        int character = (code & kKeyShift) ? kShiftedTable[key] : kPlainTable[key];
        if ((code & kKeyCtrl) && IsCapsKey(key)) character &= 0x1F;
        return withHigh(character);
    }
    if (key <= 64) return withHigh(key + 128);
    if (key <= 74) return withHigh(key + 133);
    if (key <= 109) {
        // With num lock on the keypad gives digits; the dedicated navigation keys (75 to 89, kept
        // distinct only by flag 2) have no digit and keep their navigation characters.
        const bool navigation =
            !(KeyLockState & kNumLockOn) || (Block().flags & kKeyFlagKeypadNavigation) || key < 90;
        return withHigh(navigation ? kNavigationTable[key - 75] : kDigitTable[key - 90]);
    }
    if (key >= 112 && key <= 121) {
        const int n = key - 112;
        if (code & kKeyAlt) return withHigh(0x98 - n);
        if (code & kKeyCtrl) return withHigh(0xA2 - n);
        if (code & kKeyShift) return withHigh(0xAC - n);
        return withHigh(0xC5 - n);
    }
    return withHigh(key + 128);
}

uint16_t KeyPeekAscii() {
    platform::PumpWindowEvents();
    KeyLockState = Block().lockStates;
    while (!QueueEmpty()) {
        const uint16_t entry = QueueFront();
        if (!HasNoCharacter(entry)) return KeyToAscii(entry) & 0xFF;
        const int32_t clickX = MouseClickX, clickY = MouseClickY;
        TakeEntry();  // a discarded button entry takes its position with it
        MouseClickX = clickX;
        MouseClickY = clickY;
    }
    return 0;
}

uint16_t KeyGetAscii() {
    for (;;) {
        WaitForEntry();
        KeyLockState = Block().lockStates;
        const uint16_t entry = TakeEntry();
        if (!HasNoCharacter(entry)) return KeyToAscii(entry) & 0xFF;
    }
}

uint32_t KeyFlagsSet(uint32_t bits) {
    InputStateBlock& block = Block();
    block.flags |= bits;
    if (bits & kKeyFlagQueueReleases) {
        for (uint8_t& byte : block.keysDown) byte = 0;
    }
    return block.flags;
}

uint32_t KeyFlagsClear(uint32_t bits) {
    Block().flags &= ~bits;
    return Block().flags;
}

void KeyQueueClear() { Block().tail = Block().head; }

bool KeyIsDown(uint16_t code) {
    platform::PumpWindowEvents();
    return Down(MapExtended(KeyNumber(code)));
}

void SetPointerMovedHook(void (*hook)()) { pointerMoved = hook; }
