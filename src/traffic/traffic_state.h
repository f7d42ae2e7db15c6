// The run variables of the traffic.
#pragma once

#include <cstdint>
#include <string>

#include "base/state_table.h"

namespace kelvor {

struct TrafficState {
    // The sequence characters that AllocateTrain hands out in turn: capitals for trains
    // with an even last digit, small letters for the others. They run on from run to run.
    char nextCapital = 'A';
    char nextSmall = 'a';
    // The trains placed by the start of traffic in this run; every run counts afresh, so
    // that a new start gets its standing trains too.
    std::uint8_t placedAtStart = 0;

    // The release of trains into the area. The clock's day counts the midnights of the run,
    // so that a time of day and the day it belongs to give one minute on a running scale:
    // a cursor that has gone round its list waits for the next day's trains instead of
    // taking them for trains of today that are hours late.
    bool releaseStarted = false;
    std::int32_t clockDay = 0;
    std::int16_t lastClockMinute = -1;  // the minute of the day at the last release step
    std::int32_t cursorDay = 0;         // the day of the train at the next-train cursor
    std::int32_t announcementDay = 0;   // the day of the line at the announcement cursor
    // The timetable text of the train at the next-train cursor; empty: none prepared.
    std::string preparedLine;
    // The timetable line of the extra train drawn and waiting to enter; -1: none.
    std::int32_t extraLine = -1;
    // The clock before which no extra train is drawn again after a draw that found none;
    // the lines are not read over at every tick while every one of them ran lately.
    std::int32_t nextExtraDraw = 0;
    // The numbers (five characters each) of the extra trains that ran lately; a number in
    // it is not drawn again. "9999." stands for none.
    std::string recentExtraTrains = "9999.";
    std::uint16_t releasedTrains = 0;       // timetable trains that entered in this run
    std::uint16_t releasedExtraTrains = 0;  // extra trains that entered in this run
    // Trains handed over by the release, to a neighbour station or straight onto a line.
    std::uint16_t handedOverTrains = 0;
    std::uint16_t handedOverExtraTrains = 0;
    // The minute (HHMM) whose locomotive entries have been handled, and how many of them:
    // a list whose every entry has one time is gone through once in that minute.
    std::string locomotiveMinute;
    std::uint16_t locomotivesThisMinute = 0;
    // Set while the start of traffic puts the trains of the timetable on their tracks: the
    // stops they begin there change no delay and book no score.
    bool placingSituation = false;

    // Locomotive trips on demand: the StationTrack whose locomotive waits for the click on
    // its destination station (0 = none) and whether that click is awaited; the line from
    // which the trips that start inside the area are searched (0 = from the first such
    // line; it runs on from run to run). The cursor of the trips that enter from outside is
    // one of the timetable's load results.
    std::uint16_t pendingLocomotiveTrip = 0;
    bool locomotiveDestinationAwaited = false;
    std::int32_t onDemandCursor = 0;
};

// The run variables above (traffic/traffic_state.cpp); a member's initializer is its start
// value.
extern const StateTable<TrafficState> kTrafficStateTable;

}  // namespace kelvor
