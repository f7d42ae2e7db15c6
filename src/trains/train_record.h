// The TrainRecord: one slot of the train table, described once like every record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/record_layout.h"

namespace kelvor {

// One slot of the train table: the train text (the timetable line with its itinerary in
// cells, empty for a free slot) and the state the movement adds while the train runs.
struct TrainRecordLayout {
    static constexpr std::string_view kName = "TrainRecord";
    static constexpr std::size_t kSize = 166;
    enum class Field {
        Text,
        LineSpeed,
        Reserved115,
        PositionCode,
        Flags,
        LocomotiveRef,
        TractionUnits,
        Reserved133,
        StopState,
        NumberPrefix,
        Reserved139,
        Points,
        Delay,
        EntryDelay,
        ExcusedDelay,
        SpeedPercent,
        SequenceChar,
        LastStation,
    };
    static constexpr std::array kFields = {
        Str("text", 0, 110),       I32("lineSpeed", 111),      I32("reserved115", 115),
        I32("positionCode", 119),  I32("flags", 123),          I32("locomotiveRef", 127),
        U16("tractionUnits", 131), Raw("reserved133", 133, 2), U16("stopState", 135),
        U16("numberPrefix", 137),  I32("reserved139", 139, 2), I32("points", 147),
        I32("delay", 151),         I32("entryDelay", 155),     I32("excusedDelay", 159),
        U8("speedPercent", 163),   Chr("sequenceChar", 164),   Chr("lastStation", 165),
    };
};

// TrainRecord flags. kTrainSlotMark stands in every slot from the moment it is cleared;
// nothing reads or clears it.
inline constexpr std::uint32_t kTrainSlotMark = 0x01;
inline constexpr std::uint32_t kTrainTakesWaitingLoco = 0x08;
inline constexpr std::uint32_t kTrainStopOver = 0x10;
// The train is parked on a station track: it stands there as an item "#=" and its index and
// the track records no train for it.
inline constexpr std::uint32_t kTrainParked = 0x20;
inline constexpr std::uint32_t kTrainDepartureNoticed = 0x40;
// TrainRecord stop state.
inline constexpr std::uint16_t kStopHandled = 0x02;
// A delay that is not known yet.
inline constexpr int kUnknownDelay = 1000;
using TrainRecord = Record<TrainRecordLayout>;

// A slot as it is when no train holds it.
inline void ClearTrainRecord(TrainRecord& r) {
    using F = TrainRecordLayout::Field;
    r.bytes.fill(0);
    r.Set(F::Flags, kTrainSlotMark);
    r.Set(F::LocomotiveRef, -1);
    r.Set(F::TractionUnits, 1);
    r.Area(F::Reserved133)[0] = 0xFF;
    r.Area(F::Reserved133)[1] = 0xFF;
    r.Set(F::Delay, kUnknownDelay);
    r.Set(F::EntryDelay, kUnknownDelay);
    r.Set(F::SpeedPercent, 100);
    r.SetChar(F::SequenceChar, ' ');
    r.SetChar(F::LastStation, ' ');
}

}  // namespace kelvor
