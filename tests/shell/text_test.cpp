/*
 * Checks the conversion between UTF-8 and code page 1250, in which the program holds its texts,
 * and the padding, trimming and number helpers built on plain bytes.
 */
#include <gtest/gtest.h>

#include "base/text.h"

namespace kelvor {
namespace {

TEST(Cp1250Literal, EncodesCzechAtCompileTime) {
    constexpr std::string_view w = "ŽLUŤOUČKÝ kůň"_w;
    // One byte for each of the 13 characters, checked while compiling.
    static_assert(w.size() == 13);
    EXPECT_EQ(w, std::string_view("\x8E"
                                  "LU\x8D"
                                  "OU\xC8"
                                  "K\xDD k\xF9\xF2"));
    EXPECT_EQ("CHYBNÁ VOLBA"_w, std::string_view("CHYBN\xC1 VOLBA"));
}

TEST(Cp1250, RoundTripsEveryDefinedByte) {
    std::string all;
    for (int b = 0x20; b <= 0xFF; ++b) {
        // A zero in the table marks a byte the code page leaves undefined. Bytes below 0x80 look
        // up index 0 merely to stay inside the table.
        if (kCp1250High[static_cast<std::size_t>(b >= 0x80 ? b - 0x80 : 0)] == 0 && b >= 0x80)
            continue;
        all.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(Cp1250FromUtf8(Utf8FromCp1250(all)), all);
    EXPECT_EQ(Utf8FromCp1250("P\xF8"
                             "ejezdy"),
              "Přejezdy");
}

TEST(Cp1250, UnrepresentableAndUndefinedCharacters) {
    // The expected literal is split because b is a hexadecimal digit and would be read as part of
    // the escape.
    EXPECT_EQ(Cp1250FromUtf8("a€b✓"),
              "a\x80"
              "b?");
    EXPECT_EQ(Utf8FromCp1250("\x83"), "\xEF\xBF\xBD");  // undefined in the code page
}

TEST(TextHelpers, PadAndTrimOnlyTouchTheirEnds) {
    EXPECT_EQ(PadLeft("7", '0', 3), "007");
    // A text longer than the width is kept whole, not cut.
    EXPECT_EQ(PadLeft("12345", ' ', 3), "12345");
    EXPECT_EQ(PadRight("ab", '.', 4), "ab..");
    EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
    EXPECT_EQ(TrimRight("  a b  "), "  a b");
    EXPECT_EQ(Trim("\t a \t"), "\t a \t") << "only the space character is trimmed";
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(ZeroPadNumber(5, 2), "05");
    EXPECT_EQ(ZeroPadNumber(123, 2), "123");
    EXPECT_EQ(NumberToText(-42), "-42");
    EXPECT_EQ(NumberToText(0), "0");
}

}  // namespace
}  // namespace kelvor
