#pragma once

#include <cstdint>
#include <string>

#include "core/game_build.h"
#include "objects/record_stream.h"

// Saved games. A saved game is one file holding the whole world: a header that the load dialog lists
// (description, scenario, side, version), the map object's image and every cell that is not clear,
// the fifteen object pools, the logic and draw lists, the score record, the base plan and the
// scenario's globals. Pointers are written as Targets, type ids, side ids or pool indexes and turned
// back after loading.
//
// Writing is checked at every step and goes to a temporary file that is renamed over the slot only
// after a good close, so a failed save leaves the old one as it was. Loading checks the header and the
// version before anything changes, then resets the world and reads it; a file refused after that
// point resets the world again, so it is never left half read.

constexpr uint32_t kSavedGameVersion = 0x0100176D;
// The header's description field and the longest description it keeps.
constexpr uint32_t kSaveDescriptionField = 44;
constexpr int32_t kSaveDescriptionLength = 40;
// The size of the map object's image and of the score record in the file.
constexpr uint32_t kMapImageSize = 1432;
constexpr uint32_t kScoreRecordSize = 48;
// The text the load dialog shows for a file it refuses.
constexpr int32_t kSaveRefusedText = 244;
// The longest file a load accepts.
constexpr uint32_t kSavedGameMaxSize = 16u << 20;

// How a build ends the globals: builds 1.20 and later keep the Action movie name after the briefing,
// the older ones end the briefing's block without it. Both go on with the generators and the state of
// play, so the two layouts differ by the name's 14 bytes.
enum class SavedGlobalsLayout { WithoutActionMovie, WithActionMovie };
SavedGlobalsLayout SavedGlobalsLayoutOf(GameVersion build);

// The whole world to a stream and back, in the layout of `build`. WriteGameTo codes the pointers,
// writes, and decodes them again whatever happens. ReadGameFrom reads a stream of `size` bytes of
// either layout, told apart by what follows the briefing; a build without the Action movie name in
// its own layout passes over the one a later build wrote and keeps its current name. False before the
// reset for a short header or another version, false after it (with the world reset again) for
// anything else wrong.
bool WriteGameTo(RecordStream& stream, const char* description, GameVersion build = GameBuild::Version());

// What a load did: the game loaded; the file refused before anything changed (missing, short, of
// another version); or refused after the world was reset, which leaves an empty world rather than
// the game that ran before it.
enum class LoadOutcome : uint8_t { Loaded, Refused, RefusedAfterReset };
LoadOutcome ReadGameFrom(RecordStream& stream, uint32_t size, GameVersion build = GameBuild::Version());

// The same over a host file. The save goes to "<path>.tmp", renamed over `path` after a good close;
// on any failure the temporary file is removed and `path` is untouched.
bool SaveGameToPath(const std::string& path, const char* description);
LoadOutcome LoadGameFromPath(const std::string& path);

// The game's slots: "SAVEGAME.%03d" (slot 0 to 999) on the current drive.
bool WriteSavedGame(int32_t slot, const char* description);
LoadOutcome ReadSavedGame(int32_t slot);
// The header of a slot for the load dialog: the description (at most kSaveDescriptionLength
// characters and a zero, in `description`), the scenario and the side. True when the whole header
// was read and the version is ours.
bool ReadSaveDescription(int32_t slot, char* description, int32_t& scenario, int32_t& side);

// The slot's file name, "SAVEGAME.%03d"; false for a slot outside 0 to 999.
bool SavedGameName(int32_t slot, char out[16]);

// The parts of the file, for tests and the fuzz target.
// The 44 header bytes of a description: cut to kSaveDescriptionLength characters, CR, LF, a zero,
// 0x1A, zeros after.
void BuildSaveHeader(const char* description, uint8_t out[kSaveDescriptionField]);
// The globals block: the scenario's state, the frame, the selection, the build level, the grace
// frames, the briefing, the Action movie name (in that layout), the random generators and, last, the
// state of play kept outside the objects (the crate timer and count, the recent game checks).
bool SaveMiscGlobals(RecordStream& stream, SavedGlobalsLayout layout);
