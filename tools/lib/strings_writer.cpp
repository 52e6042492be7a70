/*
 * Converts between the text source and the binary table by way of one vector of game-coded strings
 * indexed by number. ParseStringsSource fills that vector for BuildStringTable, and
 * ReadStringTable fills it for FormatStringsSource. DecodeText and AppendEscaped are the two
 * directions of the escape rules and have to change together. The functions stop at the first
 * error, and their output may then be partly filled.
 */
#include "tools/lib/strings_writer.h"

#include <cstdio>
#include <cstring>

#include "tools/lib/character_codes.h"
#include "tools/lib/source_lines.h"

namespace {

constexpr int kHighestNumber = 32767;

// The game-coded form of one TEXT field.
bool DecodeText(std::string_view text, int line, std::string& coded, std::string& error) {
    size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '\\') {
            if (at + 1 >= text.size()) {
                error = SourceLineError(line, "a backslash ends the text (write \\\\ for a backslash)");
                return false;
            }
            const char kind = text[at + 1];
            // Steps past the backslash and its letter, so the \x case finds its first digit at
            // `at`.
            at += 2;
            switch (kind) {
                case '\\': coded += '\\'; break;
                case 't': coded += '\t'; break;
                case 'n': coded += '\n'; break;
                case 'r': coded += '\r'; break;
                case 'x': {
                    // A digit missing at the end of the text counts as -1, the same as a wrong
                    // one.
                    const int high = at < text.size() ? HexDigitValue(text[at]) : -1;
                    const int low = at + 1 < text.size() ? HexDigitValue(text[at + 1]) : -1;
                    if (high < 0 || low < 0) {
                        error = SourceLineError(line, "\\x needs two hexadecimal digits");
                        return false;
                    }
                    // Strings in the table end at their first zero byte, so a zero inside one
                    // would cut it short.
                    if (high == 0 && low == 0) {
                        error = SourceLineError(line, "\\x00 would end the text");
                        return false;
                    }
                    // The value goes in as a game code without the character mapping: \x41 gives 4
                    // × 16 + 1 = 65.
                    coded += static_cast<char>(high * 16 + low);
                    at += 2;
                    break;
                }
                default: error = SourceLineError(line, std::string("unknown escape \\") + kind); return false;
            }
            continue;
        }
        char32_t ch = 0;
        if (!ReadUtf8(text, at, ch)) {
            error = SourceLineError(line, "malformed UTF-8");
            return false;
        }
        if ((ch < 0x20 && ch != '\t') || ch == 0x7F) {
            error = SourceLineError(line, "a raw control character (write it as an escape)");
            return false;
        }
        const int code = GameCodeFromUnicode(ch);
        if (code < 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(ch));
            error = SourceLineError(line, std::string("the character ") + hex + " has no game code");
            return false;
        }
        coded += static_cast<char>(code);
    }
    return true;
}

// Backslash and line breaks must be escaped, or the parser would see the start of an escape or the
// end of the entry.
void AppendEscaped(std::string& out, uint8_t code) {
    switch (code) {
        case '\\': out += "\\\\"; return;
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        default: break;
    }
    // The parser refuses these codes raw, so they are written in hexadecimal: code 1 becomes \x01.
    if (code < 0x20 || code == 0x7F) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", code);
        out += hex;
        return;
    }
    AppendUtf8(out, UnicodeFromGameCode(code));
}

}  // namespace

