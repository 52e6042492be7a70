#pragma once

#include <string>
#include <vector>

#include "tools/lib/mix_writer.h"

// The sounds of the demo data set, as the members of their archives:
//  SOUNDS.MIX  every file of the effect table (".AUD" and the ".V00" to ".V03" responses) and the
//              screens' own samples: weapons, explosions and interface tones synthesised, voices
//              spoken by espeak-ng;
//  SPEECH.MIX  the 46 announcer lines, spoken by espeak-ng (each at most 50,000 bytes);
//  SCORES.MIX  the music themes, each a minute or more of sections rendered by the synthesiser
//              from our own note sequences (demo_sounds_music.h), and a ".VAR" file for each theme
//              that has a variant; the themes the older builds know lie loose on the data path
//              instead, since those builds never open this archive;
//  ZOUNDS.MIX  the ".JUV" child version of each effect that has one (the hidden "Sounds" option).
// Each returns false with a message when a file cannot be made (espeak-ng missing, a line too long).
bool BuildDemoSoundFiles(std::vector<MixMember>& files, std::string& error);
bool BuildDemoSpeechFiles(std::vector<MixMember>& files, std::string& error);
bool BuildDemoScoreFiles(std::vector<MixMember>& files, std::string& error);         // every theme file
bool BuildDemoScoreArchiveFiles(std::vector<MixMember>& files, std::string& error);  // SCORES.MIX's
// The loose themes ("AOI.AUD", ...) and one of them by name (false for a name not among them).
std::vector<std::string> DemoLooseThemeNames();
bool MakeDemoLooseTheme(const std::string& name, std::vector<uint8_t>& aud);
bool BuildDemoChildSoundFiles(std::vector<MixMember>& files, std::string& error);

// One synthesised effect by file name (without the extension); the voices are not among them.
bool SynthesiseEffect(const std::string& name, std::vector<uint8_t>& aud);
// One loop of a theme's tune at 11,025 samples a second: `seed` chooses the key, tempo and notes,
// `seconds` its length (whole beats).
std::vector<uint8_t> RenderThemeLoop(int seed, int seconds);
