/*
 * Looks up and edits INI settings directly in the caller's text, keeping no parsed copy and no
 * state between calls. FindSection sets the bounds of a section and FindKey searches for a line
 * within them; reading and storing both build on these two. The number readers fetch the value as
 * text through ProfileGetString and hand it to ParseNumber. ProfilePutString does its size checks
 * before it moves a byte. Pointers returned by ProfileGetString point into the text, so a later
 * store can leave them at the wrong place.
 */
#include "core/ini_profile.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Includes CR and LF, so a skip over whitespace can cross line ends; IsBlank stays within the
// line.
bool IsWhitespace(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line ends at CR LF, at LF alone or at CR alone: texts written on any system read alike.
bool FollowsLineEnd(const char* p) { return p[-1] == '\n' || p[-1] == '\r'; }
// The start of the text is tested first, because FollowsLineEnd reads the character before `p`.
bool IsLineStart(const char* text, const char* p) { return p == text || FollowsLineEnd(p); }
const char* LineEnd(const char* p) { return p + std::strcspn(p, "\r\n"); }
// The start of the line after the one `p` is in; the text's end when it is the last.
const char* NextLine(const char* p) {
    p = LineEnd(p);
    if (p[0] == '\r' && p[1] == '\n') return p + 2;
    return *p != '\0' ? p + 1 : p;
}

// A found section. `end` bounds the searches of keys; `erase_end` is where emptying the section stops
// (the next header, or the end of the text).
struct Section {
    char* body;
    char* end;
    char* erase_end;
};

// The first '[' at or after `from` that stands at a line start.
char* NextHeader(char* text, char* from) {
    // A '[' in the middle of a line, such as one inside a value, is passed over.
    for (char* p = std::strchr(from, '['); p; p = std::strchr(p + 1, '[')) {
        if (IsLineStart(text, p)) return p;
    }
    return nullptr;
}

bool FindSection(const char* section, const char* text_in, Section& found) {
    char* text = const_cast<char*>(text_in);
    const size_t name_length = std::strlen(section);
    if (name_length > kProfileSectionNameMax) return false;
    char pattern[kProfileSectionNameMax + 3];
    std::snprintf(pattern, sizeof pattern, "[%s]", section);
    const size_t pattern_length = name_length + 2;

    char* header = NextHeader(text, text);
    // The pattern includes the closing bracket, so a search for "Sound" does not stop at
    // "[Sound2]".
    while (header && ::strncasecmp(header, pattern, pattern_length) != 0)
        header = NextHeader(text, header + 1);
    if (!header) return false;

    char* body = header + pattern_length;
    while (*body && IsWhitespace(*body)) ++body;
    // In "[A]\r\n\r\n[B]" the skip runs on to "[B]"; stepping back 2 puts the body at the empty
    // line, so a key stored in A lands before that line and the sections stay separated.
    if (body - text > 4 && body[-1] == '\n' && body[-3] == '\n') body -= 2;  // keep the empty line

    const size_t length = std::strlen(text);
    char* next = NextHeader(text, body);
    char* end;
    if (next) {
        end = (next - text >= 3 && next[-3] == '\n') ? next - 2 : next;  // leave the empty line before it
    } else {
        // In the last section the search bound is the text's last character, normally its closing
        // line feed; erase_end covers that character too.
        end = length > 0 ? text + length - 1 : text;
    }
    found.body = body;
    // The bound can fall before the body: for the text "[A]" alone, `end` is at offset 2 but the
    // body at 3.
    found.end = std::max(end, body);
    found.erase_end = next ? found.end : text + length;
    return true;
}

// The start of the key's line inside the section, or null.
char* FindKey(const Section& section, const char* key) {
    const size_t key_length = std::strlen(key);
    // The first character is found with strchr, which makes it the one that must match in case.
    for (char* p = std::strchr(section.body, key[0]); p && p < section.end; p = std::strchr(p + 1, key[0])) {
        if (key_length == 0) return nullptr;
        if (!FollowsLineEnd(p) || ::strncasecmp(p + 1, key + 1, key_length - 1) != 0) continue;
        const char after = p[key_length];
        // The character after the key must end the name, so "Port" does not match a line
        // "Port2=1".
        if (after == '=' || (after != '\0' && IsWhitespace(after))) return p;
    }
    return nullptr;
}

void CopyBounded(char* buffer, int size, const char* from, size_t count) {
    // `size` must be at least 1, or size - 1 would turn into a huge unsigned limit;
    // ProfileGetString ensures this through has_buffer.
    const size_t n = std::min(count, static_cast<size_t>(size - 1));
    std::memcpy(buffer, from, n);
    buffer[n] = '\0';
}

void ListKeys(const Section& section, char* buffer, int size) {
    int written = 0;
    const char* position = section.body;
    while (position < section.end) {
        const char* equals = std::strchr(position, '=');
        if (!equals || equals >= section.end) break;
        const int key_length = static_cast<int>(equals - position);
        // The 3 covers the key's terminator and the two closing NULs. With size 10, "Card" fits (0
        // + 4 + 3 = 7) and moves `written` to 5; "IRQ" then needs 5 + 3 + 3 = 11, which ends the
        // list.
        if (written + key_length + 3 >= size) break;
        std::memcpy(buffer + written, position, key_length);
        buffer[written + key_length] = '\0';
        TrimBlanks(buffer + written);
        written += static_cast<int>(std::strlen(buffer + written)) + 1;
        const char* next = NextLine(equals);
        if (*next == '\0') break;
        position = next;
    }
    buffer[written] = '\0';
    if (written + 1 < size) buffer[written + 1] = '\0';
}

// A decimal or hexadecimal number as the C library's scanners read it; 0 when none. A decimal number
// past the 32-bit range saturates at its end (a huge count stays huge, never turns negative); a
// hexadecimal one is taken as its 32 bits, at most 0xFFFFFFFF.
int32_t ParseNumber(const char* text, int base) {
    while (IsWhitespace(*text)) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    constexpr uint64_t kCap = 0xFFFFFFFFull;
    uint64_t value = 0;
    for (;; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9')
            digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = *text - 'A' + 10;
        else
            break;
        // Held at 0x100000000 once past 32 bits, so the next multiplication cannot overflow 64
        // bits however many digits follow, and the range checks below still see that the number
        // was too large.
        value = std::min(kCap + 1, value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit));
    }
    if (base == 16) {
        const uint32_t bits = static_cast<uint32_t>(std::min(value, kCap));
        // Negated as unsigned, where wrapping is defined: "-1" gives 0xFFFFFFFF, which is returned
        // as -1.
        return static_cast<int32_t>(negative ? 0u - bits : bits);
    }
    // -2147483648 is returned as a constant, because its positive value does not fit an int32_t
    // and could not be negated.
    if (negative) return value >= 0x80000000ull ? INT32_MIN : -static_cast<int32_t>(value);
    return value > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

}  // namespace

