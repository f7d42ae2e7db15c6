#include "shell/data_check.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/pumping.h"
#include "base/sim.h"
#include "base/text.h"
#include "display/display_state.h"
#include "display/fonts.h"
#include "display/surface.h"
#include "layout/topology_reader.h"
#include "shell/program_dir.h"
#include "traffic/timetable_file.h"

namespace kelvor {

namespace {

constexpr std::array<std::string_view, 6> kBaseNames = {
    "GVD_.DAT", "TOPO.DAT", "TITL.JPG", "SITU.TXT", "HDKV.TXT", "SO960_.DAT",
};

// The check values of the data sets that come with the program, fixed when each file is
// issued: the delivered area is built by tools/areabuilder, and tests/area checks that
// these values still match the files in data/.
struct IssuedFile {
    std::string_view area;
    DataFile file;
    std::uint32_t value;
};
constexpr std::array kIssuedFiles = {
    IssuedFile{"04", DataFile::Timetable, 451854},
    IssuedFile{"04", DataFile::Topology, 505426},
    IssuedFile{"04", DataFile::WideLayout, 29217},
};

constexpr std::uint32_t kBackground = Rgb(0x00, 0x20, 0x60);
// The file of the Fixedsys face; the runs install it with the other fonts.
constexpr std::string_view kFixedsysFile = "8514fix.fon";

// The check runs before the main loop, which otherwise shows the surface: every pause of
// the check display shows what it has drawn so far, and the window repaints meanwhile.
void Show(Sim& sim) {
    sim.platform.Present(sim.surface.Pixels(), sim.surface.width, sim.surface.height);
}

void Wait(Sim& sim, int n) {
    Show(sim);
    WaitPumping(sim, n);
}

void ShortWait(Sim& sim, int n) {
    Wait(sim, sim.driver.CheckWaitActive ? n : 0);
}

enum class Verdict { Accepted, Missing, Unreadable, Altered };

struct Examined {
    Verdict verdict = Verdict::Missing;
    std::filesystem::path path;
    std::uint32_t value = 0;
    std::optional<std::uint32_t> expected;
};

Examined ExamineDataFile(Sim& sim, DataFile file, bool serviceMode) {
    Examined e;
    e.path = FindDataFile(sim.dir, DataFileName(file, sim.area));
    std::error_code ec;
    if (!std::filesystem::exists(e.path, ec)) return e;
    // Anything but a plain file (a directory of that name) is never read as one.
    const auto contents = std::filesystem::is_regular_file(e.path, ec)
                              ? ReadWholeFile(e.path)
                              : std::optional<std::string>();
    if (!contents) {
        e.verdict = Verdict::Unreadable;
        return e;
    }
    e.verdict = Verdict::Accepted;
    if (serviceMode && (file == DataFile::Situations || file == DataFile::Supplement)) return e;
    if (serviceMode && file == DataFile::Timetable) {
        PadTimetableFile(sim.dir, sim.area);
        return e;
    }
    e.value = FileCheckValue(*contents);
    e.expected = ExpectedCheckValue(sim.area, file);
    if (!e.expected || e.value != *e.expected) e.verdict = Verdict::Altered;
    return e;
}

// Why a file was refused, for the user (Windows-1250): its path and the reason.
std::string Refusal(const Examined& e) {
    std::string why;
    switch (e.verdict) {
        case Verdict::Accepted:
            break;
        case Verdict::Missing:
            why = "soubor chybí"_w;
            break;
        case Verdict::Unreadable:
            why = "soubor nelze přečíst"_w;
            break;
        case Verdict::Altered:
            if (e.expected) {
                why = std::string("soubor je poškozen nebo změněn (kontrolní součet "_w) +
                      std::to_string(e.value) + std::string(", má být "_w) +
                      std::to_string(*e.expected) + ")";
            } else {
                why = "soubor nepatří k vydaným datům oblasti"_w;
            }
            break;
    }
    return Cp1250FromUtf8(e.path.string()) + ": " + why;
}

// The check runs before the first run has installed its fonts, and the core draws only
// faces it has read itself: without this the check display would show empty boxes. A
// program directory without the font (an empty or wrong --dir, the very case the check is
// there to tell) borrows the face of the installed data set for the check alone; the path
// of what was borrowed is returned, for the check to give it back.
std::optional<std::filesystem::path> LoadFixedsys(Sim& sim) {
    if (FindFace(sim.display.fonts, kFaceFixedsys) != nullptr) return std::nullopt;
    const std::filesystem::path file = sim.File(kFixedsysFile);
    if (sim.platform.FileExists(file)) {
        LoadFontFile(sim.display.fonts, file);
        return std::nullopt;
    }
    for (const std::string_view area : {std::string_view(sim.area), std::string_view("04")}) {
        const auto installed = InstalledDataDirectory(area);
        if (!installed) continue;
        const std::filesystem::path borrowed = *installed / std::string(kFixedsysFile);
        if (LoadFontFile(sim.display.fonts, borrowed)) return borrowed;
    }
    return std::nullopt;
}

void Text(Sim& sim, int x, int y, int colour, std::string_view text) {
    TextAt(sim, x, y, colour, false, kFaceFixedsys, text);
}

}  // namespace

std::string DataFileName(DataFile file, std::string_view area) {
    const std::string_view base = kBaseNames[static_cast<std::size_t>(static_cast<int>(file) - 1)];
    const auto dot = base.find('.');
    return std::string(base.substr(0, dot)) + std::string(area) + std::string(base.substr(dot));
}

std::uint32_t FileCheckValue(std::span<const char> bytes) {
    std::uint64_t sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c) & 0x7F;
    return static_cast<std::uint32_t>(sum / 2);
}

