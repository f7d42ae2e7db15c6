#include "shell/diary_file.h"

#include <array>
#include <sstream>

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

namespace {

const std::string kStarLine(40, '*');

void WriteBanner(Sim& sim, std::string_view word) {
    // "*       START PROGRAMU " + "KELVOR " filled to 9 + "       *" is 40 characters.
    WriteDiaryRaw(sim.diary, kStarLine);
    WriteDiaryRaw(sim.diary, std::string("*       ") + std::string(word) + " PROGRAMU " +
                                 PadLeft("KELVOR ", ' ', 9) + "       *");
    WriteDiaryRaw(sim.diary, DiaryStamp(sim));
    WriteDiaryRaw(sim.diary, kStarLine);
}

struct SettingsKey {
    std::string_view key;
    Setting byte;
};

// In the order the file is written.
constexpr std::array<SettingsKey, 9> kSettingsKeys = {{
    {"ry=", Setting::Speed},
    {"fr=", Setting::ExtraTrainFrequency},
    {"zv=", Setting::Sound},
    {"di=", Setting::SignalDisplay},
    {"pv=", Setting::PointFailures},
    {"vh=", Setting::WarningMessages},
    {"pr=", Setting::LevelCrossings},
    {"pj=", Setting::LocomotiveFailures},
    {"np=", Setting::MaxMovingPoints},
}};

std::filesystem::path SettingsFilePath(const Sim& sim) {
    return sim.File("Nast" + sim.area + ".txt");
}

// The frequency of extra trains when the file's value is damaged.
constexpr std::uint8_t kDefaultFrequency = 3;

// One character as the topology's number rule reads it: a digit is its value, anything
// else is not a number (0).
int CharacterValue(char c) {
    return (c >= '0' && c <= '9') ? c - '0' : 0;
}

}  // namespace

void OpenDiary(Sim& sim) {
    Diary& diary = sim.diary;
    diary.file.close();
    diary.file.clear();
    diary.file.open(sim.File("denik.txt"), std::ios::binary | std::ios::trunc);
    diary.DiaryOpen = diary.file.is_open();
    WriteBanner(sim, "START");

    diary.companion.close();
    diary.companion.clear();
    diary.companion.open(sim.File("splng" + sim.area + ".txt"), std::ios::binary | std::ios::trunc);

    diary.settingsFileExists = sim.platform.FileExists(SettingsFilePath(sim));
}

void CloseDiary(Sim& sim) {
    Diary& diary = sim.diary;
    WriteBanner(sim, "KONEC");
    WriteDiaryRaw(diary, " ");
    diary.file.close();
    diary.companion.close();
    diary.DiaryOpen = false;
}

void ApplySettingsLines(SettingsVector& settings, std::istream& lines) {
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, 8);
        if (line.size() < 4) continue;
        for (const SettingsKey& key : kSettingsKeys) {
            if (std::string_view(line).substr(0, 3) == key.key) {
                settings[key.byte] = static_cast<std::uint8_t>(CharacterValue(line[3]));
                // A frequency that is no digit is damaged, not a choice of 0.
                if (key.byte == Setting::ExtraTrainFrequency && (line[3] < '0' || line[3] > '9'))
                    settings[key.byte] = kDefaultFrequency;
            }
        }
    }
    auto& s = settings;
    if (s[Setting::Speed] < 1 || s[Setting::Speed] > 3) s[Setting::Speed] = 1;
    // 0 is a frequency the dispatcher can choose (the panel and the keypad keys give it):
    // it comes back from the file as it was written.
    if (s[Setting::ExtraTrainFrequency] > 8) s[Setting::ExtraTrainFrequency] = kDefaultFrequency;
    for (const Setting flag :
         {Setting::Sound, Setting::SignalDisplay, Setting::PointFailures, Setting::WarningMessages,
          Setting::LevelCrossings, Setting::LocomotiveFailures}) {
        if (s[flag] != 1) s[flag] = 0;
    }
    if (s[Setting::MaxMovingPoints] == 0 || s[Setting::MaxMovingPoints] > 5) {
        s[Setting::MaxMovingPoints] = 5;
    }
}

void ReadSettingsFile(Sim& sim) {
    if (!sim.diary.settingsFileExists) return;
    std::ifstream in(SettingsFilePath(sim), std::ios::binary);
    if (!in) return;
    ApplySettingsLines(sim.settings, in);
}

void WriteSettingsFile(Sim& sim) {
    std::ostringstream out;
    for (const SettingsKey& key : kSettingsKeys) {
        out << key.key << NumberToText(sim.settings[key.byte]) << "\r\n";
    }
    // Written to a temporary name and renamed, so a crash never leaves half a file.
    const auto path = SettingsFilePath(sim);
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return;
        file << out.str();
        if (!file) return;
    }
    std::error_code ignored;
    std::filesystem::rename(temporary, path, ignored);
}

}  // namespace kelvor
