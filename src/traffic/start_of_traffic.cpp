#include "traffic/start_of_traffic.h"

#include "base/object_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/track_model.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "traffic/timetable_file.h"
#include "traffic/timetable_text.h"
#include "traffic/traffic_state.h"
#include "trains/train_movement.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {

int AllocateTrain(Sim& sim, std::string_view text) {
    std::string t(text);
    if (t.size() < train_text::kItinerary) t.resize(train_text::kItinerary, ' ');
    if (t[train_text::kEntry - 1] == ' ') t[train_text::kEntry - 1] = t[train_text::kItinerary - 1];
    const auto count = static_cast<int>(sim.trains.table.Count());
    int train = 0;
    for (int i = 1; i <= count && train == 0; ++i) {
        if (SlotFree(sim.trains.table[i])) train = i;
    }
    if (train == 0) return 0;
    TrainRecord& r = sim.trains.table[train];
    ClearTrainRecord(r);
    r.SetText(TrainRecord::Field::Text, CompressItinerary(t).substr(0, 110));
    r.Set(TrainRecord::Field::Reserved115, 100);
    r.Set(TrainRecord::Field::Points, CategoryEntry(TrainCategoryOf(t)).bonus);
    // The fifth character of the number: an even code (or a number shorter than five
    // characters) takes the next capital, an odd one the next small letter.
    const char last = t[4];
    char& next = last == ' ' || (static_cast<unsigned char>(last) % 2) == 0
                     ? sim.traffic.nextCapital
                     : sim.traffic.nextSmall;
    r.SetChar(TrainRecord::Field::SequenceChar, next);
    const char first = next >= 'a' ? 'a' : 'A';
    next = next == first + 25 ? first : static_cast<char>(next + 1);
    // The locomotive that the train takes on comes with the locomotive trips, the board of
    // departures and the list of recent extra trains with the release of trains; until then
    // the train has no successor (-1, as the slot is cleared) and is announced nowhere.
    return train;
}

std::string TimetableTextOfTrain(Sim& sim, std::string_view number) {
    const std::string wanted = Trim(std::string(number));
    if (wanted.empty()) return {};
    const std::size_t lines = sim.timetable.file.LineCount();
    for (std::size_t n = 0; n < lines; ++n) {
        std::string text = ReadTimetableLine(sim.timetable, n);
        if (IsTrainLine(text) && Trim(std::string(TextField(text, 1, 5))) == wanted) return text;
    }
    return {};
}

int PutTrainOnLine(Sim& sim, std::string_view number, int blockCode, std::string& error) {
    if (KindOf(blockCode) != CodeKind::kLineBlock ||
        !sim.track.lineBlocks.Has(IndexOf(blockCode))) {
        error = "no line block " + std::to_string(blockCode);
        return 0;
    }
    const std::string text = TimetableTextOfTrain(sim, number);
    if (text.empty()) {
        error = "no train " + std::string(number) + " in the timetable";
        return 0;
    }
    if (!BlockIsFree(sim, IndexOf(blockCode))) {
        error = "line block " + std::to_string(blockCode) + " is taken";
        return 0;
    }
    const int train = AllocateTrain(sim, text);
    if (train == 0) {
        error = "the train table is full";
        return 0;
    }
    if (!PlaceTrainInBlock(sim, train, IndexOf(blockCode))) {
        ClearTrainSlot(sim, train);
        error = "line block " + std::to_string(blockCode) + " takes no train";
        return 0;
    }
    return train;
}

// The start of traffic will walk the scheduled section here: every train due 2 to 199
// minutes before the clock is put where its itinerary has it now, at a station track or on
// the line before a station. Until trains can be created nothing is placed.
void PlaceDueTrains(Sim& sim) {
    (void)sim;
}

// Until the start of traffic places trains, no train is bound to a local post.
void ReleaseBoundTrain(Sim& sim, int post) {
    (void)sim, (void)post;
}

}  // namespace kelvor
