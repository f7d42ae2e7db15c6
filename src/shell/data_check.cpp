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
    IssuedFile{"04", DataFile::Timetable, 448999},
    IssuedFile{"04", DataFile::Topology, 451397},
    IssuedFile{"04", DataFile::WideLayout, 32050},
};

constexpr std::uint32_t kBackground = Rgb(0x00, 0x20, 0x60);
constexpr int kTimetableWidth = 145;
// The file of the Fixedsys face; the runs install it with the other fonts.
constexpr std::string_view kFixedsysFile = "8514fix.fon";

void ShortWait(Sim& sim, int n) {
    WaitPumping(sim, sim.driver.CheckWaitActive ? n : 0);
}

// The check runs before the first run has installed its fonts, and the core draws only
// faces it has read itself: without this the check display would show empty boxes.
void LoadFixedsys(Sim& sim) {
    if (FindFace(sim.display.fonts, kFaceFixedsys) != nullptr) return;
    const std::filesystem::path file = sim.File(kFixedsysFile);
    if (sim.platform.FileExists(file)) LoadFontFile(sim.display.fonts, file);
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

bool PadTimetableLines(const Sim& sim) {
    const std::filesystem::path file =
        FindDataFile(sim.dir, DataFileName(DataFile::Timetable, sim.area));
    const auto contents = ReadWholeFile(file);
    if (!contents) return false;
    const std::vector<std::string_view> lines = SplitLines(*contents);
    bool shortLine = false;
    for (const std::string_view l : lines)
        shortLine = shortLine || l.size() < kTimetableWidth;
    if (!shortLine) return true;
    std::string padded;
    for (const std::string_view l : lines) {
        padded += l;
        if (l.size() < kTimetableWidth) padded.append(kTimetableWidth - l.size(), ' ');
        padded += "\r\n";
    }
    // Written beside the file and renamed over it, so that a failure leaves the old file.
    const std::filesystem::path temporary = sim.dir / ("GVD_" + sim.area + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << padded;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

bool CheckDataFile(Sim& sim, DataFile file, bool serviceMode) {
    const std::filesystem::path path = FindDataFile(sim.dir, DataFileName(file, sim.area));
    const auto contents = ReadWholeFile(path);
    if (!contents) return false;
    if (serviceMode && (file == DataFile::Situations || file == DataFile::Supplement)) return true;
    if (serviceMode && file == DataFile::Timetable) {
        PadTimetableLines(sim);
        return true;
    }
    const auto expected = ExpectedCheckValue(sim.area, file);
    return expected && FileCheckValue(*contents) == *expected;
}

bool RunDataCheck(Sim& sim) {
    Surface& s = sim.surface;
    DriverState& d = sim.driver;
    d.CheckWaitActive = true;
    const int width = d.ScreenWidth;
    const int x0 = width == 800 ? 0 : 80;

    // 1.-3. The records directory, the date of the service code, the file names.
    std::error_code ec;
    std::filesystem::create_directory(sim.dir / "ZAZN", ec);
    const LocalTime now = sim.platform.Now();
    const bool service = ServiceModeRequested(sim, now.month);
    LoadFixedsys(sim);

    // 4.-6. The check display.
    BoxFilled(s, 2, 2, width - 3, 597, 0);
    ShortWait(sim, 10);
    BoxFilledRgb(s, 2, 2, width - 3, 597, kBackground);
    Text(sim, x0 + 220, 540, 3, "KONTROLA DATOVÉHO SOUBORU PROGRAMU KELVOR ..."_w);
    Text(sim, x0 + 20, 580, 3, "V. 3.38");
    ShortWait(sim, 12);
    BoxFilledRgb(s, 100, 538, width - 3, 579, kBackground);
    Text(sim, x0 + 300, 525, 3, "KONTROLA DATOVÝCH SOUBORŮ"_w);
    WaitPumping(sim, 12);

    // 7. The timetable, the topology and the wide-screen layout.
    bool ok = true;
    for (const DataFile file : {DataFile::Timetable, DataFile::Topology, DataFile::WideLayout}) {
        // A file that the area's data set does not issue yet is not examined.
        if (!service && !ExpectedCheckValue(sim.area, file)) continue;
        const bool shown = file != DataFile::WideLayout;
        if (shown) {
            Text(sim, x0 + 300, 550, 15, DataFileName(file, sim.area));
            ShortWait(sim, 5);
        }
        if (CheckDataFile(sim, file, service)) {
            if (shown) {
                Text(sim, x0 + 420, 550, 15, "V POŘÁDKU"_w);
                ShortWait(sim, 10);
            }
        } else if (file == DataFile::WideLayout) {
            sim.run.WideCapable = false;
        } else {
            Text(sim, x0 + 420, 550, 14, "CHYBA !");
            ok = false;
            WaitPumping(sim, 20);
        }
        BoxFilledRgb(s, 100, 538, width - 3, 579, kBackground);
        PumpMessages(sim);
    }

    // 8. The verdict; the driver gives the display back and ends the program.
    if (!ok) {
        Text(sim, x0 + 310, 570, 12, "PROGRAM NELZE SPUSTIT");
        WaitPumping(sim, 20);
        PumpMessages(sim);
        WaitPumping(sim, 12);
        sim.run.StopRun = true;
        sim.run.EndProgram = true;
    }
    d.CheckWaitActive = false;
    return ok;
}

}  // namespace kelvor
