/*
 * Moves multiplayer settings between the text of the settings file and two places: MultiplayerIni
 * for the serial line, init strings, phone book and sync values, and a MultiplayerState for name,
 * colour and side. ReadMultiplayerSettingsFrom and WriteMultiplayerSettingsInto work on text in
 * memory, while ReadMultiplayerSettings and WriteMultiplayerSettings add the file access around
 * them. Reader and writer share section and key names, so a key renamed in one must be renamed in
 * the other. ReadMultiScenarioNames stands apart and fills two parallel lists from the scenario
 * files.
 */
#include "interface/multiplayer_settings.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_file.h"
#include "core/ini_profile.h"
#include "interface/game_options.h"
#include "platform/dos_files.h"
#include "world/game_session.h"
#include "world/scenario.h"

// The names below are references into this object. ResetMultiplayerSettings assigns new contents
// in place, so the references stay valid.
MultiplayerIniSettings MultiplayerIni;
SerialSettings& CurrentSerialSettings = MultiplayerIni.serial;
std::vector<std::string>& InitStringList = MultiplayerIni.init_strings;
std::vector<PhoneBookEntry>& PhoneBookEntries = MultiplayerIni.phone_book;
int32_t& PhoneIndex = MultiplayerIni.phone_index;
SyncBugSettings& SyncBug = MultiplayerIni.sync_bug;
std::vector<int32_t>& MultiScenarioNumbers = MultiplayerIni.scenario_numbers;
std::vector<std::string>& MultiScenarioNames = MultiplayerIni.scenario_names;

