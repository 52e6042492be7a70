/*
 * Runs the setup phase of a two-player serial game, in which one side hosts and the other joins.
 * After Open, the caller repeats Step, which sends pending options and timing, handles at most one
 * received message and services the link. Changes by the player set a send flag instead of sending
 * directly, and a separate flag tells the screen to redraw. The host's options overwrite the
 * joining side's state, while the joining side sends back its name, house and colour. The host's
 * Start or a received Go leads both sides into StartGame; Finish deals with the other ways out.
 */
#include "multiplayer/serial_setup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/random.h"
#include "core/special_options.h"
#include "interface/game_options.h"
#include "interface/text_print.h"
#include "multiplayer/net_setup.h"
#include "world/game_session.h"
#include "world/lockstep.h"
#include "world/scenario.h"
#include "world/world_text.h"

namespace {

constexpr uint32_t kOptionsInterval = 30;
constexpr uint32_t kTimingInterval = 40;
// The other side gets 1200 ticks to be heard for the first time; after that, 600 ticks of silence
// end the session.
constexpr uint32_t kFirstSilence = 1200;
constexpr uint32_t kSilence = 600;
constexpr uint32_t kNotReadyInterval = 60;
constexpr uint32_t kSignOffWait = 60;
constexpr uint32_t kEndLeast = 60;
constexpr uint32_t kCancelMost = 900;
constexpr uint32_t kStartMost = 1800;
constexpr int32_t kConnectTextLength = 36;
constexpr int32_t kConnectTextColor = 7;
constexpr int32_t kCreditsMax = 9999;
// A response time of 15 or less gives a frame lead of 2 on the joining side; above that it is an
// eighth of the value, so 40 gives 5.
constexpr uint32_t kFrameLeadThreshold = 15;

}  // namespace

SerialSetup::SerialSetup(SerialGame& game, bool host) : game_(game), state_(game.State()), host_(host) {}

void SerialSetup::Open() {
    char connect[kConnectTextLength + 1];
    std::snprintf(connect, sizeof connect, "%.*s", static_cast<int>(kConnectTextLength),
                  game_.Link().ModemConnectText());
    if (connect[0]) game_.Screen().AddMessage(connect, kConnectTextColor, kPrintMessageLine, kSetupChatTicks);
    game_.Link().SerialLinkResetStats();
    state_.PlayerColor = std::clamp(state_.PreferredColor, 0, kPlayerColorCount - 1);
    if (host_) OpenHostOptions();
    const uint32_t now = WorldTicks();
    // Silence is counted from the opening, so time spent before it does not use up the first
    // allowance.
    last_heard_ = now;
    // Backdates the last send by 31 ticks, just over the interval of 30, so the first Step can
    // send the options without waiting.
    last_options_ = now - kOptionsInterval - 1;
    last_timing_ = now;
    send_options_ = true;
    changed_ = true;
}

void SerialSetup::OpenHostOptions() {
    MultiplayerState& s = state_;
    // The defaults are set once; a later game as host opens with the options left from the one
    // before.
    if (s.FirstHostDefaults) {
        s.Credits = 3000;
        s.BasesOn = 1;
        s.MineralOn = 0;
        s.CratesOn = 0;
        s.ComputerPlayersOn = 0;
        s.SpecialOptions &= ~kSpecialCaptureTheFlag;
        const UnitCountRange bases = UnitCountLimits(true);
        // Starts at the middle of the range for games with bases; limits of 2 and 12, for example,
        // would give 7.
        s.UnitCount = (bases.minimum + bases.maximum) / 2;
        s.FirstHostDefaults = false;
    }
    // Capture the flag and computer players exclude each other, and the flag option wins. This
    // also covers options kept from an earlier game.
    if (s.SpecialOptions & kSpecialCaptureTheFlag) s.ComputerPlayersOn = 0;
    FollowMineralOption(s);
    const int32_t scenarios = static_cast<int32_t>(game_.ScenarioNumbers().size());
    // The kept choice may point past the end of the present scenario list, so it falls back to the
    // first one.
    if (s.Connection.ScenarioIndex < 0 || s.Connection.ScenarioIndex >= scenarios)
        s.Connection.ScenarioIndex = 0;
    Randomize();
    // The host draws the seed and sends it with the options, so that both machines hold the same
    // one.
    s.RandomSeed = static_cast<uint32_t>(LibraryRandom());
    s.GameSpeed = GameSpeed;
}

