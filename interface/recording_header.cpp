/*
 * Gathers the settings of the current game into a recording header, and puts a header read from a
 * recording back into those settings. CurrentRecordingHeader and ReadRecordingHeader mirror each
 * other field by field, so a new field needs a line in both and a range in RecordingHeaderValid.
 * Reading goes into a local header, which must pass that check before its fields are assigned. The
 * event stream is attached last.
 */
#include "interface/recording.h"

#include <cstring>

#include "core/byte_order.h"
#include "interface/multiplayer_settings.h"
#include "interface/multiplayer_state.h"
#include "world/game_session.h"
#include "world/game_state.h"
#include "world/house_type.h"
#include "world/scenario.h"

namespace {

constexpr int32_t kLastScenarioNumber = 99;  // two digits in the file name
constexpr int32_t kLastScenarioPlayer = 4;   // 0 and 1 the factions, 2 bonus, 3 serial, 4 network
constexpr int32_t kLastLinkKind = 3;
constexpr int32_t kLastGameType = 3;
constexpr int32_t kLastTechLevel = 98;
constexpr int32_t kLastGameSpeed = 7;
constexpr int32_t kLastScrollRate = 7;
constexpr uint8_t kLowestPictureLevel = 64;  // brightness and contrast as stored
constexpr uint8_t kHighestPictureLevel = 192;
constexpr uint32_t kOptionFlagBits = 0x1F;

// Both ends are inside the range. The 64-bit parameters hold any 32-bit value, signed or unsigned,
// without wrapping.
bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// One byte carries both a colour and a house, and each part must be a known one.
bool PlayerIdValid(uint8_t id) {
    return NetPlayerColor(id) < kPlayerColorCount && NetPlayerHouse(id) < kHouseTypeCount;
}

// The terminator has to lie within the 12 bytes, so a name has at most 11 characters; an empty one
// passes.
bool NameTerminated(const char (&name)[12]) { return std::memchr(name, 0, sizeof name) != nullptr; }

// The options record by the rules of the options themselves: the speeds the game knows, the picture
// levels the sliders can store and only the five flag bits.
bool OptionsValid(const uint8_t* record) {
    // The casts to signed let the lower bound work: stored bytes FF FF FF FF become -1 and fail.
    const int32_t speed = static_cast<int32_t>(ReadLittle32(record));
    const int32_t scroll = static_cast<int32_t>(ReadLittle32(record + 4));
    const uint8_t brightness = record[8];
    const uint8_t contrast = record[11];
    // The flags start at byte 14 and need not be aligned, since they are put together from bytes.
    // A value of 0x20 leaves a bit outside the mask 0x1F and is refused.
    const uint32_t flags = ReadLittle32(record + 14);
    return InRange(speed, 0, kLastGameSpeed) && InRange(scroll, 0, kLastScrollRate) &&
           InRange(brightness, kLowestPictureLevel, kHighestPictureLevel) &&
           InRange(contrast, kLowestPictureLevel, kHighestPictureLevel) && (flags & ~kOptionFlagBits) == 0;
}

}  // namespace

bool RecordingHeaderValid(const RecordingHeader& h, const char** fault) {
    const char* bad = nullptr;
    // Keeps only the first failure, so the order of the checks decides which field is reported.
    // The names are string literals and stay valid after the return.
    const auto check = [&bad](bool ok, const char* field) {
        if (!ok && bad == nullptr) bad = field;
    };
    check(h.game_type <= kLastGameType, "game type");
    check(h.serial_link_kind <= kLastLinkKind, "serial link kind");
    check(InRange(h.tech_level, 1, kLastTechLevel), "tech level");
    check(NameTerminated(h.player_name), "player name");
    check(InRange(h.preferred_color, 0, kPlayerColorCount - 1), "preferred colour");
    check(InRange(h.player_color, 0, kPlayerColorCount - 1), "player colour");
    check(h.player_house < kHouseTypeCount, "player house");
    check(PlayerIdValid(h.player_id), "player id");
    check(InRange(h.player_count, 0, kMaxPlayers), "player count");
    for (const int32_t flag : {h.bases_on, h.mineral_on, h.crates_on, h.computer_players_on}) {
        check(InRange(flag, 0, 1), "an on/off setting");
    }
    check(h.credits >= 0, "credits");
    check(InRange(h.unit_count, 0, 100), "unit count");
    // All six slots are checked whatever the player count is, so a slot without a player must also
    // hold a valid id and house.
    for (int i = 0; i < 6; ++i) {
        check(PlayerIdValid(h.player_ids[i]), "player ids");
        check(h.player_houses[i] < kHouseTypeCount, "player houses");
    }
    check(InRange(h.scenario_number, 0, kLastScenarioNumber), "scenario number");
    check(h.scenario_player <= kLastScenarioPlayer, "scenario player");
    check(h.scenario_direction <= 1, "scenario direction");
    check(h.campaign_side <= 1, "campaign side");
    check(OptionsValid(h.game_options), "game options");
    // A valid header sets the caller's pointer to null, which clears a fault left from an earlier
    // call.
    if (fault != nullptr) *fault = bad;
    return bad == nullptr;
}

