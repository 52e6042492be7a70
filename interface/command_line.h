#pragma once

#include <cstdint>

#include "interface/front_end_state.h"

// The game's command line: the help request, the hidden switches (recognised only by the digest of
// their text) and the named switches for the data path, the network, privacy, the attract mode, the
// video mode restored at exit and running without digital sound.

// The state the command line sets that no lower layer owns. The network switches (-STEALTH,
// -MESSAGES, -DESTNET) set the multiplayer state's flags and bridge address.
inline int32_t& AttractOn = TheFrontEndRun.attract_on;  // a timed-out main menu plays the recording back
// The IPX socket the network starts on (0: the manager's own).
inline uint16_t& IpxSocketNumber = TheFrontEndRun.ipx_socket_number;

// The digest of an argument: letter case ignored, only the first 124 characters counted; 0 for null.
uint32_t HashArgument(const char* text);

// Works through the arguments after the program name; false when the program is to end (the help was
// shown or a -X switch was rejected), true to go on. Unknown arguments are ignored.
bool ParseCommandLine(int argc, char** argv);

// The lines of the parameter help, as ParseCommandLine prints them.
void PrintParameterHelp();
