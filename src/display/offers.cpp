/*
 * Draws the neighbour stations' offer boxes and moves their flags and timers on. Each pass paints
 * the train number, blinks the request, then handles consent and refusal, so a box cleared at the
 * end stays black even if it was painted in the same pass. While the run is paused or stopped, the
 * blinking and the time limit stand still.
 */
#include "display/offers.h"

#include "base/sim.h"
#include "base/sound.h"
#include "base/text.h"
#include "display/fonts.h"
#include "display/surface.h"

namespace kelvor {

namespace {

char At(const std::string& text, std::size_t position) {  // 1-based, blank past the end
    return position <= text.size() ? text[position - 1] : ' ';
}

// The additions stack on the base colour: 'A' gives 12, '!' 3 + 11 = 14, a small letter 6, and 'A'
// with 'o' at position 32 gives 15.
int NumberColour(const std::string& train) {
    const char letter = At(train, 16);
    int colour = (letter >= 'A' && letter <= 'Z') ? 12 : 3;
    if (letter == '!') colour += 11;
    if ((letter >= 'a' && letter <= 'z') || At(train, 32) == 'o') colour += 3;
    return colour;
}

}  // namespace

int OfferBlinkPhase(const Sim& sim) {
    // At least 1, as the speed is a divisor. At speed 5, ticks 0 to 4 give phase 0 and ticks 5 to
    // 9 phase 1.
    const std::uint64_t speed = std::max<std::uint8_t>(1, sim.settings[Setting::Speed]);
    return static_cast<int>((sim.driver.ticksRun / speed) % 2);
}

void ClearNeighbourOfferBox(Sim& sim, int x, int y) {
    BoxFilled(sim.surface, x, y, x + 55, y + 8, 0);
}

bool DrawNeighbourOffer(Sim& sim, NeighbourOffer& offer) {
    const std::int32_t now = sim.run.SimClock;
    const bool running = !sim.run.Paused && !sim.run.StopRun;
    const bool restoring = sim.run.RestoreRequested;
    const std::string number = offer.train.substr(0, 5);
    const bool exists = offer.train.size() >= 5 && !Trim(number).empty();
    const bool timeHasCome = offer.timer != kNever && offer.timer < now;
    const bool idle = (offer.flags & (kOfferShown | kOfferConsent)) == 0;
    if (exists && (timeHasCome || (offer.readyToOffer && idle) ||
                   (restoring && (offer.flags & kOfferShown)))) {
        TextAtAuto(sim, offer.x, offer.y, NumberColour(offer.train), number);
        TextAtAuto(sim, offer.x + 36, offer.y, 10, "A");
        TextAtAuto(sim, offer.x + 50, offer.y, 12, "N");
    }

    bool asksAttention = false;
    if ((offer.flags & kOfferShown) && !(offer.flags & kOfferConsent) && running) {
        const bool lit = OfferBlinkPhase(sim) == 1;
        // Read before the "?" is drawn, so that only the step from dark to lit asks for attention.
        const bool wasDark = PixelColourIndex(sim.surface, offer.x + 42, offer.y + 2) == 0;
        TextAt(sim, offer.x + 42, offer.y, lit ? 3 : 0, false, kFaceSpec5, "?");
        asksAttention = wasDark && lit;
        // With the timer at 1000 the request lapses at clock 2151 and the timer moves to 2551. The
        // refusal is carried out further down in this same call.
        if (offer.timer != kNever && now - offer.timer > 1150) {
            offer.flags |= kOfferRefused;
            offer.timer = now + 400;
        }
    }

    if ((offer.flags & kOfferConsent) && !(offer.flags & kOfferConsentOnOpenLine)) {
        ClearNeighbourOfferBox(sim, offer.x, offer.y);
        offer.flags &= static_cast<std::uint16_t>(~kOfferConsent);
    }
    if (offer.flags & kOfferRefused) {
        ClearNeighbourOfferBox(sim, offer.x, offer.y);
        offer.flags &= static_cast<std::uint16_t>(~(kOfferShown | kOfferConsent | kOfferRefused));
    }
    return asksAttention;
}

void DrawNeighbourOffers(Sim& sim, std::span<NeighbourOffer> offers) {
    bool attention = false;
    for (NeighbourOffer& offer : offers)
        attention = DrawNeighbourOffer(sim, offer) || attention;
    if (attention) PlaySound(sim, Sound::NeighbourRequest);
}

}  // namespace kelvor
