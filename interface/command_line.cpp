#include "interface/command_line.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_build.h"
#include "core/mix_archive.h"
#include "core/search_path.h"
#include "core/special_options.h"
#include "core/video_mode.h"
#include "interface/multiplayer_state.h"
#include "interface/run_files.h"
#include "media/sound_system.h"
#include "objects/building_type.h"
#include "world/game_state.h"
#include "world/house.h"
#include "world/scenario.h"

namespace {

constexpr int kHashedLength = 124;
constexpr int kArgumentCapacity = 256;

// The digests of the hidden switches. The bonus-missions switch of the builds up to 1.19 has a digest of
// its own.
constexpr uint32_t kBonusMissionsDigest = 0x4E47FD99;
constexpr uint32_t kOldBonusMissionsDigest = 0x9DA040A5;
constexpr uint32_t kRuleVariantOneDigest = 0x2E444AB9;
constexpr uint32_t kRuleVariantTwoDigest = 0x2E444BB9;
constexpr uint32_t kIntroRequestDigest = 0x4853FBA3;

bool ApplyHiddenSwitch(uint32_t digest) {
    const uint32_t bonus =
        GameBuild::AtLeast(GameVersion::V120) ? kBonusMissionsDigest : kOldBonusMissionsDigest;
    if (digest == bonus) {
        SpecialOptions |= kSpecialBonusMissions;
        BonusMissionMode = true;
    } else if (digest == kRuleVariantOneDigest) {
        SpecialOptions =
            (SpecialOptions | kSpecialEveryHealthBar | kSpecialGentleComputer) & ~kSpecialToughComputer;
    } else if (digest == kRuleVariantTwoDigest) {
        SpecialOptions =
            (SpecialOptions | kSpecialToughComputer) & ~(kSpecialEveryHealthBar | kSpecialGentleComputer);
    } else if (digest == kIntroRequestDigest) {
        SpecialOptions |= kSpecialIntroRequest;
    } else {
        return false;
    }
    return true;
}

// The text after a switch's fixed offset from the argument's start; empty when the argument is shorter.
const char* ValueAt(const char* argument, size_t offset) {
    return std::strlen(argument) >= offset ? argument + offset : "";
}

// -DESTNET: hexadecimal numbers split at "."; four make the bridge's network number.
void ApplyDestinationNetwork(const char* value) {
    uint8_t network[4] = {};
    int count = 0;
    const char* cursor = value;
    while (*cursor != 0) {
        unsigned number = 0;
        if (std::sscanf(cursor, "%x", &number) != 1) break;
        if (count < 4) network[count] = static_cast<uint8_t>(number);
        ++count;
        const char* dot = std::strchr(cursor, '.');
        if (dot == nullptr) break;
        cursor = dot + 1;
    }
    if (count < 4) return;
    Multiplayer.BridgeOn = true;
    std::memcpy(Multiplayer.BridgeAddress.network, network, sizeof network);
    std::memset(Multiplayer.BridgeAddress.node, 0xFF, sizeof Multiplayer.BridgeAddress.node);
}

// -SOCKET: a decimal number from 0 to 16,383 becomes the socket 4000h + n; anything else is ignored.
void ApplySocket(const char* value) {
    if (*value == 0) return;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(value, &end, 10);
    if (errno != 0 || end == value || number < 0 || number > 0x3FFF) return;
    IpxSocketNumber = static_cast<uint16_t>(number + 0x4000);
}

// -X: every further character must be Q; each Q turns digital sound off.
bool ApplyNoSound(const char* upper) {
    for (const char* c = upper + 2; *c != 0; ++c) {
        if (*c != 'Q') {
            std::printf("Invalid option switch.\n");
            return false;
        }
        NoDigitalSoundFlag = 1;
    }
    return true;
}

bool IsHelpRequest(const char* upper) {
    return std::strcmp(upper, "/?") == 0 || std::strcmp(upper, "-?") == 0 || std::strcmp(upper, "-H") == 0 ||
           std::strcmp(upper, "/H") == 0;
}

// One argument; false when the program is to end.
bool ApplyArgument(const char* argument) {
    // The tests work on the argument upper-cased; the -CD path keeps the letter case it was typed in.
    char upper[kArgumentCapacity];
    std::snprintf(upper, sizeof upper, "%s", argument);
    for (char* c = upper; *c != 0; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));

    if (IsHelpRequest(upper)) {
        PrintParameterHelp();
        return false;
    }
    if (ApplyHiddenSwitch(HashArgument(upper))) return true;

    if (std::strcmp(upper, "-O") == 0 || std::strcmp(upper, "-0") == 0) {
        // 1.07 has no such switch: its own rules are the ones the switch asks the later builds for.
        if (!GameBuild::Is107()) CompatibilityMode = true;
    } else if (std::strstr(upper, "-CD") != nullptr) {
        SetSearchPath(ValueAt(argument, 3));
    } else if (std::strstr(upper, "-DESTNET") != nullptr) {
        ApplyDestinationNetwork(ValueAt(upper, 8));
    } else if (std::strstr(upper, "-SOCKET") != nullptr) {
        ApplySocket(ValueAt(upper, 7));
    } else if (std::strstr(upper, "-STEALTH") != nullptr) {
        Multiplayer.StealthMode = true;
    } else if (std::strstr(upper, "-MESSAGES") != nullptr) {
        Multiplayer.OwnGameMessagesOnly = false;
    } else if (std::strstr(upper, "-ATTRACT") != nullptr) {
        AttractOn = 1;
    } else if (std::strncmp(upper, "-V", 2) == 0) {
        VideoModeSet(kVideoMode13);
        SetRestoreVideoMode(std::atoi(upper + 2));
    } else if (std::strncmp(upper, "-X", 2) == 0) {
        return ApplyNoSound(upper);
    }
    return true;
}

}  // namespace

uint32_t HashArgument(const char* text) {
    if (text == nullptr) return 0;
    char upper[kHashedLength];
    int32_t length = 0;
    while (length < kHashedLength && text[length] != 0) {
        upper[length] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[length])));
        ++length;
    }
    return RotAddChecksum(upper, length);
}

void PrintParameterHelp() {
    char suffix[kVersionSuffixSize];
    const int major = VersionSuffix(suffix, sizeof suffix);
    std::printf("Vortaxis V.%d%s\r\n", major, suffix);
    std::printf("Parameters:\r\n");
    std::printf("  -DESTNET  = Specify Network Number of destination system\r\n");
    std::printf("              (Syntax: DESTNETxx.xx.xx.xx)\r\n");
    std::printf("  -SOCKET   = Network Socket ID (0 - 16383)\n");
    std::printf("  -STEALTH  = Hide multiplayer names (\"Boss mode\")\r\n");
    std::printf("  -MESSAGES = Allow messages from outside this game.\r\n");
    if (!GameBuild::Is107()) std::printf("  -o        = Enable compatability with version 1.07.\r\n");
    std::printf("\r\n");
}

bool ParseCommandLine(int argc, char** argv) {
    ScenarioNumber = 1;
    ScenarioSide = 0;
    ScenarioDirection = 0;
    PlayerFaction = HouseId::kGoodGuy;
    SpecialOptions = (SpecialOptions & kSpecialKeptOnReset) | kSpecialDefaults;
    RevealWholeMap = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && !ApplyArgument(argv[i])) return false;
    }
    return true;
}
