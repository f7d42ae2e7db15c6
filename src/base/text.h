// Texts of the system: Windows-1250 bytes inside, readable UTF-8 in the source.
//
// Every text the simulator keeps (records, route texts, messages, the diary) is a
// std::string of Windows-1250 bytes, so glyphs can be looked up by byte. Czech literals are
// written as UTF-8 and converted at compile time with the _w suffix:
//
//     ShowMessage(sim, "ZÁSOBNÍK POVELŮ ZAPLNĚN"_w);
//
// A character that Windows-1250 cannot represent makes the conversion fail to compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvor {

// The Unicode code points of the bytes 0x80..0xFF of Windows-1250; 0 where the code page
// leaves a byte undefined (0x81, 0x83, 0x88, 0x90, 0x98).
inline constexpr std::array<char16_t, 128> kCp1250High = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  //
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  //
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  //
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  //
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  //
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  //
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  //
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  //
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  //
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  //
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  //
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The Windows-1250 byte of a code point, or -1 when the code page has none.
constexpr int Cp1250ByteOf(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kCp1250High.size(); ++i) {
        if (kCp1250High[i] != 0 && kCp1250High[i] == cp) return static_cast<int>(0x80 + i);
    }
    return -1;
}

namespace text_detail {

// Decodes one UTF-8 sequence starting at s[i]; advances i. Returns 0xFFFFFFFF when invalid.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return 0xFFFFFFFF;
    }
    ++i;
    for (int k = 0; k < extra; ++k, ++i) {
        if (i >= s.size()) return 0xFFFFFFFF;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0xFFFFFFFF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&s)[N]) {  // NOLINT(google-explicit-constructor)
        for (std::size_t i = 0; i < N; ++i)
            bytes[i] = s[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <std::size_t N>
struct Cp1250Bytes {
    std::array<char, N> bytes{};
    std::size_t size = 0;
};

// Throwing inside a consteval function is what turns a bad literal into a build error.
void CharacterOutsideWindows1250();

template <Utf8Literal S>
consteval auto EncodeLiteral() {
    Cp1250Bytes<sizeof(S.bytes)> out;
    const std::string_view in = S.view();
    std::size_t i = 0;
    while (i < in.size()) {
        const char32_t cp = DecodeUtf8(in, i);
        const int b = Cp1250ByteOf(cp);
        if (b < 0) CharacterOutsideWindows1250();
        out.bytes[out.size++] = static_cast<char>(b);
    }
    return out;
}

template <Utf8Literal S>
inline constexpr auto kEncoded = EncodeLiteral<S>();

}  // namespace text_detail

inline namespace literals {
// "Příliš žluťoučký kůň"_w: the literal's Windows-1250 bytes.
template <text_detail::Utf8Literal S>
constexpr std::string_view operator""_w() {
    return {text_detail::kEncoded<S>.bytes.data(), text_detail::kEncoded<S>.size};
}
}  // namespace literals

// Windows-1250 bytes to UTF-8, for Qt widgets, JSON dumps and terminals. Undefined bytes
// become U+FFFD.
std::string Utf8FromCp1250(std::string_view cp1250);

// UTF-8 to Windows-1250 bytes; characters the code page lacks become '?'. For outside
// input such as script lines; literals in code use _w.
std::string Cp1250FromUtf8(std::string_view utf8);

// Fill in front (PadLeft) or behind (PadRight) until the text has the length; a longer
// text stays as it is.
std::string PadLeft(std::string_view text, char fill, std::size_t length);
std::string PadRight(std::string_view text, char fill, std::size_t length);

// Remove the space character (only that one) at the start, the end or both.
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string Trim(std::string_view text);

// Decimal text with "0" in front up to the width.
std::string ZeroPadNumber(long long number, std::size_t width);

// Decimal text without leading zeros or spaces.
std::string NumberToText(long long number);

}  // namespace kelvor
