/*
 * Turns keys and clicks into one of three buttons, and repeats the dialog until a game type is
 * settled or the player cancels.
 */
#include "multiplayer/multiplayer_type.h"

#include "core/keyboard.h"

namespace {

constexpr int32_t kClicked = 0x8000;
constexpr int32_t kButtonCount = 3;

}  // namespace

int32_t MultiplayerTypeMenu::Input(int32_t key) {
    switch (key) {
        // Adding the count before taking one away keeps the remainder from going negative: from 0,
        // (0 + 3 - 1) % 3 is 2.
        case kKeyKeypadUp: highlighted_ = (highlighted_ + kButtonCount - 1) % kButtonCount; return 0;
        case kKeyKeypadDown: highlighted_ = (highlighted_ + 1) % kButtonCount; return 0;
        case kKeyEnter: return Highlighted();
        case kKeyEscape: return kCancelTypeButton;
        default: break;
    }
    // A click on button 101 arrives as 0x8065 and also moves the highlight to 1. Other keys fall
    // outside the range and choose nothing.
    const int32_t id = key - kClicked;
    if (id >= kSerialGameButton && id <= kCancelTypeButton) {
        highlighted_ = id - kSerialGameButton;
        return id;
    }
    return 0;
}

int32_t ChooseMultiplayerType(bool ipx_present, const std::function<int32_t()>& serial_menu,
                              const std::function<int32_t()>& choose) {
    if (!ipx_present) return serial_menu();
    for (;;) {
        switch (choose()) {
            case kSerialGameButton:
                if (const int32_t serial = serial_menu()) return serial;
                break;  // back to this dialog
            case kNetworkGameButton: return kNetworkGameType;
            default: return 0;
        }
    }
}
