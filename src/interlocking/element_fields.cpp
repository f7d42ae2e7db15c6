/*
 * Answers questions about a layout element from its numeric object code. KindOf picks the record
 * table and IndexOf the record within it; a code whose record Find does not return gives a neutral
 * answer (-1, 0 or false) instead of an error. The readers change nothing and keep no state
 * between calls.
 */
#include "interlocking/element_fields.h"

#include "interlocking/route_search.h"

namespace kelvor {

int ColourOfElement(const TrackModel& model, int code) {
    const int i = IndexOf(code);
    switch (KindOf(code)) {
        case CodeKind::kTrackSection:
            if (const auto* t = model.trackSections.Find(i))
                return static_cast<int>(t->Get(TrackSection::Field::Colour));
            break;
        case CodeKind::kLineBlock:
            if (const auto* b = model.lineBlocks.Find(i))
                return static_cast<int>(b->Get(LineBlock::Field::Colour));
            break;
        case CodeKind::kSignal:
            if (const auto* s = model.signals.Find(i))
                return static_cast<int>(s->Get(Signal::Field::Aspect));
            break;
        case CodeKind::kShuntSignal:
            if (const auto* s = model.shuntSignals.Find(i))
                return static_cast<int>(s->Get(ShuntSignal::Field::Aspect));
            break;
        default:
            break;
    }
    return -1;
}

char SignalStation(const TrackModel& model, int signalCode) {
    std::string name;
    int x = 0;
    if (KindOf(signalCode) == CodeKind::kSignal) {
        const auto* s = model.signals.Find(IndexOf(signalCode));
        if (s == nullptr) return 0;
        name = s->Text(Signal::Field::Name);
        x = static_cast<int>(s->Get(Signal::Field::X));
    } else if (KindOf(signalCode) == CodeKind::kShuntSignal) {
        const auto* s = model.shuntSignals.Find(IndexOf(signalCode));
        if (s == nullptr) return 0;
        name = s->Text(ShuntSignal::Field::Name);
        x = static_cast<int>(s->Get(ShuntSignal::Field::X));
    }
    // A code of neither signal kind also ends here, because name was never filled.
    if (name.empty()) return 0;
    const char letter = name[0];
    const Station* st = model.FindStation(letter);
    // A letter without a Station record is still returned, so a non-zero result does not prove
    // that the station exists.
    if (st == nullptr) return letter;
    const char partner = st->Char(Station::Field::Partner);
    // The partner counts only if its own record exists and the signal lies strictly beyond the
    // limit. With XLimit 250 and partner 'B', a signal "A5" at x 251 gives 'B', at x 250 still
    // 'A'.
    if (partner != ' ' && partner != 0 && model.FindStation(partner) != nullptr &&
        x > st->Get(Station::Field::XLimit)) {
        return partner;
    }
    return letter;
}

// False means either a clear bit or no such signal; callers cannot tell the two apart.
bool SignalDirectionBit(const TrackModel& model, int signalCode) {
    if (KindOf(signalCode) == CodeKind::kSignal) {
        const auto* s = model.signals.Find(IndexOf(signalCode));
        return s != nullptr && (s->Get(Signal::Field::Flags) & kSignalDirection) != 0;
    }
    if (KindOf(signalCode) == CodeKind::kShuntSignal) {
        const auto* s = model.shuntSignals.Find(IndexOf(signalCode));
        return s != nullptr && (s->Get(ShuntSignal::Field::Flags) & kSignalDirection) != 0;
    }
    return false;
}

}  // namespace kelvor
