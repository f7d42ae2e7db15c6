/*
 * Keeps the timetable file in memory, checks it and builds from it the index of trains for a run.
 * LoadTimetable is the centre: it opens the file, has Checker go through the contents and refuses
 * the load on any error. For a new run it then draws delays and running days, sorts the index and
 * sets the cursors; a restored run stops after the checks. Later readers fetch lines by number
 * through ReadTimetableLine, which also replaces the shared line note. PadTimetableFile works
 * apart from this on the file on disk, bringing short lines to the full width.
 */
#include "traffic/timetable_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "traffic/start_of_traffic.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable_text.h"

namespace kelvor {

// ---------------------------------------------------------------------------------------
// The open file

bool TimetableFile::Open(const std::filesystem::path& file) {
    // Closing first means that each failure return below leaves the object closed with no lines,
    // so Read and ReadAll give nullopt.
    Close();
    // Read whole once: the lines are asked for by number many times a second (the delay
    // announcements on every second pulse), and a read from the disk each time was a
    // seek and a system call for 145 bytes.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so the position is the size in bytes; -1 reports a
    // failure.
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read that delivers fewer bytes than the size is a failure; a partly filled text is never
    // kept.
    if (static_cast<std::size_t>(in.gcount()) != bytes.size()) return false;
    contents_ = std::move(bytes);
    open_ = true;
    // A rest of at least 145 bytes is a last line without its full line end: 10 × 147 + 145 bytes
    // make 11 lines. A shorter rest is not counted here.
    lines_ = contents_.size() / kTimetableRecord +
             (contents_.size() % kTimetableRecord >= kTimetableLineWidth ? 1 : 0);
    return true;
}

void TimetableFile::Close() {
    open_ = false;
    contents_.clear();
    // clear() alone may keep the memory of the whole file; this asks for its release.
    contents_.shrink_to_fit();
    lines_ = 0;
}

std::optional<std::string> TimetableFile::Read(std::size_t n) const {
    if (!open_ || n >= lines_) return std::nullopt;
    // Every counted record has at least 145 bytes, so the result always has the full width.
    return contents_.substr(n * kTimetableRecord, kTimetableLineWidth);
}

std::optional<std::string> TimetableFile::ReadAll() {
    if (!open_) return std::nullopt;
    // Hands out a copy, which stays valid after Close.
    return contents_;
}

// ---------------------------------------------------------------------------------------
// The checks

std::string TimetableFileName(std::string_view area) {
    return "GVD_" + std::string(area) + ".DAT";
}

namespace {

// Positions 39-43 filled with blanks: the train has no continuation.
constexpr std::string_view kBlankNumber = "     ";

std::string Quoted(std::string_view text) {
    return " (" + std::string(text) + ")";
}

// Does all checks of one file in a single use: Run moves the result out of the object. The
// contents, the file name and the track model are only referred to and must outlive it. Shape has
// to come first, since it fills count_ and texts_; FirstPass then fills the line summaries that
// Continuations reads.
class Checker {
  public:
    Checker(std::string_view contents, std::string_view fileName, const TrackModel& track)
        : contents_(contents), file_(fileName), track_(track) {}

    TimetableCheck Run() {
        // Without the right shape the line numbers mean nothing, so the other passes are left out.
        if (!Shape()) return std::move(c_);
        FirstPass();
        Continuations();
        return std::move(c_);
    }

  private:
    void Error(std::size_t line, std::string reason) {
        // Lines are counted from 0 inside the program and from 1 in messages.
        c_.errors.push_back(DataError{std::string(file_), static_cast<std::uint32_t>(line + 1), 0,
                                      0, std::move(reason)});
    }
    void Note(std::size_t line, std::string reason) {
        c_.notes.push_back(DataError{std::string(file_), static_cast<std::uint32_t>(line + 1), 0, 0,
                                     std::move(reason)});
    }