// Reading clears the flag, so several changes between two calls are reported as one. A second
// reader would miss them.
bool SerialSetup::TakeChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

// ---------------------------------------------------------------------------------------------------

OpponentChoice SerialSetup::Opponents() const { return OpponentsOf(state_); }

void SerialSetup::ChooseScenario(int32_t index) {
    if (index == state_.Connection.ScenarioIndex) return;
    state_.Connection.ScenarioIndex = index;
    send_options_ = true;
}

int32_t SerialSetup::SetCredits(int32_t credits) {
    // Returns the value actually held, so the caller can correct its display: 12000 comes back as
    // 9999. An unchanged value causes no send.
    const int32_t held = std::clamp(credits, 0, kCreditsMax);
    if (held != state_.Credits) send_options_ = true;
    state_.Credits = held;
    return held;
}

void SerialSetup::SetUnitGauge(int32_t value) {
    StepUnitGauge(state_, value);
    send_options_ = true;
}

void SerialSetup::SetTechGauge(int32_t value) {
    StepTechGauge(state_, value);
    send_options_ = true;
}

void SerialSetup::ToggleBases() {
    ToggleBasesOption(state_);
    send_options_ = true;
}

void SerialSetup::ToggleMineral() {
    ToggleMineralOption(state_);
    send_options_ = true;
}

void SerialSetup::ToggleCrates() {
    ToggleCratesOption(state_);
    send_options_ = true;
}

void SerialSetup::StepOpponents() {
    StepOpponentsOption(state_);
    send_options_ = true;
}

// ---------------------------------------------------------------------------------------------------

void SerialSetup::SetName(const char* name) {
    // Compares only as many characters as the name field can hold; a difference beyond them would
    // be cut off anyway.
    if (std::strncmp(name, state_.PlayerName, kNetNameSize - 1) == 0) return;
    CopyNetName(state_.PlayerName, name);
    settings_changed_ = true;
    send_options_ = true;
}

void SerialSetup::ChooseHouse(uint8_t house) {
    if (house > 1 || house == state_.PlayerHouse) return;
    state_.PlayerHouse = house;
    send_options_ = true;
    changed_ = true;
}

void SerialSetup::ChooseColor(int32_t color) {
    if (color < 0 || color >= kPlayerColorCount) return;
    // The preference is kept even if the colour is refused below, so a later setup can open with
    // it.
    state_.PreferredColor = color;
    settings_changed_ = true;
    // The joining side may not take the colour the host was last heard with. The host may take
    // any, and the joining side then moves away in JoinMessage.
    if (!host_ && other_heard_ && color == other_color_) return;
    state_.PlayerColor = color;
    send_options_ = true;
    changed_ = true;
}

void SerialSetup::SendChat(const char* text) {
    SerialSetupPacket& out = game_.SendPacket;
    out.SetCommand(SerialCommand::Message);
    out.PutName(state_.PlayerName);
    out.PutText(text);
    // In a chat message this byte carries the player id instead of the link kind. The packet is
    // shared, so the other senders have to write the kind again.
    out.PutU8(serial_field::kKind, state_.PlayerId());
    game_.Send(true);
    char shown[kChatTextSize];
    // Reads the text back from the packet, so the local line is cut just as the other side will
    // see it.
    out.Text(shown);
    char line[128];
    const char* strings[] = {state_.PlayerName, shown};
    FormatDataText(line, sizeof line, game_.Screen().Text(net_text::kChatLine), strings, 2, nullptr, 0);
    game_.Screen().AddMessage(line, PlayerTextColorOf(state_.PlayerColor), kPrintMessageLine,
                              kSetupChatTicks);
    changed_ = true;
}

