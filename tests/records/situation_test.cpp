/*
 * Saves a running simulation of a small fixture area into record files, then checks what those
 * files hold, how they load back and when they are refused. The tests start the whole program with
 * MainDriver and cut in from the platform's pump callback, so the checks work on live state in the
 * middle of a run. A save first writes a file with the suffix ".new" and then renames it over the
 * record; the platform class here can break either step. Tests that need a failing start, a
 * failing write or the end of a Sim build their own platform, directory and Sim instead of the
 * fixture's.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "interlocking/interlocking_state.h"
#include "interlocking/turnouts.h"
#include "layout/track_model.h"
#include "records/situation.h"
#include "shell/driver.h"
#include "shell/dump.h"
#include "shell/record_choice.h"
#include "shell/settings_panel.h"
#include "sim/headless_platform.h"
#include "test_support.h"

namespace kelvor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each character becomes an unsigned byte, so a char of -31 turns into 225 and compares equal to
// the same byte of a situation image.
Bytes ReadBytes(const std::filesystem::path& file) {
    const std::string s = test::ReadFile(file);
    return Bytes(s.begin(), s.end());
}

void WriteBytes(const std::filesystem::path& file, const Bytes& bytes) {
    test::WriteFile(file, std::string(bytes.begin(), bytes.end()));
}

// The small fixture area with its timetable and locomotive list, as area "04".
void WriteMiniArea(const std::filesystem::path& dir) {
    // The fixture files carry the number 99 and get the number 04 on the way, because the Sims
    // here are built for area "04".
    const std::filesystem::path mini = std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini";
    for (const auto& [from, to] :
         {std::pair{"topo99.dat", "topo04.dat"}, std::pair{"GVD_99.DAT", "GVD_04.DAT"},
          std::pair{"HDKV99.TXT", "HDKV04.TXT"}}) {
        std::filesystem::copy_file(mini / from, dir / to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Some tests put files into this folder themselves before any save has run, so it has to exist
    // from the start.
    std::filesystem::create_directories(dir / "ZAZN");
}

// A platform whose writes of files can fail as a full disk or a killed process would.
class FailingFiles : public HeadlessPlatform {
  public:
    enum class Failure { None, WriteStopsHalfWay, KilledBeforeRename };
    // Read anew at each write and rename, so a test can let one save succeed and break the next
    // one in the same run. Where the background writer is used, it is changed only after
    // FinishPeriodicSaves has returned.
    Failure failure = Failure::None;
    std::vector<bool> flushedToDisk;  // per file written

    bool WriteFileBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                        bool toDisk) override {
        // Noted before the failure is looked at, so a write that fails has its entry too, in the
        // order of the calls.
        flushedToDisk.push_back(toDisk);
        if (failure == Failure::WriteStopsHalfWay) {
            // Half of the bytes really reach the disk (1001 bytes leave 500), so the save has a
            // partial file to deal with and not just a false result.
            HeadlessPlatform::WriteFileBytes(file, bytes.first(bytes.size() / 2), toDisk);
            return false;
        }
        return HeadlessPlatform::WriteFileBytes(file, bytes, toDisk);
    }
    bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     bool toDisk) override {
        // The process ends here: nothing after this point of the save runs.
        if (failure == Failure::KilledBeforeRename) throw std::runtime_error("killed");
        return HeadlessPlatform::ReplaceFile(from, to, toDisk);
    }
};

// A run of the fixture area that calls `atTick` once after the given tick and then ends.
class Situation : public ::testing::Test {
  protected:
    // The order of these three matters: the Sim is built from the platform and the directory, and
    // as the last member it is destroyed first. Records still waiting are written when a Sim goes,
    // which needs both of the others alive.
    FailingFiles platform;
    test::TempDir dir;
    Sim sim{platform, dir.path(), "04"};

    void SetUp() override {
        // The Sim is already constructed at this point; the area's files need to be there only by
        // the time MainDriver runs.
        WriteMiniArea(dir.path());
        sim.driver.skipDataCheck = true;
        sim.driver.fixedSeed = true;
        sim.driver.seed = 5;
    }

    // Blocks until the run has ended. The callback runs inside the pump, while the area is loaded,
    // so checks of live state belong in it and checks of the finished diary after the call.
    void RunUntilTick(std::uint64_t tick, const std::function<void()>& atTick) {
        bool done = false;
        platform.onPump = [&] {
            if (sim.panel.shown) PressPanelButton(sim, kButtonStart);
            // Compared with >= so that the callback still comes if no pump falls on exactly that
            // tick. The mark is set before the call, so a pump from within the callback could not
            // start it a second time.
            if (!done && sim.driver.ticksRun >= tick) {
                done = true;
                atTick();
                // An ASSERT that fails in the callback returns from the callback alone, so this
                // line is still reached and the run ends instead of going on for ever.
                sim.run.StopRun = sim.run.EndProgram = true;
            }
        };
        MainDriver(sim);
    }

    // Diary text is without accents: the message shown on the screen with ULOŽIT is searched for
    // here as ULOZIT.
    std::string Diary() const { return test::ReadFile(dir / "denik.txt"); }
};

// The situation is compared in two ways, as the bytes a record would hold and as the JSON dump, so
// a change made by a save shows even if one of the two does not cover it.
TEST_F(Situation, SavingChangesNothingOfTheSituation) {
    RunUntilTick(400, [&] {
        // A turnout in the middle of its movement is saved moving, not finished early.
        ASSERT_GE(sim.track.turnouts.Count(), 1u);
        // Turnouts are counted from 1, so a count of one is enough for this index. The reference
        // reads the live turnout, which lets the last check of the callback see its state after
        // both saves.
        const Turnout& turnout = sim.track.turnouts[1];
        const auto lies = turnout.Get(Turnout::Field::State) & kTurnoutPositionMask;
        // Thrown to the side where it does not lie: from plus to '-', from any other position to
        // '+'. The next check makes sure it is really moving before the image is taken.
        ThrowTurnout(sim, 1, lies == kTurnoutPlus ? '-' : '+');
        ASSERT_EQ(turnout.Get(Turnout::Field::State) & kTurnoutPositionMask, kTurnoutMoving);
        const Bytes before = SituationImage(sim);
        const nlohmann::json dumpBefore = DumpState(sim);
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Periodic));
        EXPECT_EQ(FirstDifference(sim, before, SituationImage(sim)), "");
        EXPECT_EQ(DumpState(sim), dumpBefore);
        EXPECT_EQ(turnout.Get(Turnout::Field::State) & kTurnoutPositionMask, kTurnoutMoving);
    });
    EXPECT_NE(Diary().find("SITUACE ULOZENA DO SOUBORU ZAZN/ZAZ_04A.338"), std::string::npos);
}

TEST_F(Situation, TheRecordIsItsBlocksAndACheckLineOverThemAndTheAreasData) {
    RunUntilTick(100, [&] {
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        const Bytes bytes = ReadBytes(RecordFile(sim, 'A'));
        // Taken after the save and still expected to equal the saved blocks; no tick runs between
        // the two inside this callback.
        const Bytes blocks = SituationImage(sim);
        ASSERT_EQ(bytes.size(), blocks.size() + kCheckLineLength);
        EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), bytes.begin()));
        // Every second digit of the line, from the first, is the check value.
        std::string digits;
        // The line has 16 digits before its CR and LF, so i takes 0, 2, ... 14 and gathers eight
        // of them. A line "0x0x0x1x2x3x4x5x", x being the random digits, gives "00012345", which
        // stoi reads as 12345.
        for (std::size_t i = 0; i < 16; i += 2)
            digits.push_back(static_cast<char>(bytes[blocks.size() + i]));
        EXPECT_EQ(std::stoi(digits), CheckValue(sim, blocks, false));
        EXPECT_EQ(bytes[bytes.size() - 2], '\r');
        EXPECT_EQ(bytes.back(), '\n');
        EXPECT_EQ(CheckRecord(sim, bytes, false), RecordProblem::None);
        // The same intact bytes, asked for with the other screen mode, get a reason of their own
        // and are not reported as damaged.
        EXPECT_EQ(CheckRecord(sim, bytes, true), RecordProblem::OtherScreenMode);
        // A changed timetable or topology file changes the check value of the record.
        const std::uint16_t value = CheckValue(sim, blocks, false);
        // One added space is enough, and the blocks passed in stay the same. The value follows the
        // file as it is on the disk now, not the timetable loaded at the start of the run.
        test::WriteFile(dir / "GVD_04.DAT", test::ReadFile(dir / "GVD_04.DAT") + " ");
        EXPECT_NE(CheckValue(sim, blocks, false), value);
        // The record itself was not touched. Changed area data and a changed record give the same
        // result, which is why the user's message for it names both causes.
        EXPECT_EQ(CheckRecord(sim, bytes, false), RecordProblem::Damaged);
    });
}

TEST_F(Situation, AUserSaveTakesTheFirstFreeLetterThenTheOldestRecord) {
    RunUntilTick(50, [&] {
        // One-byte files serve as taken letters: the choice of a free letter goes by whether the
        // file exists, not by what is in it.
        for (const char letter : {'A', 'B', 'C'})
            test::WriteFile(RecordFile(sim, letter), "x");
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        EXPECT_TRUE(std::filesystem::exists(RecordFile(sim, 'D')));
        for (char letter = 'E'; letter <= 'Z'; ++letter)
            test::WriteFile(RecordFile(sim, letter), "x");
        const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        // The other files were all written moments ago, so their times could be too close to tell
        // apart. An hour back makes K the oldest beyond doubt.
        std::filesystem::last_write_time(RecordFile(sim, 'K'), old);
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        // K held a single byte until now, so this size shows that a real record has taken its
        // place.
        EXPECT_GT(std::filesystem::file_size(RecordFile(sim, 'K')), 1000u);
    });
}

TEST_F(Situation, APeriodicSaveIsNamedByTheDigitOfTheMinutes) {
    RunUntilTick(50, [&] {
        // The minutes are set by hand instead of running the clock. 27 gives the digit 7 and so
        // does 37, so the second save lands on the name of the first.
        sim.run.Minutes = 27;
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Periodic));
        EXPECT_TRUE(std::filesystem::exists(dir / "ZAZN" / "ZAZ_04_7.338"));
        sim.run.Minutes = 37;
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Periodic));
        EXPECT_EQ(std::filesystem::directory_iterator(dir / "ZAZN")->path().filename(),
                  "ZAZ_04_7.338")
            << "overwritten ten minutes later";
        // The tick does not wait for the disk; a user record goes to the disk before it is
        // named.
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        // One entry for each of the three saves: two periodic ones, then the user's.
        EXPECT_EQ(platform.flushedToDisk, (std::vector<bool>{false, false, true}));
    });
    const std::string diary = Diary();
    // Both periodic saves ran before the user's, so a message about either would be found first
    // and the two positions would differ.
    EXPECT_EQ(diary.find("SITUACE ULOZENA"), diary.find("SITUACE ULOZENA DO SOUBORU ZAZN/ZAZ_04A"))
        << "only the user record is told";
}

// A save that fails or is cut off leaves the previous record of the name as it was.
TEST_F(Situation, AnInterruptedSaveLeavesThePreviousRecordLoadable) {
    // Each kind of failure gets a fresh directory, platform and Sim, because a run is ended by its
    // test and the first record must be the only one there.
    for (const auto failure :
         {FailingFiles::Failure::WriteStopsHalfWay, FailingFiles::Failure::KilledBeforeRename}) {
        SCOPED_TRACE(static_cast<int>(failure));
        test::TempDir other;
        FailingFiles p;
        Sim s(p, other.path(), "04");
        WriteMiniArea(other.path());
        s.driver.skipDataCheck = true;
        bool done = false;
        p.onPump = [&] {
            if (s.panel.shown) PressPanelButton(s, kButtonStart);
            if (done || s.driver.ticksRun < 300) return;
            done = true;
            s.run.Minutes = 10;
            ASSERT_TRUE(SaveSituation(s, SaveKind::Periodic));
            // Minute 10 ends in 0, hence the digit 0 in the name.
            const auto file = PeriodicRecordFile(s, 0);
            const Bytes first = ReadBytes(file);
            // Without a change the second record could equal the first, and an overwritten file
            // would go unnoticed.
            s.display.score.achieved += 7;  // the situation moved on
            p.failure = failure;
            if (failure == FailingFiles::Failure::KilledBeforeRename) {
                EXPECT_THROW(SaveSituation(s, SaveKind::Periodic), std::runtime_error);
            } else {
                EXPECT_FALSE(SaveSituation(s, SaveKind::Periodic));
                EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"))
                    << "the partial file is removed";
            }
            EXPECT_EQ(ReadBytes(file), first);
            EXPECT_EQ(CheckRecord(s, ReadBytes(file), false), RecordProblem::None);
            // A user record that fails is told, and never claimed as saved.
            p.failure = FailingFiles::Failure::WriteStopsHalfWay;
            EXPECT_FALSE(SaveSituation(s, SaveKind::Newest));
            EXPECT_EQ(s.display.messages.lines[s.display.messageLines - 1],
                      "SITUACI NELZE ULOŽIT DO SOUBORU ZAZN/ZAZ_04A.338."_w);
            // No earlier record had this letter, so nothing may appear under it, not even half a
            // file.
            EXPECT_FALSE(std::filesystem::exists(RecordFile(s, 'A')));
            // The next save that can write replaces what a killed one left.
            p.failure = FailingFiles::Failure::None;
            EXPECT_TRUE(SaveSituation(s, SaveKind::Periodic));
            EXPECT_NE(ReadBytes(file), first);
            s.run.StopRun = s.run.EndProgram = true;
        };
        MainDriver(s);
        const std::string diary = test::ReadFile(other / "denik.txt");
        EXPECT_NE(diary.find("SITUACI NELZE ULOZIT DO SOUBORU ZAZN/ZAZ_04A.338"),
                  std::string::npos);
        // The periodic saves that succeeded are not told and the user's save failed, so this
        // message must be missing altogether.
        EXPECT_EQ(diary.find("SITUACE ULOZENA"), std::string::npos);
    }
}

TEST_F(Situation, TheTicksPeriodicRecordIsWrittenInTheBackgroundAndRestoresItsMoment) {
    RunUntilTick(300, [&] {
        sim.run.Minutes = 23;
        // Taken before the hand-over, as the reference for the file and for the state loaded back.
        const Bytes image = SituationImage(sim);
        ASSERT_TRUE(StartPeriodicSave(sim));
        const std::int32_t achieved = sim.display.score.achieved;
        sim.display.score.achieved += 7;  // the run goes on while the file is written
        FinishPeriodicSaves(sim);
        const Bytes bytes = ReadBytes(PeriodicRecordFile(sim, 3));
        ASSERT_EQ(bytes.size(), image.size() + kCheckLineLength);
        // The check line at the end has random digits, so only the blocks before it are compared.
        EXPECT_EQ(FirstDifference(sim, image, std::span(bytes).first(image.size())), "");
        EXPECT_EQ(CheckRecord(sim, bytes, false), RecordProblem::None);
        EXPECT_EQ(platform.flushedToDisk, (std::vector<bool>{false}));
        // Loaded back, the record is the state of the moment it was handed over.
        WriteBytes(RecordFile(sim, 'B'), bytes);
        // Loading goes by a letter, which a periodic record does not have; that is why its bytes
        // were first copied to B. The 7 points added after the hand-over must be gone again.
        ASSERT_EQ(LoadSituation(sim, 'B'), RecordProblem::None);
        EXPECT_EQ(sim.display.score.achieved, achieved);
        EXPECT_EQ(FirstDifference(sim, image, SituationImage(sim)), "");
    });
}

// A background write that fails leaves the previous record and is told in the diary, as
// the periodic save tells it.
TEST_F(Situation, AFailedBackgroundWriteKeepsThePreviousRecordAndIsTold) {
    // Unlike in the direct save, the simulated kill does not reach the caller here, and the ".new"
    // file is expected to be gone after both kinds of failure.
    for (const auto failure :
         {FailingFiles::Failure::WriteStopsHalfWay, FailingFiles::Failure::KilledBeforeRename}) {
        SCOPED_TRACE(static_cast<int>(failure));
        test::TempDir other;
        FailingFiles p;
        Sim s(p, other.path(), "04");
        WriteMiniArea(other.path());
        s.driver.skipDataCheck = true;
        bool done = false;
        p.onPump = [&] {
            if (s.panel.shown) PressPanelButton(s, kButtonStart);
            if (done || s.driver.ticksRun < 300) return;
            done = true;
            s.run.Minutes = 10;
            ASSERT_TRUE(StartPeriodicSave(s));
            FinishPeriodicSaves(s);
            const auto file = PeriodicRecordFile(s, 0);
            const Bytes first = ReadBytes(file);
            s.display.score.achieved += 7;
            p.failure = failure;
            EXPECT_TRUE(StartPeriodicSave(s)) << "handed over; the write fails later";
            // The outcome of the write is known only after this wait; reading the file earlier
            // could find it before the writer had got to it.
            FinishPeriodicSaves(s);
            EXPECT_EQ(ReadBytes(file), first);
            EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
            EXPECT_EQ(CheckRecord(s, ReadBytes(file), false), RecordProblem::None);
            s.run.StopRun = s.run.EndProgram = true;
        };
        MainDriver(s);
        const std::string diary = test::ReadFile(other / "denik.txt");
        EXPECT_NE(diary.find("SITUACI NELZE ULOZIT DO SOUBORU ZAZN/ZAZ_04_0.338"),
                  std::string::npos);
    }
}

// The record handed over last is on the disk when the run ends, even when the run ends
// in the very tick of the save.
TEST_F(Situation, TheLastPeriodicRecordIsWrittenWhenTheRunEnds) {
    test::TempDir other;
    {
        HeadlessPlatform p;
        Sim s(p, other.path(), "04");
        WriteMiniArea(other.path());
        s.driver.skipDataCheck = true;
        p.onPump = [&] {
            if (s.panel.shown) PressPanelButton(s, kButtonStart);
            // A pump that comes after the stop was asked for must not hand over a second record.
            if (s.driver.ticksRun < 300 || s.run.StopRun) return;
            s.run.Minutes = 44;
            ASSERT_TRUE(StartPeriodicSave(s));
            // The run is stopped without waiting for the writer, so the record can be complete
            // below only if the end of the run waits for it.
            s.run.StopRun = s.run.EndProgram = true;
        };
        MainDriver(s);
        // The whole record (the area's tables are freed by now, so it is not checked here).
        const Bytes bytes = ReadBytes(PeriodicRecordFile(s, 4));
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes.back(), '\n');
        // What is still waiting when the Sim goes is written before it is gone.
        s.recordWriter.Write(PeriodicRecordFile(s, 5), Bytes(100, 'x'), false);
    }
    // Read outside the block, when the Sim is already destroyed; the directory is declared before
    // the block so that it outlives the Sim.
    EXPECT_EQ(ReadBytes(other / "ZAZN" / "ZAZ_04_5.338"), Bytes(100, 'x'));
}

TEST_F(Situation, WithoutADiaryNothingIsSavedAndTheUserIsTold) {
    RunUntilTick(50, [&] {
        sim.diary.DiaryOpen = false;
        EXPECT_FALSE(SaveSituation(sim, SaveKind::Periodic));
        EXPECT_FALSE(SaveSituation(sim, SaveKind::Newest));
        // The message names the letter the record would have had, although no file was made.
        EXPECT_EQ(sim.display.messages.lines[sim.display.messageLines - 1],
                  "SITUACI NELZE ULOŽIT DO SOUBORU ZAZN/ZAZ_04A.338."_w);
        sim.diary.DiaryOpen = true;
    });
    EXPECT_TRUE(std::filesystem::is_empty(dir / "ZAZN"));
}

// A record that does not fit is refused before anything is loaded, with its reason.
TEST_F(Situation, ARecordThatDoesNotFitIsRefusedWithItsReason) {
    Bytes good;
    RunUntilTick(200, [&] {
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        good = ReadBytes(RecordFile(sim, 'A'));
    });
    // A failed ASSERT inside the callback does not end the test, so an empty or short record is
    // stopped here before the cases build on it.
    ASSERT_GT(good.size(), 1000u);

    struct Case {
        const char* what;
        // Takes the record by value, so each case changes its own copy and the good one stays
        // whole for the next.
        std::function<Bytes(Bytes)> change;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"cut in the middle", [](Bytes b) { return Bytes(b.begin(), b.begin() + b.size() / 2); },
         "ZÁZNAM JE NEÚPLNÝ."},
        {"shorter than its check line", [](Bytes b) { return Bytes(b.begin(), b.begin() + 10); },
         "ZÁZNAM JE NEÚPLNÝ."},
        {"empty", [](Bytes) { return Bytes(); }, "ZÁZNAM JE NEÚPLNÝ."},
        {"one byte changed",
         [](Bytes b) {
             // Flips one bit and keeps the length, so the size gives nothing away and the check
             // value has to find it.
             b[b.size() / 3] ^= 0x10;
             return b;
         },
         "ZÁZNAM JE POŠKOZEN NEBO ULOŽEN S JINÝMI DATY OBLASTI."},
        {"a block longer",
         [](Bytes b) {
             // One byte too many changes the length. The expected reason shows that a record too
             // long is told as one of another area or timetable, while one too short is told as
             // incomplete.
             b.insert(b.begin() + 100, 0);
             return b;
         },
         "ZÁZNAM PATŘÍ K JINÉ OBLASTI NEBO K JINÉMU GVD."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir other;
        HeadlessPlatform p;
        Sim s(p, other.path(), "04");
        WriteMiniArea(other.path());
        s.driver.skipDataCheck = true;
        WriteBytes(RecordFile(s, 'A'), c.change(good));
        p.onPump = [&] {
            // The controls can be set only while the start form is open, and before the start
            // button is pressed, which acts on them.
            if (!s.panel.shown || s.panel.form != PanelForm::Start) return;
            ChangePanelControl(s, "CheckBox9", 1);
            ChangePanelControl(s, "ComboBox1", 1);
            PressPanelButton(s, kButtonStart);
        };
        MainDriver(s);
        EXPECT_TRUE(s.run.EndProgram);
        EXPECT_TRUE(s.driver.loadFailed);
        EXPECT_EQ(s.driver.ticksRun, 0u) << "the run never starts";
        const auto& lines = s.display.messages.lines;
        EXPECT_EQ(lines[0], "SOUBOR ZAZN/ZAZ_04A.338 NELZE NAČÍST."_w);
        // Message lines are kept in Windows-1250, so this one is converted before it is compared
        // with the UTF-8 reason of the case.
        EXPECT_EQ(Utf8FromCp1250(lines[1]), c.reason);
        EXPECT_EQ(lines[2], "PROGRAM BUDE UKONČEN."_w);
        ASSERT_EQ(p.messageBoxes.size(), 1u);
        EXPECT_NE(test::ReadFile(other / "denik.txt").find("SOUBOR ZAZN/ZAZ_04A.338 NELZE NACIST"),
                  std::string::npos);
    }
}

TEST_F(Situation, TheChoiceBoxOffersTheSavedRecordsButNotAFileLeftByAKilledSave) {
    RunUntilTick(50, [&] {
        ASSERT_TRUE(SaveSituation(sim, SaveKind::Newest));
        // The name that a save killed before its rename leaves behind, for a letter that has no
        // record of its own.
        test::WriteFile(RecordFile(sim, 'B').string() + ".new", "left by a killed save");
        bool any = false;
        const std::vector<std::string> items = ListRecords(sim, any);
        EXPECT_TRUE(any);
        EXPECT_EQ(items[0], "Nejnovější (A)"_w);
        // Only the fixed beginning is compared. It is nine bytes long because ž takes a single
        // byte in Windows-1250; in UTF-8 it would be ten.
        EXPECT_EQ(items[1].substr(0, 9), "A uložen "_w);
        EXPECT_EQ(items[2], "B neexistuje");
    });
}

}  // namespace
}  // namespace kelvor
