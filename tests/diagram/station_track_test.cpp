// The number boxes of station tracks in all their forms.
#include <gtest/gtest.h>

#include "base/text.h"
#include "diagram/diagram_test_util.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/track_model.h"
#include "trains/train_state.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;
using ST = StationTrack::Field;

// Draws the box of one station track at (100, 50) and compares its pixels and stored colours with
// expectations. Track sets up the track, TrainOn optionally puts a train on it, and
// DrawStationTrackBox then gets a foreground and a background colour, which it may replace before
// storing them. The box covers x 100..130 and y 47..55, 31 by 9 pixels. Where a whole text is
// checked, it is drawn alone on a second simulation with the same fonts and the two pixel lists
// are compared.
struct DiagramStationTrack : DiagramFixture {
    StationTrack& Track(std::string_view name, int flags = 0) {
        Grow(sim.track.stationTracks, 1);
        StationTrack& t = sim.track.stationTracks[1];
        t.Set(ST::X, 100);
        t.Set(ST::Y, 50);
        t.SetText(ST::Name, name);
        t.Set(ST::Flags, flags);
        return t;
    }
    // A train in slot 1 with the number text and prefix standing on the track.
    void TrainOn(StationTrack& t, std::string_view number, int prefix = 0) {
        Grow(sim.trains.table, 1);
        auto image = sim.trains.table[1].Image();
        const std::string text = std::string(number) + " 0800";
        // The text is stored with its length in front: "  745" becomes "  745 0800", so byte 0
        // holds 10 and the characters start at byte 1.
        image[0] = static_cast<std::uint8_t>(text.size());
        std::copy(text.begin(), text.end(), image.begin() + 1);
        image[137] = static_cast<std::uint8_t>(prefix);
        t.Set(ST::Train, 1);
        t.SetText(ST::Marks, "@");
    }
    // What a text looks like drawn alone at a place, to compare the box against.
    std::vector<std::uint32_t> TextAlone(int x, int y, int colour, std::string_view face,
                                         std::string_view text, int fill) {
        // A simulation of its own keeps this drawing off the surface under test; its rows are
        // collected in the same order as Area does, so equal positions mean the same pixel.
        Sim other(platform, dir.path(), "04");
        other.display.fonts = sim.display.fonts;
        BoxFilled(other.surface, 100, 47, 130, 55, fill);
        TextAt(other, x, y, colour, false, face, text);
        std::vector<std::uint32_t> out;
        for (int yy = 47; yy <= 55; ++yy)
            for (int xx = 100; xx <= 130; ++xx)
                out.push_back(other.surface.At(xx, yy));
        return out;
    }
};

TEST_F(DiagramStationTrack, APlainTrackShowsItsNameInAGapOfItsGreyLine) {
    Track("A12", 0x80);
    DrawStationTrackBox(sim, 1, 8, 0);
    // "12": f = 15 - 6 = 9; the line x..x+7 and x+21..x+30 at y+1.
    EXPECT_EQ(CountColour(100, 51, 107, 51, 8), 8);
    // The name "12", without its leading letter, takes two cells of 6 pixels from 100 + 9, that is
    // x 109..120, so the right part of the line begins at 121.
    EXPECT_EQ(CountColour(121, 51, 130, 51, 8), 10);
    EXPECT_EQ(PixelColourIndex(sim.surface, 108, 51), 0);
    EXPECT_GT(CountColour(109, 47, 120, 55, 8), 8);           // the name
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Flags), 0);  // 0x80 cleared
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour), 8);
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour2), 0);
}

TEST_F(DiagramStationTrack, ThePlatformMarksBesideTheNameAndItsColour) {
    Track("A1", 0x303);
    // The literal below is split because a hex escape takes in all the hex digits that follow:
    // "\x841" would be read as a single value.
    DrawStationTrackBox(sim, 1, 8, 0);
    // "\x84" "1" "\x83" in brown, centred: f = 15 - 9 = 6.
    const auto expected = TextAlone(106, 47, 6, kFaceSpec8,
                                    "\x84"
                                    "1\x83",
                                    0);
    auto actual = Area(100, 47, 130, 55);
    // The line parts left and right are grey; compare only the text columns.
    for (int yy = 0; yy < 9; ++yy)
        for (int xx = 6; xx < 24; ++xx) {
            const std::size_t i = static_cast<std::size_t>(yy * 31 + xx);
            EXPECT_EQ(actual[i], expected[i]) << xx << "," << yy;
        }
}

TEST_F(DiagramStationTrack, ASpareTrackShowsItsPlaceholderLineInRed) {
    Track("A4SPR");
    // Grey is passed in, yet the line is drawn and stored as 12: the name overrides the caller's
    // colour.
    DrawStationTrackBox(sim, 1, 8, 0);
    EXPECT_EQ(CountColour(100, 51, 130, 51, 12), 31);
    EXPECT_EQ(CountColour(100, 47, 130, 55, 8), 0);  // no name
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour), 12);
}

