/*
 * Looks up settings in INI-style text files and builds two things from them: the player's
 * configuration and the file names of single frames. Each lookup opens the file, holds it whole in
 * memory, walks its lines to the section and then to the key, and frees it again, so nothing is
 * kept between calls. The first match wins, and a missing file, section or key leaves the default
 * in the caller's buffer.
 */
#include "media/movie_profile.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "platform/dos_files.h"

namespace {

constexpr uint32_t kLargestProfile = 1 << 20;
constexpr size_t kLineSize = 80;  // lines of at most 79 characters

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void CopyBounded(char* buffer, size_t size, const char* text, size_t length) {
    if (size == 0) return;
    const size_t n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// The bracket must follow the name directly, so [Paths] is not taken for Path. The name is
// compared first, which ensures the line reaches the last index.
bool IsSectionLine(const char* line, const char* section) {
    const size_t length = std::strlen(section);
    return line[0] == '[' && strncasecmp(line + 1, section, length) == 0 && line[1 + length] == ']';
}

// The value of the key's line, when `line` is it.
const char* KeyValue(const char* line, const char* key) {
    const size_t length = std::strlen(key);
    if (strncasecmp(line, key, length) != 0) return nullptr;
    const char next = line[length];
    // The key must end here, or Port would also match a line such as Ports=5.
    if (next != '=' && next != '\0' && !IsBlank(next)) return nullptr;
    const char* equals = std::strchr(line, '=');
    return equals ? equals + 1 : nullptr;
}

bool IsTrue(const char* value) { return strcasecmp(value, "True") == 0 || std::strcmp(value, "1") == 0; }

const char* ProfileFileName() {
    const char* named = std::getenv("VQACFG");
    return named && *named ? named : "PLAYER.INI";
}

// A path part with a backslash behind it.
void PathPart(const char* profile, const char* key, char* buffer, size_t size) {
    // One byte is held back for the backslash added below, so size must be at least 2. A missing
    // key leaves a single backslash.
    MovieProfileGetString("Path", key, "", buffer, size - 1, profile);
    const size_t length = std::strlen(buffer);
    if (length == 0 || buffer[length - 1] != '\\') {
        buffer[length] = '\\';
        buffer[length + 1] = '\0';
    }
}

}  // namespace

bool ProfileOpen(ProfileReader* reader, const char* fileName) {
    *reader = ProfileReader{};
    platform::DosError error = platform::DosError::None;
    const int handle = platform::DosOpen(fileName, platform::DosOpenMode::Read, error);
    if (handle < 0) return false;
    // Seeking to the end gives the size, which is checked against the limit before memory is
    // taken.
    const int32_t size = platform::DosSeek(handle, 0, 2, error);
    bool ok = size >= 0 && static_cast<uint32_t>(size) <= kLargestProfile &&
              platform::DosSeek(handle, 0, 0, error) == 0;
    if (ok) {
        reader->text = static_cast<char*>(MemAllocate(static_cast<uint32_t>(size) + 1, kMemClear));
        ok = reader->text &&
             platform::DosRead(handle, reader->text, static_cast<uint32_t>(size), error) == size;
        reader->size = static_cast<uint32_t>(size);
    }
    platform::DosClose(handle, error);
    if (!ok) ProfileClose(reader);
    return ok;
}

void ProfileClose(ProfileReader* reader) {
    MemRelease(reader->text);
    *reader = ProfileReader{};
}

// Returns 0 for a line and -1 at the end. A line too long for the buffer comes out in pieces, each
// looking like a line of its own; one of exactly 79 characters in an 80-byte buffer is followed by
// an empty line, as its line feed is still unread. The size must be at least 2, or the position
// does not move.
int32_t ProfileReadLine(ProfileReader* reader, char* buffer, size_t size) {
    if (!reader->text || reader->position >= reader->size || size == 0) return -1;
    size_t n = 0;
    while (reader->position < reader->size && n + 1 < size) {
        const char c = reader->text[reader->position++];
        if (c == '\n') break;
        buffer[n++] = c;
    }
    buffer[n] = '\0';
    if (n > 0 && buffer[n - 1] == '\r') buffer[n - 1] = '\0';
    return 0;
}

void TrimRight(char* text) {
    size_t length = std::strlen(text);
    while (length > 0 && IsBlank(text[length - 1])) text[--length] = '\0';
}

int32_t MovieProfileGetString(const char* section, const char* key, const char* fallback, char* buffer,
                              size_t size, const char* fileName) {
    const char* defaultText = fallback ? fallback : "";
    // The default goes in first, so every way out without a match already leaves the right text
    // and length.
    CopyBounded(buffer, size, defaultText, std::strlen(defaultText));
    const int32_t defaultLength = static_cast<int32_t>(size ? std::strlen(buffer) : 0);
    ProfileReader reader;
    if (!ProfileOpen(&reader, fileName)) return defaultLength;
    char line[kLineSize];
    bool inSection = false;
    int32_t result = defaultLength;
    while (ProfileReadLine(&reader, line, sizeof line) == 0) {
        if (line[0] == ';') continue;
        if (!inSection) {
            inSection = IsSectionLine(line, section);
            continue;
        }
        // The section ends at the next bracket line; a later section of the same name is not
        // searched.
        if (line[0] == '[') break;
        const char* value = KeyValue(line, key);
        if (!value) continue;
        while (IsBlank(*value)) ++value;
        size_t length = std::strlen(value);
        while (length > 0 && IsBlank(value[length - 1])) --length;
        // An empty value still counts as a match: it replaces the default and gives length 0.
        CopyBounded(buffer, size, value, length);
        result = static_cast<int32_t>(size ? std::strlen(buffer) : 0);
        break;
    }
    ProfileClose(&reader);
    return result;
}

// The fallback serves only when the lookup finds nothing: a value that does not start with a
// number gives 0.
int32_t MovieProfileGetInt(const char* section, const char* key, int32_t fallback, const char* fileName) {
    char defaultText[16];
    std::snprintf(defaultText, sizeof defaultText, "%d", fallback);
    char value[kLineSize];
    MovieProfileGetString(section, key, defaultText, value, sizeof value, fileName);
    return static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

int32_t MovieReadConfig(MovieConfig* config) {
    // Fields not set below stay 0. MovieOpen takes the buffer width and height from the header
    // only when they are -1, so the caller has to set both.
    std::memset(config, 0, sizeof *config);
    const char* file = ProfileFileName();
    char value[kLineSize];
    auto read = [&](const char* key, const char* fallback) {
        // Each call overwrites the one shared buffer, so a result has to be used before the next
        // read.
        MovieProfileGetString("Player", key, fallback, value, sizeof value, file);
        return static_cast<const char*>(value);
    };
    auto setOption = [&](uint32_t bit, bool on) {
        config->optionFlags = on ? config->optionFlags | bit : config->optionFlags & ~bit;
    };
    config->frameRate = static_cast<int32_t>(std::strtol(read("FrameRate", "-1"), nullptr, 10));
    config->drawRate = strcasecmp(read("DrawRate", "Variable"), "Variable") == 0 ? -1 : 0;
    config->audioRate = static_cast<int32_t>(std::strtol(read("AudioRate", "-1"), nullptr, 10));
    config->audioBufferSize = 32768;
    config->audioBlockSize = 2048;
    config->driverHandle = -1;
    config->volume = 255;
    config->cardId = 0xFFFF;
    setOption(kMovieSound, IsTrue(read("SoundEnabled", "True")));
    const char* port = read("Port", "-1");
    // The port is read as hexadecimal, so 220 becomes 544.
    config->port = std::strcmp(port, "-1") == 0 ? -1 : static_cast<int32_t>(std::strtol(port, nullptr, 16));
    config->irq = static_cast<int32_t>(std::strtol(read("IRQ", "-1"), nullptr, 10));
    config->dma = static_cast<int32_t>(std::strtol(read("DMA", "-1"), nullptr, 10));
    if (IsTrue(read("SingleStep", "False"))) {
        setOption(kMovieSingleStep, true);
        config->drawFlags |= kMovieDrawNeverSkip;
    } else {
        setOption(kMovieSingleStep, false);
    }
    setOption(kMovieSlowPalette, IsTrue(read("SlowPalette", "False")));
    setOption(kMovieMonoOutput, IsTrue(read("MonoOutput", "False")));
    config->frameSlots = 6;
    config->codebookSlots = 3;
    return 0;
}

// The extension is also the key of its subdirectory in the Path section. Returns -1 when the scene
// list does not reach the frame or the name does not fit the buffer.
int32_t MovieFrameFileName(const char* profile, int32_t frame, const char* extension, char* buffer,
                           size_t size) {
    if (!profile || !extension || !buffer || size == 0) return -1;
    char root[kLineSize + 2];
    char subdirectory[kLineSize + 2];
    PathPart(profile, "Root", root, sizeof root);
    PathPart(profile, extension, subdirectory, sizeof subdirectory);
    if (strcasecmp(extension, "VQG") == 0) {
        char name[kLineSize];
        MovieProfileGetString("Common", "Name", "", name, sizeof name, profile);
        // At most four characters of the name are used: ABCDEF and frame 12 give ABCD0012.VQG.
        name[4] = '\0';
        const int written =
            std::snprintf(buffer, size, "%s%s%s%04d.%s", root, subdirectory, name, frame, extension);
        return written < 0 || static_cast<size_t>(written) >= size ? -1 : 0;
    }
    // Counts the frames of the scenes passed so far. With scenes 10 to 19 and 50 to 59, frame 12
    // is not below 10, so this becomes 10; then 12 is below 20, and the number is 50 + 12 - 10 =
    // 52.
    int32_t earlier = 0;
    for (int scene = 1;; ++scene) {
        char key[24];
        std::snprintf(key, sizeof key, "Scene%d", scene);
        char value[kLineSize];
        // The first missing or empty scene key ends the list, so the keys must be numbered without
        // gaps.
        if (MovieProfileGetString("Scenes", key, "", value, sizeof value, profile) == 0) return -1;
        char* fields[4] = {};
        int count = 0;
        // Splits the value in place at its commas into name, first frame, last frame and an
        // optional palette name. A fifth field is ignored.
        for (char* field = value; count < 4; ++count) {
            fields[count] = field;
            char* comma = std::strchr(field, ',');
            if (!comma) {
                ++count;
                break;
            }
            *comma = '\0';
            field = comma + 1;
        }
        if (count < 3 || !*fields[0] || !*fields[1] || !*fields[2]) return -1;
        const int32_t first = static_cast<int32_t>(std::strtol(fields[1], nullptr, 10));
        const int32_t last = static_cast<int32_t>(std::strtol(fields[2], nullptr, 10));
        const int32_t frames = last - first + 1;
        if (frame < earlier + frames) {
            int written = 0;
            if (strcasecmp(extension, "PAL") == 0) {
                // A palette belongs to a whole scene, so its name has no frame number; only this
                // extension requires the fourth field.
                if (count < 4 || !*fields[3]) return -1;
                written = std::snprintf(buffer, size, "%s%s%s.PAL", root, subdirectory, fields[3]);
            } else {
                written = std::snprintf(buffer, size, "%s%s%s%04d.%s", root, subdirectory, fields[0],
                                        first + frame - earlier, extension);
            }
            return written < 0 || static_cast<size_t>(written) >= size ? -1 : 0;
        }
        earlier += frames;
    }
}
