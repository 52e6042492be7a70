/*
 * Builds the world of a scenario from its INI text, and works out the names, disc, build level and
 * carried money that go with it. The read resets the scenario state, asks for the disc, loads the
 * file into the one shared text buffer, then hands that text to each section's reader in turn:
 * houses before the player is chosen, the cell map before the objects, the players' starting
 * forces last. Callers set the scenario's number and side beforehand, since the disc and build
 * level come from those and not from the name. A failing step returns false and ends the read,
 * some leaving a fault in LastScenarioFault.
 */
#include "world/scenario.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/game_file.h"
#include "core/ini_profile.h"
#include "core/random.h"
#include "core/special_options.h"
#include "media/music_themes.h"
#include "objects/building.h"
#include "objects/infantry.h"
#include "objects/unit.h"
#include "platform/dos_files.h"
#include "world/base_plan.h"
#include "world/front_end_services.h"
#include "world/game_check.h"
#include "world/house.h"
#include "world/house_type.h"
#include "world/overlay.h"
#include "world/plans_state.h"
#include "world/scenario_forces.h"
#include "world/smudge.h"
#include "world/tactical_map.h"
#include "world/team_type.h"
#include "world/terrain.h"
#include "world/tile_template.h"
#include "world/trigger.h"
#include "world/world_state.h"
#include "world/world_text.h"

