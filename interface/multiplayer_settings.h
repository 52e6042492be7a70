#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/game_options.h"
#include "interface/multiplayer_state.h"

// The multiplayer sections of the settings file KORVALD.INI ([MultiPlayer], [SerialDefaults],
// [InitStrings], [PhoneBook], and the debug section [SyncBug]) and the list of multiplayer scenarios
// found among the game files.

// The serial line of a modem or null-modem game.
struct SerialSettings {
    int32_t port = 0;         // UART base address, 0 none (hexadecimal in the file)
    int32_t irq = -1;         // -1 none
    int32_t baud = -1;        // -1 none
    uint8_t dial_method = 0;  // 0 tone ("T"), 1 pulse ("P")
    int32_t init_string_index = 0;
    int32_t call_wait_index = 3;  // 0 to 3: which call-waiting prefix
    char call_wait_string[16] = "";
};

constexpr int32_t kPhoneFieldSize = 21;

// A phone book line: the serial settings to call with, a name and a number (both upper case).
struct PhoneBookEntry {
    SerialSettings settings;
    char name[kPhoneFieldSize] = "";
    char number[kPhoneFieldSize] = "";
};

constexpr int32_t kInitStringMax = 40;
constexpr int32_t kMultiScenarioMax = 100;
constexpr int32_t kMultiScenarioNameMax = 39;

// What the main loop's sync dump looks at ([SyncBug], read only while a recording plays back). The
// object is an opaque value to match, never an address to follow.
struct SyncBugSettings {
    int32_t frame = 2147483647;
    int32_t type = 0;  // 5 aircraft, 11 animation, 7 building, 13 bullet, 1 infantry, 3 unit, 0 none
    uint32_t coord = 0;
    uint32_t object = 0;
};

// What the multiplayer sections of the settings file and the scenario search give, kept for the whole
// run: the setup screens read and write it, the game's end gives it back (ResetMultiplayerSettings).
struct MultiplayerIniSettings {
    SerialSettings serial;
    std::vector<std::string> init_strings;
    std::vector<PhoneBookEntry> phone_book;
    int32_t phone_index = -1;
    SyncBugSettings sync_bug;
    std::vector<int32_t> scenario_numbers;
    std::vector<std::string> scenario_names;
};
extern MultiplayerIniSettings MultiplayerIni;

// The fields of MultiplayerIni by their own names.
extern SerialSettings& CurrentSerialSettings;
extern std::vector<std::string>& InitStringList;
extern std::vector<PhoneBookEntry>& PhoneBookEntries;
extern int32_t& PhoneIndex;
extern SyncBugSettings& SyncBug;
extern std::vector<int32_t>& MultiScenarioNumbers;
extern std::vector<std::string>& MultiScenarioNames;

// Reads the multiplayer sections from the text of a settings file into the state and the lists
// above; a missing section or key gives its default.
void ReadMultiplayerSettingsFrom(const char* text, MultiplayerState& state);
// Stores them into the text of a settings file (every other section as it was); false when the
// text would outgrow `capacity`.
bool WriteMultiplayerSettingsInto(std::vector<char>& text, const MultiplayerState& state);

// The same on KORVALD.INI. A missing file leaves the values as they were (the lists are emptied,
// with "ATZ" as the only init string). The write goes through a temporary file renamed over the
// settings file, so that a failed write loses nothing; false when it failed.
void ReadMultiplayerSettings();
bool WriteMultiplayerSettings();

// The multiplayer scenarios among the game files: the numbers 0 to 99 whose "SCMnnEA.INI" exists,
// each with its [Basic] Name (default "Nulls-Ville").
void ReadMultiScenarioNames();
// Gives back the lists and puts every value of MultiplayerIni as a run begins.
void ResetMultiplayerSettings();

// A phone book line in the file's form "%s|%s|%x|%d|%d|%s|%d|%d|%s", and back; a bar in a field is
// left out, so that it cannot move the fields after it.
std::string FormatPhoneBookLine(const PhoneBookEntry& entry);
PhoneBookEntry ParsePhoneBookLine(const char* line);
