// The data check at start as the dispatcher sees it: what the check display shows, which
// changes of a file it notices, the service mode and the Space key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "shell/data_check.h"
#include "shell/key_commands.h"
#include "shell/keys.h"
#include "shell/main_window.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

const std::filesystem::path kArea = std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04";

// The pixels a text leaves on the surface when drawn at (x, y) in the real Fixedsys face.
struct Ink {
    int x;
    int y;
    std::uint32_t rgb;
};
std::vector<Ink> FixedsysInk(int x, int y, int colour, std::string_view text) {
    FontTable fonts;
    EXPECT_TRUE(LoadFontFile(fonts, kArea / "8514fix.fon"));
    Surface blank;
    Surface drawn;
    TextAt(drawn, fonts, x, y, colour, false, kFaceFixedsys, text);
    std::vector<Ink> ink;
    for (int py = 0; py < drawn.height; ++py) {
        for (int px = 0; px < drawn.width; ++px) {
            if (drawn.At(px, py) != blank.At(px, py)) ink.push_back({px, py, drawn.At(px, py)});
        }
    }
    return ink;
}

bool Shows(const Surface& s, const std::vector<Ink>& ink) {
    if (ink.empty()) return false;
    for (const Ink& i : ink) {
        if (s.At(i.x, i.y) != i.rgb) return false;
    }
    return true;
}

// A text of the check display, and whether it was seen at any pump of the check.
struct Watched {
    std::vector<Ink> ink;
    bool seen = false;
};

class DataCheckDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* f : {"topo04.dat", "SO960_04.DAT", "GVD_04.DAT", "8514fix.fon"})
            std::filesystem::copy_file(kArea / f, dir.path() / f);
    }

    // Runs the check, looking at the surface at every pump for the watched texts.
    bool Run(Sim& s, std::vector<Watched*> watched) {
        platform.onPump = [&] {
            for (Watched* w : watched)
                w->seen = w->seen || Shows(s.surface, w->ink);
        };
        const bool ok = RunDataCheck(s);
        platform.onPump = nullptr;
        return ok;
    }

    // The delivered topology with the bits of `mask` flipped in one byte.
    void ChangeTopologyByte(char mask) {
        std::string topo = test::ReadFile(kArea / "topo04.dat");
        char& c = topo[topo.size() / 2];
        c = static_cast<char>(c ^ mask);
        test::WriteFile(dir.path() / "topo04.dat", topo);
    }

    test::TempDir dir;
    HeadlessPlatform platform;
    Sim sim{platform, dir.path(), "04"};
};

TEST_F(DataCheckDisplay, UnalteredFilesShowTheirNamesAndVPoradku) {
    Watched name{FixedsysInk(300, 550, 15, "TOPO04.DAT")};
    Watched fine{FixedsysInk(420, 550, 15, "V POŘÁDKU"_w)};
    Watched error{FixedsysInk(420, 550, 14, "CHYBA !")};
    Watched title{FixedsysInk(300, 525, 3, "KONTROLA DATOVÝCH SOUBORŮ"_w)};
    EXPECT_TRUE(Run(sim, {&name, &fine, &error, &title}));
    EXPECT_TRUE(title.seen);
    EXPECT_TRUE(name.seen);
    EXPECT_TRUE(fine.seen);
    EXPECT_FALSE(error.seen);
    EXPECT_FALSE(sim.run.EndProgram);
}

// The check value is the halved sum of the low seven bits: a change of the eighth bit goes
// unnoticed, a change of the low bits by two does not.
TEST_F(DataCheckDisplay, ChangedTopologyShowsChybaAndProgramNelzeSpustit) {
    struct Case {
        char mask;
        bool accepted;
    };
    for (const Case& c : {Case{'\x80', true}, Case{'\x02', false}}) {
        ChangeTopologyByte(c.mask);
        Sim fresh{platform, dir.path(), "04"};
        Watched error{FixedsysInk(420, 550, 14, "CHYBA !")};
        Watched verdict{FixedsysInk(310, 570, 12, "PROGRAM NELZE SPUSTIT")};
        EXPECT_EQ(Run(fresh, {&error, &verdict}), c.accepted) << int{c.mask};
        EXPECT_EQ(error.seen, !c.accepted) << int{c.mask};
        EXPECT_EQ(verdict.seen, !c.accepted) << int{c.mask};
        EXPECT_EQ(fresh.run.EndProgram, !c.accepted) << int{c.mask};
    }
}