namespace {

// Raises ScenarioSetupDepth and ScenarioReadDepth for the read and lowers them again on every way out.
struct SetupDepthScope {
    SetupDepthScope() {
        ++ScenarioSetupDepth;
        ++ScenarioReadDepth;
    }
    ~SetupDepthScope() {
        --ScenarioSetupDepth;
        --ScenarioReadDepth;
    }
    // A copy would lower both counters a second time when it went out of scope.
    SetupDepthScope(const SetupDepthScope&) = delete;
    SetupDepthScope& operator=(const SetupDepthScope&) = delete;
};

void Background() { FrontEnd().background(); }

// Returns false so that a check can record its fault and fail in one return statement.
bool Refuse(ScenarioFault fault, int64_t value) {
    LastScenarioFault = {fault, value};
    return false;
}

// Reads the whole file into the shared text buffer; false when it is not there, or when it is larger
// than the buffer less its terminator or holds a NUL byte, which would end the text early: a cut
// text reads as a scenario with its last sections missing.
bool LoadText(const char* file_name) {
    // A missing file returns false with no fault recorded, and by then the buffer's earlier text
    // is already gone.
    std::memset(ScenarioText, 0, sizeof ScenarioText);
    GameFile file(file_name);
    if (!file.IsAvailable() || !file.Open(FileRights::Read)) return false;
    const int32_t size = file.Size();
    if (size > kScenarioTextSize - 1) {
        file.Close();
        return Refuse(ScenarioFault::kTextTooLarge, size);
    }
    // A result of zero or less puts the terminator at the first byte, so the index is never
    // negative.
    const int32_t read = size > 0 ? file.Read(ScenarioText, size) : 0;
    file.Close();
    ScenarioText[read > 0 ? read : 0] = 0;
    // The text must be as long as the bytes read. With 100 bytes read and a NUL at offset 40,
    // strlen gives 40 and the fault carries 40, the NUL's place.
    const size_t length = std::strlen(ScenarioText);
    if (read > 0 && length < static_cast<size_t>(read)) {
        return Refuse(ScenarioFault::kTextHoldsNul, static_cast<int64_t>(length));
    }
    return true;
}

// A name that is there but is no file that opens (a directory, a file without read rights): the
// scenario has a cell map that cannot be read, which is not the same as having none.
bool CellMapIsThereUnreadable(const char* map_name) {
    // The file is opened only to learn the error and closed at once; any error but NoSuchFile
    // counts as a map that is there.
    platform::DosError error = platform::DosError::None;
    const int handle = platform::DosOpen(map_name, platform::DosOpenMode::Read, error);
    if (handle >= 0) platform::DosClose(handle, error);
    return handle < 0 && error != platform::DosError::NoSuchFile;
}

// A cell map that is there is read whole, or the scenario is refused: one cut short would leave the
// rest of the terrain out.
bool CellMapIsWhole(const char* map_name) {
    GameFile file(map_name);
    // A file that does not open gets size -1, which then goes into the fault as its value.
    const int32_t size = file.IsAvailable() && file.Open(FileRights::Read) ? file.Size() : -1;
    file.Close();
    return size == kCellMapFileSize || Refuse(ScenarioFault::kCellMapSize, size);
}

// For 5, 'G', 'E' and 'A' this looks for SCG05EA.INI.
bool VariantFileExists(uint32_t number, char side, char direction, char variant) {
    char name[32];
    std::snprintf(name, sizeof name, "SC%c%02u%c%c.INI", side, number, direction, variant);
    return FileExists(name);
}

// Every index outside 0 to 2 takes the first multiplayer side's letter.
char SideLetter(int32_t side) {
    const HouseId type = side == 0   ? HouseId::kGoodGuy
                         : side == 1 ? HouseId::kBadGuy
                         : side == 2 ? HouseId::kSpecial
                                     : HouseId::kMulti1;
    return HouseTypeAt(type).letter;
}

void ReadMovieNames(const char* text) {
    ProfileGetString("Basic", "Intro", "x", ScenarioMovies.intro, kMovieNameSize, text);
    ProfileGetString("Basic", "Brief", "x", ScenarioMovies.brief, kMovieNameSize, text);
    ProfileGetString("Basic", "Win", "x", ScenarioMovies.win, kMovieNameSize, text);
    ProfileGetString("Basic", "Lose", "x", ScenarioMovies.lose, kMovieNameSize, text);
    ProfileGetString("Basic", "Action", "x", ScenarioMovies.action, kMovieNameSize, text);
}

// Needs the houses already read: the player is looked up among them, and the carried money is
// added to the credits they hold.
bool SetUpSinglePlayer(const char* text) {
    char name[127];
    ProfileGetString("Basic", "Player", "GoodGuy", name, sizeof name, text);
    House* player = HouseAt(HouseTypeFromName(name));
    // A scenario without a player's side cannot be played.
    if (player == nullptr) return false;
    SetPlayerHouse(player);
    player->Set(HouseFlag::kHuman, true);
    const int32_t percent = ProfileGetInt("Basic", "CarryOverMoney", 100, text);
    // Percent becomes 256ths, rounded down: 100 gives 256, 50 gives 128, 33 gives 84.
    CarryOverFraction = static_cast<uint32_t>(percent) * 256u / 100u;
    CarryOverLimit = ProfileGetInt("Basic", "CarryOverCap", -1, text);
    const int32_t carried = CarryOverAmount(CarriedMoney, CarryOverFraction, CarryOverLimit);
    // The carried money goes into both figures, so it counts as part of what the player started
    // with.
    player->SetCredits(player->Credits() + carried);
    player->SetStartingCredits(player->StartingCredits() + carried);
    if (SpecialOptionOn(kSpecialBonusMissions)) player->SetActLike(PlayerFaction);
    return true;
}

bool SetUpSidesForPlayers() {
    if (!MultiplayerAIPlayers) {
        DropUnusedMultiHouses();
    } else {
        DrawHuntTimers();
    }
    // The starting forces are created with the setup depth at zero, as outside a setup. The old
    // depth is put back before the result is tested, so the caller's SetupDepthScope still lowers
    // it to where it began.
    const int32_t depth = ScenarioSetupDepth;
    ScenarioSetupDepth = 0;
    const bool placed = CreateStartingForces();
    ScenarioSetupDepth = depth;
    if (!placed) return false;
    if (MultiplayerCrates && GameMap != nullptr) {
        for (int32_t i = 0; i < PlayerCount; ++i) GameMap->DropRandomCrate();
    }
    // The forces stand where the start put them: the view opens on the player's.
    if (TacticalMapBase* map = GameTacticalMap()) map->CenterOnOwnForces();
    return true;
}

}  // namespace

// Writes the name without an extension. Direction 0 is E, 1 is W and anything else is drawn;
// variants 0 to 3 are A to D, -1 draws among the files present and the rest give L. Fixed values
// draw nothing from the random generator.
void ScenarioFileName(char* out, uint32_t number, int32_t side, int32_t direction, int32_t variant) {
    const char side_letter = SideLetter(side);
    char direction_letter = 'W';
    if (direction == 0) {
        direction_letter = 'E';
    } else if (direction != 1) {
        direction_letter = RandomBetween(0, 1) == 0 ? 'W' : 'E';
    }
    char variant_letter = 'L';
    if (variant >= 0 && variant <= 3) {
        variant_letter = static_cast<char>('A' + variant);
    } else if (variant == -1) {
        // Counting stops at the first gap: with A, B and D on disk the count is 2 and the draw is
        // between A and B. With no A the letter is X.
        int32_t count = 0;
        while (count < 4 &&
               VariantFileExists(number, side_letter, direction_letter, static_cast<char>('A' + count))) {
            ++count;
        }
        variant_letter = count == 0 ? 'X' : static_cast<char>('A' + RandomBetween(0, count - 1));
    }
    std::snprintf(out, kScenarioNameSize, "SC%c%02u%c%c", side_letter, number, direction_letter,
                  variant_letter);
}