RecordingHeader CurrentRecordingHeader() {
    RecordingHeader h;
    h.game_type = static_cast<uint8_t>(GameType);
    // The game's own settings have no place for this value, so it comes from the last header
    // accepted for playback.
    h.serial_link_kind = PlayedBackHeader.serial_link_kind;
    h.tech_level = Multiplayer.TechLevel;
    std::memcpy(h.player_name, Multiplayer.PlayerName, sizeof h.player_name);
    // The copy takes all 12 bytes, so the last is forced to zero: a name that fills the field is
    // cut to 11 characters and still passes NameTerminated.
    h.player_name[sizeof h.player_name - 1] = 0;
    h.preferred_color = Multiplayer.PreferredColor;
    h.player_color = Multiplayer.PlayerColor;
    h.player_house = Multiplayer.PlayerHouse;
    h.player_id = PlayerId;
    h.player_count = PlayerCount;
    h.bases_on = Multiplayer.BasesOn;
    h.credits = Multiplayer.Credits;
    h.mineral_on = Multiplayer.MineralOn;
    h.crates_on = Multiplayer.CratesOn;
    h.computer_players_on = Multiplayer.ComputerPlayersOn;
    h.unit_count = Multiplayer.UnitCount;
    std::memcpy(h.player_ids, PlayerIds, 6);
    std::memcpy(h.player_houses, PlayerHouseIds, 6);
    h.random_seed = Multiplayer.RandomSeed;
    h.scenario_number = static_cast<int32_t>(ScenarioNumber);
    h.scenario_player = static_cast<uint8_t>(ScenarioSide);
    h.scenario_direction = static_cast<uint8_t>(ScenarioDirection);
    h.campaign_side = PlayerFaction.Byte();
    h.special_options = SpecialOptions;
    WriteCurrentOptions(h.game_options);
    return h;
}

namespace {

// A recording that cannot be played leaves the game as it was, in the menu, with the playback off.
bool RefusePlayback() {
    // Shared by every failing path of ReadRecordingHeader; clearing PlaybackOn undoes what
    // StartRecordingPlayback set before the read.
    RecordFile.Close();
    PlaybackOn = 0;
    return false;
}

}  // namespace

bool ReadRecordingHeader() {
    // A file that is already open is read from where it stands, so the caller must have it
    // positioned at the header.
    if (!RecordFile.IsOpen()) {
        RecordFile.SetName(kRecordFileName);
        if (!RecordFile.IsAvailable() || !RecordFile.Open(FileRights::Read)) return RefusePlayback();
    }
    // Has to come before the assignments below, or the settings file would replace values taken
    // from the recording.
    ReadMultiplayerSettings();
    RecordingHeader h;
    if (ReadRecordingHeaderFrom(RecordFileStream(), h) != RecordingHeader::kSize) return RefusePlayback();
    if (!RecordingHeaderValid(h)) return RefusePlayback();
    // Kept whole because CurrentRecordingHeader later takes the serial link kind from it.
    PlayedBackHeader = h;
    GameType = static_cast<GameMode>(h.game_type);
    Multiplayer.TechLevel = h.tech_level;
    std::memcpy(Multiplayer.PlayerName, h.player_name, sizeof h.player_name);
    Multiplayer.PreferredColor = h.preferred_color;
    Multiplayer.PlayerColor = h.player_color;
    Multiplayer.PlayerHouse = h.player_house;
    PlayerId = h.player_id;
    PlayerCount = h.player_count;
    Multiplayer.BasesOn = h.bases_on;
    Multiplayer.Credits = h.credits;
    Multiplayer.MineralOn = h.mineral_on;
    Multiplayer.CratesOn = h.crates_on;
    Multiplayer.ComputerPlayersOn = h.computer_players_on;
    Multiplayer.UnitCount = h.unit_count;
    std::memcpy(PlayerIds, h.player_ids, 6);
    std::memcpy(PlayerHouseIds, h.player_houses, 6);
    Multiplayer.RandomSeed = h.random_seed;
    ScenarioNumber = static_cast<uint32_t>(h.scenario_number);
    // The check has limited the side to 4 and the direction to 1, so the narrowing to signed bytes
    // loses nothing.
    ScenarioSide = static_cast<int8_t>(h.scenario_player);
    ScenarioDirection = static_cast<int8_t>(h.scenario_direction);
    PlayerFaction = HouseIdByte::FromByte(h.campaign_side);
    SpecialOptions = h.special_options;
    // The multiplayer copy is set as well, so that both agree; CurrentRecordingHeader reads the
    // other one.
    Multiplayer.SpecialOptions = h.special_options;
    ReadRecordedOptions(h.game_options);
    // Attached only after every field has been accepted, so a refused header leaves the frame
    // steps' stream as it was.
    SetRecordingStream(&RecordFileStream());
    return true;
}