    // Lines are found by their number alone, so every line must be 145 characters and CR LF
    // (the last one may miss its line end).
    bool Shape() {
        const std::size_t size = contents_.size();
        const std::size_t rest = size % kTimetableRecord;
        // Unlike in Open, any rest counts as a line, even one of 10 bytes, so that the loop below
        // reaches it and reports it.
        count_ = size / kTimetableRecord + (rest != 0 ? 1 : 0);
        for (std::size_t i = 0; i < count_; ++i) {
            const std::size_t at = i * kTimetableRecord;
            const std::string_view record = contents_.substr(at, kTimetableRecord);
            const bool last = i + 1 == count_;
            bool good =
                record.size() == kTimetableRecord || (last && record.size() == kTimetableLineWidth);
            // A record can have 147 bytes and still be wrong: a line of 100 characters brings its
            // own CR LF and the start of the next line into the record. Looking for CR or LF
            // within the first 145 characters finds this.
            good = good && record.substr(0, kTimetableLineWidth).find_first_of("\r\n") ==
                               std::string_view::npos;
            if (good && record.size() == kTimetableRecord)
                good = record.substr(kTimetableLineWidth) == "\r\n";
            if (!good) {
                Error(i, std::string("řádek nemá přesně 145 znaků zakončených CR LF"_w));
                // One line of the wrong length shifts all records after it, so only the first is
                // reported.
                return false;
            }
        }
        if (count_ > kMaxTimetableLines) {
            // Counted from 0, this is the first line too many; the message shows it as 65537.
            Error(kMaxTimetableLines, std::string("soubor má víc než 65536 řádků"_w));
            return false;
        }
        c_.results.lineCount = static_cast<std::int32_t>(count_);
        texts_.reserve(count_);
        std::string note;
        for (std::size_t i = 0; i < count_; ++i) {
            // The same two steps as in ReadTimetableLine, with one note carried through the file
            // in order, so that the checks work on prepared texts and not on raw lines.
            std::string text =
                TimetableTextOfLine(contents_.substr(i * kTimetableRecord, kTimetableLineWidth));
            ApplyLineNote(text, note);
            texts_.push_back(std::move(text));
        }
        return true;
    }

    // The fields of a train line that the program reads, each checked once here.
    void TrainFields(std::size_t i, std::string_view text) {
        // A blank number passes this check, since an empty text holds no wrong character.
        const std::string number = Trim(TextField(text, 1, 5));
        if (number.find_first_not_of("0123456789") != std::string::npos)
            Error(i, std::string("číslo vlaku"_w) + Quoted(number) + std::string(" není číslo"_w));
        const std::string_view time = TrainTimeOf(text);
        if (time != "9999" && !IsClockTime(time))
            Error(i, std::string("čas vlaku"_w) + Quoted(time) +
                         std::string(" není čas HHMM ani 9999"_w));
        const char day = TextChar(text, 19);
        // An unknown day code is only noted: the file can still be loaded, unlike after an error.
        if (std::string_view(" 123456789ABCDEFGHIMWP").find(day) == std::string_view::npos)
            Note(i, std::string("kód dnů"_w) + Quoted(std::string(1, day)) +
                        std::string(" nezná žádný den: vlak nejede nikdy"_w));
        const std::string itinerary = Trim(TextField(text, 44, kTimetableTextWidth));
        // Less than one whole group of five characters leaves nothing for the loop below to check.
        if (itinerary.size() < 5) {
            Error(i, std::string("vlak nemá itinerář (pozice 44-143)"_w));
            return;
        }
        const std::string_view groups(itinerary);
        // "A0005B1002" has two groups: A with 00 and 05, and B with 10 and 02. The errors number
        // the groups from 1.
        for (std::size_t g = 0; g + 5 <= groups.size(); g += 5) {
            const std::string group_number = std::to_string(g / 5 + 1);
            const char letter = groups[g];
            if (letter < 'A' || letter > 'Z')
                Error(i, std::string("skupina "_w) + group_number + std::string(" itineráře:"_w) +
                             Quoted(std::string(1, letter)) +
                             std::string(" není písmeno stanice A-Z"_w));
            for (const std::size_t at : {g + 1, g + 3}) {
                const std::string_view field = groups.substr(at, 2);
                const std::int64_t value = TextToNumber(field);
                // The upper limit is what one byte of the cell form can hold; CompressItinerary
                // would otherwise change the value to 255 without a word.
                if (!IsNumberText(field) || value < 0 || value > 255)
                    Error(i, std::string("skupina "_w) + group_number +
                                 std::string(" itineráře: doba"_w) + Quoted(field) +
                                 std::string(" mimo rozsah 0..255"_w));
            }
        }
        if (groups.size() % 5 != 0)
            Note(i, std::string("neúplná poslední skupina itineráře se nečte"_w));
    }