void SerialSetup::ShowChat(const SerialSetupPacket& packet) {
    char name[kNetNameSize];
    char text[kChatTextSize];
    packet.Name(name);
    packet.Text(text);
    char line[128];
    const char* strings[] = {name, text};
    FormatDataText(line, sizeof line, game_.Screen().Text(net_text::kChatLine), strings, 2, nullptr, 0);
    game_.Screen().AddMessage(line, PlayerTextColorOf(NetPlayerColor(packet.U8(serial_field::kKind))),
                              kPrintMessageLine, kSetupChatTicks);
    changed_ = true;
}

// ---------------------------------------------------------------------------------------------------

void SerialSetup::SendOptions() {
    SerialSetupPacket& out = game_.SendPacket;
    out.SetCommand(SerialCommand::GameOptions);
    out.PutName(state_.PlayerName);
    out.PutU32(serial_field::kVersion, ProtocolVersion());
    out.PutU8(serial_field::kHouse, state_.PlayerHouse);
    out.PutU8(serial_field::kColor, static_cast<uint32_t>(state_.PlayerColor));
    // Only the host fills in the game options. The joining side leaves these bytes as they are,
    // and HostMessage does not read them.
    if (host_) {
        const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
        const int32_t index = state_.Connection.ScenarioIndex;
        // Sends the scenario's number and not its index, because the receiver looks it up in its
        // own list. Without a valid choice the number is 0.
        const int32_t number = index >= 0 && index < static_cast<int32_t>(numbers.size())
                                   ? numbers[static_cast<size_t>(index)]
                                   : 0;
        out.PutU8(serial_field::kScenario, static_cast<uint32_t>(number));
        out.PutU32(serial_field::kCredits, static_cast<uint32_t>(state_.Credits));
        uint32_t bits = 0;
        if (state_.BasesOn) bits |= kSerialBasesBit;
        if (state_.MineralOn) bits |= kSerialMineralBit;
        if (state_.CratesOn) bits |= kSerialCratesBit;
        if (state_.ComputerPlayersOn) bits |= kSerialComputerBit;
        out.PutU32(serial_field::kOptionBits, bits);
        // Tech level and unit count travel as single bytes, like the scenario number, so they have
        // to stay within 0 to 255.
        out.PutU8(serial_field::kTechLevel, static_cast<uint32_t>(state_.TechLevel));
        out.PutU8(serial_field::kUnitCount, static_cast<uint32_t>(state_.UnitCount));
        out.PutU32(serial_field::kSeed, state_.RandomSeed);
        out.PutU32(serial_field::kSpecial, state_.SpecialOptions);
        out.PutU32(serial_field::kSpeed, static_cast<uint32_t>(state_.GameSpeed));
    }
    out.PutU8(serial_field::kKind, static_cast<uint8_t>(game_.Kind()));
    game_.Send(true);
    // Any send of the options restarts the interval and clears both flags, since one packet
    // carries the whole current state.
    last_options_ = WorldTicks();
    send_options_ = false;
    send_at_once_ = false;
}

void SerialSetup::SendTiming() {
    SerialSetupPacket& out = game_.SendPacket;
    out.SetCommand(SerialCommand::Timing);
    out.PutU8(serial_field::kColor, PlayerId);
    out.PutU32(serial_field::kResponse, game_.Link().SerialLinkResponseTime());
    // Must be rewritten here: after a chat message the byte still holds a player id, which the
    // receiver would compare with its own link kind.
    out.PutU8(serial_field::kKind, static_cast<uint8_t>(game_.Kind()));
    game_.Send(false);
    last_timing_ = WorldTicks();
}

