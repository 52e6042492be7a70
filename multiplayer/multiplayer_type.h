#pragma once

#include <cstdint>
#include <functional>

// The first dialog of a multiplayer game: a serial or modem game, a network game, or cancel. Without
// an IPX driver the serial menu opens directly.

constexpr int32_t kSerialGameButton = 100;
constexpr int32_t kNetworkGameButton = 101;
constexpr int32_t kCancelTypeButton = 102;

// What the dialog returns: 0 cancelled, 1 modem game, 2 null-modem game, 3 network game.
constexpr int32_t kNetworkGameType = 3;

// The dialog's buttons and its keys: up (96) and down (98) move the highlight round the three
// buttons, Enter (43) chooses the highlighted one, Esc (110) cancels, a click (8000h + id) chooses
// its button. The highlight starts on the serial button.
class MultiplayerTypeMenu {
  public:
    int32_t Highlighted() const { return kSerialGameButton + highlighted_; }
    // The button a key number or click chooses, 0 when none is chosen yet.
    int32_t Input(int32_t key);

  private:
    int32_t highlighted_ = 0;
};

// The game type chosen: `serial_menu` runs the serial menu (0 back to this dialog, 1 modem, 2
// null-modem), `choose` runs this dialog until a button is chosen and returns its id.
int32_t ChooseMultiplayerType(bool ipx_present, const std::function<int32_t()>& serial_menu,
                              const std::function<int32_t()>& choose);