    void EntryDirection(std::size_t i, std::string_view text) {
        const char entry = TextChar(text, 16);
        if (entry == ' ') return;
        const Station* station = track_.FindStation(entry);
        if (station == nullptr) {
            // In a topology without stations every entry point would be unknown, so nothing is
            // noted then.
            if (track_.stations.Count() > 0)
                Note(i, std::string("vstupní bod "_w) + std::string(1, entry) +
                            std::string(" není stanice topologie"_w));
            return;
        }
        const std::string definition = station->Text(Station::Field::LongName);
        const char direction = definition.empty() ? ' ' : definition[0];
        // Only a long name beginning with "L" or "S" gives a direction to compare with position
        // 23. A difference is neither an error nor a note: it is collected, and LoadTimetable
        // shows a message for it.
        if ((direction == 'L' || direction == 'S') && direction != TextChar(text, 23)) {
            c_.entryDirections.push_back(
                {static_cast<std::uint32_t>(i), Trim(TextField(text, 1, 5))});
        }
    }

    void FirstPass() {
        TimetableLoadResults& r = c_.results;
        c_.lines.resize(count_);
        bool ended = false;
        bool tooMany = false;
        std::string lastTime;
        for (std::size_t i = 0; i < count_; ++i) {
            const std::string_view text = texts_[i];
            TimetableLineSummary& summary = c_.lines[i];
            const std::string_view time = TrainTimeOf(text);
            // A time shorter than four characters leaves zero bytes at the end of the summary.
            std::copy_n(time.begin(), std::min<std::size_t>(time.size(), 4), summary.time.begin());
            summary.trainLine = IsTrainLine(text);
            if (!summary.trainLine) {
                if (r.firstTrainLine >= 0 && !ended)
                    Note(i, std::string("řádek uvnitř pravidelné části není vlak"_w));
                continue;
            }
            TrainFields(i, text);
            EntryDirection(i, text);
            ++r.trainLineCount;
            if (r.firstTrainLine < 0) r.firstTrainLine = static_cast<std::int32_t>(i);
            const bool blankEntry = TextChar(text, 16) == ' ';
            const bool unscheduled = time == "9999";
            if (unscheduled && blankEntry && r.firstOnDemandLine == 0)
                r.firstOnDemandLine = static_cast<std::int32_t>(i);
            if (unscheduled && !blankEntry) ++r.onDemandEnteringCount;
            // The times are compared as texts; this gives the order of the clock because all four
            // digits are written.
            if (time < std::string_view("9999") && !blankEntry) {
                if (ended) {
                    // The scheduled trains must stand together, because scheduledEnd is one line
                    // number that divides the file in two.
                    Error(i, std::string("vlak s časem a vstupním bodem za koncem pravidelné "
                                         "části (skončila řádkem "_w) +
                                 std::to_string(r.scheduledEnd + 1) + ")");
                } else if (c_.scheduled.size() == kMaxScheduledLines) {
                    // Reported once, however many trains are beyond the limit; they are not added
                    // to the list.
                    if (!tooMany) Error(i, std::string("víc než 1001 pravidelných vlaků"_w));
                    tooMany = true;
                } else {
                    // A wrong order is only noted, since LoadTimetable sorts the index by time
                    // anyway.
                    if (!lastTime.empty() && IsClockTime(time) && std::string_view(lastTime) > time)
                        Note(i, std::string("čas "_w) + std::string(time) +
                                    std::string(" je dřív než čas předchozího vlaku "_w) +
                                    lastTime);
                    // A text that is no time of day does not become the time that the next train
                    // is compared with.
                    if (IsClockTime(time)) lastTime = std::string(time);
                    // Shape has limited the file to 65536 lines, so the largest number, 65535,
                    // fits into 16 bits.
                    c_.scheduled.push_back(static_cast<std::uint16_t>(i));
                }
            } else {
                if (!ended) {
                    ended = true;
                    r.scheduledEnd = static_cast<std::int32_t>(i);
                }
                if (!blankEntry) ++r.unscheduledEnteringCount;
            }
        }
        // A file of scheduled trains alone: the section ends with the file.
        if (!ended) r.scheduledEnd = static_cast<std::int32_t>(count_);
        r.scheduledCount = static_cast<std::int32_t>(c_.scheduled.size());
    }

    std::string ShortNameOf(char letter) const {
        const Station* s = track_.FindStation(letter);
        // For a letter without a station the message shows the letter itself.
        if (s == nullptr) return std::string(1, letter);
        return TrimRight(s->Text(Station::Field::ShortName));
    }