namespace {

// The longest line FormatPhoneBookLine can make from an entry is 116 characters: 108 for the nine
// fields at their widest and 8 bars.
constexpr int32_t kPhoneLineMax = 127;
// Room the stores of one write may add to the file's text.
constexpr size_t kWriteHeadroom = 64 * 1024;
// Room for the key names of one section. A three-digit key takes 4 bytes with its terminator, so
// about 2,000 of them fit.
constexpr int32_t kKeyListSize = 8192;

void UpperCase(char* text) {
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can hold above 127.
    for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// Copies `text` into `out` of `size` bytes, leaving out bars.
void CopyWithoutBars(char* out, size_t size, const char* text) {
    size_t at = 0;
    // Stops one byte short to leave room for the terminator, so a 21-byte field takes 20
    // characters. Bars that are left out do not count toward the limit.
    for (; *text && at + 1 < size; ++text) {
        if (*text != '|') out[at++] = *text;
    }
    out[at] = 0;
}

// Strips bars out of a text.
std::string WithoutBars(const char* text) {
    std::string out;
    for (; *text; ++text) {
        if (*text != '|') out += *text;
    }
    return out;
}

// The fields of a bar-joined line; empty fields are kept.
std::vector<std::string> SplitAtBars(const char* line) {
    std::vector<std::string> fields;
    const char* start = line;
    // The terminator closes the last field just as a bar does. "A||B" gives "A", "" and "B", and
    // an empty line gives one empty field.
    for (const char* p = line;; ++p) {
        if (*p == '|' || *p == 0) {
            fields.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == 0) break;
            start = p + 1;
        }
    }
    return fields;
}

// A number field: its value, or the default when it is empty or does not read.
int32_t NumberField(const std::vector<std::string>& fields, size_t index, int32_t fallback, int base) {
    if (index >= fields.size() || fields[index].empty()) return fallback;
    char* end = nullptr;
    const long value = std::strtol(fields[index].c_str(), &end, base);
    // When strtol reads no digit, end stays at the start and the default is used. Trailing text is
    // ignored: "12x" gives 12 in base 10, and "3f8" gives 1016 in base 16.
    return end == fields[index].c_str() ? fallback : static_cast<int32_t>(value);
}

// Anything but P or p means tone, an empty text included.
uint8_t DialMethodOf(const char* letter) { return (letter[0] == 'P' || letter[0] == 'p') ? 1 : 0; }
const char* DialMethodLetter(uint8_t method) { return method == 1 ? "P" : "T"; }

// The keys of a section in file order.
std::vector<std::string> SectionKeys(const char* section, const char* text) {
    std::vector<std::string> keys;
    std::vector<char> list(kKeyListSize, 0);
    if (!ProfileGetString(section, nullptr, "", list.data(), kKeyListSize, text)) return keys;
    // The names stand one after another, each with its terminator, and an empty name ends the
    // list. From "000" the step is 4 bytes to the next key.
    for (const char* key = list.data(); *key && key < list.data() + kKeyListSize; key += std::strlen(key) + 1)
        keys.emplace_back(key);
    return keys;
}

int32_t SyncBugType(const char* name) {
    struct Kind {
        const char* name;
        int32_t type;
    };
    static constexpr Kind kKinds[] = {{"AIRCRAFT", 5}, {"ANIM", 11},    {"BUILDING", 7},
                                      {"BULLET", 13},  {"INFANTRY", 1}, {"UNIT", 3}};
    for (const Kind& kind : kKinds) {
        if (::strcasecmp(name, kind.name) == 0) return kind.type;
    }
    // "NONE", the default ReadSyncBug passes in, ends up here, as does any unknown name.
    return 0;
}

void ReadSerialDefaults(const char* text) {
    char buffer[32];
    SerialSettings& serial = CurrentSerialSettings;
    ProfileGetString("SerialDefaults", "Port", "0", buffer, sizeof buffer, text);
    // Base 16, matching the "%x" of the writer: "2f8" reads as 760.
    serial.port = static_cast<int32_t>(std::strtol(buffer, nullptr, 16));
    serial.irq = ProfileGetInt("SerialDefaults", "IRQ", -1, text);
    serial.baud = ProfileGetInt("SerialDefaults", "Baud", -1, text);
    ProfileGetString("SerialDefaults", "DialMethod", "T", buffer, sizeof buffer, text);
    serial.dial_method = DialMethodOf(buffer);
    serial.init_string_index = ProfileGetInt("SerialDefaults", "InitStringIndex", 0, text);
    serial.call_wait_index = ProfileGetInt("SerialDefaults", "CallWaitStringIndex", 3, text);
    ProfileGetString("SerialDefaults", "CallWaitString", "", serial.call_wait_string,
                     sizeof serial.call_wait_string, text);
    // A line without an interrupt or a speed is no serial line at all.
    if (serial.irq == 0 || serial.baud == 0) {
        serial.port = 0;
        serial.irq = -1;
        serial.baud = -1;
    }
}

void ReadInitStrings(const char* text) {
    // The list follows the order of the file, and the digits of a key are not read as a position.
    // The writer therefore has to lay the keys out in list order.
    for (const std::string& key : SectionKeys("InitStrings", text)) {
        char value[kInitStringMax + 1];
        ProfileGetString("InitStrings", key.c_str(), "", value, sizeof value, text);
        UpperCase(value);
        InitStringList.emplace_back(value);
    }
}

void ReadPhoneBook(const char* text) {
    for (const std::string& key : SectionKeys("PhoneBook", text)) {
        char value[kPhoneLineMax + 1];
        ProfileGetString("PhoneBook", key.c_str(), "", value, sizeof value, text);
        // A short or damaged line still adds an entry, filled up with defaults, so the entries
        // after it keep their positions.
        PhoneBookEntries.push_back(ParsePhoneBookLine(value));
    }
}

void ReadSyncBug(const char* text) {
    char buffer[32];
    // The default is the largest int32_t, so without the key no ordinary frame number matches.
    SyncBug.frame = ProfileGetInt("SyncBug", "Frame", 2147483647, text);
    ProfileGetString("SyncBug", "Type", "NONE", buffer, sizeof buffer, text);
    SyncBug.type = SyncBugType(buffer);
    SyncBug.coord = static_cast<uint32_t>(ProfileGetHex("SyncBug", "Coord", text));
    SyncBug.object = static_cast<uint32_t>(ProfileGetHex("SyncBug", "this", text));
}

// "SCMnnEA.INI", the first multiplayer side's scenario of a number, east, variant A.
void MultiScenarioFile(int32_t number, char (&name)[kScenarioNameSize + 8]) {
    char root[kScenarioNameSize];
    ScenarioFileName(root, static_cast<uint32_t>(number), 4, 0, 0);
    // Adds ".INI" to the root name; the 8 extra bytes of the buffer leave room for it.
    std::snprintf(name, sizeof name, "%s.INI", root);
}

}  // namespace

std::string FormatPhoneBookLine(const PhoneBookEntry& entry) {
    const SerialSettings& s = entry.settings;
    char line[256];
    // The order of the fields must match the indexes in ParsePhoneBookLine. Name HOME, number 123,
    // port 0x2f8, irq 3, baud 9600, tone, indexes 0 and 3 and no call-waiting string give
    // "HOME|123|2f8|3|9600|T|0|3|".
    std::snprintf(line, sizeof line, "%s|%s|%x|%d|%d|%s|%d|%d|%s", WithoutBars(entry.name).c_str(),
                  WithoutBars(entry.number).c_str(), static_cast<unsigned>(s.port), static_cast<int>(s.irq),
                  static_cast<int>(s.baud), DialMethodLetter(s.dial_method),
                  static_cast<int>(s.init_string_index), static_cast<int>(s.call_wait_index),
                  WithoutBars(s.call_wait_string).c_str());
    return line;
}

