/*
 * Exercises the drawing of a neighbour offer: its number, the consent fields, the blinking of a
 * request and the clearing of the box. Each test builds an offer at (100, 200), sets the clock or
 * tick count where these matter, and counts coloured pixels afterwards. Drawing also changes the
 * offer itself, so flags and timer are checked after the call, and repeated calls on one offer
 * depend on their order.
 */
#include "display/offers.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "display_test_util.h"

namespace kelvor {
namespace {

using display_test::DisplayFixture;
using OffersTest = DisplayFixture;

// A timetable text with the number, the letter at position 16 and a character at 32.
std::string OfferText(const char* number, char letter, char at32 = ' ') {
    // The 40 spaces keep indices 15 and 31 inside the string whatever the length of the number.
    // Positions count from 1, so position 16 is index 15.
    std::string text = std::string(number) + std::string(40, ' ');
    text[15] = letter;
    text[31] = at32;
    return text;
}

TEST_F(OffersTest, AReadyOfferShowsItsNumberAndTheConsentFields) {
    NeighbourOffer offer{100, 200, OfferText("54321", 'B'), 0, kNever, true};
    DrawNeighbourOffer(sim, offer);
    EXPECT_GT(CountColour(100, 200, 129, 209, 12), 0);  // the number, red for a station letter
    EXPECT_GT(CountColour(136, 200, 141, 209, 10), 0);  // "A"
    EXPECT_GT(CountColour(150, 200, 155, 209, 12), 0);  // "N"
}

TEST_F(OffersTest, TheNumberColourFollowsTheLetter) {
    struct Case {
        char letter, at32;
        int colour;
    };
    // A capital gives 12, a digit 3, '!' 14 and a small letter 6. The last case shows that 'o' at
    // position 32 outranks the capital and gives 15.
    for (const Case c : {Case{'B', ' ', 12}, Case{'7', ' ', 3}, Case{'!', ' ', 14},
                         Case{'b', ' ', 6}, Case{'B', 'o', 15}}) {
        SCOPED_TRACE(c.letter);
        ClearSurface(sim.surface);
        NeighbourOffer offer{100, 200, OfferText("12345", c.letter, c.at32), 0, kNever, true};
        DrawNeighbourOffer(sim, offer);
        EXPECT_GT(CountColour(100, 200, 129, 209, c.colour), 0);
    }
}

TEST_F(OffersTest, NoOfferNoBox) {
    NeighbourOffer offer{100, 200, OfferText("     ", 'B'), 0, kNever, true};
    DrawNeighbourOffer(sim, offer);
    // Columns 95 to 165 and rows 195 to 215, both ends included, so a margin around the box must
    // stay black too.
    EXPECT_EQ(CountColour(95, 195, 165, 215, 0), 71 * 21);
}

TEST_F(OffersTest, ARequestBlinksAndAsksForAttentionWhenItLightsUp) {
    // At speed 1 an odd tick count is lit and an even one dark. The call returns true just on the
    // change from dark to lit, so a second draw in the same lit phase returns false.
    NeighbourOffer offer{100, 200, OfferText("12345", 'B'), kOfferShown, 0, false};
    sim.run.SimClock = 100;
    sim.settings[Setting::Speed] = 1;
    sim.driver.ticksRun = 1;  // lit
    EXPECT_TRUE(DrawNeighbourOffer(sim, offer));
    EXPECT_GT(CountColour(142, 200, 146, 209, 3), 0);
    EXPECT_FALSE(DrawNeighbourOffer(sim, offer));  // still lit: no new call
    sim.driver.ticksRun = 2;                       // dark
    EXPECT_FALSE(DrawNeighbourOffer(sim, offer));
    EXPECT_EQ(CountColour(142, 200, 146, 209, 3), 0);
    sim.driver.ticksRun = 3;
    EXPECT_TRUE(DrawNeighbourOffer(sim, offer));
}

TEST_F(OffersTest, ARequestUnansweredTooLongIsRefusedAndCleared) {
    NeighbourOffer offer{100, 200, OfferText("12345", 'B'), kOfferShown, 1000, false};
    sim.run.SimClock = 2151;
    DrawNeighbourOffer(sim, offer);
    EXPECT_EQ(offer.flags, 0);
    // The refusal restarts the timer 400 units after the current clock: 2151 + 400 = 2551.
    EXPECT_EQ(offer.timer, 2551);
    EXPECT_EQ(CountColour(100, 200, 155, 208, 0), 56 * 9);
}

TEST_F(OffersTest, ConsentClearsTheBoxUnlessTheLineWasAlreadyOpen) {
    NeighbourOffer offer{100, 200, OfferText("12345", 'B'), kOfferConsent, kNever, false};
    // The box is painted first, so that black pixels afterwards prove it was cleared.
    BoxFilled(sim.surface, 100, 200, 155, 208, 12);
    DrawNeighbourOffer(sim, offer);
    EXPECT_EQ(offer.flags, 0);
    EXPECT_EQ(CountColour(100, 200, 155, 208, 0), 56 * 9);

    NeighbourOffer open{
        100, 200, OfferText("12345", 'B'), kOfferConsent | kOfferConsentOnOpenLine, kNever, false};
    DrawNeighbourOffer(sim, open);
    EXPECT_EQ(open.flags, kOfferConsent | kOfferConsentOnOpenLine);
}

}  // namespace
}  // namespace kelvor