SerialSetupEnd SerialSetup::Step() {
    const uint32_t now = WorldTicks();
    // Ordinary changes wait until more than 30 ticks have passed, so a dragged gauge yields one
    // packet with its latest value: after a send at tick 100 the next goes out at 131. The at-once
    // flag skips the wait. Unsigned subtraction keeps the difference right when the tick counter
    // wraps.
    if (send_at_once_ || (send_options_ && now - last_options_ > kOptionsInterval)) SendOptions();
    if (now - last_timing_ > kTimingInterval) SendTiming();
    const SerialSetupEnd end = Receive();
    game_.Link().SerialService();
    return end;
}

SerialSetupEnd SerialSetup::Receive() {
    const uint32_t now = WorldTicks();
    // Larger than a setup packet, because packets of a game still running on the other side arrive
    // here too.
    uint8_t buffer[256];
    int32_t length = 0;
    if (!game_.Link().SerialLinkReceive(buffer, sizeof buffer, &length)) {
        const uint32_t allowed = first_heard_ ? kSilence : kFirstSilence;
        if (now - last_heard_ > allowed) {
            game_.Screen().MessageBox(serial_text::kNoResponse, serial_text::kOk);
            return SerialSetupEnd::Lost;
        }
        return SerialSetupEnd::GoOn;
    }
    // Whatever arrives counts as a sign of life, even an empty message or one that is refused
    // below.
    last_heard_ = now;
    first_heard_ = true;
    if (length < 1) return SerialSetupEnd::GoOn;
    const uint8_t command = buffer[0];
    // Checked on the raw byte before the packet is filled. Setup commands, 100 to 106, lie outside
    // both ranges of game events.
    if (IsGameEventByte(command)) {
        // The other side still plays: its lockstep packets can be longer than a setup packet.
        if (!not_ready_ || now - last_not_ready_ >= kNotReadyInterval) {
            if (!not_ready_) changed_ = true;
            not_ready_ = true;
            last_not_ready_ = now;
        }
        return SerialSetupEnd::GoOn;
    }
    SerialSetupPacket packet;
    // A setup packet longer than its 75 bytes is refused.
    if (!packet.Take(buffer, length)) return SerialSetupEnd::GoOn;
    const SerialCommand kind = packet.Command();
    // A machine on its score screen is also not ready for setup. Returning here keeps the message
    // away from the role check and the handlers.
    if (kind == SerialCommand::ScoreScreen) {
        if (!not_ready_) changed_ = true;
        not_ready_ = true;
        last_not_ready_ = now;
        return SerialSetupEnd::GoOn;
    }
    // Any other message that fits the packet shows that the other side has reached the setup
    // again.
    if (not_ready_) changed_ = true;
    not_ready_ = false;
    // Chat is exempt because its last byte is a player id, which could equal the link kind by
    // chance.
    if (command >= static_cast<uint8_t>(SerialCommand::Connect) &&
        command <= static_cast<uint8_t>(SerialCommand::ScoreScreen) && kind != SerialCommand::Message &&
        packet.U8(serial_field::kKind) == static_cast<uint8_t>(game_.Kind())) {
        // Both machines took the same role.
        game_.Screen().MessageBox(serial_text::kNoResponse, serial_text::kOk);
        return SerialSetupEnd::Lost;
    }
    switch (kind) {
        case SerialCommand::SignOff:
            game_.ServiceFor(kSignOffWait);
            game_.Screen().MessageBox(serial_text::kSignedOff, serial_text::kOk);
            return SerialSetupEnd::Lost;
        // Chat is handled the same way for both roles, so it never reaches HostMessage or
        // JoinMessage.
        case SerialCommand::Message: ShowChat(packet); return SerialSetupEnd::GoOn;
        default: break;
    }
    return host_ ? HostMessage(packet) : JoinMessage(packet);
}

