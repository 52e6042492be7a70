/*
 * Passes text lookups and message boxes on to the front end, reads the tick clock, and expands
 * formats by its own scan, bounded by the argument counts.
 */
#include "world/world_text.h"

#include "core/timer.h"
#include "world/front_end_services.h"

const char* WorldText(int number) {
    const char* text = FrontEnd().text(number);
    return text != nullptr ? text : "";
}

int WorldMessageBox(int text, int button1, int button2) {
    return FrontEnd().message_box(text, button1, button2);
}

uint32_t WorldTicks() { return static_cast<uint32_t>(TickClock.Time()); }

void FormatDataText(char* out, int size, const char* format, const char* const* strings, int string_count,
                    const int32_t* numbers, int number_count) {
    if (size <= 0) return;
    int length = 0;
    auto put = [&](char c) {
        // One byte stays back for the terminator: with size 4, "abcde" leaves "abc".
        if (length + 1 < size) out[length++] = c;
    };
    auto put_text = [&](const char* text) {
        while (*text) put(*text++);
    };
    int next_string = 0;
    int next_number = 0;
    for (const char* p = format ? format : ""; *p; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        const char directive = p[1];
        if (directive == 's') {
            if (next_string < string_count && strings[next_string]) put_text(strings[next_string]);
            // Advances even when nothing was written, so a null string doesn't shift later ones.
            ++next_string;
            ++p;
        } else if (directive == 'd') {
            if (next_number < number_count) {
                char digits[16];
                int n = 0;
                // Widened before negation, since -INT32_MIN doesn't fit in 32 bits.
                const int64_t value = numbers[next_number];
                uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
                // Digits are stored lowest first, 120 as 0, 2, 1, then written backwards; testing
                // at the end gives zero its one digit.
                do {
                    digits[n++] = static_cast<char>('0' + magnitude % 10);
                    magnitude /= 10;
                } while (magnitude);
                if (value < 0) put('-');
                while (n) put(digits[--n]);
            }
            ++next_number;
            ++p;
        } else if (directive == '%') {
            put('%');
            ++p;
        } else {
            // The next character is left for the following pass; a % ending the format also lands
            // here.
            put('%');
        }
    }
    out[length] = '\0';
}
