#pragma once

#include <cstddef>
#include <cstdint>

// INI profiles: sections headed by "[name]" holding "key=value" lines, in a NUL-terminated CR LF text
// that the caller owns. Every call scans the text; stores rewrite it in place. Section names and keys
// (after the first character of a key, which must match exactly) compare without regard to ASCII case.
//
// Stores are bounded by the buffer's capacity: an insertion that does not fit, a section name longer
// than 49 characters or a key and value together longer than 248 characters is refused and leaves the
// text unchanged.

constexpr int kProfileSectionNameMax = 49;
constexpr int kProfileLineCapacity = 252;  // "key=value\r\n" and its terminator

// Copies the value of `key` in `section` into `buffer` (at most size - 1 characters, blanks and tabs
// trimmed). The buffer holds `default_value` (or an empty text) when the key is missing or empty.
// Returns the start of the key's line in the text, or null when the section or key is not there; when
// text or section is null, returns the buffer. With a null key, lists the section's keys instead, each
// NUL-terminated, the list ended by an empty one, and returns the start of the section's body.
const char* ProfileGetString(const char* section, const char* key, const char* default_value, char* buffer,
                             int size, const char* text);

// The value read as a decimal integer; the default when missing; 0 when it does not read. A value
// past the 32-bit range gives the end of the range it passes.
int32_t ProfileGetInt(const char* section, const char* key, int32_t default_value, const char* text);

// The value read as hexadecimal; 0 when missing, empty or unreadable.
int32_t ProfileGetHex(const char* section, const char* key, const char* text);

// Stores "key=value" as the first line of the section (replacing the key's old line), appending the
// section ("\r\n[section]\r\n") when it is missing. A null value removes the key's line; a null key
// empties the section's body but keeps its header. Returns 1 when done (also for a null text or
// section, which change nothing) and 0 when refused.
int ProfilePutString(const char* section, const char* key, const char* value, char* text, size_t capacity);

// The value printed with "%d", then ProfilePutString.
int ProfilePutInt(const char* section, const char* key, int32_t value, char* text, size_t capacity);

// Removes leading and trailing blanks and tabs in place; null is ignored.
void TrimBlanks(char* text);

// The [Sound] and [Language] settings.
struct SoundSettings {
    int32_t card;  // hexadecimal in the file
    int32_t port;  // hexadecimal in the file
    int32_t irq;
    int32_t dma;
    int32_t bits_per_sample;
    int32_t channels;
    int32_t speed;
    int32_t reverse;
    char language[4];  // at most 2 characters
};

// Fills the settings; true when no sound card is configured (card, IRQ and DMA all 0).
bool ReadSoundSettings(const char* text, SoundSettings& settings);
