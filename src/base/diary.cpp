/*
 * Builds diary lines and banner time stamps, and appends lines to the open diary file.
 */
#include "base/diary.h"

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

void WriteDiaryRaw(Diary& diary, std::string_view line) {
    if (!diary.DiaryOpen) return;
    diary.file << line << "\r\n";
    // Each line leaves the stream's buffer at once, so a later crash of the program does not lose
    // it.
    diary.file.flush();
    // Write errors are ignored: the diary never stops a run.
    diary.file.clear();
}

std::string DiaryLine(std::string_view timeText, std::string_view text, bool timePrefix) {
    std::string line;
    if (timePrefix) line = std::string(timeText) + ">";
    line.append(text.substr(0, kDiaryLineLength));
    // The prefix counts towards the limit: with an 8-character time it takes 9 characters, so a
    // text of 100 loses its last 9 here.
    if (line.size() > kDiaryLineLength) line.resize(kDiaryLineLength);
    return line;
}

void WriteDiary(Sim& sim, std::string_view text, bool timePrefix) {
    WriteDiaryRaw(sim.diary, DiaryLine(sim.run.TimeText, text, timePrefix));
}

std::string DiaryStamp(Sim& sim) {
    const LocalTime t = sim.platform.Now();
    const std::string stamp = ZeroPadNumber(t.day, 2) + "." + ZeroPadNumber(t.month, 2) + "." +
                              ZeroPadNumber(t.year, 4) + "," + ZeroPadNumber(t.hour, 2) + ":" +
                              ZeroPadNumber(t.minute, 2) + ":" + ZeroPadNumber(t.second, 2);
    return "*       " + stamp + std::string(" SEČ        *"_w);
}

}  // namespace kelvor
