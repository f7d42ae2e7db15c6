/*
 * Finds which of the records A to Z exist and which is the newest, and turns an item of the choice
 * box into the letter to restore. ListRecords takes the letters through DescribeRecord, which
 * leaves the newest in LatestRecordLetter; ChooseRecord relies on that letter for item 0.
 */
#include "shell/record_choice.h"

#include <tuple>

#include "base/sim.h"
#include "base/text.h"

namespace kelvor {

namespace {

auto TimeKey(const LocalTime& t) {
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

}  // namespace

std::string RecordTimeText(const LocalTime& t) {
    std::string day = ZeroPadNumber(t.day, 2);
    std::string month = ZeroPadNumber(t.month, 2);
    if (day[0] == '0') day[0] = ' ';
    if (month[0] == '0') month[0] = ' ';
    return day + "." + month + "." + ZeroPadNumber(t.year, 4) + ", " + ZeroPadNumber(t.hour, 2) +
           ":" + ZeroPadNumber(t.minute, 2) + ":" + ZeroPadNumber(t.second, 2);
}

RecordDescription DescribeRecord(Sim& sim, char letter, std::optional<LocalTime>& newest) {
    const auto file = RecordFile(sim, letter);
    if (!sim.platform.FileExists(file)) return {false, std::string(" neexistuje")};
    const std::optional<LocalTime> time = sim.platform.FileTime(file);
    const LocalTime t = time.value_or(LocalTime{});
    // The comparison is strict, so of two records with equal times the earlier letter stays the
    // newest. A file whose time can't be read takes part with a default LocalTime.
    if (!newest || TimeKey(t) > TimeKey(*newest)) {
        newest = t;
        sim.run.LatestRecordLetter = letter;
        // Stored as 1 for A to 26 for Z: 'C' is 67, and 67 - 64 gives 3.
        sim.settings[Setting::RestoreRecord] = static_cast<std::uint8_t>(letter - 64);
    }
    return {true, std::string(" uložen "_w) + RecordTimeText(t)};
}

std::vector<std::string> ListRecords(Sim& sim, bool& anyRecord) {
    std::vector<std::string> items;
    items.emplace_back("Záznamy chybí"_w);
    std::optional<LocalTime> newest;
    anyRecord = false;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const RecordDescription d = DescribeRecord(sim, letter, newest);
        anyRecord = anyRecord || d.exists;
        items.push_back(std::string(1, letter) + d.text);
    }
    if (anyRecord) {
        items[0] = std::string("Nejnovější ("_w) + sim.run.LatestRecordLetter + ")";
    }
    return items;
}

void ChooseRecord(Sim& sim, int item) {
    RunState& run = sim.run;
    run.RestoreLetter =
        item >= 1 && item <= 26 ? static_cast<char>('A' + item - 1) : run.LatestRecordLetter;
    // The letter is tested first, so one below 'A' requests nothing and no file is looked up.
    run.RestoreRequested =
        run.RestoreLetter >= 'A' && sim.platform.FileExists(RecordFile(sim, run.RestoreLetter));
    sim.settings[Setting::RestoreRecord] = static_cast<std::uint8_t>(run.RestoreLetter - 64);
}

}  // namespace kelvor