// Takes the direction and variant back from a finished name, so that letters ScenarioFileName drew
// become fixed. With ScenarioNumber 5, "SCG05WB" sets direction 1 and variant 1. A name of another
// length or number changes nothing, and a last letter outside A to D leaves the variant as it was.
void KeepScenarioLetters(const char* name) {
    char number[4];
    std::snprintf(number, sizeof number, "%02u", ScenarioNumber % 100);
    if (name == nullptr || strnlen(name, kScenarioNameSize) != 7 || std::strncmp(name, "SC", 2) != 0 ||
        std::strncmp(name + 3, number, 2) != 0)
        return;
    const char direction = static_cast<char>(std::toupper(static_cast<unsigned char>(name[5])));
    const char variant = static_cast<char>(std::toupper(static_cast<unsigned char>(name[6])));
    if (direction == 'E' || direction == 'W') ScenarioDirection = direction == 'E' ? 0 : 1;
    if (variant >= 'A' && variant <= 'D') ScenarioVariant = static_cast<int8_t>(variant - 'A');
}

// The fraction is in 256ths, and the added 128 rounds to the nearest: 5 at 128 is 640 + 128 = 768,
// which shifts down to 3.
int32_t CarryOverAmount(int32_t money, uint32_t fraction, int32_t limit) {
    // Worked in 64 bits, so a large amount saturates instead of wrapping.
    int64_t amount = static_cast<int64_t>(money) * static_cast<int64_t>(fraction) + 128;
    if (amount < 0) amount = 0;
    // Anything past 24 bits becomes 0xFFFFFF, so the largest result after the shift is 65535.
    if (amount & ~static_cast<int64_t>(0xFFFFFF)) amount = 0xFFFFFF;
    amount >>= 8;
    int32_t result = static_cast<int32_t>(amount);
    // A limit of -1 means none, while 0 carries nothing over.
    if (limit != -1 && result > limit) result = limit;
    return result;
}

// Multiplayer keeps the current BuildLevel. Otherwise the scenario's number is the level, and from
// 16 on, except in V107, the text's BuildLevel key may replace it. Bonus mission mode overrides
// both.
int32_t ScenarioBuildLevel(const char* text, GameVersion build) {
    int32_t level = BuildLevel;
    if (!IsMultiplayer()) {
        const int32_t number = static_cast<int32_t>(ScenarioNumber);
        level = (number < 16 || build == GameVersion::V107)
                    ? number
                    : ProfileGetInt("Basic", "BuildLevel", number, text);
    }
    if (SpecialOptionOn(kSpecialBonusMissions) && BonusMissionMode) level = 98;
    return level;
}

// The limit leaves out the ending zero: 511 characters and the zero make the 512 bytes a saved
// game copies.
int32_t BriefingLimit(GameVersion build) {
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V120) ? 511 : 255;
}

// Joins the values of keys 1, 2, 3 and so on with blanks, up to the first missing or empty key; a
// gap in the numbers ends the text. The limit must be below the buffer's size, because the zero is
// written after it.
void ReadBriefing(const char* text, const char* section, int32_t limit) {
    BriefingText[0] = 0;
    int32_t length = 0;
    for (int32_t n = 1;; ++n) {
        char key[12];
        std::snprintf(key, sizeof key, "%d", n);
        char value[kBriefingSize];
        ProfileGetString(section, key, "", value, sizeof value, text);
        if (value[0] == 0) break;
        // With limit 255 and 250 characters held, a value of 10 gives only its first 5 and no
        // blank follows. Later values then add nothing.
        const int32_t room = limit - length;
        const int32_t take =
            static_cast<int32_t>(std::strlen(value)) < room ? static_cast<int32_t>(std::strlen(value)) : room;
        std::memcpy(BriefingText + length, value, static_cast<size_t>(take > 0 ? take : 0));
        length += take > 0 ? take : 0;
        // The blank only while it fits: the text never passes its limit.
        if (length < limit) BriefingText[length++] = ' ';
        BriefingText[length] = 0;
    }
}

int32_t ScenarioDisc(uint32_t number, int32_t side, bool multiplayer, GameVersion build) {
    if (number < 20 || multiplayer) {
        // Tested before the side, so scenario 1 names no particular disc for either campaign.
        if (number == 1) return -1;
        if (side == 0) return 0;
        if (side == 1) return 1;
        return -1;
    }
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V120) ? 2 : -1;
}

