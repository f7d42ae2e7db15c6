/*
 * Converts text between Windows-1250 and UTF-8 at run time, and pads, trims and formats strings.
 * Going out, each high byte becomes a code point through kCp1250High and is then encoded; coming
 * in, sequences pass through the same decoder and lookup as the _w literals. Padding and trimming
 * count bytes, which equal characters in Windows-1250 but not in UTF-8.
 */
#include "base/text.h"

namespace kelvor {

namespace {

// The value picks a length of one to four bytes; 0x0160 takes two, C5 A0.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::string Utf8FromCp1250(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size() + cp1250.size() / 4);
    for (const char c : cp1250) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
        } else {
            const char16_t cp = kCp1250High[b - 0x80];
            // A zero entry marks an undefined byte, so 0x81 comes out as U+FFFD.
            AppendUtf8(out, cp != 0 ? cp : char32_t{0xFFFD});
        }
    }
    return out;
}

std::string Cp1250FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Moves i forward even on invalid input, so the loop ends. A byte that breaks a sequence
        // is read again as a new start: C5 41 gives "?A".
        const char32_t cp = text_detail::DecodeUtf8(utf8, i);
        const int b = Cp1250ByteOf(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string PadLeft(std::string_view text, char fill, std::size_t length) {
    // Also keeps the unsigned subtraction below from wrapping.
    if (text.size() >= length) return std::string(text);
    return std::string(length - text.size(), fill).append(text);
}

std::string PadRight(std::string_view text, char fill, std::size_t length) {
    std::string out(text);
    if (out.size() < length) out.append(length - out.size(), fill);
    return out;
}

std::string TrimLeft(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimRight(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string Trim(std::string_view text) {
    // The temporary from TrimRight outlives the call that views it.
    return TrimLeft(TrimRight(text));
}

std::string NumberToText(long long number) {
    return std::to_string(number);
}

// A number longer than the width keeps all its digits.
std::string ZeroPadNumber(long long number, std::size_t width) {
    return PadLeft(NumberToText(number), '0', width);
}

}  // namespace kelvor
