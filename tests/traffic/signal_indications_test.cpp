// The aspect rules of the main signals: the base aspect of a route, the class a signal's code
// means to the signal before it, and how a cleared signal follows its next signal; and the
// letter a line-entry signal clears with.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/sim.h"
#include "layout/track_records.h"
#include "sim/headless_platform.h"
#include "traffic/signal_indications.h"

namespace kelvor {
namespace {

// Short names keep the case tables below on one line each. They are joined with | to give the set
// of lamps a signal has.
constexpr std::uint16_t k01 = kSignalSpeed40;
constexpr std::uint16_t k02 = kSignalSpeed60;
constexpr std::uint16_t k04 = kSignalWhiteLamp;
constexpr std::uint16_t k08 = kSignalSpeed80;
constexpr std::uint16_t k10 = kSignalSpeed100;
constexpr std::uint16_t k20 = kSignalSpeed120;

// The code is the speed in metres per second, rounded to the nearest whole number: 60 km/h is
// 16.67 m/s and gives 17, where cutting off the fraction would give 16.
TEST(SignalAspects, TheSpeedCodeOfTheLowestSectionSpeed) {
    const std::pair<int, int> cases[] = {{40, 11},  {60, 17},  {80, 22}, {100, 28},
                                         {120, 33}, {140, 39}, {160, 44}};
    for (const auto& [kmh, code] : cases)
        EXPECT_EQ(RouteSpeedCode(kmh), code) << kmh;
}

TEST(SignalAspects, TheBaseAspectByLengthSpeedAndLamps) {
    struct Case {
        std::uint16_t flags;
        int length;
        int speedCode;
        const char* aspect;
    };
    // The rows at 99 and 100 m hold the border between short and long routes. A speed code of 0
    // gives "00" on either side of it. On a long route at code 17, "60" needs the 40 and 60 lamps
    // together; with the 60 lamp alone the result is "T0".
    const Case cases[] = {
        // a short route of 90 m at 60 km/h
        {0, 90, 17, "50"},
        {k01 | k04, 90, 17, "30"},
        {k01, 90, 17, "40"},
        {k01, 90, 44, "40"},
        {k01 | k04, 99, 8, "30"},
        {k01, 50, 0, "00"},
        // long routes: the lamps for the route's speed, else track speed
        {k08, 100, 22, "80"},
        {0, 100, 22, "T0"},
        {k01, 400, 11, "40"},
        {0, 400, 11, "T0"},
        {k01 | k02, 400, 17, "60"},
        {k02, 400, 17, "T0"},
        {k10, 400, 28, "A0"},
        {k20, 400, 33, "C0"},
        {k01 | k02 | k08 | k10 | k20, 3000, 44, "T0"},
        {k01, 400, 0, "00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseAspectFor(c.flags, c.length, c.speedCode), c.aspect)
            << "flags " << c.flags << ", " << c.length << " m, code " << c.speedCode;
    }
}

TEST(SignalAspects, WhatACodeMeansToTheSignalBefore) {
    // The first character does not settle the class by itself: "50" restricts and gives X, but
    // "55" and "58" pass on their second character, and "3T" counts as 4 where "30" counts as 3.
    // An empty code reads like a signal at stop.
    const std::pair<const char*, char> cases[] = {
        {"50", 'X'}, {"R0", 'X'}, {"55", '5'}, {"58", '8'}, {"30", '3'}, {"3T", '4'},
        {"40", '4'}, {"6T", '6'}, {"80", '8'}, {"A0", 'A'}, {"C0", 'C'}, {"T0", 'T'},
        {"X0", 'T'}, {"00", '0'}, {"0P", '0'}, {"", '0'},
    };
    for (const auto& [code, cls] : cases)
        EXPECT_EQ(NextAspectClass(code), cls) << code;
}

TEST(SignalAspects, AClearedSignalFollowsItsNextSignal) {
    struct Case {
        const char* what;
        AspectFollowing s;
        const char* next;
        const char* result;
    };
    // The signals beyond are left at the defaults of AspectFollowing, so a row without the two
    // helpers below tests a route whose next signal's lamps are not given.
    auto route = [](std::uint16_t flags, int length, int kmh, const char* code) {
        AspectFollowing f;
        f.flags = flags;
        f.length = length;
        f.lowestSpeed = kmh;
        f.code = code;
        return f;
    };
    // Takes its argument by value and returns the changed copy, so the helpers can be nested
    // around route().
    auto withNext = [](AspectFollowing f, std::uint16_t nextFlags) {
        f.hasNext = true;
        f.nextFlags = nextFlags;
        return f;
    };
    auto withAfterNext = [](AspectFollowing f, const char* code) {
        f.hasAfterNext = true;
        f.afterNextCode = code;
        return f;
    };
    // The second character is worked out anew from the next signal: "66" before "00" becomes "60".
    // On a short route the first one can change too: with lamps for 40 and 60 at 60 km/h, a base
    // of "40" becomes "66" before "60" but "44" before "40". A missing lamp for the route's speed
    // gives T, not the next lower speed, as the row at 120 km/h shows.
    const Case cases[] = {
        {"long route before a restricting signal keeps its second character",
         route(0, 400, 60, "T0"), "50", "T0"},
        {"long route before a signal at track speed", route(k01 | k02, 400, 60, "60"), "T0", "6T"},
        {"long route before a signal at 80", route(k01 | k02, 400, 60, "60"), "80", "68"},
        {"long route before a signal at stop", route(k01 | k02, 400, 60, "66"), "00", "60"},
        {"short route with the white lamp before stop", route(k01 | k04, 90, 60, "30"), "00", "30"},
        {"short route with the white lamp alone before stop", route(k04, 90, 60, "50"), "00", "R0"},
        {"short route before stop, the next signal without the white lamp",
         withNext(route(k01 | k04, 90, 60, "30"), k01), "00", "R0"},
        {"short route before stop, lamps for 60 at this signal",
         withNext(route(k01 | k02 | k04, 90, 60, "30"), k01), "00", "30"},
        {"short route before a signal showing 30", route(k01, 90, 60, "40"), "30", "43"},
        {"short route before a restricting signal, nothing beyond", route(k01 | k02, 90, 60, "40"),
         "50", "6X"},
        {"short route before a restricting signal, the one beyond at track speed",
         withAfterNext(withNext(route(k01 | k02, 90, 60, "40"), 0), "T0"), "R0", "6T"},
        {"short route before a restricting signal, lamps missing", route(0, 90, 80, "50"), "50",
         "TX"},
        {"short route before a signal at 60, lamps for 60", route(k01 | k02, 90, 60, "40"), "60",
         "66"},
        {"short route before a signal at 40, lamps for 60", route(k01 | k02, 90, 60, "40"), "40",
         "44"},
        {"short route at 60 without the 60 lamps before track speed", route(k04, 90, 60, "50"),
         "T0", "TT"},
        {"short route at 100 before track speed, all lamps", route(k01 | k08 | k10, 90, 100, "40"),
         "T0", "AT"},
        {"short route at 120 before track speed, no 120 lamp",
         route(k01 | k08 | k10, 90, 120, "40"), "T0", "TT"},
        {"short route at 40", route(k01, 90, 40, "40"), "T0", "4T"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdaptedAspectFor(c.s, c.next), c.result) << c.what;
}

TEST(SignalAspects, TheLetterALineEntrySignalClearsWith) {
    HeadlessPlatform platform;
    // The directory does not exist and no layout is loaded, so the letter has to come from the
    // arguments and the sim's own state.
    Sim sim{platform, "/nonexistent", "99"};
    EXPECT_EQ(LineSignalLetter(sim, 700, ""), 'T');
    EXPECT_EQ(LineSignalLetter(sim, 700, "6"), '6');
    EXPECT_EQ(LineSignalLetter(sim, 1200, "64"), '6');
    EXPECT_EQ(LineSignalLetter(sim, 5000, "64"), '6');
    std::set<char> seen;
    // The distances run from 601 to 1198, all below the 1200 at which the checks above expect the
    // first letter. Comparing the whole set also fails on a letter outside "64".
    for (int i = 0; i < 200; ++i)
        seen.insert(LineSignalLetter(sim, 601 + i * 3, "64"));
    EXPECT_EQ(seen, (std::set<char>{'4', '6'})) << "each letter drawn before 1200 units";
}

}  // namespace
}  // namespace kelvor