    // A train that continues under another number leaves its end station at the time at
    // which the continuation is due.
    void Continuations() {
        // The keys point into texts_, which must not change while the map is in use. Several lines
        // can carry the same number, so each key holds a list of lines in file order.
        std::unordered_map<std::string_view, std::vector<std::size_t>> continuing;
        for (std::size_t k = 0; k < count_; ++k) {
            if (c_.lines[k].trainLine && TextChar(texts_[k], 16) == ' ')
                continuing[TextField(texts_[k], 1, 5)].push_back(k);
        }
        for (std::size_t j = 0; j < count_; ++j) {
            const std::string_view text = texts_[j];
            const char end = TextChar(text, 17);
            const std::string_view next = TextField(text, 39, 43);
            if (!c_.lines[j].trainLine || end == ' ' || next == kBlankNumber) continue;
            if (TrainTimeOf(text) == "9999") continue;  // no time to compare with
            const auto found = continuing.find(next);
            if (found == continuing.end()) continue;
            // The cells begin behind the first 43 characters. A train due at "1000" with A 00 02
            // and B 10 05 and its end at B leaves B at 1000 + 2 + 10 + 5 minutes, "1017"; a
            // continuation due at "1030" is then a mismatch.
            const std::string departure = TimeAtStation(
                TrainTimeOf(text), CompressItinerary(text).substr(43), end, StationTime::Departure);
            for (const std::size_t k : found->second) {
                // Only continuations further down in the file than the train itself are compared.
                if (k <= j || TrainTimeOf(texts_[k]) == departure) continue;
                const std::string kNumber = Trim(TextField(texts_[k], 1, 5));
                c_.mismatches.push_back(
                    {static_cast<std::uint32_t>(k),
                     "Nesoulad odjezdovych casu vlaku " + Trim(TextField(text, 1, 5)) + "/" +
                         kNumber + " a " + kNumber + " ze stanice " + ShortNameOf(end) +
                         ". Radky v GVD: " + std::to_string(j + 1) + ", " + std::to_string(k + 1)});
            }
        }
    }