void TrimBlanks(char* text) {
    if (!text) return;
    // The end is trimmed first, so a text of blanks alone is already empty when the leading ones
    // are counted.
    size_t length = std::strlen(text);
    while (length > 0 && IsBlank(text[length - 1])) --length;
    text[length] = '\0';
    size_t lead = 0;
    while (IsBlank(text[lead])) ++lead;
    if (lead > 0) std::memmove(text, text + lead, length - lead + 1);
}

const char* ProfileGetString(const char* section, const char* key, const char* default_value, char* buffer,
                             int size, const char* text) {
    const bool has_buffer = buffer && size > 0;
    // The default goes in before any search, so each early return below leaves it in the buffer.
    if (has_buffer)
        CopyBounded(buffer, size, default_value ? default_value : "",
                    default_value ? std::strlen(default_value) : 0);
    if (!text || !section) return buffer;

    Section found;
    if (!FindSection(section, text, found)) return nullptr;
    if (!key) {
        if (has_buffer) ListKeys(found, buffer, size);
        return found.body;
    }
    const char* line = FindKey(found, key);
    if (!line) return nullptr;
    const char* equals = std::strchr(line + std::strlen(key), '=');
    // A value ends with its line's end; on a last line without one the value is not read.
    const char* line_end = equals ? LineEnd(equals) : nullptr;
    if (line_end && *line_end == '\0') line_end = nullptr;
    if (!line_end || !has_buffer) return line;
    const char* value = equals + 1;
    while (value < line_end && IsWhitespace(*value)) ++value;
    // An empty value counts as missing for the buffer, which keeps the default, but the key's line
    // is still returned.
    if (value == line_end) return line;
    CopyBounded(buffer, size, value, static_cast<size_t>(line_end - value));
    TrimBlanks(buffer);
    return line;
}