SerialSetupEnd SerialSetup::VersionCheck(const SerialSetupPacket& packet) {
    const uint32_t theirs = packet.U32(serial_field::kVersion);
    const uint32_t ours = ProtocolVersion();
    if (theirs == ours) return SerialSetupEnd::GoOn;
    game_.Screen().MessageBox(theirs > ours ? setup_text::kNewerVersion : setup_text::kOlderVersion,
                              serial_text::kOk);
    // Ends as Cancelled and not as Lost, because Finish then sends a sign-off to the other side
    // before closing.
    return SerialSetupEnd::Cancelled;
}

// Remembers the other side's name, colour and house; false for values no valid peer sends.
void SerialSetup::TakeOther(const SerialSetupPacket& packet) {
    packet.Name(other_name_);
    other_color_ = packet.U8(serial_field::kColor);
    other_house_ = packet.U8(serial_field::kHouse);
    other_heard_ = true;
    changed_ = true;
}

SerialSetupEnd SerialSetup::HostMessage(const SerialSetupPacket& packet) {
    switch (packet.Command()) {
        case SerialCommand::GameOptions: {
            // House and colour are checked before anything is stored, as they later go into the
            // player id of the other side. A bad message is dropped without ending the setup.
            if (packet.U8(serial_field::kHouse) > 1 || packet.U8(serial_field::kColor) >= kPlayerColorCount)
                return SerialSetupEnd::GoOn;
            TakeOther(packet);
            // Every set of options from the joining side is answered with the host's own. This
            // does not echo forever, since the joining side replies only to the first one or to a
            // colour clash.
            send_options_ = true;
            return VersionCheck(packet);
        }
        case SerialCommand::Timing:
            other_timing_ = packet.U32(serial_field::kResponse);
            other_timing_heard_ = true;
            // Timing has arrived but no options from the joining side yet, so the host offers its
            // own again, at the usual interval.
            if (!other_heard_) send_options_ = true;
            return SerialSetupEnd::GoOn;
        default: return SerialSetupEnd::GoOn;
    }
}

SerialSetupEnd SerialSetup::JoinMessage(const SerialSetupPacket& packet) {
    switch (packet.Command()) {
        case SerialCommand::GameOptions: {
            if (packet.U8(serial_field::kHouse) > 1 || packet.U8(serial_field::kColor) >= kPlayerColorCount)
                return SerialSetupEnd::GoOn;
            // Has to be read before TakeOther, which sets the flag.
            const bool first = !other_heard_;
            TakeOther(packet);
            MultiplayerState& s = state_;
            s.Credits = packet.I32(serial_field::kCredits);
            const uint32_t bits = packet.U32(serial_field::kOptionBits);
            s.BasesOn = (bits & kSerialBasesBit) ? 1 : 0;
            s.MineralOn = (bits & kSerialMineralBit) ? 1 : 0;
            s.CratesOn = (bits & kSerialCratesBit) ? 1 : 0;
            s.ComputerPlayersOn = (bits & kSerialComputerBit) ? 1 : 0;
            s.TechLevel = packet.U8(serial_field::kTechLevel);
            s.UnitCount = packet.U8(serial_field::kUnitCount);
            s.RandomSeed = packet.U32(serial_field::kSeed);
            s.SpecialOptions = packet.U32(serial_field::kSpecial);
            FollowMineralOption(s);
            s.GameSpeed = packet.I32(serial_field::kSpeed);
            // Stays -1 if the host's scenario number is not in this machine's list. The lists may
            // differ, so an old index would be meaningless.
            s.Connection.ScenarioIndex = -1;
            const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
            for (size_t i = 0; i < numbers.size(); ++i) {
                if (numbers[i] == packet.U8(serial_field::kScenario))
                    s.Connection.ScenarioIndex = static_cast<int32_t>(i);
            }
            // The joining side gives way by taking the next colour, wrapping from the last to 0.
            // It reports this at once, so the host does not go on showing the clash. The preferred
            // colour is left alone.
            if (other_color_ == s.PlayerColor) {
                s.PlayerColor = (s.PlayerColor + 1) % kPlayerColorCount;
                send_at_once_ = true;
            }
            if (first) send_at_once_ = true;
            return VersionCheck(packet);
        }
        case SerialCommand::Go: {
            const uint32_t value = packet.U32(serial_field::kResponse);
            // The host puts the agreed response time in this field, and the frame lead is set
            // before StartGame: 40 gives 5, 16 gives 2, and anything lower also gives 2.
            FrameLead = value > kFrameLeadThreshold ? static_cast<int32_t>(value / 8) : 2;
            return StartGame();
        }
        default: return SerialSetupEnd::GoOn;
    }
}

