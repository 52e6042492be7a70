#pragma once

#include <cstdint>

#include "multiplayer/net_host.h"
#include "multiplayer/serial_game.h"

// The two setup dialogs of a serial or modem game, without their screens: one machine hosts (the
// scenario and the options, the start), the other joins (its name, side and colour; the host's
// options as they change). Both chat, send TIMING every 40 ticks, watch the silence and the roles,
// and see whether the other side still plays a game. A dialog's pass, after its input, is `Step`.

enum class SerialSetupEnd { GoOn, Started, Cancelled, Lost };

class SerialSetup {
  public:
    SerialSetup(SerialGame& game, bool host);

    // The dialog opens: the modem's connect text in the message area, the link's statistics reset,
    // this player's colour from the preferred one; the host's options and a new seed.
    void Open();
    // One pass after the input: the periodic sends, one message received, the link's service.
    SerialSetupEnd Step();
    // How the dialog ended: started (the port stays open), lost (the session closes), cancelled (the
    // sign-off, then the session closes).
    void Finish(SerialSetupEnd end);

    bool IsHost() const { return host_; }
    // The other side has sent its options; its name, side and colour.
    bool OtherHeard() const { return other_heard_; }
    const char* OtherName() const { return other_name_; }
    int32_t OtherColor() const { return other_color_; }
    int32_t OtherHouse() const { return other_house_; }
    // The other side still plays a game or shows its score screen.
    bool OtherNotReady() const { return not_ready_; }
    // Something the screen shows changed since the last call.
    bool TakeChanged();
    // The name or colour changed: the settings file is written at the end.
    bool SettingsChanged() const { return settings_changed_; }

    // The player's own choices.
    void SetName(const char* name);
    void ChooseHouse(uint8_t house);
    // A click on a colour box: the colour, unless (joining) the host has it, when only the preferred
    // colour changes.
    void ChooseColor(int32_t color);
    void SendChat(const char* text);

    // The host's options, as the network host dialog has them; each sends them again.
    OpponentChoice Opponents() const;
    void ChooseScenario(int32_t index);
    // Credits from the text field: held to 0 .. 9999; returns what the field shows.
    int32_t SetCredits(int32_t credits);
    void SetUnitGauge(int32_t value);
    void SetTechGauge(int32_t value);
    void ToggleBases();
    void ToggleMineral();
    void ToggleCrates();
    void StepOpponents();
    // The host's start: 0 when the game starts, else text 291 (the joiner has not been heard).
    int32_t Start();

  private:
    void OpenHostOptions();
    void SendOptions();
    void SendTiming();
    SerialSetupEnd Receive();
    SerialSetupEnd HostMessage(const SerialSetupPacket& packet);
    SerialSetupEnd JoinMessage(const SerialSetupPacket& packet);
    SerialSetupEnd VersionCheck(const SerialSetupPacket& packet);
    void TakeOther(const SerialSetupPacket& packet);
    void ShowChat(const SerialSetupPacket& packet);
    SerialSetupEnd StartGame();

    SerialGame& game_;
    MultiplayerState& state_;
    bool host_;
    bool send_options_ = true;
    bool send_at_once_ = false;
    bool other_heard_ = false;
    bool first_heard_ = false;
    bool not_ready_ = false;
    bool changed_ = true;
    bool settings_changed_ = false;
    char other_name_[kNetNameSize] = "";
    int32_t other_color_ = 0;
    int32_t other_house_ = 0;
    uint32_t other_timing_ = 0;
    bool other_timing_heard_ = false;
    uint32_t last_options_ = 0;
    uint32_t last_timing_ = 0;
    uint32_t last_heard_ = 0;
    uint32_t last_not_ready_ = 0;
};