int32_t ProfileGetInt(const char* section, const char* key, int32_t default_value, const char* text) {
    // 15 bytes hold any 32-bit number with its sign; a longer value is cut to 14 characters before
    // it is parsed.
    char default_text[15];
    char value[15];
    std::snprintf(default_text, sizeof default_text, "%d", default_value);
    ProfileGetString(section, key, default_text, value, sizeof value, text);
    // Parsing stops at the first character that is no digit: "12abc" gives 12, while "abc" gives 0
    // rather than the default.
    return ParseNumber(value, 10);
}

int32_t ProfileGetHex(const char* section, const char* key, const char* text) {
    char value[15];
    ProfileGetString(section, key, "0", value, sizeof value, text);
    return ParseNumber(value, 16);
}

int ProfilePutString(const char* section, const char* key, const char* value, char* text, size_t capacity) {
    if (!text || !section) return 1;
    if (std::strlen(section) > kProfileSectionNameMax) return 0;
    // Bounded by the capacity, so a buffer without a terminator is refused instead of being read
    // past its end.
    const size_t length = ::strnlen(text, capacity);
    if (length >= capacity) return 0;  // not a terminated text inside its buffer

    char line[kProfileLineCapacity];
    size_t line_length = 0;
    if (key && value) {
        const int n = std::snprintf(line, sizeof line, "%s=%s\r\n", key, value);
        // The longest accepted line is 251 characters: 248 of key and value, the '=' and CR LF.
        if (n < 0 || n >= kProfileLineCapacity) return 0;
        line_length = static_cast<size_t>(n);
    }

    Section found;
    if (!FindSection(section, text, found)) {
        if (!key) return 1;
        char header[kProfileSectionNameMax + 7];
        const int header_length = std::snprintf(header, sizeof header, "\r\n[%s]\r\n", section);
        // `>=` keeps a byte for the terminator: in a buffer of 64, a text of 40, a header of 11
        // and a line of 13 make 64 and are refused; a line of 12 fits.
        if (length + header_length + line_length >= capacity) return 0;
        std::memcpy(text + length, header, header_length);
        std::memcpy(text + length + header_length, line, line_length);
        text[length + header_length + line_length] = '\0';
        return 1;
    }

    if (!key) {
        // The + 1 carries the terminator along. "[A]\r\nk=v\r\n\r\n[B]" becomes "[A]\r\n\r\n[B]",
        // with the empty line before the next header kept.
        std::memmove(found.body, found.erase_end, std::strlen(found.erase_end) + 1);
        return 1;
    }

    // A new key goes in at the body's start, while an existing one is replaced where it stands,
    // line end included.
    char* at = found.body;
    size_t removed = 0;
    if (char* old_line = FindKey(found, key)) {
        removed = static_cast<size_t>(NextLine(old_line) - old_line);
        at = old_line;
    }
    if (length - removed + line_length >= capacity) return 0;
    const size_t tail = std::strlen(at + removed) + 1;
    // The tail has to move before the line is copied, or a longer line would overwrite it:
    // "IRQ=10\r\n" over "IRQ=5\r\n" shifts the tail up by one. With a null value line_length is 0
    // and the tail closes over the old line.
    std::memmove(at + line_length, at + removed, tail);
    std::memcpy(at, line, line_length);
    return 1;
}

int ProfilePutInt(const char* section, const char* key, int32_t value, char* text, size_t capacity) {
    if (!text || !section) return 1;
    // "-2147483648" has 11 characters, which with the terminator exactly fills the 12 bytes.
    char number[12];
    std::snprintf(number, sizeof number, "%d", value);
    return ProfilePutString(section, key, number, text, capacity);
}

bool ReadSoundSettings(const char* text, SoundSettings& settings) {
    settings.card = ProfileGetHex("Sound", "Card", text);
    settings.irq = ProfileGetInt("Sound", "IRQ", 0, text);
    settings.dma = ProfileGetInt("Sound", "DMA", 0, text);
    settings.port = ProfileGetHex("Sound", "Port", text);
    settings.bits_per_sample = ProfileGetInt("Sound", "BitsPerSample", 0, text);
    settings.channels = ProfileGetInt("Sound", "Channels", 0, text);
    settings.reverse = ProfileGetInt("Sound", "Reverse", 0, text);
    settings.speed = ProfileGetInt("Sound", "Speed", 0, text);
    // Size 3 limits the copy to two characters and a terminator; a missing language leaves an
    // empty text.
    ProfileGetString("Language", "Language", nullptr, settings.language, 3, text);
    // The port is not part of the test. A null text or a missing [Sound] section reads as 0
    // throughout and so gives true.
    return settings.card == 0 && settings.irq == 0 && settings.dma == 0;
}
