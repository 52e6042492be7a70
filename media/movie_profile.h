#pragma once

#include <cstddef>
#include <cstdint>

#include "media/movie_player.h"

// The movie player's own profile: a MovieConfig read from PLAYER.INI (or the file that the
// environment variable VQACFG names), section [Player], with the small INI reader it uses, and frame
// file names built from a profile's [Path], [Common] and [Scenes] sections.

// Fills a configuration from the profile file (every field cleared first): 0.
int32_t MovieReadConfig(MovieConfig* config);

// The value of a key, trimmed, in `buffer` (at most size - 1 characters); the default when the file,
// the section or the key is missing, or the key's line has no "=". Sections and keys match without
// regard to case; lines beginning with ";" are comments. Returns the length placed in the buffer.
int32_t MovieProfileGetString(const char* section, const char* key, const char* fallback, char* buffer,
                              size_t size, const char* fileName);
// The value read as a decimal integer, or the default.
int32_t MovieProfileGetInt(const char* section, const char* key, int32_t fallback, const char* fileName);

// The name of frame `frame`'s file with extension `extension` under the profile's paths, formatted into
// `buffer` of `size` bytes: 0, or -1 when no name can be made.
int32_t MovieFrameFileName(const char* profile, int32_t frame, const char* extension, char* buffer,
                           size_t size);

// Cuts trailing blanks, tabs, CRs and LFs.
void TrimRight(char* text);

// A profile file read whole, and read back a line at a time.
struct ProfileReader {
    char* text;
    uint32_t size;
    uint32_t position;
};
// Opens the file: false when it cannot be read.
bool ProfileOpen(ProfileReader* reader, const char* fileName);
void ProfileClose(ProfileReader* reader);
// The next line without its line end, at most size - 1 characters (a longer line goes on as the next
// one): 0, or -1 at the end of the file.
int32_t ProfileReadLine(ProfileReader* reader, char* buffer, size_t size);
