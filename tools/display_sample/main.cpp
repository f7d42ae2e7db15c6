// kelvor-display-sample OUT.png [FONT_DIR]
//
// A test page: the corner fields, the status line, three message lines, an offer box and
// a line of every Windows-1250 character in each face, on a surface of 800 x 600.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/messages.h"
#include "display/screenshot.h"
#include "display/status.h"
#include "display/surface.h"
#include "sim/headless_platform.h"

// The page is drawn on the surface of a Sim that is set up but not run, and saved at the end. Exit
// codes: 0 when the picture is written, 1 when it cannot be, 2 when the output name is missing.
int main(int argc, char** argv) {
    using namespace kelvor;
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvor-display-sample OUT.png [FONT_DIR]\n");
        return 2;
    }
    // The directory macro must be a string literal, since "/04" is joined to it at compile time.
    const std::filesystem::path fontDir = argc > 2 ? argv[2] : KELVOR_SOURCE_DATA_DIR "/04";
    HeadlessPlatform platform;
    Sim sim(platform, fontDir, "04");
    // The fonts are installed before the first text is drawn, because the drawing calls ask for a
    // face by name.
    for (const char* font : {"spec8.fon", "spec5.fon", "vga850.fon", "8514fix.fon"}) {
        InstallFont(sim, sim.File(font));
    }
    ClearSurface(sim.surface);

    // These values are put in by hand before the calls that draw them, as no simulation fills them
    // here.
    sim.run.TimeText = "08:15:42";
    sim.run.MinuteCount = 137;
    sim.display.score = {8537, 10000};
    sim.settings[Setting::Speed] = 2;
    sim.settings[Setting::ExtraTrainFrequency] = 5;
    DrawClockField(sim, "");
    DrawSpeedBars(sim);
    DrawFrequencyDashes(sim);
    DrawScore(sim);
    DrawCornerMarks(sim);

    FrameInfoBox(sim);
    TextAt(sim, 192, 6, 15, false, kFaceSpec8, "Os 5432 BEROUN"_w);
    TextAt(sim, 192, 16, 14, false, kFaceSpec8, "PŘÍJEZD 8:17 K.3"_w);
    TextAt(sim, 192, 26, 3, true, kFaceSpec8, "podtržené"_w);

    // Both ends are included. The counter is an int so that it can pass 0xFF and end the loop; an
    // unsigned char would wrap to 0.
    const auto row = [](int from, int to) {
        std::string s;
        for (int c = from; c <= to; ++c)
            s.push_back(static_cast<char>(c));
        return s;
    };
    int y = 90;
    for (const std::string_view face : {kFaceSpec8, kFaceSpec5, kFaceFixedsys}) {
        // Fixedsys is 13 pixels high and the other two faces 10, so their lines stay 2 and 1
        // pixels apart.
        const int step = face == kFaceFixedsys ? 15 : 11;
        TextAt(sim, 10, y, 8, false, kFaceSpec8, face);
        y += 11;
        // Four rows start at 0x20, 0x60, 0xA0 and 0xE0. The last would run to 0x11F, so it is cut
        // at 0xFF and has 32 characters instead of 64.
        for (int from = 0x20; from < 0x100; from += 0x40) {
            TextAt(sim, 10, y, 15, false, face, row(from, std::min(from + 0x3F, 0xFF)));
            y += step;
        }
        TextAt(sim, 10, y, 14, false, face, "Příliš žluťoučký kůň úpěl ďábelské ódy."_w);
        y += step;
        TextAt(sim, 10, y, 14, false, face, "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY."_w);
        y += step + 6;
    }
    TextAtAuto(sim, 500, 100, 12, "54321");
    TextAtAuto(sim, 500, 110, 12, "654321");
    // The literal is split because a hex escape takes as many hex digits as follow: "\x843a" would
    // be read as a single escape.
    TextAt(sim, 500, 120, 8, false, kFaceSpec8,
           "\x84"
           "3a"
           "\x83");
    TextAtAuto(sim, 600, 100, 12, "12345");
    TextAtAuto(sim, 636, 100, 10, "A");
    TextAtAuto(sim, 650, 100, 12, "N");
    TextAt(sim, 642, 100, 3, false, kFaceSpec5, "?");

    ShowStatusText(sim, "R 1143 Kysučan : 120 km/h, 360 m, Žilina PŘES BHL ¨   +3 min  "_w, 1);
    ShowMessage(sim, "VL. 5432 ČEKÁ U NÁVĚSTIDLA"_w);
    ShowMessage(sim, "CHYBNÁ VOLBA"_w);
    ShowMessage(sim, "ZÁSOBNÍK POVELŮ ZAPLNĚN, ŘÍDÍCÍ ĎÁBEL ŤUKÁ"_w);
    if (!WriteSurfacePng(sim.surface, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
