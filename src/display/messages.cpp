/*
 * Paints the messages, the status line and the train box onto the surface and keeps their texts in
 * sim.display beside the pixels. Messages take the right half of the bottom strip and status texts
 * the left, both split at Half. RedrawMessages can therefore paint the lines again from the stored
 * copy alone. ShowStatusText lays its text out through SplitStatusText and sets the clock time at
 * which it is due to go, which ClearStatusLine puts back to kNever.
 */
#include "display/messages.h"

#include <algorithm>
#include <array>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"

namespace kelvor {

namespace {

int Half(const Sim& sim) {
    return sim.surface.width / 2;
}

}  // namespace

void ShowMessage(Sim& sim, std::string_view text) {
    Surface& s = sim.surface;
    const int w = s.width;
    const int h = Half(sim);
    int& lines = sim.display.messageLines;
    auto& shown = sim.display.messages.lines;
    // The top right pixel tells whether the area still has its background, since a cleared screen
    // can leave the count above 0. Scrolling starts at row 568, so it leaves this pixel alone.
    if (lines == 0 || PixelColourIndex(s, w - 1, kMessageTop) != kMessageBackground) {
        BoxFilled(s, h, kMessageTop, w - 1, kSurfaceHeight - 1, kMessageBackground);
        // The fresh background wiped whatever lines were there.
        shown = {};
    }
    if (lines == 3) {
        // Three strips of 10 rows move up by one line; what would come from below the
        // surface is background.
        CopyRows(s, h, w - 1, 578, 568, 30, kMessageBackground);
        BoxFilled(s, h, 589, w - 2, 596, kMessageBackground);
        // The oldest text lands in the last slot, where the new one replaces it.
        std::rotate(shown.begin(), shown.begin() + 1, shown.end());
    }
    lines = std::min(lines + 1, 3);
    TextAt(sim, h + 10, 558 + 10 * lines, kMessageColour, false, kFaceSpec8, text);
    shown[static_cast<std::size_t>(lines - 1)] = std::string(text);
}

void RedrawMessages(Sim& sim) {
    // The clamp keeps the index into the stored lines within 0 to 2.
    const int lines = std::clamp(sim.display.messageLines, 0, 3);
    if (lines == 0) return;
    Surface& s = sim.surface;
    BoxFilled(s, Half(sim), kMessageTop, s.width - 1, kSurfaceHeight - 1, kMessageBackground);
    for (int i = 1; i <= lines; ++i) {
        TextAt(sim, Half(sim) + 10, 558 + 10 * i, kMessageColour, false, kFaceSpec8,
               sim.display.messages.lines[static_cast<std::size_t>(i - 1)]);
    }
}

void ClearMessages(Sim& sim) {
    BoxFilled(sim.surface, Half(sim), kMessageTop, sim.surface.width - 1, kSurfaceHeight - 1, 0);
    sim.display.messageLines = 0;
    sim.display.messages.lines = {};
}

void ClearStatusLine(Sim& sim) {
    BoxFilled(sim.surface, 0, kStatusTop, Half(sim) - 1, kStatusBottom, 0);
    sim.display.statusClearTime = kNever;
    sim.display.messages.status = {};
}

void FillStatusLine(Sim& sim, int kind) {
    BoxFilled(sim.surface, 0, kStatusTop, Half(sim) - 1, kStatusBottom, kind == 2 ? 21 : 1);
}

StatusRows SplitStatusText(std::string_view text, int kind) {
    StatusRows rows;
    if (kind == 2) {
        rows.row1 = std::string(text.substr(0, 60));
        // With 70 characters and the last early comma at index 50, row 1 gets 51 characters and
        // row 2 the other 19. Without a comma in the first 60, what follows them is dropped.
        if (text.size() > 60) {
            const std::size_t comma = rows.row1.rfind(',');
            if (comma != std::string::npos) {
                rows.row2 = rows.row1.substr(comma + 1) + std::string(text.substr(60, 60));
                rows.row1.resize(comma + 1);
            }
        }
        return rows;
    }
    if (kind != 1) {
        rows.row1 = std::string(text);
        return rows;
    }
    std::string rest(text);
    if (const std::size_t mark = rest.find(kSideTextMark); mark != std::string::npos) {
        if (mark + 3 < rest.size())
            rows.sideText = Trim(std::string_view(rest).substr(mark + 3, 20));
        rest.erase(mark, 20);
    }
    // Only a comma or slash from index 47 on ends row 1: 60 characters with a comma at index 50
    // split into 51 and 9. Without one the text stays in one row, cut at 80.
    if (rest.size() >= 56) {
        const std::size_t end = rest.find_first_of(",/", 47);
        if (end != std::string::npos) {
            rows.row2 = rest.substr(end + 1);
            rest.resize(end + 1);
        }
    }
    if (rest.size() > 80) rest.resize(80);
    rows.row1 = std::move(rest);
    return rows;
}

void ShowStatusText(Sim& sim, std::string_view text, int kind) {
    FillStatusLine(sim, kind == 2 ? 2 : 1);
    const StatusRows rows = SplitStatusText(text, kind);
    TextAt(sim, 5, 567, kStatusColour, false, kFaceSpec8, rows.row1);
    if (!rows.row2.empty()) TextAt(sim, 5, 577, kStatusColour, false, kFaceSpec8, rows.row2);
    if (!rows.sideText.empty()) {
        // Ten characters on a surface 800 wide start at 400 - 60 - 3 = 337.
        const int x = Half(sim) - 6 * static_cast<int>(rows.sideText.size()) - 3;
        TextAt(sim, x, 577, kStatusColour, false, kFaceSpec8, rows.sideText);
    }
    sim.display.statusClearTime = sim.run.SimClock + 600;
    sim.display.messages.status = {rows.row1, rows.row2, rows.sideText};
}

std::string Utf8ShownText(std::string_view cp1250) {
    static constexpr std::array<std::string_view, 7> kSigns = {
        "╱", "╱", "╲", "╲", "←", "→", "─",
    };
    std::string out;
    std::size_t from = 0;
    // The extra turn at the end writes out the text after the last pictogram. The codes are caught
    // before conversion because code page 1250 gives several of them other signs.
    for (std::size_t i = 0; i <= cp1250.size(); ++i) {
        const auto b = i < cp1250.size() ? static_cast<unsigned char>(cp1250[i]) : 0;
        if (i < cp1250.size() && (b < 0x7F || b > 0x85)) continue;
        out += Utf8FromCp1250(cp1250.substr(from, i - from));
        if (i < cp1250.size()) out += kSigns[b - 0x7F];
        from = i + 1;
    }
    return out;
}

void ClearInfoBox(Sim& sim) {
    BoxFilled(sim.surface, 186, 0, 318, 76, 0);
    sim.display.infoBoxClearTime = kNever;
    sim.display.messages.infoBox = {};
}

void FrameInfoBox(Sim& sim) {
    BoxFilled(sim.surface, 186, 0, 318, 76, 1);
    BoxFrame(sim.surface, 188, 2, 316, 74, 8);
    sim.display.messages.infoBox = {};
}

void InfoBoxText(Sim& sim, int x, int y, int colour, std::string_view text) {
    TextAt(sim, x, y, colour, false, kFaceSpec8, text);
    auto& shown = sim.display.messages.infoBox;
    // With no free slot left the text is still drawn, but not kept.
    const auto free = std::find(shown.begin(), shown.end(), std::string());
    if (free != shown.end()) *free = std::string(text);
}

}  // namespace kelvor