int32_t SerialSetup::Start() {
    // Without options from the other side there is no name, house or colour for the player table.
    // The text number is returned and the setup goes on; 0 means started.
    if (!other_heard_) {
        game_.Screen().MessageBox(setup_text::kNobodyJoined, setup_text::kRemoveButton);
        return setup_text::kNobodyJoined;
    }
    uint32_t timing = game_.Link().SerialLinkResponseTime();
    // The slower of the two measured response times counts. With 20 here and 48 reported by the
    // other side, 48 is used and sent in Go.
    if (other_timing_heard_ && other_timing_ > timing) timing = other_timing_;
    FrameLead = StartFrameLead(timing);
    SerialSetupPacket& out = game_.SendPacket;
    out.SetCommand(SerialCommand::Go);
    out.PutU32(serial_field::kResponse, timing);
    out.PutU8(serial_field::kKind, static_cast<uint8_t>(game_.Kind()));
    game_.Send(true);
    StartGame();
    return 0;
}

// Both sides: the player table of the two, the scenario, and the link left with nothing to send.
SerialSetupEnd SerialSetup::StartGame() {
    MultiplayerState& s = state_;
    PlayerId = s.PlayerId();
    const NetPlayerId other = MakeNetPlayerId(other_color_, other_house_);
    // Each machine lists its own player first, so the two lists are ordered differently. Names
    // must stand in the same order as the ids.
    WritePlayerTable({s.PlayerId(), other}, {s.PlayerName, other_name_});
    const std::vector<int32_t>& numbers = game_.ScenarioNumbers();
    if (s.Connection.ScenarioIndex >= 0 && s.Connection.ScenarioIndex < static_cast<int32_t>(numbers.size()))
        ScenarioNumber = static_cast<uint32_t>(numbers[static_cast<size_t>(s.Connection.ScenarioIndex)]);
    // Go is still on its way when the host gets here, so the link is serviced before its send
    // queue is flushed; flushing first could drop the message.
    game_.ServiceUntilSent(kEndLeast, kStartMost);
    game_.Link().SerialLinkFlushSends();
    return SerialSetupEnd::Started;
}

void SerialSetup::Finish(SerialSetupEnd end) {
    switch (end) {
        case SerialSetupEnd::Started:
        // A started game goes on using the link, so it stays open.
        case SerialSetupEnd::GoOn: return;
        case SerialSetupEnd::Lost: game_.CloseSerialSession(); return;
        case SerialSetupEnd::Cancelled: {
            SerialSetupPacket& out = game_.SendPacket;
            out.SetCommand(SerialCommand::SignOff);
            out.PutU8(serial_field::kColor, PlayerId);
            out.PutU8(serial_field::kKind, static_cast<uint8_t>(game_.Kind()));
            game_.Send(true);
            // The link is serviced between sending and closing so that the sign-off can get out.
            // Otherwise the other side would learn of the end only through its silence limit.
            game_.ServiceUntilSent(kEndLeast, kCancelMost);
            game_.CloseSerialSession();
            return;
        }
    }
}
