/*
 * Builds a train's fixed-width line from its table record and its text, and keeps the info panel's
 * list in step with it. The text supplies time, number, kind and the banking and crew marks, the
 * record supplies the delay, and small helpers pad their parts so that the columns line up.
 * Refreshing sends the whole line; dropping needs only the number, read from the text, so it must
 * come before the slot is cleared.
 */
#include "trains/train_event_items.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/sim.h"
#include "display/info_panel.h"
#include "layout/track_model.h"
#include "trains/train_table.h"

namespace kelvor {

namespace {

namespace tt = train_text;

constexpr char kNumberWhite = static_cast<char>(249);
constexpr char kNumberRed = static_cast<char>(250);
constexpr char kNumberYellow = static_cast<char>(251);
constexpr char kPlaceRed = static_cast<char>(252);
constexpr char kStar = static_cast<char>(253);

// A train this many minutes late has its number in red.
constexpr int kLateMinutes = 10;

// The cast keeps Windows-1250 letters above 127 from reaching the library as negative values,
// which is undefined.
bool Upper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool Lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}

// A blank, then the delay in two places: minutes late (the list blanks a leading zero), or
// "-" and the minutes early; blank while the delay is not known.
std::string DelayPart(long delay) {
    if (delay == kUnknownDelay) return "   ";
    std::string part = " ";
    if (delay < 0) {
        part += '-';
        // Both directions are capped to keep the width: 7 gives " 07", 125 gives " 99" and -12
        // gives " -9".
        part += static_cast<char>('0' + std::min(-delay, 9L));
    } else {
        const long minutes = std::min(delay, 99L);
        part += static_cast<char>('0' + minutes / 10);
        part += static_cast<char>('0' + minutes % 10);
    }
    return part;
}

// The two characters of the station's short name that fit the item's place.
std::string PlaceOf(const Sim& sim, char letter) {
    std::string place;
    if (const Station* s = sim.track.FindStation(letter)) {
        for (const char c : s->Text(Station::Field::ShortName)) {
            if (c != ' ' && place.size() < 2) place += c;
        }
    }
    // Pads a short name, or an unknown station's empty one, to exactly two places.
    place.resize(2, ' ');
    return place;
}

}  // namespace

std::string TrainEventItem(const Sim& sim, int train) {
    const TrainRecord* r = FindTrain(sim, train);
    if (r == nullptr || SlotFree(*r)) return {};
    const std::string text = r->Text(TrainRecord::Field::Text);
    const std::string time = TextPart(text, tt::kTime, tt::kTime + 3);
    const char banking = TextAt(text, tt::kBanking);
    // The crew mark counts only when the text also names an end station.
    const bool crewChange = TextAt(text, tt::kCrewMark) == 'o' && TextAt(text, tt::kEnd) != ' ';
    const bool special = Upper(banking) || Lower(banking) || banking == '!' || crewChange;
    const long delay = static_cast<long>(r->Get(TrainRecord::Field::Delay));

    std::string item = time == "9999" ? std::string(4, ' ') : time;
    item += TextPart(text, tt::kNumber, tt::kNumber + 4);
    item += DelayPart(delay);
    item += ' ';
    item += TextPart(text, tt::kKind, tt::kKind + 2);
    // The unknown delay is stored as 1000, so without the first test it would pass for very late.
    const bool late = delay != kUnknownDelay && delay >= kLateMinutes;
    // Lateness outranks a special event: 12 minutes late with a banking mark still gives red.
    item += late ? kNumberRed : special ? kNumberYellow : kNumberWhite;
    item += Upper(banking) ? kPlaceRed : ' ';
    item += banking == '!' ? kStar : ' ';
    item += ' ';
    char station = TextAt(text, tt::kEnd);
    // A banking letter names the station in either case, so "b" looks up "B" but leaves the place
    // unmarked; "!" keeps the end station.
    if (Upper(banking) || Lower(banking)) station = static_cast<char>(std::toupper(banking));
    item += PlaceOf(sim, station);
    return item;
}

void RefreshTrainEvent(Sim& sim, int train) {
    const std::string item = TrainEventItem(sim, train);
    if (!item.empty()) AddTrainEvent(sim, item);
}

void DropTrainEvent(Sim& sim, int train) {
    const std::string number = TextPart(TrainTextOf(sim, train), tt::kNumber, tt::kNumber + 4);
    // An empty or all-blank number purges nothing.
    if (number.find_first_not_of(' ') != std::string::npos) PurgeTrainEvents(sim, number);
}

}  // namespace kelvor