// One changed byte of the delivered timetable stops the program as a changed topology does;
// the service mode lets it through (and only pads its lines).
TEST_F(DataCheckDisplay, ChangedTimetableShowsProgramNelzeSpustit) {
    std::string gvd = test::ReadFile(kArea / "GVD_04.DAT");
    char& c = gvd[gvd.size() / 3];
    c = static_cast<char>(c ^ 0x02);
    test::WriteFile(dir.path() / "GVD_04.DAT", gvd);
    Watched name{FixedsysInk(300, 550, 15, "GVD_04.DAT")};
    Watched error{FixedsysInk(420, 550, 14, "CHYBA !")};
    Watched verdict{FixedsysInk(310, 570, 12, "PROGRAM NELZE SPUSTIT")};
    EXPECT_FALSE(Run(sim, {&name, &error, &verdict}));
    EXPECT_TRUE(name.seen);
    EXPECT_TRUE(error.seen);
    EXPECT_TRUE(verdict.seen);
    EXPECT_TRUE(sim.run.EndProgram);
    EXPECT_TRUE(CheckDataFile(sim, DataFile::Timetable, true));
}

// Space during the check: every short wait after it is a single pause of 40 ms; the wait
// that was already running and the long waits keep their counts.
TEST_F(DataCheckDisplay, SpaceLetsTheRestRunWithoutPauses) {
    const long long before = platform.MillisecondOfDay();
    ASSERT_TRUE(RunDataCheck(sim));
    const long long full = platform.MillisecondOfDay() - before;
    // short 10, short 12, long 12, then the short 5 and short 10 of the timetable and of
    // the topology each: 51 + 6 pauses
    EXPECT_EQ(full, (11 + 13 + 13 + 6 + 11 + 6 + 11) * 40);

    Watched fine{FixedsysInk(420, 550, 15, "V POŘÁDKU"_w)};
    bool pressed = false;
    platform.onPump = [&] {
        if (!pressed) KeyCommand(sim, vk::Space, 0);
        pressed = true;
        fine.seen = fine.seen || Shows(sim.surface, fine.ink);
    };
    const long long start = platform.MillisecondOfDay();
    ASSERT_TRUE(RunDataCheck(sim));
    const long long quick = platform.MillisecondOfDay() - start;
    EXPECT_EQ(quick, (11 + 1 + 13 + 1 + 1 + 1 + 1) * 40);
    EXPECT_TRUE(fine.seen) << "the texts are still shown";
    EXPECT_FALSE(sim.driver.CheckWaitActive);
}

// The service mode excuses the contents of the timetable, the situations and the
// supplement, never a file that is not there, and never the topology.
TEST_F(DataCheckDisplay, ServiceModeAcceptsOnlyFilesThatExist) {
    std::filesystem::remove(dir.path() / "GVD_04.DAT");
    for (const DataFile f : {DataFile::Timetable, DataFile::Situations, DataFile::Supplement})
        EXPECT_FALSE(CheckDataFile(sim, f, true)) << DataFileName(f, "04");
    for (const char* f : {"GVD_04.DAT", "SITU04.TXT", "HDKV04.TXT"})
        test::WriteFile(dir.path() / f, "altered\r\n");
    for (const DataFile f : {DataFile::Timetable, DataFile::Situations, DataFile::Supplement})
        EXPECT_TRUE(CheckDataFile(sim, f, true)) << DataFileName(f, "04");
    EXPECT_FALSE(CheckDataFile(sim, DataFile::Situations, false));
    ChangeTopologyByte('\x02');
    EXPECT_FALSE(CheckDataFile(sim, DataFile::Topology, true));
}

}  // namespace
}  // namespace kelvor