    std::string_view contents_;
    std::string_view file_;
    const TrackModel& track_;
    std::size_t count_ = 0;
    // The prepared text of each line, complete after Shape and not changed afterwards.
    std::vector<std::string> texts_;
    TimetableCheck c_;
};

}  // namespace

TimetableCheck CheckTimetable(std::string_view contents, std::string_view fileName,
                              const TrackModel& track) {
    return Checker(contents, fileName, track).Run();
}

// ---------------------------------------------------------------------------------------
// The load of a run

namespace {

// Forgets the timetable file and what was built from it; the locomotive list stays.
void ResetTimetableFile(Timetable& tt) {
    tt.file.Close();
    tt.lines.clear();
    tt.index.clear();
    tt.results = TimetableLoadResults{};
    tt.lineNote.clear();
    tt.loading = false;
    tt.loadError.clear();
}

// Both limits belong to the range.
bool InRange(std::int32_t n, std::int32_t from, std::int32_t to) {
    return n >= from && n <= to;
}

// Entry k of the index for the scheduled line `text`, with this run's draws.
TimetableIndexEntry IndexEntry(Sim& sim, std::uint16_t line, std::string_view text) {
    const int day = sim.settings[Setting::DayOfWeek];
    const int frequency = sim.settings[Setting::ExtraTrainFrequency];
    const char code = TextChar(text, 19);
    TimetableIndexEntry e;
    e.number = TrainNumberOf(text);
    e.line = line;
    // Code "P" does not depend on the day: such a train starts as not running, and the draw
    // further down decides.
    e.runs = code != 'P' && RunsOnDay(day, code, std::nullopt, 1) ? 1 : 0;
    const bool regional = InRange(e.number, 10000, 11999);
    // The draw stands first in the condition so that it is taken for every train; placed behind
    // the other tests it would be left out for some and shift all draws after it. The division
    // excludes numbers 39000 to 39999. Trains with code "P" get no delay, as their runs is still 0
    // here.
    if (sim.random.Draw(10) == 9 && !regional && e.number < 70000 && e.number / 1000 != 39 &&
        e.runs == 1) {
        e.delay = static_cast<std::uint8_t>(4 + sim.random.Draw(17));
    }
    // Drawn for every train too, though only code "P" uses it. With a frequency of 3, a draw below
    // 5 lets the train run; regional numbers draw from 28 instead of 14, so it happens less often.
    const std::uint32_t b = sim.random.Draw(regional ? 28 : 14);
    if (code == 'P' && b < static_cast<std::uint32_t>(frequency + 2)) e.runs = 1;
    // Still the scheduled time; LoadTimetable adds the delay once all entries are drawn.
    e.time = std::string(TrainTimeOf(text));
    return e;
}

}  // namespace

// Returns true also when the area has no timetable file, and false when the file cannot be read or
// has an error. After a failure the timetable is empty except for its file name, the reason and
// the locomotive list, which the load does not touch.
bool LoadTimetable(Sim& sim) {
    Timetable& tt = sim.timetable;
    ResetTimetableFile(tt);
    tt.fileName = TimetableFileName(sim.area);
    TimetableLoadResults& r = tt.results;
    const bool restoring = sim.run.RestoreRequested;
    const auto failed = [&](const DataError& error, std::size_t more) {
        // The reset also clears loadError, so the reason must be written after it.
        ResetTimetableFile(tt);
        tt.loadError = error.Message();
        if (more > 0)
            tt.loadError += std::string(" (a další chyby: "_w) + std::to_string(more) + ")";
        WriteDiary(sim, tt.loadError, false);
        return false;
    };

    const std::filesystem::path path = FindDataFile(sim.dir, tt.fileName);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // An area without a timetable runs without timetable traffic.
        tt.loading = !restoring;
        // Places the last extra train one whole interval before clock 0, so that the interval is
        // already over when the run starts.
        r.extraTrainClock = -sim.run.ExtraTrainInterval;
        return true;
    }
    const DataError unreadable{tt.fileName, 0, 0, 0, std::string("soubor nelze přečíst"_w)};
    if (!tt.file.Open(path)) return failed(unreadable, 0);
    const std::optional<std::string> contents = tt.file.ReadAll();
    if (!contents) return failed(unreadable, 0);
    TimetableCheck check = CheckTimetable(*contents, tt.fileName, sim.track);
    // The message names the first error, so the count of further ones is one less.
    if (!check.errors.empty()) return failed(check.errors.front(), check.errors.size() - 1);
    r = check.results;
    tt.lines = std::move(check.lines);
    // A restored situation brings the index, the counts and the cursors of its own.
    if (restoring) return true;
    tt.loading = true;

    for (const TimetableCheck::EntryDirection& e : check.entryDirections) {
        // A wrong entry direction is shown for each train concerned, but the load goes on.
        sim.platform.MessageBox(
            "Kelvor", std::string("Chyba definice vstup. směru"_w) + "\n\ru vlaku " + e.number);
    }
    for (const TimetableCheck::Mismatch& m : check.mismatches)
        WriteDiary(sim, m.diaryLine, false);

    const std::filesystem::path situations = FindDataFile(sim.dir, "situ" + sim.area + ".txt");
    // Due trains are placed on the tracks only when the area has no such file.
    if (!std::filesystem::exists(situations, ec)) PlaceDueTrains(sim);

    tt.index.reserve(check.scheduled.size());
    std::string note;
    // The entries are drawn in file order before the sort, so that the sequence of draws follows
    // the file and not the resulting times.
    for (const std::uint16_t line : check.scheduled) {
        std::string text = TimetableTextOfLine(
            std::string_view(*contents).substr(line * kTimetableRecord, kTimetableLineWidth));
        ApplyLineNote(text, note);
        tt.index.push_back(IndexEntry(sim, line, text));
    }
    for (TimetableIndexEntry& e : tt.index)
        e.time = AddMinutes(e.time, e.delay);
    // Trains with the same time keep their order in the file.
    std::stable_sort(
        tt.index.begin(), tt.index.end(),
        [](const TimetableIndexEntry& a, const TimetableIndexEntry& b) { return a.time < b.time; });

    // The release goes on from the first train of the rest of the day, one minute late at
    // most; when the day holds none, from the first train after midnight.
    const int now = ClockMinutes(sim.run.TimeHHMM);
    r.nextTrainCursor = 0;
    for (std::size_t l = 0; l < tt.index.size(); ++l) {
        // At 0800, minute 480, the first train of 0759 or later is taken. At 0000 the limit is -1,
        // so the first entry fits. When no train fits, the cursor stays at 0, the earliest time
        // after midnight.
        if (ClockMinutes(tt.index[l].time) >= now - 1) {
            r.nextTrainCursor = static_cast<std::int32_t>(l);
            break;
        }
    }
    r.announcementCursor = 0;
    r.extraTrainClock = -sim.run.ExtraTrainInterval;
    // The search for on-demand trips begins behind the scheduled section.
    r.unscheduledCursor = r.scheduledEnd;
    return true;
}

