#include "platform/keyboard_controller.h"

#include <initializer_list>

namespace platform {
namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kPausePrefix = 0xE1;
constexpr uint8_t kBreakBit = 0x80;

enum class Prefix : uint8_t { None, Extended };

struct KeyScan {
    uint16_t usage;  // USB HID usage id
    Prefix prefix;
    uint8_t scan;  // set-1 make code
};

// USB usage → set-1 make code. Print screen and pause send sequences of their own (below).
constexpr KeyScan kKeyScans[] = {
    {4, Prefix::None, 0x1E},       {5, Prefix::None, 0x30},        // A B
    {6, Prefix::None, 0x2E},       {7, Prefix::None, 0x20},        // C D
    {8, Prefix::None, 0x12},       {9, Prefix::None, 0x21},        // E F
    {10, Prefix::None, 0x22},      {11, Prefix::None, 0x23},       // G H
    {12, Prefix::None, 0x17},      {13, Prefix::None, 0x24},       // I J
    {14, Prefix::None, 0x25},      {15, Prefix::None, 0x26},       // K L
    {16, Prefix::None, 0x32},      {17, Prefix::None, 0x31},       // M N
    {18, Prefix::None, 0x18},      {19, Prefix::None, 0x19},       // O P
    {20, Prefix::None, 0x10},      {21, Prefix::None, 0x13},       // Q R
    {22, Prefix::None, 0x1F},      {23, Prefix::None, 0x14},       // S T
    {24, Prefix::None, 0x16},      {25, Prefix::None, 0x2F},       // U V
    {26, Prefix::None, 0x11},      {27, Prefix::None, 0x2D},       // W X
    {28, Prefix::None, 0x15},      {29, Prefix::None, 0x2C},       // Y Z
    {30, Prefix::None, 0x02},      {31, Prefix::None, 0x03},       // 1 2
    {32, Prefix::None, 0x04},      {33, Prefix::None, 0x05},       // 3 4
    {34, Prefix::None, 0x06},      {35, Prefix::None, 0x07},       // 5 6
    {36, Prefix::None, 0x08},      {37, Prefix::None, 0x09},       // 7 8
    {38, Prefix::None, 0x0A},      {39, Prefix::None, 0x0B},       // 9 0
    {40, Prefix::None, 0x1C},      {41, Prefix::None, 0x01},       // enter, escape
    {42, Prefix::None, 0x0E},      {43, Prefix::None, 0x0F},       // backspace, tab
    {44, Prefix::None, 0x39},      {45, Prefix::None, 0x0C},       // space, -
    {46, Prefix::None, 0x0D},      {47, Prefix::None, 0x1A},       // = [
    {48, Prefix::None, 0x1B},      {49, Prefix::None, 0x2B},       // ] backslash
    {50, Prefix::None, 0x2B},      {51, Prefix::None, 0x27},       // non-US #, ;
    {52, Prefix::None, 0x28},      {53, Prefix::None, 0x29},       // ' `
    {54, Prefix::None, 0x33},      {55, Prefix::None, 0x34},       // , .
    {56, Prefix::None, 0x35},      {57, Prefix::None, 0x3A},       // / caps lock
    {58, Prefix::None, 0x3B},      {59, Prefix::None, 0x3C},       // F1 F2
    {60, Prefix::None, 0x3D},      {61, Prefix::None, 0x3E},       // F3 F4
    {62, Prefix::None, 0x3F},      {63, Prefix::None, 0x40},       // F5 F6
    {64, Prefix::None, 0x41},      {65, Prefix::None, 0x42},       // F7 F8
    {66, Prefix::None, 0x43},      {67, Prefix::None, 0x44},       // F9 F10
    {68, Prefix::None, 0x57},      {69, Prefix::None, 0x58},       // F11 F12
    {71, Prefix::None, 0x46},                                      // scroll lock
    {73, Prefix::Extended, 0x52},  {74, Prefix::Extended, 0x47},   // insert, home
    {75, Prefix::Extended, 0x49},  {76, Prefix::Extended, 0x53},   // page up, delete
    {77, Prefix::Extended, 0x4F},  {78, Prefix::Extended, 0x51},   // end, page down
    {79, Prefix::Extended, 0x4D},  {80, Prefix::Extended, 0x4B},   // right, left
    {81, Prefix::Extended, 0x50},  {82, Prefix::Extended, 0x48},   // down, up
    {83, Prefix::None, 0x45},      {84, Prefix::Extended, 0x35},   // num lock, keypad /
    {85, Prefix::None, 0x37},      {86, Prefix::None, 0x4A},       // keypad * -
    {87, Prefix::None, 0x4E},      {88, Prefix::Extended, 0x1C},   // keypad + enter
    {89, Prefix::None, 0x4F},      {90, Prefix::None, 0x50},       // keypad 1 2
    {91, Prefix::None, 0x51},      {92, Prefix::None, 0x4B},       // keypad 3 4
    {93, Prefix::None, 0x4C},      {94, Prefix::None, 0x4D},       // keypad 5 6
    {95, Prefix::None, 0x47},      {96, Prefix::None, 0x48},       // keypad 7 8
    {97, Prefix::None, 0x49},      {98, Prefix::None, 0x52},       // keypad 9 0
    {99, Prefix::None, 0x53},      {100, Prefix::None, 0x56},      // keypad ., non-US backslash
    {101, Prefix::Extended, 0x5D},                                 // application
    {224, Prefix::None, 0x1D},     {225, Prefix::None, 0x2A},      // left ctrl, left shift
    {226, Prefix::None, 0x38},     {227, Prefix::Extended, 0x5B},  // left alt, left GUI
    {228, Prefix::Extended, 0x1D}, {229, Prefix::None, 0x36},      // right ctrl, right shift
    {230, Prefix::Extended, 0x38}, {231, Prefix::Extended, 0x5C},  // right alt, right GUI
};

constexpr uint16_t kPrintScreenUsage = 70;
constexpr uint16_t kPauseUsage = 72;

ScanCodeBytes Bytes(std::initializer_list<uint8_t> list) {
    ScanCodeBytes out;
    for (const uint8_t byte : list) out.bytes[out.count++] = byte;
    return out;
}

KeyboardIrqHandler irqHandler = nullptr;
uint8_t dataPort = 0;

// BIOS data bytes 0417h, 0418h (the lock keys held) and 0496h.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kScrollLock = 0x10, kNumLock = 0x20,
                  kCapsLock = 0x40;
constexpr uint8_t kPauseSequence = 0x01, kExtendedPending = 0x02, kRightCtrl = 0x04, kRightAlt = 0x08,
                  kEnhanced = 0x10;
uint8_t shiftFlags = 0;
uint8_t locksHeld = 0;
uint8_t status = kEnhanced;
uint8_t pauseBytesLeft = 0;

void ToggleLock(uint8_t lock, bool release) {
    if (release) {
        locksHeld &= ~lock;
    } else if ((locksHeld & lock) == 0) {
        locksHeld |= lock;
        shiftFlags ^= lock;
    }
}

void SetBit(uint8_t& byte, uint8_t bit, bool on) { byte = on ? (byte | bit) : (byte & ~bit); }

void DeliverByte(uint8_t byte) {
    dataPort = byte;
    if (irqHandler != nullptr) {
        irqHandler();
    } else {
        BiosKeyboardPassOn();
    }
}

}  // namespace