bool ParseStringsSource(std::string_view source, std::vector<std::string>& texts, std::string& error) {
    texts.assign(1, std::string());
    // Grows in step with texts. It is kept apart because an entry may be given with an empty text,
    // and a second one must still be caught.
    std::vector<bool> given(1, true);
    // A UTF-8 byte order mark would otherwise become part of the first line's number.
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    int line_number = 0;
    while (!source.empty()) {
        ++line_number;
        const std::string_view line = TakeLine(source);
        if (line.empty() || line[0] == '#') continue;

        // Only the first tab separates; later ones belong to the text.
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            error = SourceLineError(line_number, "expected NUMBER<TAB>TEXT");
            return false;
        }
        int number = 0;
        // ParseDecimal lets through values up to 99,999, so the upper limit is tested here.
        if (!ParseDecimal(line.substr(0, tab), number) || number > kHighestNumber) {
            error = SourceLineError(line_number, "the number is not a decimal from 1 to 32767");
            return false;
        }
        if (number == 0) {
            error = SourceLineError(line_number, "entry 0 is always empty (text number 0 means no text)");
            return false;
        }
        // Numbers may come in any order; gaps stay empty. Entry 5 alone gives six texts.
        if (static_cast<size_t>(number) >= texts.size()) {
            texts.resize(number + 1);
            given.resize(number + 1, false);
        }
        if (given[number]) {
            error = SourceLineError(line_number, "entry " + std::to_string(number) + " is given twice");
            return false;
        }
        given[number] = true;
        if (!DecodeText(line.substr(tab + 1), line_number, texts[number], error)) return false;
    }
    return true;
}

bool BuildStringTable(std::span<const std::string> texts, std::vector<uint8_t>& table, std::string& error) {
    if (texts.empty() || !texts[0].empty()) {
        error = "entry 0 must be the empty text";
        return false;
    }
    const size_t count = texts.size();
    table.assign(count * 2, 0);
    // Entry 0's zero byte lands right behind the offsets, and every other empty entry points to
    // it. For the texts "", "AB", "" the offsets are 6, 7 and 6, and the table takes 10 bytes.
    const size_t empty_offset = count * 2;
    for (size_t n = 0; n < count; ++n) {
        size_t offset = empty_offset;
        if (n == 0 || !texts[n].empty()) {
            offset = table.size();
            if (texts[n].find('\0') != std::string::npos) {
                error = "entry " + std::to_string(n) + " holds a zero byte";
                return false;
            }
            table.insert(table.end(), texts[n].begin(), texts[n].end());
            table.push_back(0);
        }
        // Only the start must fit in 16 bits; the last string may run on beyond 64 KiB.
        if (offset > 0xFFFF) {
            error = "the texts do not fit: entry " + std::to_string(n) + " would start beyond 64 KiB";
            return false;
        }
        table[2 * n] = static_cast<uint8_t>(offset);
        table[2 * n + 1] = static_cast<uint8_t>(offset >> 8);
    }
    return true;
}

bool ReadStringTable(std::span<const uint8_t> table, std::vector<std::string>& texts, std::string& error) {
    texts.clear();
    if (table.size() < 2) {
        error = "too short for a string table";
        return false;
    }
    // The first string follows the offset list directly, so its offset gives the list's length: 6
    // means three entries.
    const size_t count = (table[0] | (table[1] << 8)) / 2;
    if (count == 0 || count * 2 > table.size()) {
        error = "the first offset does not end an offset list inside the file";
        return false;
    }
    for (size_t n = 0; n < count; ++n) {
        const size_t offset = table[2 * n] | (table[2 * n + 1] << 8);
        // Finding a zero inside the table first keeps the string constructor below from reading
        // past its end.
        const void* end =
            offset < table.size() ? std::memchr(table.data() + offset, 0, table.size() - offset) : nullptr;
        if (end == nullptr) {
            error = "entry " + std::to_string(n) + " lies outside the file or has no terminating zero";
            return false;
        }
        texts.emplace_back(reinterpret_cast<const char*>(table.data() + offset));
    }
    return true;
}

std::string FormatStringsSource(std::span<const std::string> texts) {
    std::string source;
    for (size_t n = 1; n < texts.size(); ++n) {
        // Empty entries at the end leave no trace, so parsing the result can give fewer texts than
        // went in.
        if (texts[n].empty()) continue;
        source += std::to_string(n);
        source += '\t';
        for (const char c : texts[n]) AppendEscaped(source, static_cast<uint8_t>(c));
        source += '\n';
    }
    return source;
}
