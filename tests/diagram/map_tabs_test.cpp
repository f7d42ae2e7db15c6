// The map tabs of the info panel: the delivered area's picture and table as golden
// pictures, and what a missing, damaged or oversized picture does.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "base/diary.h"
#include "base/text.h"
#include "diagram/diagram_test_util.h"
#include "display/bitmap_file.h"
#include "display/diagram.h"
#include "display/display_state.h"
#include "display/info_panel.h"
#include "display/map_tabs.h"
#include "display/messages.h"
#include "display/screenshot.h"
#include "display/surface.h"
#include "layout/layout_file.h"
#include "layout/track_model.h"
#include "shell/driver.h"
#include "test_support.h"

namespace kelvor {
namespace {

using diagram_test::DiagramFixture;

// A BMP of the given size, `bits` 24 or 8 (grey colour table), every pixel (x, y) coloured
// by `colour`; top down when asked.
template <class Colour>
std::string MakeBmp(int width, int height, int bits, bool topDown, Colour colour) {
    const int bytesPerPixel = bits / 8;
    const int rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
    const int tableBytes = bits == 8 ? 256 * 4 : 0;
    std::string out;
    const auto u16 = [&](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out += "BM";
    u32(static_cast<std::uint32_t>(54 + tableBytes + rowBytes * height));
    u32(0);
    u32(static_cast<std::uint32_t>(54 + tableBytes));
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(topDown ? -height : height));
    u16(1);
    u16(static_cast<std::uint32_t>(bits));
    u32(0);
    u32(static_cast<std::uint32_t>(rowBytes * height));
    u32(3780);
    u32(3780);
    u32(0);
    u32(0);
    for (int i = 0; i < tableBytes / 4; ++i) {
        for (int c = 0; c < 3; ++c)
            out += static_cast<char>(i);
        out += '\0';
    }
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        std::string line;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = colour(x, y);
            if (bits == 8) {
                line += static_cast<char>(rgb & 0xFF);
            } else {
                line += static_cast<char>(rgb & 0xFF);
                line += static_cast<char>((rgb >> 8) & 0xFF);
                line += static_cast<char>((rgb >> 16) & 0xFF);
            }
        }
        line.resize(static_cast<std::size_t>(rowBytes), '\0');
        out += line;
    }
    return out;
}

// Rows of runs "count:RRGGBB" of the box x1..x2, y1..y2: the picture's own colours are
// not palette colours, so the golden text names them by value.
std::string RgbRuns(const Surface& s, int x1, int y1, int x2, int y2) {
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        out += std::to_string(y) + ":";
        int run = 0;
        std::uint32_t last = 0;
        const auto flush = [&] {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%06X", last & 0xFFFFFFu);
            if (run > 0) out += " " + std::to_string(run) + ":" + hex;
        };
        for (int x = x1; x <= x2; ++x) {
            const std::uint32_t p = s.At(x, y);
            if (run > 0 && p != last) {
                flush();
                run = 0;
            }
            last = p;
            ++run;
        }
        flush();
        out += "\n";
    }
    return out;
}

struct DiagramMapTabs : DiagramFixture {
    bool LoadDeliveredArea(bool wide) {
        const auto data = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
        test::CopyDataFiles(data, dir.path());
        if (!LoadTopology(sim)) return false;
        sim.driver.ScreenWidth = wide ? 960 : 800;
        sim.driver.InfoPanelLeft = wide ? 427 : 400;
        sim.surface.Resize(sim.driver.ScreenWidth);
        sim.run.WideCapable = wide;
        sim.settings[Setting::WideScreen] = wide ? 1 : 0;
        if (wide && !ApplyScreenLayout(sim)) return false;
        platform.SetClock(2024, 3, 15, 5, 8LL * 3600 * 1000);
        SetStartTime(sim.run, 8, 0);
        return true;
    }
    // The whole area with the tab selected; the panel and its tab bar must match the
    // golden text (and the whole surface is written beside it as a picture to look at).
    void ExpectTabGolden(int tab, const std::string& name) {
        sim.display.selectedTab = tab;
        RedrawAll(sim, 0);
        RedrawAll(sim, 1);
        const int p = sim.driver.InfoPanelLeft;
        diagram_test::ExpectGolden(name + ".txt",
                                   RgbRuns(sim.surface, p, 0, sim.surface.width - 1, 80));
        if (diagram_test::UpdatingGolden())
            WriteSurfacePng(sim.surface, diagram_test::GoldenDir() / (name + ".png"));
    }
    // Everything outside the panel's room, as palette indices.
    std::string OutsideTheRoom() const {
        std::string out;
        const int p = sim.driver.InfoPanelLeft;
        for (int y = 0; y < sim.surface.height; ++y) {
            for (int x = 0; x < sim.surface.width; ++x) {
                const bool inRoom =
                    x >= p + 1 && x <= p + kMapRoomWidth && y >= 1 && y <= kMapRoomHeight;
                if (!inRoom) out += static_cast<char>(PixelColourIndex(sim.surface, x, y));
            }
        }
        return out;
    }
};

