/*
 * Checks the scrambling of whole files and the lint that reports faults in an area's data files.
 * The lint tests unscramble the fixture topology into a list of plain lines, change a line where
 * the case asks for it, scramble the list into a directory of their own and run LintArea on that
 * directory. A finding is judged by its line, record kind, index and reason, so the position in
 * the list has to match the line number in the written file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "layout/lint.h"
#include "layout_test_util.h"

namespace kelvor {
namespace {

using test::Lines;

// The added text brings in a line ended by LF alone and a last line with no end at all; both must
// come back byte for byte.
TEST(DataToolTransform, UnscrambleThenScrambleGivesTheFileBack) {
    const std::string original = test::MiniTopologyText() + "/1001,1,1\n" + "tail without end";
    std::string plain;
    ASSERT_FALSE(TransformScrambledLines(original, false, plain));
    EXPECT_NE(plain.find("/1002,300,200,S,S5k,A#1"), std::string::npos);
    std::string back;
    ASSERT_FALSE(TransformScrambledLines(plain, true, back));
    EXPECT_EQ(back, original);
    std::string out;
    // On failure the result is the number of the refused line, counted from 1: here the second,
    // with 255 characters after its slash.
    EXPECT_EQ(TransformScrambledLines("a\r\n/" + std::string(255, 'x') + "\r\n", true, out), 2u);
}

// A copy of the fixture area with one line replaced, in a directory of its own.
class LintArea99 : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test so that tests run side by side keep apart. The name of a
        // parameterised case contains a slash, as in NamesTheLineOfTheFault/0, so the path can be
        // nested and needs create_directories.
        dir = std::filesystem::temp_directory_path() /
              ("kelvor_lint_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string plain;
        // Kept plain so that Replace can find a line by its beginning. Scrambled lines keep their
        // slash here, so their prefix must include it.
        ASSERT_FALSE(TransformScrambledLines(test::MiniTopologyText(), false, plain));
        for (const auto line : SplitLines(plain))
            lines.emplace_back(line);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Replaces the line that starts with `prefix` and writes the area; returns its number.
    std::uint32_t Replace(std::string_view prefix, const std::string& replacement) {
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with(prefix)) {
                lines[i] = replacement;
                // Line numbers start at 1. If several lines match, all are replaced and the last
                // number is returned, so a prefix should fit one line.
                number = static_cast<std::uint32_t>(i + 1);
            }
        }
        EXPECT_NE(number, 0u) << prefix;
        Write();
        return number;
    }
    void Write() {
        std::string plain;
        for (const auto& l : lines)
            plain += l + "\r\n";
        std::string scrambled;
        // The whole file is scrambled anew, because the key runs through the lines in order.
        ASSERT_FALSE(TransformScrambledLines(plain, true, scrambled));
        // Binary mode keeps CR LF as written. The temporary stream closes at the end of the
        // statement, so the file is complete before the lint reads it.
        std::ofstream(dir / "topo99.dat", std::ios::binary) << scrambled;
    }
    std::vector<LintFinding> Findings() { return LintArea(dir, "99"); }

    std::filesystem::path dir;
    std::vector<std::string> lines;
};

TEST_F(LintArea99, CleanAreaHasNoFindings) {
    Write();
    std::ofstream(dir / "SO960_99.DAT", std::ios::binary)
        << *ReadWholeFile(test::MiniDir() + "/SO960_99.DAT");
    EXPECT_TRUE(Findings().empty());
}

// One fault put into the otherwise unchanged topology, and the finding it must cause.
struct Injected {
    const char* what;
    const char* prefix;  // the line replaced
    const char* line;
    char kind;
    std::int64_t index;
    const char* words;  // a part of the finding's text (UTF-8)
};

class LintFaults : public LintArea99, public ::testing::WithParamInterface<Injected> {};

TEST_P(LintFaults, NamesTheLineOfTheFault) {
    const Injected& c = GetParam();
    const std::uint32_t line = Replace(c.prefix, c.line);
    const auto findings = Findings();
    ASSERT_FALSE(findings.empty()) << c.what;
    // One fault may lead to several findings. It is enough that one of them matches in line, kind,
    // index and words together.
    bool found = false;
    for (const LintFinding& f : findings) {
        if (f.where.line == line && f.where.kind == c.kind && f.where.index == c.index &&
            Utf8FromCp1250(f.where.reason).find(c.words) != std::string::npos) {
            found = true;
        }
    }
    // Collects all messages so that a failing case shows what the lint reported instead.
    std::string all;
    for (const LintFinding& f : findings)
        all += Utf8FromCp1250(f.Message()) + "\n";
    EXPECT_TRUE(found) << c.what << "\n" << all;
}

// Some faults are easy to overlook: "1O" ends in the letter O, the position 0,0 counts as none,
// and the line put in place of A002 fills A001 a second time.
INSTANTIATE_TEST_SUITE_P(
    Cases, LintFaults,
    ::testing::Values(
        Injected{"dangling link", "4003,", "4003,480,220,,500,220,0,B1,2002,0,0,4077,0,0,10,0", '4',
                 3, "neexistující"},
        Injected{"one-way link", "4003,", "4003,480,220,,500,220,0,B1,2002,4001,0,0,0,0,10,0", '4',
                 3, "není opětován"},
        Injected{"signal off the track", "/2002,", "/2002,150,220,l,b7T,0,0,0,4003", '2', 2,
                 "nevedou na kolej"},
        Injected{"element not placed", "C001,", "C001,0,0", 'C', 1, "nemá polohu"},
        Injected{"element off the surface", "B001,", "B001,20,700", 'B', 1, "mimo plochu"},
        Injected{"duplicate name", "1004,", "1004,120,220,L,S5kPx,AL1,0,0,5002,4002,16", '1', 4,
                 "jméno AL1"},
        Injected{"number field without a number", "A001,", "A001,1O,10", 'A', 1, "není číslo"},
        Injected{"record filled twice", "|A002,", "|A001,11,11", 'A', 1, "už vyplnil"},
        Injected{"loader refusal", "9002,", "9002,500,100,BRN,14000,0,Brnkov", '9', 2,
                 "pět znaků"}));

// The topology is the unchanged fixture, so the single finding comes from the empty second line of
// the layout file. It is fatal, and the valid rectangle before it adds no finding.
TEST_F(LintArea99, LayoutFileErrorsAreReported) {
    Write();
    std::ofstream(dir / "SO960_99.DAT", std::ios::binary) << "#K01,0,0,10,10,1,1\r\n\r\n";
    const auto findings = Findings();
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_TRUE(findings[0].fatal);
    EXPECT_EQ(findings[0].where.file, "SO960_99.DAT");
    EXPECT_EQ(findings[0].where.line, 2u);
}

// The kind '1' is followed by its record name, and the fatal flag does not show in the text.
TEST(LintMessage, Format) {
    const LintFinding f{DataError{"topo04.dat", 12, '1', 5, "x"}, false};
    EXPECT_EQ(f.Message(), "topo04.dat:12: 1 (Signal) 5: x");
}

}  // namespace
}  // namespace kelvor
