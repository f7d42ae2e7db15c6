// The information lines over the delivered area: trains, station tracks, sidings, block
// sections, neighbour offers, the timetable box and the departures-board record.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sim.h"
#include "base/text.h"
#include "commands/info_lines.h"
#include "display/display_state.h"
#include "display/messages.h"
#include "display/steps.h"
#include "interlocking/interlocking_state.h"
#include "layout/track_model.h"
#include "sim/headless_platform.h"
#include "sim/run_sim.h"
#include "sim/runner.h"
#include "test_support.h"
#include "traffic/locomotives.h"
#include "traffic/time_arithmetic.h"
#include "traffic/timetable.h"
#include "trains/train_state.h"
#include "trains/train_table.h"

namespace kelvor {
namespace {

using TR = TrainRecord::Field;
using ST = StationTrack::Field;

// The fields of a train text at their positions; the itinerary in groups "Xaabb".
struct Train {
    std::string_view number = " 1234";
    std::string_view time = "0800";
    std::string_view kind = "Os ";
    char halts = ' ';
    char entry = 'F';
    char end = 'B';
    char check = 'B';
    std::string_view top = "22";
    char event = ' ';
    char direction = 'L';
    char reversed = ' ';
    std::string_view length = "12";
    char side = ' ';
    char state = ' ';
    char state2 = ' ';
    std::string_view source = "     ";
    char crew = ' ';
    std::string_view continuation = "     ";
    std::string_view itinerary = "A0501B1002";
    char directionCheck = ' ';
    char day = ' ';

