// The situation records a run can continue from, as the settings panel's record choice
// box lists them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "records/situation.h"

namespace kelvor {

struct Sim;

// "ddmmyyyyhhnnss" laid out as day.month.year, hour:minute:second, with a leading "0" of
// the day and of the month shown as a space: " 3. 7.2026, 08:05:09".
std::string RecordTimeText(const LocalTime& t);

// Whether the user record of a letter exists, and its description: " uložen " and its
// file time, or " neexistuje". A record newer than `newest` becomes the latest record
// (LatestRecordLetter, settings byte 3) and moves `newest` on.
struct RecordDescription {
    bool exists = false;
    std::string text;  // Windows-1250
};
RecordDescription DescribeRecord(Sim& sim, char letter, std::optional<LocalTime>& newest);

// The 27 items of the record choice box (Windows-1250): item 0 "Nejnovější (X)" when some
// record exists, else "Záznamy chybí"; items 1..26 the letters with their descriptions.
// `anyRecord` tells whether a record was found.
std::vector<std::string> ListRecords(Sim& sim, bool& anyRecord);

// The choice of item `item` taken when the start panel closes: RestoreLetter (item 0 the
// latest record), RestoreRequested when that file exists, settings byte 3.
void ChooseRecord(Sim& sim, int item);

}  // namespace kelvor
