// The diary of a run ("denik.txt"), its companion file and the settings file.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;
struct SettingsVector;

inline constexpr std::size_t kDiaryLineLength = 100;

struct Diary {
    bool DiaryOpen = false;
    std::ofstream file;
    std::ofstream companion;
    bool settingsFileExists = false;
};

// Creates the diary with its start banner and the companion file, notes whether the
// settings file exists and resets the run variables that a new diary starts with.
void OpenDiary(Sim& sim);

// One diary line of at most 100 characters, with TimeText and ">" in front when asked.
void WriteDiary(Sim& sim, std::string_view text, bool timePrefix = true);

// The diary line as WriteDiary writes it (without the line end).
std::string DiaryLine(std::string_view timeText, std::string_view text, bool timePrefix);

// The time line of the banners: "*       dd.mm.yyyy,hh:nn:ss SEČ        *".
std::string DiaryStamp(Sim& sim);

// Writes the end banner and closes the diary and the companion file.
void CloseDiary(Sim& sim);

// Reads "Nast" + area + ".txt" over the defaults of the settings vector and validates.
void ReadSettingsFile(Sim& sim);
// Applies the settings-file rules to the lines of such a file; separated for tests.
void ApplySettingsLines(SettingsVector& settings, std::istream& lines);

// Recreates the settings file with its nine lines.
void WriteSettingsFile(Sim& sim);

}  // namespace kelvor