// Unlike ScenarioDisc, this names a disc for scenario 1 too, and any side but 0 gets disc 1.
int32_t SavedGameDisc(uint32_t number, int32_t side, bool multiplayer, GameVersion build) {
    if (number < 20 || multiplayer) return side == 0 ? 0 : 1;
    // Builds without the expansion disc take any data disc for its missions.
    return static_cast<int>(build) >= static_cast<int>(GameVersion::V120) ? 2 : -1;
}

bool RequireGameDisc(int32_t disc) {
    // A RequiredDisc of -2 turns the check off and stays as it is.
    if (RequiredDisc == -2) return true;
    RequiredDisc = disc;
    if (RequestDisc(RequiredDisc) != 0) return true;
    FrontEnd().exit_program(255);
    return false;
}

bool ReadScenarioIni(const char* name, bool full_read) {
    const SetupDepthScope depth;
    ResetScenarioState();
    if (std::strlen(name) >= static_cast<size_t>(kScenarioNameSize)) {
        return Refuse(ScenarioFault::kNameTooLong, static_cast<int64_t>(std::strlen(name)));
    }
    if (full_read) ResetGameState();

    if (!RequireGameDisc(ScenarioDisc(ScenarioNumber, ScenarioSide, IsMultiplayer(), GameBuild::Version())))
        return false;

    char file_name[kScenarioNameSize + 8];
    std::snprintf(file_name, sizeof file_name, "%s.INI", name);
    if (!LoadText(file_name)) return false;
    const char* text = ScenarioText;

    // Taken now, while the buffer still holds the scenario's own text; ReadMapBinary is given it
    // below.
    ScenarioCheck = 0;
    for (const char* c = text; *c != 0; ++c) CrcStep(&ScenarioCheck, static_cast<uint8_t>(*c));

    ReadMovieNames(text);
    BuildLevel = ScenarioBuildLevel(text, GameBuild::Version());
    ScenarioTheme = -1;
    char theme[128];
    ProfileGetString("Basic", "Theme", "No Theme", theme, sizeof theme, text);
    ScenarioTheme = static_cast<int8_t>(TheThemePlayer.ThemeFromName(theme));

    ReadTeamTypes(text);
    ReadHouses(text);
    Background();

    if (!IsMultiplayer()) {
        if (!SetUpSinglePlayer(text)) return false;
    } else if (!AssignMultiplayerHouses()) {
        return false;
    }

    ReadTriggers(text);
    Background();
    if (TacticalMapBase* map = GameTacticalMap()) map->ReadMapSection(text, kScenarioTextSize);
    Background();

    if (full_read && GameMap != nullptr) {
        char map_name[kScenarioNameSize + 8];
        std::snprintf(map_name, sizeof map_name, "%s.BIN", name);
        // A cell map that is there must load whole or the scenario is refused; only when there is
        // none does the terrain come from the text's templates.
        if (FileExists(map_name)) {
            if (!CellMapIsWhole(map_name) || !GameMap->ReadMapBinary(ScenarioCheck, name)) {
                // CellMapIsWhole records its own fault, which is kept; this one covers a
                // ReadMapBinary that failed without naming any.
                if (LastScenarioFault.fault == ScenarioFault::kNone) Refuse(ScenarioFault::kCellMapSize, -1);
                return false;
            }
        } else if (CellMapIsThereUnreadable(map_name)) {
            return Refuse(ScenarioFault::kCellMapSize, -1);
        } else {
            ReadTemplates(text);
        }
        Background();
    }

    ReadTerrains(text);
    Background();
    ReadUnits(text);
    Background();
    ReadInfantrySection(text);
    Background();
    ReadStructures(text);
    Background();
    ReadBasePlan(TheBasePlan, text);
    Background();
    ReadOverlays(text);
    Background();
    ReadSmudges(text);
    Background();

    const int32_t limit = BriefingLimit(GameBuild::Version());
    ReadBriefing(text, "Briefing", limit);
    // LoadText reuses the buffer that `text` points into, so no section of the scenario can be
    // read after this line. Without MISSION.INI the briefing stays empty and the read goes on.
    if (BriefingText[0] == 0 && LoadText("MISSION.INI")) {
        // MISSION.INI files each scenario's briefing under the scenario's name.
        ReadBriefing(ScenarioText, ScenarioName, limit);
    }

    if (GameMap != nullptr) GameMap->SeedMineralFields();

    // Sides 3 and 4 get starting forces even outside multiplayer. This follows all the sections,
    // so the forces are placed on a map that already has its terrain and objects.
    if (IsMultiplayer() || ScenarioSide == 3 || ScenarioSide == 4) {
        if (!SetUpSidesForPlayers()) return false;
    }
    return true;
}
