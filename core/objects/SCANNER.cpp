/*
 * Reads one line of text against a scanf-like format in a single forward pass, storing each value
 * through the next variadic pointer. A numeric conversion works in two steps: a parser computes
 * the value at the cursor, then SkipCharsInSet moves the cursor over a set of allowed characters.
 * No state survives a call, and ParseHex and SkipCharsInSet also serve callers on their own.
 */
#include "core/objects/SCANNER.h"

#include <cstdarg>
#include <cstring>

#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"

namespace {

// These sets, not the parsers, decide how much input a number uses up: %d on "12-5" stores 12 and
// passes over all four characters.
constexpr const char* FLOAT_CHARS = "-+.0123456789Ee";
constexpr const char* INT_CHARS = "-0123456789";
constexpr const char* HEX_CHARS = "0123456789ABCDEFabcdef";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading integer as atoi reads it; wraps to 32 bits.
std::int32_t ReadInteger(const char* text) {
    while (IsAsciiSpace(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // Unsigned, because signed overflow would be undefined: "4294967295" wraps to -1.
    std::uint32_t value = 0;
    while (IsDigit(*text)) value = value * 10u + static_cast<std::uint32_t>(*text++ - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

}  // namespace

// strchr also finds a set's terminating zero, so the end of text has to be tested first or the
// walk would run past it.
const char* SkipCharsInSet(const char* text, const char* set) {
    while (*text != '\0' && std::strchr(set, *text) != nullptr) ++text;
    return text;
}

// Stops at the first other character: "1aG" gives 1 * 16 + 10 = 26. No digits give 0.
std::uint32_t ParseHex(const char* text) {
    std::uint32_t value = 0;
    for (; *text != '\0' && std::strchr(HEX_CHARS, *text) != nullptr; ++text) {
        char c = *text;
        std::uint32_t digit;
        if (IsDigit(c)) {
            digit = static_cast<std::uint32_t>(c - '0');
        } else {
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
            // 55 is 'A' - 10, so 'A' (65) becomes 10 and 'F' becomes 15.
            digit = static_cast<std::uint32_t>(c - 55);
        }
        value = value * 16u + digit;
    }
    return value;
}

// Pointers of conversions not reached stay unread and their targets unwritten, so the count tells
// how many values were stored.
std::int32_t ScanLine(const char* line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const char* in = line;
    const char* fmt = format;
    bool open = false;
    int modifier = 0;
    bool mismatch = false;
    std::int32_t count = 0;

    while (*fmt != '\0' && *in != '\0' && !mismatch) {
        // A second percent sign closes the conversion and falls through to the literal test, so
        // "%%" matches one percent sign.
        if (*fmt == '%') {
            open = !open;
            if (open) {
                modifier = 0;
                ++fmt;
                continue;
            }
        }
        if (open) {
            switch (*fmt) {
            case ' ': case '#': case '*': case '+': case '-': case '.':
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                break;
            case 'h': modifier = 0; break;
            case 'l': modifier = 1; break;
            case 'L': modifier = 2; break;
            case 'f': case 'e': case 'g': case 'E': case 'G':
                *va_arg(args, double*) = ParseLeadingDouble(in);
                in = SkipCharsInSet(in, FLOAT_CHARS);
                ++count;
                open = false;
                break;
            case 'd': case 'i': case 'u':
                // atol and atoi agree on a 32-bit target.
                *va_arg(args, std::int32_t*) = ReadInteger(in);
                in = SkipCharsInSet(in, INT_CHARS);
                ++count;
                open = false;
                break;
            case 'x': case 'X': {
                std::uint32_t value = ParseHex(in);
                std::int32_t* target = va_arg(args, std::int32_t*);
                // "FFFF" stores -1 for %x but 65535 for %lx.
                if (modifier != 0)
                    *target = static_cast<std::int32_t>(value);
                else
                    *target = static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xffffu));
                in = SkipCharsInSet(in, HEX_CHARS);
                ++count;
                open = false;
                break;
            }
            case 'c':
                *va_arg(args, char*) = *in++;
                ++count;
                open = false;
                break;
            case 's': {
                char* target = va_arg(args, char*);
                // The stop character stays in the input for the format's next step: "%s," on
                // "ab,c" stores "ab", then matches the comma.
                const char stop = fmt[1];
                while (*in != '\0' && *in != stop) *target++ = *in++;
                *target = '\0';
                ++count;
                open = false;
                break;
            }
            // Counted as a conversion here, unlike in the C library's scanf.
            case 'n':
                *va_arg(args, std::int32_t*) = static_cast<std::int32_t>(in - line);
                ++count;
                open = false;
                break;
            // An unknown letter ends the conversion without taking a pointer or adding to the
            // count.
            default:
                open = false;
                break;
            }
        } else if (*fmt == ' ') {
            while (*in == ' ' || *in == '\t') ++in;
        } else if (*fmt == *in) {
            ++in;
        } else {
            mismatch = true;
        }
        ++fmt;
    }
    va_end(args);
    return count;
}