TEST_F(DiagramStationTrack, TheDashFormsByName) {
    struct Case {
        const char* name;
        const char* middle;
    };
    // A trailing underscore gives the dash; otherwise L gives < and P gives >. In AL_P1 the P
    // after the underscore decides.
    for (const Case c : {Case{"AL_", "-"}, Case{"AP_", "-"}, Case{"AL1", "<"}, Case{"AL<", "<"},
                         Case{"AP1", ">"}, Case{"AP>", ">"}, Case{"AL_P1", ">"}}) {
        ClearSurface(sim.surface);
        Track(c.name);
        // A route onto the track: the box green, the line and the mark black.
        DrawStationTrackBox(sim, 1, 0, 10);
        const auto expected = [&] {
            Sim other(platform, dir.path(), "04");
            other.display.fonts = sim.display.fonts;
            BoxFilled(other.surface, 100, 47, 130, 55, 10);
            LineAt(other.surface, 100, 51, 130, 51, 0);
            // A single 6-pixel character centred in the box starts at 100 + 15 - 3 = 112.
            TextAt(other, 112, 47, 0, false, kFaceSpec8, c.middle);
            std::vector<std::uint32_t> out;
            for (int yy = 47; yy <= 55; ++yy)
                for (int xx = 100; xx <= 130; ++xx)
                    out.push_back(other.surface.At(xx, yy));
            return out;
        }();
        EXPECT_EQ(Area(100, 47, 130, 55), expected) << c.name;
    }
}

TEST_F(DiagramStationTrack, AGreyDashFormLeavesNoPixelOutsideItsBox) {
    Track("AL_");
    DrawStationTrackBox(sim, 1, 8, 0);
    // The count takes in the box too, so grey on black leaves the whole 800 x 600 surface at index
    // 0.
    EXPECT_EQ(CountColour(0, 0, 799, 599, 0), 800 * 600);
}

TEST_F(DiagramStationTrack, ADashFormTurnsRedWhileItsReleaseTimeRuns) {
    StationTrack& t = Track("AL_");
    t.Set(ST::ReadyTime, 2000);
    sim.run.SimClock = 1500;
    DrawStationTrackBox(sim, 1, 0, 8);
    // Red background becomes brick red 19, the black text shows the dashes.
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour2), 19);
    EXPECT_GT(CountColour(100, 47, 130, 55, 19), 200);
    // The time counts as over once the clock reaches it: 2000 against 2000 already stores the
    // passed background 8.
    sim.run.SimClock = 2000;
    ClearSurface(sim.surface);
    DrawStationTrackBox(sim, 1, 0, 8);
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour2), 8);
}

TEST_F(DiagramStationTrack, ATrainNumberIsRightAlignedInTheBox) {
    StationTrack& t = Track("A1");
    // The leading blanks are dropped before aligning, and the time after the number is not drawn.
    TrainOn(t, "  745");
    DrawStationTrackBox(sim, 1, 0, 12);  // occupied: red, mapped to brick red, text black
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour2), 19);
    EXPECT_EQ(sim.track.stationTracks[1].Get(ST::Colour), 0);
    // "745" in spec8 from x + 30 - 18 + 1 = 113 to 130.
    EXPECT_EQ(Area(100, 47, 130, 55), TextAlone(113, 47, 0, kFaceSpec8, "745", 19));
}

TEST_F(DiagramStationTrack, APrefixedNumberIsWrittenInTheNarrowFont) {
    StationTrack& t = Track("A1");
    TrainOn(t, "   45", 3);
    DrawStationTrackBox(sim, 1, 15, 19);
    // Blanks are filled with zeros behind the prefix, so 3 and "   45" give 300045. Starting at
    // 101 leaves 30 columns, 5 for each of the six digits.
    EXPECT_EQ(Area(100, 47, 130, 55), TextAlone(101, 47, 15, kFaceSpec5, "300045", 19));
}

TEST_F(DiagramStationTrack, TheBackgroundColourChoosesTheTextColour) {
    struct Case {
        int b, c;
        int storedB, storedC;
    };
    // Background 12 is stored as 19. Text 8 becomes 0 on 12 but 12 on 7, and text 0 becomes 4 on
    // 8, 14 and 15, 17 on 16, and stays 0 on 10.
    for (const Case k :
         {Case{8, 12, 0, 19}, Case{15, 12, 15, 19}, Case{8, 7, 12, 7}, Case{0, 8, 4, 8},
          Case{0, 14, 4, 14}, Case{0, 15, 4, 15}, Case{0, 16, 17, 16}, Case{0, 10, 0, 10}}) {
        StationTrack& t = Track("A1");
        TrainOn(t, "12345");
        DrawStationTrackBox(sim, 1, k.b, k.c);
        EXPECT_EQ(t.Get(ST::Colour), k.storedB) << k.b << "/" << k.c;
        EXPECT_EQ(t.Get(ST::Colour2), k.storedC) << k.b << "/" << k.c;
    }
}

}  // namespace
}  // namespace kelvor
