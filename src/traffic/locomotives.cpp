/*
 * Turns the locomotive list file of an area into entries of the shared timetable and sets the
 * cursor from which they are announced. LoadLocomotiveList passes the file's text to
 * ReadLocomotiveList, which does not touch the simulation, and takes over the entries only when no
 * error came back. CatchUpLocomotives has to run after loading, because loading puts the cursor
 * back to 0. AnnounceLocomotives moves the same cursor on during the run.
 */
#include "traffic/locomotives.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "base/diary.h"
#include "base/sim.h"
#include "base/text.h"
#include "layout/topology_reader.h"
#include "traffic/time_arithmetic.h"

namespace kelvor {

std::string LocomotiveListFileName(std::string_view area) {
    return "HDKV" + std::string(area) + ".TXT";
}

// Checking goes on after an error, so that one reading reports the errors of many lines. Line
// numbers in the errors count from 1 and include the lines that are skipped.
LocomotiveListCheck ReadLocomotiveList(std::string_view contents, std::string_view fileName) {
    LocomotiveListCheck c;
    const std::vector<std::string_view> lines = SplitLines(contents);
    bool tooMany = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() <= 3 || line[0] != '/') continue;
        const auto error = [&](std::string reason) {
            c.errors.push_back(DataError{std::string(fileName), static_cast<std::uint32_t>(i + 1),
                                         0, 0, std::move(reason)});
        };
        // The lines past the limit give one error between them and are not checked further.
        if (c.entries.size() == kMaxLocomotiveEntries) {
            if (!tooMany) error(std::string("víc než 200 lokomotiv"_w));
            tooMany = true;
            continue;
        }
        // Each NextField call takes the next field off rest, so the order of the calls is the
        // order of the fields: time, train, day code, track, neighbour, further number.
        std::string_view rest = line.substr(1);
        LocomotiveListEntry e;
        e.time = Trim(NextField(rest));
        const std::string train = Trim(NextField(rest));
        const std::string day = Trim(NextField(rest));
        if (!IsClockTime(e.time))
            error(std::string("čas ("_w) + e.time + std::string(") není čas HHMM"_w));
        if (train.empty() || train.size() > 5)
            error(std::string("číslo vlaku nebo cílová stanice ("_w) + train +
                  std::string(") nemá 1 až 5 znaků"_w));
        // The padding puts a station letter last, "B" becoming "    B", and the arrivals look at
        // the last character.
        e.train = PadLeft(train, ' ', 5);
        if (day.size() > 1)
            error(std::string("kód dnů ("_w) + day + std::string(") není jeden znak"_w));
        e.dayCode = day.empty() ? ' ' : day[0];
        const std::array<std::string_view, 3> names = {"kolej"_w, "sousední stanice"_w,
                                                       "další číslo"_w};
        // Runs parallel to names: the same index gives the field and its word in the error. The
        // pointers lead into e, so e may be moved into the list only after the loop.
        std::array<std::uint16_t*, 3> into = {&e.track, &e.neighbour, &e.further};
        for (std::size_t f = 0; f < into.size(); ++f) {
            const std::string_view field = NextField(rest);
            const std::int64_t value = TextToNumber(field);
            if (!IsNumberText(field) || value < 0 || value > 65535) {
                error(std::string(names[f]) + " (" + std::string(field) +
                      std::string(") není číslo 0..65535"_w));
            }
            *into[f] = static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, 65535));
        }
        c.entries.push_back(std::move(e));
    }
    // One bad line refuses the whole list; a caller never gets part of it.
    if (!c.errors.empty()) c.entries.clear();
    return c;
}

bool LoadLocomotiveList(Sim& sim) {
    Timetable& tt = sim.timetable;
    tt.locomotives.clear();
    tt.locomotiveCursor = 0;
    const std::string name = LocomotiveListFileName(sim.area);
    const std::filesystem::path path = FindDataFile(sim.dir, name);
    std::error_code ec;
    // With the error code, exists does not throw; a path that cannot be examined counts as a
    // missing file.
    if (!std::filesystem::exists(path, ec)) return true;
    const std::optional<std::string> contents = ReadWholeFile(path);
    LocomotiveListCheck check;
    if (!contents) {
        check.errors.push_back(DataError{name, 0, 0, 0, std::string("soubor nelze přečíst"_w)});
    } else {
        check = ReadLocomotiveList(*contents, name);
    }
    if (!check.errors.empty()) {
        // The diary and loadError carry the first error in full and only the number of the others:
        // three errors give the first message and a 2.
        tt.loadError = check.errors.front().Message();
        if (check.errors.size() > 1)
            tt.loadError +=
                std::string(" (a další chyby: "_w) + std::to_string(check.errors.size() - 1) + ")";
        WriteDiary(sim, tt.loadError, false);
        return false;
    }
    tt.locomotives = std::move(check.entries);
    return true;
}

void CatchUpLocomotives(Sim& sim) {
    Timetable& tt = sim.timetable;
    const std::size_t count = tt.locomotives.size();
    tt.locomotiveCursor = 0;
    if (count == 0) return;
    // Once round the list at most: when every entry is at or before the clock, the next one
    // to come is the first of the next day.
    std::size_t cursor = 0;
    // Times compare as HHMM text. With 0500, 0800 and 1200 at clock 0800 the cursor stops at 1200:
    // an entry of the current minute counts as past.
    for (std::size_t step = 0; step < count && tt.locomotives[cursor].time <= sim.run.TimeHHMM;
         ++step) {
        cursor = (cursor + 1) % count;
    }
    tt.locomotiveCursor = static_cast<std::int32_t>(cursor);
}

}  // namespace kelvor