ScanCodeBytes EncodeScanCode(int usage, bool release) {
    if (usage == kPrintScreenUsage) {
        return release ? Bytes({0xE0, 0xB7, 0xE0, 0xAA}) : Bytes({0xE0, 0x2A, 0xE0, 0x37});
    }
    if (usage == kPauseUsage) {
        // The pause key sends its whole sequence when pressed and nothing when released.
        return release ? ScanCodeBytes{} : Bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
    }
    for (const KeyScan& key : kKeyScans) {
        if (key.usage != usage) continue;
        const uint8_t scan = release ? (key.scan | kBreakBit) : key.scan;
        return key.prefix == Prefix::Extended ? Bytes({kExtendedPrefix, scan}) : Bytes({scan});
    }
    return {};
}

void ConnectKeyboardController(KeyboardIrqHandler handler) {
    irqHandler = handler;
    if (handler != nullptr) {
        AddWindowEventSink(KeyboardControllerSink);
    } else {
        RemoveWindowEventSink(KeyboardControllerSink);
    }
}

uint8_t KeyboardDataPort() { return dataPort; }

void SendKeyboardBytes(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes) DeliverByte(byte);
}

void KeyboardControllerSink(const WindowEvent& event) {
    if (event.kind != WindowEventKind::KeyDown && event.kind != WindowEventKind::KeyUp) return;
    const ScanCodeBytes scan = EncodeScanCode(event.scancode, event.kind == WindowEventKind::KeyUp);
    SendKeyboardBytes(std::span<const uint8_t>(scan.bytes, scan.count));
}

uint8_t BiosShiftFlags() { return shiftFlags; }
uint8_t BiosKeyboardStatus() { return status; }

void BiosKeyboardPassOn() {
    const uint8_t byte = dataPort;
    if (byte == kPausePrefix) {
        pauseBytesLeft = 2;
        status |= kPauseSequence;
        return;
    }
    if (pauseBytesLeft != 0) {
        if (--pauseBytesLeft == 0) status &= ~kPauseSequence;
        return;
    }
    if (byte == kExtendedPrefix) {
        status |= kExtendedPending;
        return;
    }
    const bool extended = (status & kExtendedPending) != 0;
    status &= ~kExtendedPending;
    const bool release = (byte & kBreakBit) != 0;
    const uint8_t scan = byte & ~kBreakBit;
    if (extended) {
        // E0 2A and E0 36 are the fake shifts around some extended keys; they change nothing.
        if (scan == 0x1D) SetBit(status, kRightCtrl, !release);
        if (scan == 0x38) SetBit(status, kRightAlt, !release);
        return;
    }
    switch (scan) {
        case 0x2A: SetBit(shiftFlags, kLeftShift, !release); break;
        case 0x36: SetBit(shiftFlags, kRightShift, !release); break;
        case 0x3A: ToggleLock(kCapsLock, release); break;
        case 0x45: ToggleLock(kNumLock, release); break;
        case 0x46: ToggleLock(kScrollLock, release); break;
        default: break;
    }
}

void ResetBiosKeyboard() {
    shiftFlags = 0;
    locksHeld = 0;
    status = kEnhanced;
    pauseBytesLeft = 0;
}

}  // namespace platform
