/*
 * Runs one kelvor-data command line and returns its exit status. RunDataTool picks the command by
 * name and checks the argument count for the file commands, then passes on to a helper; Lint
 * parses its own arguments. The helpers read the input, leave the scrambling and the lint rules to
 * functions from the included headers, and turn what comes back into text and a status. Results go
 * to out, usage errors and refusals to err, and no state is kept between calls.
 */
#include "data_tool.h"

#include <filesystem>
#include <ostream>
#include <string_view>
#include <system_error>

#include "base/text.h"
#include "layout/lint.h"
#include "layout/topology_reader.h"
#include "traffic/timetable_lint.h"

namespace kelvor {

namespace {

constexpr std::string_view kHelp = R"(kelvor-data: the data files of a Kelvor area

Usage:
  kelvor-data scramble FILE      scramble the lines of FILE that begin with "/"
  kelvor-data unscramble FILE    unscramble the lines of FILE that begin with "/"
  kelvor-data checksum FILE      print the check value of FILE
  kelvor-data lint DIR [--area NAME]
                                 load the area NAME (default 04) of DIR as the program
                                 does and report every data error
  kelvor-data --help             this text

scramble / unscramble
  Write the file to standard output. A line that begins with "/" is a scrambled line;
  in the plain view that unscramble prints it still begins with "/", and scramble turns
  such a plain view back into the file, byte for byte. The key position starts at 1 for
  the file and runs on from one scrambled line to the next, as the loaders read it. Other
  lines and the line ends are copied unchanged. A line longer than 255 characters is
  refused, since the loaders refuse it.

checksum
  The check value of the data check at program start: the sum of all bytes of the file,
  each taken modulo 128, halved (remainder dropped).

lint
  Reads "topo" + NAME + ".dat" (and "SO960_" + NAME + ".DAT" when it exists) exactly as
  the program does. A file that the program refuses is reported with its first error and
  nothing else. Beyond that lint reports:
    - records that no line fills, and records filled by two lines;
    - number fields that hold no number (they read as 0);
    - line tracks listed before their blocks (their block speeds read as 0);
    - links that point at records that do not exist;
    - links between signals, line blocks and track sections that the element pointed at
      does not return (slot 1 of a line block names its line track and is exempt);
    - signals whose links in their direction do not lead onto track;
    - elements at (0, 0) or outside the 960 x 600 surface;
    - names used twice by records of one kind (names begin with the station letter).
  Then it reads "GVD_" + NAME + ".DAT" and "HDKV" + NAME + ".TXT" as a run does and
  reports every error that stops the run (lines that are not 145 characters and CR LF,
  train numbers, times, itineraries, scheduled trains after the scheduled section, more
  than 1001 scheduled trains), and beyond them: trains entering against their entry
  point's direction, continuations due at another time than the departure of the train
  they continue, scheduled trains out of the order of time, lines inside the scheduled
  section that are no trains, and entry points that are no stations.
  Each finding is one line: FILE:LINE: KIND (Record) INDEX: what is wrong.

Exit status: 0 clean, 1 a data error or findings, 2 a usage error or an unreadable file.
)";

// Returns the usage status itself, so that a caller can report and leave in one statement. The
// problem text is used only during the call, which lets callers pass a temporary string.
int Usage(std::ostream& err, std::string_view problem) {
    err << "kelvor-data: " << problem << "\n(kelvor-data --help for the commands)\n";
    return 2;
}

// Applies the scrambling walk to each line, keeping the line ends as they are.
int TransformFile(const std::string& path, bool scramble, std::ostream& out, std::ostream& err) {
    const auto contents = ReadWholeFile(path);
    // No contents means that the file could not be read, which is status 2, unlike the status 1
    // for a file that was read but refused.
    if (!contents) {
        err << "kelvor-data: " << path << ": soubor nelze otevřít\n";
        return 2;
    }
    std::string result;
    // The returned value is set only on failure and then holds the number of the line that is too
    // long. The output is gathered in result and written after this test, so a refused file puts
    // nothing on out, not even the lines before the bad one.
    if (const auto tooLong = TransformScrambledLines(*contents, scramble, result)) {
        err << "kelvor-data: " << path << ":" << *tooLong
            << ": zakódovaný řádek je delší než 255 znaků\n";
        return 1;
    }
    out << result;
    return 0;
}

int Checksum(const std::string& path, std::ostream& out, std::ostream& err) {
    const auto contents = ReadWholeFile(path);
    if (!contents) {
        err << "kelvor-data: " << path << ": soubor nelze otevřít\n";
        return 2;
    }
    std::uint64_t sum = 0;
    // The mask drops the top bit, so byte 0xE1 counts as 0x61, that is 97. The halving comes once,
    // after the whole sum: bytes 65, 67 and 0xE1 give 229 and print 114, while halving each byte
    // first would give 113. An empty file prints 0.
    for (const char c : *contents)
        sum += static_cast<unsigned char>(c) & 0x7F;
    out << sum / 2 << "\n";
    return 0;
}

// Takes the arguments after the command name. The option may stand before or after the directory,
// and when it is repeated the last name counts.
int Lint(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::string dir;
    std::string area = "04";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--area") {
            // The bound is tested before the index moves on to the name, so a trailing --area ends
            // as a usage error and not as a read past the span.
            if (i + 1 >= args.size()) return Usage(err, "--area needs a name");
            area = args[++i];
        } else if (dir.empty()) {
            dir = args[i];
        } else {
            return Usage(err, "lint takes one directory");
        }
    }
    // Also catches a directory given as an empty string, since dir is then still empty after the
    // loop.
    if (dir.empty()) return Usage(err, "lint needs a directory");
    const std::vector<LintFinding> findings = LintArea(dir, area);
    // The timetable is linted even when the area has findings, so one run reports on both. Both
    // lists are complete before the first line is printed.
    const std::vector<LintFinding> timetable = LintTimetable(dir, area);
    // Fatal findings go to err and the others to out, so the two kinds can be redirected apart.
    // The messages are converted from code page 1250 because the rest of the output is UTF-8.
    for (const LintFinding& f : findings) {
        (f.fatal ? err : out) << Utf8FromCp1250(f.Message()) << "\n";
    }
    if (findings.empty()) out << "topo" << area << ".dat: bez chyb\n";
    for (const LintFinding& f : timetable) {
        (f.fatal ? err : out) << Utf8FromCp1250(f.Message()) << "\n";
    }
    // With an error code the existence test does not throw; if the query itself fails it yields
    // false and the timetable is reported as missing.
    std::error_code ec;
    if (!std::filesystem::exists(FindDataFile(dir, "GVD_" + area + ".DAT"), ec)) {
        out << "GVD_" << area << ".DAT: soubor chybí, oblast bude bez vlaků jízdního řádu\n";
    } else if (timetable.empty()) {
        // Reached only when the timetable file exists, so a missing file is not also called free
        // of errors.
        out << "GVD_" << area << ".DAT: bez chyb\n";
    }
    // Any finding gives 1, fatal or not. The notice about a missing timetable does not change the
    // status by itself.
    return findings.empty() && timetable.empty() ? 0 : 1;
}

}  // namespace

int RunDataTool(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return Usage(err, "no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kHelp;
        return 0;
    }
    if (command == "scramble" || command == "unscramble" || command == "checksum") {
        // The count includes the command name, so 2 means exactly one file, and args[1] below is
        // valid.
        if (args.size() != 2) return Usage(err, command + " takes one file");
        if (command == "checksum") return Checksum(args[1], out, err);
        return TransformFile(args[1], command == "scramble", out, err);
    }
    // Drops the command name; the span has at least one element here because the empty case has
    // already returned.
    if (command == "lint") return Lint(args.subspan(1), out, err);
    return Usage(err, "unknown command " + command);
}

}  // namespace kelvor
