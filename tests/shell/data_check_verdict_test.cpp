// The data check at start as the window shows it: every picture of the check reaches the
// window while it draws and waits, and a refused file stays named with the verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "shell/data_check.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

const std::filesystem::path kArea = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";

// A platform that keeps a copy of every frame it is given to show.
class RecordingPlatform : public HeadlessPlatform {
  public:
    void Present(std::span<const std::uint32_t> pixels, int width, int height) override {
        frames.emplace_back(pixels.begin(), pixels.end());
        frameWidth = width;
        HeadlessPlatform::Present(pixels, width, height);
    }
    std::vector<std::vector<std::uint32_t>> frames;
    int frameWidth = 800;
};

// A text of the check display: the pixels it leaves when drawn at (x, y) in Fixedsys.
struct Ink {
    std::vector<std::pair<std::size_t, std::uint32_t>> pixels;  // offset, colour

    Ink(int x, int y, int colour, std::string_view text) {
        FontTable fonts;
        EXPECT_TRUE(LoadFontFile(fonts, kArea / "8514fix.fon"));
        Surface blank;
        Surface drawn;
        TextAt(drawn, fonts, x, y, colour, false, kFaceFixedsys, text);
        for (int py = 0; py < drawn.height; ++py) {
            for (int px = 0; px < drawn.width; ++px) {
                if (drawn.At(px, py) != blank.At(px, py)) {
                    pixels.emplace_back(static_cast<std::size_t>(py) * drawn.width + px,
                                        drawn.At(px, py));
                }
            }
        }
    }
    bool In(const std::vector<std::uint32_t>& frame) const {
        if (pixels.empty()) return false;
        for (const auto& [at, rgb] : pixels) {
            if (at >= frame.size() || frame[at] != rgb) return false;
        }
        return true;
    }
};

class DataCheckVerdict : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* f : {"GVD_04.DAT", "topo04.dat", "SO960_04.DAT", "8514fix.fon"})
            std::filesystem::copy_file(kArea / f, dir / f);
    }

    bool Shown(const Ink& ink) const {
        for (const auto& frame : platform.frames) {
            if (ink.In(frame)) return true;
        }
        return false;
    }

    test::TempDir dir;
    RecordingPlatform platform;
};

TEST_F(DataCheckVerdict, EveryStepOfTheCheckReachesTheWindow) {
    Sim sim(platform, dir.path(), "04");
    ASSERT_TRUE(RunDataCheck(sim));
    EXPECT_TRUE(Shown(Ink(220, 540, 3, "KONTROLA DATOVÉHO SOUBORU PROGRAMU KELVOR ..."_w)));
    EXPECT_TRUE(Shown(Ink(300, 525, 3, "KONTROLA DATOVÝCH SOUBORŮ"_w)));
    EXPECT_TRUE(Shown(Ink(300, 550, 15, "TOPO04.DAT")));
    EXPECT_TRUE(Shown(Ink(420, 550, 15, "V POŘÁDKU"_w)));
    EXPECT_TRUE(sim.driver.dataCheckFailures.empty());
}

// A refused topology, however it is spoilt: the last picture names the file with
// "CHYBA !" above the verdict, and the reason is kept for the user, with the file's path.
TEST_F(DataCheckVerdict, ARefusedFileStaysNamedWithTheVerdictAndItsReason) {
    const std::string delivered = test::ReadFile(kArea / "topo04.dat");
    struct Case {
        const char* name;
        void (*spoil)(const std::filesystem::path& file, const std::string& delivered);
        const char* reason;
    };
    const Case cases[] = {
        {"missing", [](const auto& f, const auto&) { std::filesystem::remove(f); }, "soubor chybí"},
        {"truncated",
         [](const auto& f, const auto& d) { test::WriteFile(f, d.substr(0, d.size() / 3)); },
         "soubor je poškozen nebo změněn (kontrolní součet "},
        {"empty", [](const auto& f, const auto&) { test::WriteFile(f, ""); },
         "soubor je poškozen nebo změněn (kontrolní součet 0, má být "},
        {"a directory",
         [](const auto& f, const auto&) {
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         "soubor nelze přečíst"},
    };
    const Ink name(300, 550, 15, "TOPO04.DAT");
    const Ink error(420, 550, 14, "CHYBA !");
    const Ink verdict(310, 570, 12, "PROGRAM NELZE SPUSTIT");
    for (const Case& c : cases) {
        const std::filesystem::path topo = dir / "topo04.dat";
        std::filesystem::remove_all(topo);
        test::WriteFile(topo, delivered);
        c.spoil(topo, delivered);
        platform.frames.clear();
        Sim sim(platform, dir.path(), "04");
        EXPECT_FALSE(RunDataCheck(sim)) << c.name;
        ASSERT_FALSE(platform.frames.empty()) << c.name;
        const auto& last = platform.frames.back();
        EXPECT_TRUE(verdict.In(last)) << c.name;
        EXPECT_TRUE(name.In(last)) << c.name;
        EXPECT_TRUE(error.In(last)) << c.name;
        ASSERT_EQ(sim.driver.dataCheckFailures.size(), 1u) << c.name;
        // The file's name as the check shows it where the file is missing.
        const std::string failure = Utf8FromCp1250(sim.driver.dataCheckFailures[0]);
        const bool named = failure.starts_with(topo.string() + ": ") ||
                           failure.starts_with((dir / "TOPO04.DAT").string() + ": ");
        EXPECT_TRUE(named) << c.name << ": " << failure;
        EXPECT_NE(failure.find(std::string(": ") + c.reason), std::string::npos)
            << c.name << ": " << failure;
        EXPECT_TRUE(sim.run.EndProgram) << c.name;
    }
}

// An empty program directory has not even the face of the check display: the check
// borrows the delivered one, so that its verdict can be read, and gives it back after.
TEST(DataCheckVerdictEmpty, AnEmptyDirectoryStillShowsAReadableVerdict) {
    test::TempDir empty;
    RecordingPlatform platform;
    Sim sim(platform, empty.path(), "04");
    EXPECT_FALSE(RunDataCheck(sim));
    ASSERT_FALSE(platform.frames.empty());
    EXPECT_TRUE(Ink(310, 570, 12, "PROGRAM NELZE SPUSTIT").In(platform.frames.back()));
    // The first file examined, the timetable, is the one the verdict names.
    EXPECT_TRUE(Ink(300, 550, 15, "GVD_04.DAT").In(platform.frames.back()));
    EXPECT_EQ(FindFace(sim.display.fonts, kFaceFixedsys), nullptr) << "given back";
    EXPECT_TRUE(std::filesystem::is_empty(empty / "ZAZN")) << "nothing written but ZAZN";
}

}  // namespace
}  // namespace kelvor
