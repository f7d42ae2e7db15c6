// Opening and closing the diary of a run with its banners, and the settings file.
#pragma once

#include <istream>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;
struct SettingsVector;

// Creates the diary with its start banner and the companion file and notes whether the
// settings file exists.
void OpenDiary(Sim& sim);

// Writes the end banner and closes the diary and the companion file.
void CloseDiary(Sim& sim);

// Reads "Nast" + area + ".txt" over the defaults of the settings vector and validates.
void ReadSettingsFile(Sim& sim);
// Applies the settings-file rules to the lines of such a file; separated for tests.
void ApplySettingsLines(SettingsVector& settings, std::istream& lines);

// Recreates the settings file with its nine lines.
void WriteSettingsFile(Sim& sim);

}  // namespace kelvor
