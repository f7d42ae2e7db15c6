// The diary of a run ("denik.txt"): the open file and the one way every subsystem writes
// a line into it.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

namespace kelvor {

struct Sim;

inline constexpr std::size_t kDiaryLineLength = 100;

struct Diary {
    bool DiaryOpen = false;
    std::ofstream file;
    std::ofstream companion;
    bool settingsFileExists = false;
};

// One diary line of at most 100 characters, with TimeText and ">" in front when asked.
void WriteDiary(Sim& sim, std::string_view text, bool timePrefix = true);

// The diary line as WriteDiary writes it (without the line end).
std::string DiaryLine(std::string_view timeText, std::string_view text, bool timePrefix);

// A line exactly as given, with the line end; nothing when the diary is not open.
void WriteDiaryRaw(Diary& diary, std::string_view line);

// The time line of the banners: "*       dd.mm.yyyy,hh:nn:ss SEČ        *".
std::string DiaryStamp(Sim& sim);

}  // namespace kelvor