TEST_F(DiagramMapTabs, TheDeliveredPictureAndTableMatchTheirGoldenPictures) {
    const auto data = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    if (!std::filesystem::exists(data / "topo04.dat")) GTEST_SKIP() << "no delivered area";
    ASSERT_TRUE(LoadDeliveredArea(false)) << Utf8FromCp1250(sim.track.loadError);
    ExpectTabGolden(kMapTab, "map_picture_800");
    ExpectTabGolden(kMapTableTab, "map_table_800");
    EXPECT_EQ(sim.display.statusClearTime, kNever) << "nothing to tell about good data";
}

// The table's kilometre figures are written again in yellow exactly over the teal ones:
// no teal pixel is left of them or beside them, and none of the names turns yellow.
TEST_F(DiagramMapTabs, TheKilometreFiguresAreYellowAndTheNamesTeal) {
    const auto data = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";
    if (!std::filesystem::exists(data / "topo04.dat")) GTEST_SKIP() << "no delivered area";
    for (const bool wide : {false, true}) {
        ASSERT_TRUE(LoadDeliveredArea(wide));
        const int p = sim.driver.InfoPanelLeft;
        sim.display.selectedTab = kMapTableTab;
        DrawInfoPanel(sim);
        for (const int x : {86, 194, 302}) {
            // The figure and the blank either side of it: a figure one place off leaves a
            // teal digit here.
            EXPECT_EQ(CountColour(p + x - 6, 4, p + x + 17, 22, 3), 0)
                << x << (wide ? " wide" : "");
            EXPECT_GT(CountColour(p + x, 4, p + x + 11, 12, 14), 10) << x;
            EXPECT_EQ(CountColour(p + x - 30, 4, p + x - 7, 12, 14), 0) << "name before " << x;
        }
        EXPECT_EQ(CountColour(p + 327, 48, p + 332, 50, 3), 18) << "legend box";
        EXPECT_EQ(CountColour(p + 327, 58, p + 332, 60, 14), 18);
    }
}

TEST_F(DiagramMapTabs, APictureIsDrawnAtItsOwnSizeFromTheTopLeftOfThePanel) {
    sim.driver.InfoPanelLeft = 427;
    sim.surface.Resize(960);
    // 8-bit top down, and 24-bit bottom up, read alike.
    for (const auto& [bits, topDown] : {std::pair{8, true}, std::pair{24, false}}) {
        test::WriteFile(sim.File("mapa_04.bmp"), MakeBmp(5, 3, bits, topDown, [](int x, int y) {
                            const std::uint32_t v = static_cast<std::uint32_t>(16 * x + 80 * y);
                            return v * 0x010101u;
                        }));
        BoxFilled(sim.surface, 0, 0, 959, 599, 22);
        DrawMapTab(sim, 1);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const std::uint32_t v = static_cast<std::uint32_t>(16 * x + 80 * y);
                EXPECT_EQ(sim.surface.At(428 + x, 1 + y), Rgb(v, v, v)) << bits << " " << x << y;
            }
        }
        EXPECT_EQ(PixelColourIndex(sim.surface, 433, 1), 22);
        EXPECT_EQ(PixelColourIndex(sim.surface, 428, 4), 22);
    }
}

// A picture larger than the room, or one that is not a picture, is a fault of the data
// set: nothing of it is drawn, and the status line says which file it is.
TEST_F(DiagramMapTabs, APictureThatDoesNotFitOrIsDamagedIsToldAndNotDrawn) {
    const auto red = [](int, int) { return 0xFF0000u; };
    const std::string cases[] = {
        MakeBmp(kMapRoomWidth + 1, 10, 24, false, red),
        MakeBmp(10, kMapRoomHeight + 1, 24, true, red),
        MakeBmp(10, 10, 24, false, red).substr(0, 200),  // cut short
        "not a picture at all, but long enough to hold a header of one ...",
    };
    for (const std::string& bytes : cases) {
        test::WriteFile(sim.File("mapa_04.bmp"), bytes);
        ClearSurface(sim.surface);
        sim.display.statusClearTime = kNever;
        const std::string before = OutsideTheRoom();
        DrawMapTab(sim, 1);
        EXPECT_EQ(CountColour(401, 1, 798, 64, kForeignColour), 0);
        EXPECT_EQ(sim.display.messages.status[0], "SOUBOR mapa_04.bmp JE CHYBNÝ"_w);
        // Only the status line changed outside the room.
        ClearStatusLine(sim);
        EXPECT_EQ(OutsideTheRoom(), before);
    }
}

TEST_F(DiagramMapTabs, WithoutAPictureTheTabStaysEmptyAndSilent) {
    BoxFilled(sim.surface, 0, 0, 799, 599, 22);
    DrawMapTab(sim, 1);
    EXPECT_EQ(CountColour(0, 0, 799, 599, 22), 800 * 600);
    EXPECT_EQ(sim.display.statusClearTime, kNever);
    EXPECT_EQ(MapPictureFileName("04"), "mapa_04.bmp");
    EXPECT_EQ(MapPictureFileName("0412"), "mapa_04.bmp");
}

}  // namespace
}  // namespace kelvor
