/*
 * Checks the diary and the settings file of a run down to their exact lines and bytes. DiaryLine
 * and ApplySettingsLines are tested on strings alone; the other tests drive a Sim built on a
 * headless platform and a temporary directory, then read the result back from disk. Calls go in
 * the order of a real run: OpenDiary first, then the writes, then CloseDiary.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "shell/diary_file.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

TEST(DiaryLine, IsCutAtOneHundredCharacters) {
    const std::string text(150, 'x');
    const std::string line = DiaryLine("08:15:30", text, true);
    // The time and its '>' take 9 characters, so 91 of the 150 x's remain: 9 + 91 = 100. Without
    // the time the text gets the whole 100.
    ASSERT_EQ(line.size(), 100u);
    EXPECT_EQ(line.substr(0, 9), "08:15:30>");
    EXPECT_EQ(line.substr(9), std::string(91, 'x'));
    EXPECT_EQ(DiaryLine("08:15:30", text, false), std::string(100, 'x'));
    EXPECT_EQ(DiaryLine("08:15:30", "VL. 1234", true), "08:15:30>VL. 1234");
}

class DiaryFiles : public ::testing::Test {
  protected:
    HeadlessPlatform platform;
    test::TempDir dir;
    // Built from the two members above, so it has to be declared after them; it is also destroyed
    // before them.
    Sim sim{platform, dir.path(), "04"};
};

TEST_F(DiaryFiles, OpenAndCloseWriteTheBannersAndTheCompanionFile) {
    // The time of day is given in milliseconds: 7 h 5 min 4 s is 25504 s, so 25504000.
    platform.SetClock(2026, 3, 9, 1, ((7 * 60 + 5) * 60 + 4) * 1000LL);
    OpenDiary(sim);
    // An ordinary line takes its time from TimeText and not from the platform clock, so it reads
    // 07:05:10 while both banners keep 07:05:04.
    sim.run.TimeText = "07:05:10";
    WriteDiary(sim, "F4-Zobrazeni zastavek zapnuto");
    CloseDiary(sim);

    std::vector<std::string> lines;
    std::istringstream in(test::ReadFile(dir / "denik.txt"));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    const std::string stars(40, '*');
    // Č has to be a single byte here. The stamp is then 40 bytes wide like the stars; in UTF-8 it
    // would be 41.
    const std::string stamp = std::string("*       09.03.2026,07:05:04 SEČ        *"_w);
    const std::vector<std::string> expected = {stars,
                                               "*       START PROGRAMU   KELVOR        *",
                                               stamp,
                                               stars,
                                               "07:05:10>F4-Zobrazeni zastavek zapnuto",
                                               stars,
                                               "*       KONEC PROGRAMU   KELVOR        *",
                                               stamp,
                                               stars,
                                               " "};
    EXPECT_EQ(lines, expected);
    for (std::size_t i : {0u, 1u, 2u, 3u})
        EXPECT_EQ(lines[i].size(), 40u) << lines[i];
    EXPECT_TRUE(std::filesystem::exists(dir / "splng04.txt"));
    // The companion file is created but stays empty, although a line went to the diary.
    EXPECT_EQ(std::filesystem::file_size(dir / "splng04.txt"), 0u);
}

TEST_F(DiaryFiles, ANewRunOverwritesTheDiary) {
    OpenDiary(sim);
    WriteDiary(sim, "first run");
    CloseDiary(sim);
    OpenDiary(sim);
    CloseDiary(sim);
    EXPECT_EQ(test::ReadFile(dir / "denik.txt").find("first run"), std::string::npos);
}

TEST_F(DiaryFiles, ADiaryThatCannotBeCreatedDropsItsLinesQuietly) {
    std::filesystem::create_directory(dir / "denik.txt");  // a directory in its place
    OpenDiary(sim);
    // The failed open shows only in this flag; the write and the close below must then cope
    // without an open file.
    EXPECT_FALSE(sim.diary.DiaryOpen);
    WriteDiary(sim, "lost");
    CloseDiary(sim);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "denik.txt"));
}

SettingsVector Defaults() {
    SettingsVector s;
    SetSettingsDefaults(s, 1);
    return s;
}

TEST(SettingsFile, LinesAreReadAndValidated) {
    struct Case {
        const char* lines;
        Setting byte;
        int expected;
    };
    // A refused value need not leave the default standing: the blank line shows that PointFailures
    // starts at 1, yet pv=2 turns it to 0.
    const Case cases[] = {
        {"fr=12\n", Setting::ExtraTrainFrequency, 1},  // only the first digit counts
        {"fr=0\n", Setting::ExtraTrainFrequency, 0},   // chosen by key or panel: kept
        {"fr=9\n", Setting::ExtraTrainFrequency, 3},
        {"fr=x\n", Setting::ExtraTrainFrequency, 3},  // damaged
        {"ry=0\n", Setting::Speed, 1},
        {"ry=3\n", Setting::Speed, 3},
        {"ry=4\n", Setting::Speed, 1},
        {"zv=yes\n", Setting::Sound, 0},
        {"zv=1\n", Setting::Sound, 1},
        {"pv=2\n", Setting::PointFailures, 0},
        {"\n", Setting::PointFailures, 1},
        {"np=0\n", Setting::MaxMovingPoints, 5},
        {"np=7\n", Setting::MaxMovingPoints, 5},
        {"np=2\r\n", Setting::MaxMovingPoints, 2},
        {"np=\n", Setting::MaxMovingPoints, 5},  // shorter than four characters
        {"xx=1\npj=1\n", Setting::LocomotiveFailures, 1},
        {"di=1\ndi=0\n", Setting::SignalDisplay, 0},  // the last line wins
    };
    for (const Case& c : cases) {
        SettingsVector s = Defaults();
        std::istringstream in(c.lines);
        ApplySettingsLines(s, in);
        EXPECT_EQ(s[c.byte], c.expected) << "lines: " << c.lines;
    }
}

TEST_F(DiaryFiles, TheSettingsFileIsWrittenAndReadBack) {
    SetSettingsDefaults(sim.settings, 1);
    sim.settings[Setting::Speed] = 3;
    sim.settings[Setting::Sound] = 1;
    sim.settings[Setting::MaxMovingPoints] = 2;
    WriteSettingsFile(sim);
    // Three values were set above; the other six come from SetSettingsDefaults.
    EXPECT_EQ(test::ReadFile(dir / "Nast04.txt"),
              "ry=3\r\nfr=3\r\nzv=1\r\ndi=0\r\npv=1\r\nvh=1\r\npr=1\r\npj=0\r\nnp=2\r\n");

    // A second Sim on the same directory acts as the next program start. The defaults must be set
    // before the file is read, or they would overwrite what it brought.
    Sim next(platform, dir.path(), "04");
    OpenDiary(next);  // notes that the settings file exists
    SetSettingsDefaults(next.settings, 1);
    ReadSettingsFile(next);
    EXPECT_EQ(next.settings[Setting::Speed], 3);
    EXPECT_EQ(next.settings[Setting::Sound], 1);
    EXPECT_EQ(next.settings[Setting::MaxMovingPoints], 2);
    CloseDiary(next);
}

}  // namespace
}  // namespace kelvor