PhoneBookEntry ParsePhoneBookLine(const char* line) {
    const std::vector<std::string> fields = SplitAtBars(line);
    // A missing field reads as empty text, so a short line is accepted: "BOB|123" gives port 0,
    // irq and baud -1, tone dialling, init string 0 and call-waiting index 3.
    const auto text = [&](size_t index) { return index < fields.size() ? fields[index].c_str() : ""; };
    PhoneBookEntry entry;
    CopyWithoutBars(entry.name, sizeof entry.name, text(0));
    CopyWithoutBars(entry.number, sizeof entry.number, text(1));
    UpperCase(entry.name);
    UpperCase(entry.number);
    SerialSettings& s = entry.settings;
    s.port = NumberField(fields, 2, 0, 16);
    s.irq = NumberField(fields, 3, -1, 10);
    s.baud = NumberField(fields, 4, -1, 10);
    s.dial_method = DialMethodOf(text(5));
    s.init_string_index = NumberField(fields, 6, 0, 10);
    s.call_wait_index = NumberField(fields, 7, 3, 10);
    CopyWithoutBars(s.call_wait_string, sizeof s.call_wait_string, text(8));
    return entry;
}

void ReadMultiplayerSettingsFrom(const char* text, MultiplayerState& state) {
    // The section readers append, so without clearing first a second read would double the lists.
    InitStringList.clear();
    PhoneBookEntries.clear();
    if (text) {
        char name[kNetNameSize];
        ProfileGetString("MultiPlayer", "Handle", "Noname", name, sizeof name, text);
        CopyNetName(state.PlayerName, name);
        // Colour and side index tables: out of range is held to the nearest one.
        state.PreferredColor =
            std::clamp(ProfileGetInt("MultiPlayer", "Color", 0, text), 0, kPlayerColorCount - 1);
        state.PlayerHouse =
            static_cast<uint8_t>(std::clamp(ProfileGetInt("MultiPlayer", "Side", 0, text), 0, 1));
        PhoneIndex = ProfileGetInt("MultiPlayer", "PhoneIndex", -1, text);
        ReadSerialDefaults(text);
        ReadInitStrings(text);
        ReadPhoneBook(text);
        if (PlaybackOn) ReadSyncBug(text);
    }
    // Reached for null text too, so the init strings are never empty after a read. The index goes
    // back to 0 because that is the one position left.
    if (InitStringList.empty()) {
        InitStringList.emplace_back("ATZ");
        CurrentSerialSettings.init_string_index = 0;
    }
}