    std::string Text() const {
        std::string t(143, ' ');
        const auto put = [&t](int p, std::string_view v) {
            t.replace(static_cast<std::size_t>(p - 1), v.size(), v);
        };
        put(1, number);
        put(7, time);
        t[10] = directionCheck;
        put(12, kind);
        t[14] = halts;
        t[15] = entry;
        t[16] = end;
        t[17] = check;
        t[18] = day;
        put(20, top);
        t[21] = event;
        t[22] = direction;
        t[23] = reversed;
        put(25, length);
        t[26] = side;
        t[27] = state;
        t[28] = state2;
        put(31, source);
        t[37] = crew;
        put(39, continuation);
        put(44, itinerary);
        return t;
    }
};

// The delivered area's topology, timetable file and locomotive list, at 08:00.
struct InfoArea {
    HeadlessPlatform platform;
    Sim sim{platform, std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", "04"};

    InfoArea() {
        EXPECT_TRUE(LoadTopology(sim));
        EXPECT_TRUE(sim.timetable.file.Open(sim.File("GVD_04.DAT")));
        EXPECT_TRUE(LoadLocomotiveList(sim));
        sim.run.SimClock = 10000;
        sim.run.TimeHHMM = "0800";
    }

    // Slot `slot` holds the train, its itinerary in cells as a created train has it.
    TrainRecord& Put(int slot, const Train& t, int delay = kUnknownDelay) {
        TrainRecord& r = sim.trains.table[slot];
        ClearTrainRecord(r);
        r.SetText(TR::Text, CompressItinerary(t.Text()).substr(0, 110));
        r.Set(TR::Delay, delay);
        return r;
    }
    StationTrack& Track(int i) { return sim.track.stationTracks[i]; }
    TrackSection& SectionOf(int track) {
        return sim.track.trackSections[Track(track).Link(2) % 1000];
    }
};

std::string W(std::string_view utf8) {
    return Cp1250FromUtf8(utf8);
}

// One line of the table: the train, what the record adds, and the line expected.
struct TrainCase {
    std::string name;
    Train train;
    int delay = kUnknownDelay;
    int tractionUnits = 1;
    int prefix = 0;
    std::string expected;  // UTF-8, the pictograms as "←" and "→"
};

// The line in Windows-1250, with the pictograms of its leading direction glyph.
std::string Glyphs(std::string_view utf8) {
    for (const auto& [sign, code] : {std::pair{std::string_view("← "), glyph::kRunningL},
                                     std::pair{std::string_view("→ "), glyph::kRunningS}}) {
        if (utf8.substr(0, sign.size()) == sign)
            return std::string(1, code) + " " + W(utf8.substr(sign.size()));
    }
    return W(utf8);
}

TEST(TrainInfoLine, TheTableOfTrainsCharacterForCharacter) {
    const auto with = [](auto change) {
        Train t;
        change(t);
        return t;
    };
    const std::vector<TrainCase> cases = {
        {"a plain passenger train", Train{}, kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH"},
        {"direction S, late", with([](Train& t) { t.direction = 'S'; }), 4, 1, 0,
         "→ Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH,DIF.:+4"},
        {"early", Train{}, -3, 1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH,DIF.:-3"},
        {"on time", Train{}, 0, 1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH,DIF.:0"},
        {"calls at every halt", with([](Train& t) { t.halts = 'z'; }), kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:VŠUDE"},
        {"no scheduled time", with([](Train& t) { t.time = "9999"; }), kUnknownDelay, 1, 0,
         "← Mim.Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH"},
        {"six-digit number", Train{}, kUnknownDelay, 1, 1,
         "← Os 101234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH"},
        {"no locomotive", with([](Train& t) { t.state2 = 'O'; }), kUnknownDelay, 1, 0,
         "Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH"},
        {"reversed", with([](Train& t) { t.reversed = '1'; }), kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, SUNE, ZAST.:KLH"},
        {"direction check cancelled", with([](Train& t) { t.directionCheck = '!'; }), kUnknownDelay,
         1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH, ODKLON "},
        {"exceptional consignment", with([](Train& t) { t.event = '!'; }), kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE,VEZE MIM.ZÁSILKU, ZAST.:KLH"},
        {"runs with its banking engine", with([](Train& t) { t.event = '1'; }), kUnknownDelay, 2, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE,S POSTRKEM, ZAST.:KLH"},
        {"double heading", Train{}, kUnknownDelay, 2, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE,S PŘÍPŘEŽÍ, ZAST.:KLH"},
        {"needs a banking engine from Dubnice", with([](Train& t) { t.event = 'D'; }),
         kUnknownDelay, 1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, Z DUB POSTRK, ZAST.:KLH"},
        {"inspection at Hradečná", with([](Train& t) { t.event = 'e'; }), kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, V HRA NTP, ZAST.:KLH"},
        {"an event code beyond the letters names no station", with([](Train& t) { t.event = '^'; }),
         kUnknownDelay, 1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH"},
        {"crew change at its end", with([](Train& t) { t.crew = 'o'; }), kUnknownDelay, 1, 0,
         "← Os 1234:120 m,80 km/h,LIP-BRE-BRE, V BRE OSA, ZAST.:KLH"},
        {"freight: no stops listed", with([](Train& t) {
             t.number = "55100";
             t.kind = "Pn ";
             t.top = "25";
             t.length = "50";
         }),
         2, 1, 0, "← Pn 55100:500 m,90 km/h,LIP-BRE/ BRE,DIF.:+2"},
        {"continues under another number, checked further on", with([](Train& t) {
             t.continuation = " 3703";
             t.check = 'D';
         }),
         kUnknownDelay, 1, 0, "← Os 1234:120 m,80 km/h,LIP-BRE/3703 DUB (8.18), ZAST.:KLH"},
        {"shown as Sv", with([](Train& t) { t.side = '>'; }), kUnknownDelay, 1, 0,
         "← Sv 1234:120 m,80 km/h,LIP-BRE/Os  BRE, ZAST.:KLH"},
        {"by the junction of the branch", with([](Train& t) {
             t.entry = 'H';
             t.end = 'G';
             t.check = 'G';
             t.itinerary = "E0401D0901B1002A1001G0500";
         }),
         kUnknownDelay, 1, 0, "← Os 1234:120 m,80 km/h,OST-KLH-ZAV/ ZAV, ZAST.:HRA,DUB,BRE,KLH"},
    };
    for (const TrainCase& c : cases) {
        InfoArea area;
        TrainRecord& r = area.Put(1, c.train, c.delay);
        r.Set(TR::TractionUnits, c.tractionUnits);
        r.Set(TR::NumberPrefix, c.prefix);
        EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 1, 0)), c.expected) << c.name;
        EXPECT_EQ(TrainInfoText(area.sim, 1, 0), Glyphs(c.expected)) << c.name;
    }
}

TEST(TrainInfoLine, AStoppedTrainAndItsDepartureFromThePlatform) {
    InfoArea area;
    area.Put(1, Train{});
    // Held at the signal ahead of its block.
    LineBlock& b = area.sim.track.lineBlocks[2];
    b.Set(LineBlock::Field::BlockTrain, 1);
    b.Set(LineBlock::Field::Flags, b.Get(LineBlock::Field::Flags) | kBlockStopPenalty);
    EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 1, 0)),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH, ZASTAVEN ");

    // Standing at platform A1 with its stop handled: its departure follows its label.
    InfoArea standing;
    Train t;
    t.state = 'F';
    t.state2 = 'Z';
    standing.Put(1, t);
    standing.Track(1).Set(ST::Train, 1);
    standing.Track(1).SetText(ST::DepartureText, "0812");
    EXPECT_EQ(Utf8ShownText(TrainInfoText(standing.sim, 1, 1)),
              "← Os 1234 (8.12):120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH");
    // Not at a platform (the repair track): no departure.
    standing.Track(3).Set(ST::Train, 1);
    standing.Track(3).SetText(ST::DepartureText, "0812");
    EXPECT_EQ(Utf8ShownText(TrainInfoText(standing.sim, 1, 3)),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH");
}

TEST(TrainInfoLine, TheLocomotivePart) {
    // The locomotive of 3902 comes with 3901, which ends at Kamenná Lhota at 5.05.
    InfoArea area;
    Train t;
    t.source = " 3902";
    area.Put(1, t);
    EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 1, 0)),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE,*3902 (KLH-KLH,5.05), ZAST.:KLH");

    // A locomotive list entry brings the engine of 55101 to Dubnice (track L_) on working
    // days. (The delivered list has only free engines and light engines for stations.)
    area.sim.timetable.locomotives.push_back(LocomotiveListEntry{"0440", "55101", '8', 5011, 0, 0});
    Train pn;
    pn.number = "55101";
    pn.kind = "Pn ";
    pn.day = '8';
    area.Put(2, pn).Set(TR::LocomotiveRef, 0);
    EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 2, 0)),
              "← Pn 55101:120 m,80 km/h,LIP-BRE/ BRE /Z DUB");

    // Another train hands its engine on; a locomotive standing on an occupied track wins.
    area.Put(3, Train{}).Set(TR::LocomotiveRef, 3604);
    EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 3, 0)),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE /* OD 3604, ZAST.:KLH");
    area.Track(5).SetText(ST::Marks, "*= 1234");
    area.SectionOf(5).Set(TrackSection::Field::Colour, 12);
    EXPECT_EQ(Utf8ShownText(TrainInfoText(area.sim, 3, 0)),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE /* Z 5K KLH, ZAST.:KLH");
}

TEST(TrainInfoLine, ShowsTheLineAndTheBox) {
    InfoArea area;
    area.Put(1, Train{}, 4);
    TrainInfoLine(area.sim, 1, 0, 0, true);
    EXPECT_EQ(Utf8ShownText(area.sim.display.messages.status[0]),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH,DIF.:+4");
    EXPECT_EQ(area.sim.display.messages.infoBox[0], "Os 1234");
    EXPECT_EQ(area.sim.display.statusClearTime, 10600);
}

TEST(StopList, TheStationsWithADwellBeforeTheEnd) {
    InfoArea area;
    Train t;
    t.itinerary = "A0501B1000D1002E0900H0400";
    EXPECT_EQ(StopList(area.sim, CompressItinerary(t.Text())), "KLH,DUB");
    // A long stop is one stop; a blank cell ends the list.
    t.itinerary = "A0501A0130D1002";
    EXPECT_EQ(StopList(area.sim, CompressItinerary(t.Text())), "KLH");
    t.itinerary = "B1000H0400";
    EXPECT_EQ(StopList(area.sim, CompressItinerary(t.Text())), "0");
}

TEST(InfoTexts, TimesSpeedsAndLocomotives) {
    InfoArea area;
    EXPECT_EQ(DottedTime("0930"), "9.30");
    EXPECT_EQ(DottedTime("1205"), "12.05");
    EXPECT_EQ(DottedTime("****"), "");
    // One rounding for every line: 22 m/s is 79.2 km/h, shown as 80.
    EXPECT_EQ(SpeedInTensOfKmh(22), 80);
    EXPECT_EQ(SpeedInTensOfKmh(28), 100);
    EXPECT_EQ(SpeedInTensOfKmh(8), 30);
    EXPECT_EQ(StationName(area.sim, 'H'), "OST");
    EXPECT_EQ(StationName(area.sim, 'X'), "X");
    EXPECT_EQ(StationName(area.sim, '^'), "");
    EXPECT_EQ(LocomotiveDesignation(area.sim, "*=?????"), "*?????");
    EXPECT_EQ(LocomotiveDesignation(area.sim, "*=OPER."), "*OPER.");
    EXPECT_EQ(LocomotiveDesignation(area.sim, "*=55101"), "*55101");
    EXPECT_EQ(LocomotiveDesignation(area.sim, "*=    D"), "*D DUB");
    EXPECT_EQ(LocomotiveRoute(area.sim, " 3902"), "KLH-KLH");
    // Reading the whole timetable for it leaves the note of the line read last.
    area.sim.timetable.lineNote = "note";
    EXPECT_EQ(LocomotiveRoute(area.sim, "99999"), "");
    EXPECT_EQ(area.sim.timetable.lineNote, "note");
    const LocomotiveLeaving leaving = LocomotiveDeparture(area.sim, " 3902");
    EXPECT_EQ(leaving.time, "5.05");
    EXPECT_EQ(leaving.flag, 'A');
    EXPECT_EQ(LocomotiveDeparture(area.sim, "OPER.").time, "");
    // The via stations come from the area: Kamenná Lhota is flagged "v", nothing "x".
    EXPECT_EQ(ViaStationsOf(area.sim).first, 'A');
    EXPECT_EQ(ViaStationsOf(area.sim).second, 0);
}

TEST(StationTrackInfoLine, TheDeliveredTracksEmpty) {
    InfoArea area;
    const std::vector<std::string> expected = {
        "KLH 1K,650 m,NÁST.", "KLH 2K,620 m,NÁST.", "KLH 4SPRK,200 m",    "KLH 3K,480 m,NÁST.",
        "KLH 5K,160 m",       "BRE 2K,600 m,NÁST.", "BRE 1K,700 m,NÁST.", "BRE P_K,550 m",
        "DUB 1K,600 m,NÁST.", "DUB 2K,580 m,NÁST.", "DUB L_K,120 m",      "HRA 1K,620 m,NÁST.",
        "HRA L1K,450 m",      "HRA P1K,450 m",
    };
    ASSERT_EQ(area.sim.track.stationTracks.Count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Utf8FromCp1250(StationTrackInfoText(area.sim, static_cast<int>(i + 1))),
                  expected[i])
            << "track " << i + 1;
    }
}

TEST(StationTrackInfoLine, WhatStandsOnATrackAndItsClosure) {
    InfoArea area;
    Train parked;
    parked.number = "55100";
    parked.kind = "Pn ";
    parked.length = "30";
    parked.check = 'D';
    area.Put(2, parked).Set(TR::LastStation, 'A');
    Train standing = Train{};
    standing.state2 = 'O';
    area.Put(1, standing);
    StationTrack& a1 = area.Track(1);
    a1.Set(ST::Train, 1);
    a1.Set(ST::OccupiedLength, 20);
    a1.SetText(ST::DepartureText, "0815");
    a1.SetText(ST::Marks, std::string("*=OPER.@#=00002+=S__05  SPR  *= 3902"));
    a1.Set(ST::Flags, a1.Get(ST::Flags) | kTrackMarkBefore);
    EXPECT_EQ(Utf8FromCp1250(StationTrackInfoText(area.sim, 1)),
              "KLH 1K,650 m,NÁST. PRO SMĚR ->,*OPER.,1234 BEZ LOK.,Sv VL.55100 DO DUB (Z KLH "
              "8.06),300 m,POSUN 50 m (8.15),SPR.VOZY 200 m,*3902 (KLH-KLH,5.05)");

    // Closed by the dispatcher until 8.30, then free to be ended.
    TrackSection& e = area.SectionOf(1);
    a1.SetText(ST::Marks, "");
    a1.Set(ST::Train, 0);
    e.Set(TrackSection::Field::Flags, e.Get(TrackSection::Field::Flags) | kSectionClosed);
    a1.Set(ST::EntryTime, 10000 + 30 * 600);
    EXPECT_EQ(Utf8FromCp1250(StationTrackInfoText(area.sim, 1)),
              "KLH 1K,650 m,NÁST. PRO SMĚR ->,VÝLUKA DO 8.30");
    e.Set(TrackSection::Field::Flags, e.Get(TrackSection::Field::Flags) | kSectionClosureAsked);
    EXPECT_EQ(Utf8FromCp1250(StationTrackInfoText(area.sim, 1)),
              "KLH 1K,650 m,NÁST. PRO SMĚR ->,VÝLUKA ");

    StationTrackInfoLine(area.sim, 1);
    EXPECT_EQ(Utf8FromCp1250(area.sim.display.messages.status[0]),
              "KLH 1K,650 m,NÁST. PRO SMĚR ->,VÝLUKA ");
}

TEST(SidingInfoLine, ParkedTrainsAndVehicles) {
    InfoArea area;
    Train parked;
    parked.number = "55100";
    parked.kind = "Pn ";
    parked.check = 'D';
    parked.length = "30";
    area.Put(2, parked);
    area.sim.track.sidings[2].SetText(Siding::Field::Contents, "#=00002*=?????");
    EXPECT_EQ(
        Utf8FromCp1250(SidingInfoText(area.sim, 2)),
        "DUB 7K," +
            std::to_string(
                area.sim.track.trackSections[4156 % 1000].Get(TrackSection::Field::Length) * 10) +
            " m,Sv VL.55100 DO DUB (Z DUB),300 m,*?????");
}

TEST(BlockInfoLine, SystemLengthGradientAndHalt) {
    InfoArea area;
    auto& blocks = area.sim.track.lineBlocks;
    // A block of the automatic block line Kamenná Lhota - Březová, made 1.2 km falling 5.
    blocks[7].Set(LineBlock::Field::Length, 12);
    blocks[7].Set(LineBlock::Field::Gradient, -5);
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 7)), "AB,1200 m, ╲╲ 5%.");
    EXPECT_EQ(BlockInfoText(area.sim, 7),
              std::string("AB,1200 m, ") + glyph::kFallingLeft + glyph::kFallingRight + " 5%.");
    // The halt Lesná z. rising 3.
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 8)), "AB,2300 m, ╱╱ 3%., ZAST.");
    // In front of the home signal of Dubnice: a halt for fast trains too.
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 13)), "AHr,3400 m, ╲╲ 5%., ZAST. I PRO R");
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 16)), "AHr,3300 m, ── 0%., ZAST.");
    // A line drawn the other way round turns the gradient.
    LineTrack& k = area.sim.track.lineTracks[4];
    k.Set(LineTrack::Field::Flags, k.Get(LineTrack::Field::Flags) | kLineDataReversed);
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 7)), "AB,1200 m, ╱╱ 5%.");
    // A line track of one block is worked without automatic block.
    k.Set(LineTrack::Field::LastBlock, k.Get(LineTrack::Field::FirstBlock));
    EXPECT_EQ(Utf8ShownText(BlockInfoText(area.sim, 7)), "AHr,1200 m, ╱╱ 5%.");
}

TEST(TrainTimetableBox, AppearsAndClearsAfterThreeHundredUnits) {
    InfoArea area;
    Train t;
    t.entry = 'F';
    t.end = 'H';
    t.check = 'H';
    t.event = 'D';
    t.continuation = " 3606";
    t.itinerary = "A0501B1002D1001E0901H0400";
    area.Put(1, t, -2);
    TrainTimetableBox(area.sim, 1);
    const auto& box = area.sim.display.messages.infoBox;
    const std::vector<std::string> expected = {
        "Os 1234/3606",    "-2", "KLH  8.05  8.06", "BRE  8.16  8.18", "DUB  8.28  8.29  PK",
        "HRA  8.38  8.39",
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(box[i], expected[i]) << i;
    // Ostrovec is not drawn on the diagram: no row.
    EXPECT_EQ(box[6], "");
    EXPECT_EQ(area.sim.display.infoBoxClearTime, 10300);
    area.sim.run.SimClock = 10299;
    ExpireInfoBox(area.sim);
    EXPECT_EQ(box[0], "Os 1234/3606");
    area.sim.run.SimClock = 10300;
    ExpireInfoBox(area.sim);
    EXPECT_EQ(box[0], "");
    EXPECT_EQ(area.sim.display.infoBoxClearTime, kNever);

    // Not over an open command list of a station.
    area.sim.interlocking.commandList.station = 'A';
    TrainTimetableBox(area.sim, 1);
    EXPECT_EQ(box[0], "");
    EXPECT_EQ(area.sim.display.infoBoxClearTime, kNever);
}

TEST(TrainTimetableBox, StartsAtTheLastStationAndBlanksTheEntry) {
    InfoArea area;
    Train t;
    t.time = "9999";
    t.entry = 'A';
    area.Put(1, t).Set(TR::LastStation, 'B');
    TrainTimetableBox(area.sim, 1);
    const auto& box = area.sim.display.messages.infoBox;
    // No scheduled time: no times at all.
    EXPECT_EQ(box[0], "Mim.Os 1234");
    EXPECT_EQ(box[1], "BRE");
    InfoArea second;
    Train u;
    u.entry = 'A';
    second.Put(1, u);
    TrainTimetableBox(second.sim, 1);
    EXPECT_EQ(second.sim.display.messages.infoBox[1], "KLH        8.06");
}

TEST(AnnouncementRecord, ThirtyCharactersWithItsFlagsInPlace) {
    InfoArea area;
    Train t;
    t.kind = "R  ";
    t.top = "33";
    std::string r = AnnouncementRecord(area.sim, CompressItinerary(t.Text()), 1, 0);
    ASSERT_EQ(r.size(), 30u);
    // The kind, no event, the number, length, the announced station, 120 km/h in tens.
    EXPECT_EQ(r.substr(0, 9), "R    1234");
    EXPECT_EQ(r[9], glyph::kAnnounced) << "runs by the junction";
    EXPECT_EQ(r.substr(10, 3), "120");
    EXPECT_EQ(r[13], glyph::kAnnounced) << "ends in the area";
    EXPECT_EQ(r.substr(14, 3), "BRE");
    EXPECT_EQ(r[17], ' ');
    EXPECT_EQ(r.substr(18, 2), "12");
    EXPECT_EQ(r[21], ' ');
    EXPECT_EQ(r.substr(22), std::string(8, ' '));

    // A banking code and a crew change add up their glyphs; a crew change and a
    // six-digit number mark their columns.
    t.event = 'D';
    t.crew = 'o';
    t.side = '<';
    r = AnnouncementRecord(area.sim, CompressItinerary(t.Text()), 1, 3);
    ASSERT_EQ(r.size(), 30u);
    EXPECT_EQ(static_cast<unsigned char>(r[3]), (32 + 217 + 220) % 256);
    EXPECT_EQ(r[13], ' ');
    EXPECT_EQ(r[17], glyph::kAnnounced);
    EXPECT_EQ(r[21], '3');

    // A short kind and a two-letter name leave the columns where they are.
    Train lv;
    lv.kind = "Lv ";
    lv.number = "71001";
    lv.itinerary = "E0300D0721B0700";
    lv.direction = 'S';
    lv.side = '>';
    r = AnnouncementRecord(area.sim, CompressItinerary(lv.Text()), 1, 0);
    ASSERT_EQ(r.size(), 30u);
    EXPECT_EQ(r[9], '\0') << "does not run by the junction";
    EXPECT_EQ(r[13], '\0') << "a light engine trip";
    EXPECT_EQ(r[17], glyph::kAnnouncedOther);
}

TEST(NeighbourOffer, TheWaitingTrainsLine) {
    InfoArea area;
    NeighbourStation& n = area.sim.track.neighbourStations[1];
    Train t;
    t.number = " 3601";
    t.entry = 'H';
    t.end = 'F';
    t.check = 'F';
    t.itinerary = "E0401D0901B1002A1001F0500";
    n.SetText(NeighbourStation::Field::Entries, t.Text().substr(0, 170));
    // 22 m/s is 79.2 km/h: shown as 80, as in the line of the train itself.
    EXPECT_EQ(NeighbourOfferText(area.sim, 1), "") << "no offer shown";
    n.Set(NeighbourStation::Field::Flags, n.Get(NeighbourStation::Field::Flags) | kOfferShown);
    EXPECT_EQ(Utf8FromCp1250(NeighbourOfferText(area.sim, 1)),
              "Os 3601 : 80 km/h, 120 m, LIP PŘES KLH");
    t.time = "9999";
    t.length = "05";
    n.SetText(NeighbourStation::Field::Entries, t.Text().substr(0, 170));
    EXPECT_EQ(Utf8FromCp1250(NeighbourOfferText(area.sim, 1)),
              "Mim.Os 3601 : 80 km/h, 50 m, LIP PŘES KLH");
}

TEST(InfoKeys, ThePointerFindsTrainTrackBlockAndSiding) {
    InfoArea area;
    area.Put(1, Train{});
    StationTrack& a1 = area.Track(1);
    a1.Set(ST::Train, 1);
    a1.SetText(ST::Marks, "@");
    const int x = static_cast<int>(a1.Get(ST::X));
    const int y = static_cast<int>(a1.Get(ST::Y));
    // Two pixels left of the box hits nothing; its left edge plus 24 still hits it.
    EXPECT_EQ(StationTrackAt(area.sim, x - 2, y), 0);
    EXPECT_EQ(StationTrackAt(area.sim, x + 24, y), 1);

    area.sim.mouse = {x + 5, y + 1, 0, 0};
    InfoKey(area.sim, 1);
    EXPECT_EQ(Utf8ShownText(area.sim.display.messages.status[0]),
              "← Os 1234:120 m,80 km/h,LIP-BRE/ BRE, ZAST.:KLH");
    EXPECT_EQ(area.sim.display.messages.infoBox[0], "Os 1234");
    ElementInfoKey(area.sim);
    EXPECT_EQ(Utf8FromCp1250(area.sim.display.messages.status[0]), "KLH 1K,650 m,NÁST.,1234");

    const LineBlock& b = area.sim.track.lineBlocks[13];
    area.sim.mouse = {static_cast<int>(b.Get(LineBlock::Field::X)) + 2,
                      static_cast<int>(b.Get(LineBlock::Field::Y)), 0, 0};
    ElementInfoKey(area.sim);
    EXPECT_EQ(Utf8ShownText(area.sim.display.messages.status[0]),
              "AHr,3400 m, ╲╲ 5%., ZAST. I PRO R");

    const Siding& d7 = area.sim.track.sidings[2];
    area.sim.mouse = {static_cast<int>(d7.Get(Siding::Field::X)) + 3,
                      static_cast<int>(d7.Get(Siding::Field::Y)), 0, 0};
    ElementInfoKey(area.sim);
    EXPECT_EQ(Utf8FromCp1250(area.sim.display.messages.status[0]).substr(0, 6), "DUB 7K");
}

// The resting pointer over the delivered day at 08:05: the number box of track A3 shows
// 3908 (3907 from Zálesná Ves, turned at Kamenná Lhota) with its timetable box, the line
// split into the two rows after its stops; the label of 71003 on the line Dubnice -
// Hradečná shows the light engine held at the home signal of Dubnice.
TEST(InfoKeys, TheRestingPointerShowsTheTrainUnderIt) {
    test::TempDir dir;
    test::CopyDataFiles(std::filesystem::path(KELVOR_SOURCE_DATA_DIR) / "04", dir.path());
    const std::string script = (dir / "s.txt").string();
    test::WriteFile(script, "until 08:05:00\nmove 204 178\nwait 20\ndump " +
                                (dir / "a.json").string() + "\nmove 562 404\nwait 20\ndump " +
                                (dir / "b.json").string() + "\nkey F9\nwait 2\ndump " +
                                (dir / "c.json").string() + "\n");
    ASSERT_EQ(test::RunSim({"--dir", dir.path().string(), "--no-data-check", "--seed", "1",
                            "--start", "08:00", "--script", script}),
              kExitOk);
    const auto a = nlohmann::json::parse(test::ReadFile(dir / "a.json"));
    EXPECT_EQ(a["messages"]["status"][0], "→ Os 3908:120 m,100 km/h,KLH-ZAV/ ZAV, ZAST.:VŠUDE,");
    EXPECT_EQ(a["messages"]["status"][1], "DIF.:0");
    EXPECT_EQ(a["messages"]["infoBox"][0], "Os 3908");
    EXPECT_EQ(a["messages"]["infoBox"][1], "0");
    // It starts here: no arrival; Zálesná Ves is not drawn on the diagram.
    EXPECT_EQ(a["messages"]["infoBox"][2], "KLH        8.05");
    EXPECT_EQ(a["messages"]["infoBox"][3], "");
    const auto b = nlohmann::json::parse(test::ReadFile(dir / "b.json"));
    EXPECT_EQ(b["messages"]["status"][0], "← Lv 71003:20 m,100 km/h,OST-DUB/ DUB, ZASTAVEN ");
    // F9 over the label opens the train's speed menu.
    const auto c = nlohmann::json::parse(test::ReadFile(dir / "c.json"));
    EXPECT_EQ(c["infoPanel"]["menuKind"], "trainSpeed");
}

}  // namespace
}  // namespace kelvor