std::optional<std::uint32_t> ExpectedCheckValue(std::string_view area, DataFile file) {
    for (const IssuedFile& f : kIssuedFiles) {
        if (f.area == area && f.file == file) return f.value;
    }
    return std::nullopt;
}

bool ServiceModeRequested(const Sim& sim, int month) {
    const std::string& given = sim.driver.serviceArgument;
    if (given.empty()) return false;
    return given == sim.driver.serviceAccessCode || given == std::to_string(month);
}

bool CheckDataFile(Sim& sim, DataFile file, bool serviceMode) {
    return ExamineDataFile(sim, file, serviceMode).verdict == Verdict::Accepted;
}

bool RunDataCheck(Sim& sim) {
    Surface& s = sim.surface;
    DriverState& d = sim.driver;
    d.CheckWaitActive = true;
    d.dataCheckFailures.clear();
    const int width = d.ScreenWidth;
    const int x0 = width == 800 ? 0 : 80;

    // 1.-3. The records directory, the date of the service code, the file names.
    std::error_code ec;
    std::filesystem::create_directory(sim.dir / "ZAZN", ec);
    const LocalTime now = sim.platform.Now();
    const bool service = ServiceModeRequested(sim, now.month);
    const auto borrowedFont = LoadFixedsys(sim);

    // 4.-6. The check display.
    BoxFilled(s, 2, 2, width - 3, 597, 0);
    ShortWait(sim, 10);
    BoxFilledRgb(s, 2, 2, width - 3, 597, kBackground);
    Text(sim, x0 + 220, 540, 3, "KONTROLA DATOVÉHO SOUBORU PROGRAMU KELVOR ..."_w);
    Text(sim, x0 + 20, 580, 3, "V. 3.38");
    ShortWait(sim, 12);
    BoxFilledRgb(s, 100, 538, width - 3, 579, kBackground);
    Text(sim, x0 + 300, 525, 3, "KONTROLA DATOVÝCH SOUBORŮ"_w);
    Wait(sim, 12);

    // 7. The timetable, the topology and the wide-screen layout.
    bool ok = true;
    std::optional<DataFile> firstRefused;
    for (const DataFile file : {DataFile::Timetable, DataFile::Topology, DataFile::WideLayout}) {
        // A file that the area's data set does not issue yet is not examined.
        if (!service && !ExpectedCheckValue(sim.area, file)) continue;
        const bool shown = file != DataFile::WideLayout;
        if (shown) {
            Text(sim, x0 + 300, 550, 15, DataFileName(file, sim.area));
            ShortWait(sim, 5);
        }
        const Examined examined = ExamineDataFile(sim, file, service);
        if (examined.verdict == Verdict::Accepted) {
            if (shown) {
                Text(sim, x0 + 420, 550, 15, "V POŘÁDKU"_w);
                ShortWait(sim, 10);
            }
        } else if (file == DataFile::WideLayout) {
            // Only the wide mode is lost; the front ends still tell why.
            sim.run.WideCapable = false;
            d.dataCheckFailures.push_back(Refusal(examined));
        } else {
            Text(sim, x0 + 420, 550, 14, "CHYBA !");
            ok = false;
            d.dataCheckFailures.push_back(Refusal(examined));
            if (!firstRefused) firstRefused = file;
            Wait(sim, 20);
        }
        BoxFilledRgb(s, 100, 538, width - 3, 579, kBackground);
        Show(sim);
        PumpMessages(sim);
    }

    // 8. The verdict, with the file that stops the program shown again beside it, so that
    // the last picture of the check says why; the driver gives the display back and ends
    // the program.
    if (!ok) {
        Text(sim, x0 + 300, 550, 15, DataFileName(*firstRefused, sim.area));
        Text(sim, x0 + 420, 550, 14, "CHYBA !");
        Text(sim, x0 + 310, 570, 12, "PROGRAM NELZE SPUSTIT");
        Wait(sim, 20);
        PumpMessages(sim);
        Wait(sim, 12);
        sim.run.StopRun = true;
        sim.run.EndProgram = true;
    }
    // The runs install the fonts of the program directory only.
    if (borrowedFont) DropFontFile(sim.display.fonts, *borrowedFont);
    d.CheckWaitActive = false;
    return ok;
}

}  // namespace kelvor