void FreeTimetable(Sim& sim) {
    ResetTimetableFile(sim.timetable);
    // ResetTimetableFile leaves the locomotive list alone, so it is emptied here together with its
    // cursor.
    sim.timetable.locomotives.clear();
    sim.timetable.locomotiveCursor = 0;
}

// ---------------------------------------------------------------------------------------
// Reads of the open file

std::string ReadTimetableLine(Timetable& timetable, std::size_t n) {
    const std::optional<std::string> line = timetable.file.Read(n);
    if (!line) {
        // A failed read also removes the note of the line read before, which would otherwise seem
        // to belong to this one.
        timetable.lineNote.clear();
        return {};
    }
    std::string text = TimetableTextOfLine(*line);
    ApplyLineNote(text, timetable.lineNote);
    return text;
}

int TimetableLineAt(const Timetable& timetable, std::string_view timeText) {
    // Takes the hours and minutes and leaves out the character between them: "08:15" becomes
    // "0815", which can be compared as text with the times of the lines.
    const std::string wanted =
        std::string(TextField(timeText, 1, 2)) + std::string(TextField(timeText, 4, 5));
    for (std::size_t i = 0; i < timetable.lines.size(); ++i) {
        const TimetableLineSummary& line = timetable.lines[i];
        if (!line.trainLine) continue;
        const std::string_view time(line.time.data(), line.time.size());
        // A train line with "9999" marks the end of the timed trains, so no later time is expected
        // after it. The result 0 is the same as when the lines run out.
        if (time[0] == '9') return 0;
        if (time >= std::string_view(wanted)) return static_cast<int>(i);
    }
    return 0;
}

std::string FindContinuationLine(Sim& sim, std::string_view number) {
    Timetable& tt = sim.timetable;
    // Numbers are compared in their five-character form, aligned to the right: "123" is looked for
    // as "  123".
    const std::string wanted = PadLeft(number, ' ', 5);
    const int day = sim.settings[Setting::DayOfWeek];
    const auto count = static_cast<std::size_t>(tt.results.lineCount);
    // The continuations are looked for from the scheduled end on, however far the search
    // for locomotive trips has moved its cursor: a continuation before that cursor is as
    // much the train's as one after it.
    for (auto i = static_cast<std::size_t>(std::max(tt.results.scheduledEnd, 0)); i < count; ++i) {
        // Each read replaces the shared note, so after a hit it is that of the line returned.
        std::string text = ReadTimetableLine(tt, i);
        // The same number can stand on several lines for different days; the first one without an
        // entry point that runs today is taken.
        if (TextField(text, 1, 5) == wanted && TextChar(text, 16) == ' ' &&
            RunsOnDay(day, TextChar(text, 19), std::nullopt, 1)) {
            return text;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// The service mode

bool PadTimetableFile(const std::filesystem::path& dir, std::string_view area) {
    const std::filesystem::path file = FindDataFile(dir, TimetableFileName(area));
    const auto contents = ReadWholeFile(file);
    if (!contents) return false;
    const std::vector<std::string_view> lines = SplitLines(*contents);
    const bool shortLine = std::any_of(lines.begin(), lines.end(), [](std::string_view l) {
        return l.size() < kTimetableLineWidth;
    });
    // With no short line there is nothing to do, and the file is not written at all.
    if (!shortLine) return true;
    std::string padded;
    for (const std::string_view l : lines) {
        // Longer lines are copied as they are; only missing characters are filled with blanks, and
        // every line gets CR LF, the last one too.
        padded += l;
        if (l.size() < kTimetableLineWidth) padded.append(kTimetableLineWidth - l.size(), ' ');
        padded += "\r\n";
    }
    // Written beside the file and renamed over it, so that a failure leaves the old file.
    const std::filesystem::path temporary = dir / ("GVD_" + std::string(area) + ".tmp");
    {
        // The block ends before the rename so that the stream is closed by then; Windows may
        // refuse to rename a file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << padded;
        if (!out) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace kelvor