bool WriteMultiplayerSettingsInto(std::vector<char>& text, const MultiplayerState& state) {
    // The profile calls and strlen work on terminated text, so a buffer without a final zero gets
    // one first.
    if (text.empty() || text.back() != 0) text.push_back(0);
    text.resize(std::strlen(text.data()) + 1 + kWriteHeadroom, 0);
    // Taken after the resize, which may move the storage. Nothing below may grow the vector while
    // this pointer is in use.
    char* buffer = text.data();
    const size_t capacity = text.size();
    // The stores are chained, so the first failure skips the rest and leaves the text partly
    // updated. The caller must not save it when the result is false.
    bool ok = ProfilePutInt("MultiPlayer", "PhoneIndex", PhoneIndex, buffer, capacity) &&
              ProfilePutInt("MultiPlayer", "Color", state.PreferredColor, buffer, capacity) &&
              ProfilePutInt("MultiPlayer", "Side", state.PlayerHouse, buffer, capacity) &&
              ProfilePutString("MultiPlayer", "Handle", state.PlayerName, buffer, capacity);

    const SerialSettings& serial = CurrentSerialSettings;
    char port[16];
    std::snprintf(port, sizeof port, "%x", static_cast<unsigned>(serial.port));
    // The null key clears the old section. The keys then go in from last to first, so that Port
    // ends up at the top and CallWaitString at the bottom.
    ok = ok && ProfilePutString("SerialDefaults", nullptr, nullptr, buffer, capacity) &&
         ProfilePutString("SerialDefaults", "CallWaitString", serial.call_wait_string, buffer, capacity) &&
         ProfilePutInt("SerialDefaults", "CallWaitStringIndex", serial.call_wait_index, buffer, capacity) &&
         ProfilePutInt("SerialDefaults", "InitStringIndex", serial.init_string_index, buffer, capacity) &&
         ProfilePutString("SerialDefaults", "DialMethod", DialMethodLetter(serial.dial_method), buffer,
                          capacity) &&
         ProfilePutInt("SerialDefaults", "Baud", serial.baud, buffer, capacity) &&
         ProfilePutInt("SerialDefaults", "IRQ", serial.irq, buffer, capacity) &&
         ProfilePutString("SerialDefaults", "Port", port, buffer, capacity);

    // Every new key goes directly under its section's line: stored from the last to the first, the
    // file lists them from 000 upward.
    const std::vector<std::string> init_strings =
        InitStringList.empty() ? std::vector<std::string>{"ATZ"} : InitStringList;
    // Clearing first removes leftovers: if five strings were saved and three remain, 003 and 004
    // would otherwise come back at the next read.
    ok = ok && ProfilePutString("InitStrings", nullptr, nullptr, buffer, capacity);
    // The index is unsigned, so it is tested before it is lowered. Three strings give 2, 1, 0, and
    // an empty list ends the loop at once.
    for (size_t i = init_strings.size(); ok && i-- > 0;) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", static_cast<int>(i));
        // Cut to 40 characters and put in upper case, the same form ReadInitStrings produces, so a
        // saved string reads back unchanged.
        std::string value = init_strings[i].substr(0, kInitStringMax);
        for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ok = ProfilePutString("InitStrings", key, value.c_str(), buffer, capacity);
    }
    ok = ok && ProfilePutString("PhoneBook", nullptr, nullptr, buffer, capacity);
    for (size_t i = PhoneBookEntries.size(); ok && i-- > 0;) {
        char key[8];
        std::snprintf(key, sizeof key, "%03d", static_cast<int>(i));
        ok = ProfilePutString("PhoneBook", key, FormatPhoneBookLine(PhoneBookEntries[i]).c_str(), buffer,
                              capacity);
    }
    // Drops the unused headroom and keeps one terminator, also after a failed store.
    text.resize(std::strlen(text.data()) + 1);
    return ok;
}

void ReadMultiplayerSettings() {
    std::vector<char> text;
    // An unreadable file is passed on as null, which leaves the name, colour, side and serial line
    // alone apart from the init string index.
    ReadMultiplayerSettingsFrom(SettingsReadable(ReadSettingsText(text, 0)) ? text.data() : nullptr,
                                Multiplayer);
}

bool WriteMultiplayerSettings() {
    // The file is replaced whole with its own bytes and these stores, never when it could not be read
    // whole, and never when it is read-only.
    std::vector<char> text;
    if (!SettingsWritable(ReadSettingsText(text, 0))) return false;
    // The file is replaced only after all stores have succeeded, and the length leaves out the
    // terminator.
    return WriteMultiplayerSettingsInto(text, Multiplayer) &&
           platform::ReplaceFileWhole(kSettingsFileName, text.data(),
                                      static_cast<uint32_t>(std::strlen(text.data())));
}

void ReadMultiScenarioNames() {
    MultiScenarioNumbers.clear();
    MultiScenarioNames.clear();
    for (int32_t number = 0; number < kMultiScenarioMax; ++number) {
        char name[kScenarioNameSize + 8];
        MultiScenarioFile(number, name);
        if (FileExists(name)) MultiScenarioNumbers.push_back(number);
    }
    std::vector<char> text(static_cast<size_t>(kScenarioTextSize), 0);
    // Goes through the numbers found above in order, so that entry i of the names belongs to entry
    // i of the numbers. A file without a name still adds the default, which keeps the lists
    // equally long.
    for (int32_t number : MultiScenarioNumbers) {
        char name[kScenarioNameSize + 8];
        MultiScenarioFile(number, name);
        // The buffer is reused, so the tail of a longer file before this one would otherwise be
        // read as part of it. Loading one byte less than its size keeps a final zero.
        std::fill(text.begin(), text.end(), 0);
        FileLoadInto(name, text.data(), kScenarioTextSize - 1);
        char scenario_name[kMultiScenarioNameMax + 1];
        ProfileGetString("Basic", "Name", "Nulls-Ville", scenario_name, sizeof scenario_name, text.data());
        MultiScenarioNames.emplace_back(scenario_name);
    }
}

void ResetMultiplayerSettings() { MultiplayerIni = MultiplayerIniSettings{}; }
