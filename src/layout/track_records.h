// The record kinds of the track model, each described once as a packed layout, and the
// bits of their flag fields.
//
// Fields named runtimeNN / valueNN / textNN have no known use yet; the subsystem that gives
// one a meaning renames it in this table (the dump and the situation records follow by
// themselves).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/record_layout.h"

namespace kelvor {

struct SignalLayout {
    static constexpr std::string_view kName = "Signal";
    static constexpr std::size_t kSize = 48;
    enum class Field {
        Links,
        X,
        Y,
        Flags,
        MoreFlags,
        ClearingLimit,
        Name,
        RouteRef,
        RouteEnd,
        AspectCode,
        Aspect,
        NextSignal,
        Runtime40,
        Runtime42,
        Runtime44,
        Runtime46,
    };
    static constexpr std::array kFields = {
        LinksAt(0),           U16("x", 8),
        U16("y", 10),         U16("flags", 12),
        U16("moreFlags", 14), U16("clearingLimit", 16),
        Str("name", 18, 8),   I32("routeRef", 27),
        U16("routeEnd", 31),  Str("aspectCode", 33, 2),
        U16("aspect", 36),    U16("nextSignal", 38),
        U16("runtime40", 40), U16("runtime42", 42),
        U16("runtime44", 44), U16("runtime46", 46),
    };
};

// Signal flags word (offset 12). The speed bits come from the definition's number and say
// which lamps and strips the signal has.
inline constexpr std::uint16_t kSignalSpeed40 = 0x0001;      // lower yellow lamp
inline constexpr std::uint16_t kSignalSpeed60 = 0x0002;      // yellow strip
inline constexpr std::uint16_t kSignalWhiteLamp = 0x0004;    // white fourth lamp
inline constexpr std::uint16_t kSignalSpeed80 = 0x0008;      // green strip
inline constexpr std::uint16_t kSignalSpeed100 = 0x0010;     // two green strips
inline constexpr std::uint16_t kSignalSpeed120 = 0x0020;     // "12" below the lamps
inline constexpr std::uint16_t kSignalShuntUsable = 0x0040;  // also starts shunting routes
// Signal and ShuntSignal: direction "L"; the signal's links in its direction are then
// slots 3 and 4 instead of 1 and 2.
inline constexpr std::uint16_t kSignalDirection = 0x0080;
inline constexpr std::uint16_t kSignalMirror = 0x0100;     // symbol drawn the other way
inline constexpr std::uint16_t kSignalShortForm = 0x0200;  // view: short mast
inline constexpr std::uint16_t kSignalFiveBox = 0x0400;    // view: "5" on the mast
// The route is kept set behind trains (the "AS" item); drawn with a hollow head.
inline constexpr std::uint16_t kSignalAutomatic = 0x8000;
// Signal more flags word (offset 14).
inline constexpr std::uint16_t kSignalArrowRight = 0x01;
inline constexpr std::uint16_t kSignalArrowLeft = 0x02;
inline constexpr std::uint16_t kSignalDarkSky = 0x04;  // view: dark background

struct ShuntSignalLayout {
    static constexpr std::string_view kName = "ShuntSignal";
    static constexpr std::size_t kSize = 40;
    enum class Field {
        Links,
        X,
        Y,
        Flags,
        Name,
        RouteRef,
        Runtime25,
        RouteEnd,
        Status,
        Aspect,
        ClearingLimit,
        ExpectedTime,
    };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        U16("flags", 12),
        Str("name", 14, 6),
        I32("routeRef", 21),
        I32("runtime25", 25),
        U16("routeEnd", 29),
        Chr("status", 31),
        U16("aspect", 32),
        U16("clearingLimit", 34),
        I32("expectedTime", 36),
    };
};

// ShuntSignal flags word; the direction bit is kSignalDirection.
inline constexpr std::uint16_t kShuntDwarf = 0x01;    // a dwarf signal, drawn low in the view
inline constexpr std::uint16_t kShuntDarkSky = 0x04;  // view: dark background
inline constexpr std::uint16_t kShuntMirror = 0x40;   // chevron drawn the other way

struct LineBlockLayout {
    static constexpr std::string_view kName = "LineBlock";
    static constexpr std::size_t kSize = 45;
    enum class Field {
        Links,
        X,
        Y,
        BlockTrain,
        EntryTime,
        TailTime,
        RunningTime,
        Flags,
        NextPiece,
        SpeedLimit,
        Length,
        Colour,
        Gradient,
        Runtime37,
        DiagramLine,
        Runtime41,
    };
    static constexpr std::array kFields = {
        LinksAt(0),           U16("x", 8),          U16("y", 10),           U16("blockTrain", 12),
        I32("entryTime", 14), I32("tailTime", 18),  I32("runningTime", 22), U16("flags", 26),
        U16("nextPiece", 28), U8("speedLimit", 30), I32("length", 31),      U8("colour", 35),
        I8("gradient", 36),   U16("runtime37", 37), U16("diagramLine", 39), I32("runtime41", 41),
    };
};

// LineBlock flags word.
inline constexpr std::uint16_t kBlockHalt = 0x0001;          // halt for stopping trains
inline constexpr std::uint16_t kBlockWarned = 0x0002;        // the train was slowed or warned
inline constexpr std::uint16_t kBlockLong = 0x0004;          // drawn 28 pixels wide
inline constexpr std::uint16_t kBlockHaltMarkFlip = 0x0008;  // halt mark on the other side
inline constexpr std::uint16_t kBlockFastHalt = 0x0010;      // halt for fast trains that stop
inline constexpr std::uint16_t kBlockAtSignal = 0x0020;      // lies in front of a main signal
inline constexpr std::uint16_t kBlockSecondHalt = 0x0040;
inline constexpr std::uint16_t kBlockSecondFastHalt = 0x0080;
inline constexpr std::uint16_t kBlockNoGradientLoss = 0x0100;
inline constexpr std::uint16_t kBlockStopPenalty = 0x8000;  // penalty at the signal given

struct TrackSectionLayout {
    static constexpr std::string_view kName = "TrackSection";
    static constexpr std::size_t kSize = 46;
    enum class Field {
        Links,
        X,
        Y,
        Text,
        Length,
        Colour,
        Name,
        Flags,
        Turnout1,
        Turnout2,
        X2,
        Y2,
        DiagramLine,
        Runtime42,
    };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        Str("text", 12, 3),
        U8("length", 16),
        U8("colour", 17),
        Str("name", 18, 7),
        U16("flags", 26),
        I32("turnout1", 28),
        I32("turnout2", 32),
        U16("x2", 36),
        U16("y2", 38),
        U16("diagramLine", 40),
        I32("runtime42", 42),
    };
};

// TrackSection flags word: the low six bits are the speed code, the high five bits the
// state that goes with the section's colour.
inline constexpr std::uint16_t kSectionSpeedMask = 0x003F;
inline constexpr std::uint16_t kSectionSpeed60 = 0x0001;  // any other speed code: 40 km/h
inline constexpr std::uint16_t kSectionSpeed80 = 0x0002;
inline constexpr std::uint16_t kSectionSpeed100 = 0x0004;
inline constexpr std::uint16_t kSectionSpeed120 = 0x0008;
inline constexpr std::uint16_t kSectionSpeed140 = 0x0010;
inline constexpr std::uint16_t kSectionSpeed160 = 0x0020;
inline constexpr std::uint16_t kSectionSwapLinks = 0x0040;  // the link pairs swap meaning
inline constexpr std::uint16_t kSectionPostStart = 0x0100;  // first behind a post's signal
inline constexpr std::uint16_t kSectionHalt = 0x0200;       // a halt: stopping trains call here
inline constexpr std::uint16_t kSectionClosureAsked = 0x0400;
inline constexpr std::uint16_t kSectionClosed = 0x0800;
inline constexpr std::uint16_t kSectionShuntInPost = 0x1000;
inline constexpr std::uint16_t kSectionShunt = 0x2000;  // also: in a local post's area
inline constexpr std::uint16_t kSectionTrainRoute = 0x4000;
inline constexpr std::uint16_t kSectionKeptSet = 0x8000;   // route kept by kSignalAutomatic
inline constexpr std::uint16_t kSectionDataBits = 0x07FF;  // what a free section keeps

struct StationTrackLayout {
    static constexpr std::string_view kName = "StationTrack";
    static constexpr std::size_t kSize = 223;
    enum class Field {
        Links,
        X,
        Y,
        Name,
        Train,
        ExpectedTrain,
        Marks,
        Flags,
        DirectionLetters,
        ArrivalText,
        DepartureText,
        ParkingTime,
        ParkedTrainTimer,
        EntryTime,
        ReadyTime,
        OccupiedLength,
        RunInTime,
        Colour,
        Colour2,
        Text169,
        Text195,
        ExitSpeed,
    };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        Str("name", 12, 6),
        U16("train", 19),
        U16("expectedTrain", 21),
        Str("marks", 23, 100),
        U16("flags", 124),
        Str("directionLetters", 126, 2),
        Str("arrivalText", 129, 4),
        Str("departureText", 134, 4),
        // When a train was last parked here (SimClock as decimal digits, modulo 1000000;
        // blank: never) and the parked-train timer (clock units as digits); both written by
        // the train commands.
        Str("parkingTime", 139, 6),
        Str("parkedTrainTimer", 146, 6),
        I32("entryTime", 153),
        I32("readyTime", 157),
        I32("occupiedLength", 161),
        U16("runInTime", 165),
        U8("colour", 167),
        U8("colour2", 168),
        Str("text169", 169, 25),
        Str("text195", 195, 25),
        U16("exitSpeed", 221),
    };
};

// StationTrack flags word.
inline constexpr std::uint16_t kTrackBrownName = 0x0001;     // with kTrackStopping: name brown
inline constexpr std::uint16_t kTrackStopping = 0x0002;      // trains stop here
inline constexpr std::uint16_t kTrackRoutePenalty = 0x0008;  // missing-route penalty given
inline constexpr std::uint16_t kTrackBankingS = 0x0020;      // banking engines uncoupled, "S"
inline constexpr std::uint16_t kTrackBankingL = 0x0040;      // the same towards "L"
inline constexpr std::uint16_t kTrackNameDrawn = 0x0080;
inline constexpr std::uint16_t kTrackMarkBefore = 0x0100;  // a mark before the name
inline constexpr std::uint16_t kTrackMarkAfter = 0x0200;   // a mark after the name
// The stops read two of these bits under their own meaning: a brown name marks a track with
// a platform, and the bit of the drawn name is set by "POB." so that the track's trains are
// not checked for a missing route.
inline constexpr std::uint16_t kTrackPlatform = kTrackBrownName;
inline constexpr std::uint16_t kTrackNoRouteCheck = kTrackNameDrawn;
// The longest occupancy text of a station track (its marks): an edit that would make it
// longer is refused rather than cut, since a cut could take the train's mark "@" away.
inline constexpr std::size_t kOccupancyTextLength = 100;

struct LineTrackLayout {
    static constexpr std::string_view kName = "LineTrack";
    static constexpr std::size_t kSize = 80;
    enum class Field {
        Links,
        X,
        Y,
        Flags,
        Partner,
        TrainCount,
        TrainList,
        LabelOffset,
        LabelRows,
        FirstBlock,
        LastBlock,
        State,
        SecondState,
        Runtime42,
        ChangeTime,
        Stations,
        Marks,
        Runtime73,
    };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        U16("flags", 12),
        U8("partner", 14),
        U8("trainCount", 15),
        U16("trainList", 16, 10),
        I8("labelOffset", 36),
        U8("labelRows", 37),
        U8("firstBlock", 38),
        U8("lastBlock", 39),
        U8("state", 40),
        U8("secondState", 41),
        U16("runtime42", 42),
        I32("changeTime", 44),
        Str("stations", 48, 3),
        Raw("marks", 52, 21),
        Str("runtime73", 73, 6),
    };
};

// LineTrack data flags word (offset 12, from the definition). Trains enter the area over
// a line track that has any of kLineDataEntry, from the side of its first or its last
// station; with an entry box the line keeps its direction, without one it may turn.
inline constexpr std::uint16_t kLineDataHaltsAbove = 0x0001;  // halt marks above the line
inline constexpr std::uint16_t kLineDataEntryFirst = 0x0002;  // entry box on the left
inline constexpr std::uint16_t kLineDataEntryLast = 0x0004;   // entry box on the right
inline constexpr std::uint16_t kLineDataTurnEntryFirst = 0x0008;
inline constexpr std::uint16_t kLineDataTurnEntryLast = 0x0010;
inline constexpr std::uint16_t kLineDataEntry = 0x001E;
inline constexpr std::uint16_t kLineDataLabelsLow = 0x0080;  // labels of a numbered track
inline constexpr std::uint16_t kLineDataReversed = 0x0100;   // the arrow points the other way
// LineTrack state byte (offset 40), shared with the partner.
inline constexpr std::uint8_t kLineDirection = 0x01;
inline constexpr std::uint8_t kLineRouteSet = 0x02;
inline constexpr std::uint8_t kLineClosureAsked = 0x04;
inline constexpr std::uint8_t kLineTrainAtSignal = 0x08;
inline constexpr std::uint8_t kLineBlocked = 0x10;
inline constexpr std::uint8_t kLineClosed = 0x20;
inline constexpr std::uint8_t kLineChangePending = 0x40;
inline constexpr std::uint8_t kLineChangeAllowed = 0x80;
// LineTrack second state byte (offset 41).
inline constexpr std::uint8_t kLineEntryMark = 0x01;  // entry box red; labels not shifted
inline constexpr std::uint8_t kLineNoEntryBox = 0x04;
inline constexpr std::uint8_t kLineLeaderMark = 0x08;
inline constexpr std::uint8_t kLineClosureShown = 0x10;

struct LineTrackExtraLayout {
    static constexpr std::string_view kName = "LineTrackExtra";
    static constexpr std::size_t kSize = 248;
    enum class Field {
        BrakingDistance,
        FirstBlockSpeed,
        LastBlockSpeed,
        Value6,
        BrakingTime,
        Runtime12
    };
    // The braking time: clock units a train running onto the line's main signal needs to
    // stop before it, from its speed when its head entered the block in front.
    static constexpr std::array kFields = {
        U16("brakingDistance", 0), U16("firstBlockSpeed", 2), U16("lastBlockSpeed", 4),
        U16("value6", 6),          I32("brakingTime", 8),     Raw("runtime12", 12, 236),
    };
};

struct SidingLayout {
    static constexpr std::string_view kName = "Siding";
    static constexpr std::size_t kSize = 132;
    enum class Field { Links, X, Y, Name, Contents, FreeTime, Runtime126, RunInTime };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        Str("name", 12, 8),
        Str("contents", 21, 100),
        I32("freeTime", 122),
        I32("runtime126", 126),
        U16("runInTime", 130),
    };
};

struct RoutePointLayout {
    static constexpr std::string_view kName = "RoutePoint";
    static constexpr std::size_t kSize = 23;
    enum class Field { Links, X, Y, Type, Name };
    static constexpr std::array kFields = {
        LinksAt(0), U16("x", 8), U16("y", 10), Chr("type", 12), Str("name", 13, 9),
    };
};

struct StationLayout {
    static constexpr std::string_view kName = "Station";
    static constexpr std::size_t kSize = 3640;
    enum class Field {
        X,
        Y,
        XLimit,
        Partner,
        StackSlots,
        StackTexts,
        StackKinds,
        TimerExpiry,
        Runtime3601,
        TimerSignal,
        ShortName,
        LongName,
        StackMode,
        StackCount,
        Position,
        Flags,
        StackState,
    };
    static constexpr std::array kFields = {
        U16("x", 0),
        U16("y", 2),
        I32("xLimit", 4),
        Chr("partner", 8),
        Raw("stackSlots", 9, 171, 20),
        Raw("stackTexts", 3429, 31, 5),
        U8("stackKinds", 3584, 5),
        I32("timerExpiry", 3589, 3),
        I32("runtime3601", 3601),
        U16("timerSignal", 3605, 3),
        Str("shortName", 3611, 3),
        Str("longName", 3615, 16),
        Chr("stackMode", 3632),
        U8("stackCount", 3633),
        I32("position", 3634),
        U8("flags", 3638),
        U8("stackState", 3639),
    };
};

// Station flags byte (offset 3638).
inline constexpr std::uint8_t kStationStarMark = 0x01;    // "*" beside the stack field
inline constexpr std::uint8_t kStationFlagV = 0x04;       // "v" in the definition
inline constexpr std::uint8_t kStationFlagX = 0x08;       // "x" in the definition
inline constexpr std::uint8_t kStationFlagAt = 0x10;      // "@" in the definition
inline constexpr std::uint8_t kStationNoPlatform = 0x20;  // "N": no platform required
inline constexpr std::uint8_t kStationStackFlags = 0xC0;  // cleared when the stack moves
// Kind byte of a command stack entry (stackKinds).
inline constexpr int kCommandKindMask = 0x0F;
inline constexpr int kCommandHeld = 0x40;
inline constexpr int kCommandStarted = 0x80;

// TickMark, SmallBox and ShortBar share their layout.
template <char KindChar>
struct PointLayout {
    static constexpr std::string_view kName = KindChar == 'A'   ? "TickMark"
                                              : KindChar == 'B' ? "SmallBox"
                                                                : "ShortBar";
    static constexpr std::size_t kSize = 4;
    enum class Field { X, Y };
    static constexpr std::array kFields = {U16("x", 0), U16("y", 2)};
};

struct TextLabelLayout {
    static constexpr std::string_view kName = "TextLabel";
    static constexpr std::size_t kSize = 45;
    enum class Field { X, Y, Text };
    static constexpr std::array kFields = {U16("x", 0), U16("y", 2), Str("text", 4, 40)};
};

// The queue of a neighbour station is five timetable texts, slot 1 the train it offers
// next (five blanks: an empty slot); `pending` is the timetable index entry of the train in
// slot 1 (-1 none) and `pendingRest` the five pending places 1..5, the entries that the
// traffic handed to the station and that it has not queued yet.
struct NeighbourStationLayout {
    static constexpr std::string_view kName = "NeighbourStation";
    static constexpr std::size_t kSize = 892;
    enum class Field { X, Y, Flags, LineTrack, EntrySection, Entries, Timer, Pending, PendingRest };
    static constexpr std::array kFields = {
        U16("x", 0),
        U16("y", 2),
        U16("flags", 4),
        U8("lineTrack", 6),
        U16("entrySection", 7),
        Str("entries", 9, 170, 5),
        I32("timer", 864),
        I32("pending", 868),
        I32("pendingRest", 872, 5),
    };
};

// NeighbourStation state flags word: its offer of a train, the entry mark, its direction.
inline constexpr std::uint16_t kOfferShown = 0x01;
inline constexpr std::uint16_t kOfferConsent = 0x02;
inline constexpr std::uint16_t kOfferRefused = 0x04;
inline constexpr std::uint16_t kOfferConsentOnOpenLine = 0x08;
inline constexpr std::uint16_t kNeighbourEntryMark = 0x20;  // "||" at its position
inline constexpr std::uint16_t kNeighbourDirection = 0x80;  // direction "L"

struct DiagramSymbolLayout {
    static constexpr std::string_view kName = "DiagramSymbol";
    static constexpr std::size_t kSize = 7;
    enum class Field { X, Y, Length, Type };
    static constexpr std::array kFields = {U16("x", 0), U16("y", 2), U16("length", 4),
                                           Chr("type", 6)};
};

struct ServiceSlotLayout {
    static constexpr std::string_view kName = "ServiceSlot";
    static constexpr std::size_t kSize = 13;
    enum class Field { X, Y, Value4, Value6, SidingCode, Text };
    static constexpr std::array kFields = {U16("x", 0),          U16("y", 2),
                                           U16("value4", 4),     U16("value6", 6),
                                           U16("sidingCode", 8), Str("text", 10, 2)};
};

struct HelpLineLayout {
    static constexpr std::string_view kName = "HelpLine";
    static constexpr std::size_t kSize = 61;
    enum class Field { Text };
    static constexpr std::array kFields = {Str("text", 0, 60)};
};

struct LocalPostLayout {
    static constexpr std::string_view kName = "LocalPost";
    static constexpr std::size_t kSize = 150;
    enum class Field {
        X,
        Y,
        Value4,
        Value6,
        ConsentTime,
        Timer,
        Name,
        Display,
        Reserved28,
        Elements,
        Flags,
        StartLink,
        StartNext,
        Runtime146,
    };
    // The byte at 28 lies between the two-character text and the element list; it is
    // kept so that the record keeps its 150 bytes.
    static constexpr std::array kFields = {
        U16("x", 0),           U16("y", 2),
        U16("value4", 4),      U16("value6", 6),
        I32("consentTime", 8), I32("timer", 12),
        Str("name", 16, 8),    Str("display", 25, 2),
        U8("reserved28", 28),  Str("elements", 29, 110),
        U16("flags", 140),     U16("startLink", 142),
        U16("startNext", 144), I32("runtime146", 146),
    };
};

// LocalPost flags word.
inline constexpr int kPostConsent = 0x01;
inline constexpr int kPostTrainBound = 0x02;
inline constexpr int kPostRequest = 0x04;
inline constexpr int kPostMayTakeBack = 0x08;

struct DiagramLineLayout {
    static constexpr std::string_view kName = "DiagramLine";
    static constexpr std::size_t kSize = 12;
    enum class Field { X1, Y1, X2, Y2, Next, Colour };
    static constexpr std::array kFields = {U16("x1", 0), U16("y1", 2),   U16("x2", 4),
                                           U16("y2", 6), U16("next", 8), U16("colour", 10)};
};

struct PanelTabLayout {
    static constexpr std::string_view kName = "PanelTab";
    static constexpr std::size_t kSize = 17;
    enum class Field { XOffset, Width, Caption, Runtime15, Runtime16 };
    static constexpr std::array kFields = {U16("xOffset", 0), U16("width", 2),
                                           Str("caption", 4, 10), U8("runtime15", 15),
                                           U8("runtime16", 16)};
};

struct TurnoutLayout {
    static constexpr std::string_view kName = "Turnout";
    static constexpr std::size_t kSize = 27;
    enum class Field { Switch1, Switch2, State, EndTime, Name };
    static constexpr std::array kFields = {I32("switch1", 0), I32("switch2", 4), U8("state", 8),
                                           I32("endTime", 9), Str("name", 13, 13)};
};

// Turnout state byte: position in the low two bits, target while moving above them.
inline constexpr int kTurnoutPositionMask = 0x03;
inline constexpr int kTurnoutPlus = 1;
inline constexpr int kTurnoutMinus = 2;
inline constexpr int kTurnoutMoving = 3;
inline constexpr int kTurnoutTargetPlus = 0x04;
inline constexpr int kTurnoutTargetMinus = 0x08;
inline constexpr int kTurnoutTargetMask = 0x0C;
inline constexpr int kTurnoutEndMark = 0x10;  // cleared when a movement ends
inline constexpr int kTurnoutFailureShown = 0x80;
inline constexpr int kTurnoutMovementBits = kTurnoutPositionMask | kTurnoutTargetMask;
// What the route setting compares: a state with any bit of 0x70 set reads as neither
// position.
inline constexpr int kTurnoutReadyMask = 0x73;

struct MapEntryLayout {
    static constexpr std::string_view kName = "MapEntry";
    static constexpr std::size_t kSize = 65;
    enum class Field { Text };
    static constexpr std::array kFields = {Str("text", 0, 64)};
};

struct SwitchLayout {
    static constexpr std::string_view kName = "Switch";
    static constexpr std::size_t kSize = 4;
    enum class Field { Section, Orientation, LockCounter };
    static constexpr std::array kFields = {U16("section", 0), U8("orientation", 2),
                                           U8("lockCounter", 3)};
};

// Switch lock counter: the count of locked routes, and a bit for a route that locks the
// switch twice.
inline constexpr int kSwitchCountMask = 0x7F;
inline constexpr int kSwitchLockedTwice = 0x80;

struct LevelCrossingLayout {
    static constexpr std::string_view kName = "LevelCrossing";
    static constexpr std::size_t kSize = 28;
    enum class Field {
        X,
        Y,
        LastTrack,
        WarningTime,
        Flags,
        HoldCount,
        Type,
        ClosingTime,
        Name,
        Colour
    };
    static constexpr std::array kFields = {
        U16("x", 0),        U16("y", 2),          U16("lastTrack", 4), U16("warningTime", 6),
        U16("flags", 8),    U16("holdCount", 10), U16("type", 12),     I32("closingTime", 14),
        Str("name", 18, 8), U8("colour", 27),
    };
};

// LevelCrossing flags word.
inline constexpr std::uint16_t kCrossingClosed = 0x01;
inline constexpr std::uint16_t kCrossingWarning = 0x02;  // closing under way, lights flash
inline constexpr std::uint16_t kCrossingByCommand = 0x04;
inline constexpr std::uint16_t kCrossingRequested = 0x08;
inline constexpr std::uint16_t kCrossingPassMark = 0x10;
inline constexpr std::uint16_t kCrossingKeptClosed = 0x20;
// LevelCrossing type word.
inline constexpr std::uint16_t kCrossingBarriers = 0x04;

struct LineSignalLayout {
    static constexpr std::string_view kName = "LineSignal";
    static constexpr std::size_t kSize = 29;
    enum class Field {
        SignalIndex,
        BlockIndex,
        DepartureTime,
        AnnouncementTime,
        BlockFreeTime,
        Colour,
        Train,
        Name
    };
    static constexpr std::array kFields = {U16("signal", 0),           U16("block", 2),
                                           Str("departureTime", 4, 4), I32("announcementTime", 9),
                                           I32("blockFreeTime", 13),   U8("colour", 17),
                                           U16("train", 18),           Str("name", 20, 8)};
};

// 6 categories x 2 directions x 20 speed steps of shares.
struct RunningTimeTableLayout {
    static constexpr std::string_view kName = "RunningTimeTable";
    static constexpr std::size_t kSize = 1920;
    enum class Field { Shares };
    static constexpr std::array kFields = {F64("shares", 0, 240)};
};

using Signal = Record<SignalLayout>;
using ShuntSignal = Record<ShuntSignalLayout>;

// A Signal or ShuntSignal with its direction bit set faces the other way: its first link
// in its direction (the track it stands at) is slot 3 instead of 1, its second (the element
// it protects, where a route towards it ends) slot 4 instead of 2.
template <typename S>
bool DirectionBitSet(const S& s) {
    return (s.Get(S::Field::Flags) & kSignalDirection) != 0;
}
template <typename S>
int FirstLinkInDirection(const S& s) {
    return s.Link(DirectionBitSet(s) ? 3 : 1);
}
template <typename S>
int SecondLinkInDirection(const S& s) {
    return s.Link(DirectionBitSet(s) ? 4 : 2);
}
using LineBlock = Record<LineBlockLayout>;
using TrackSection = Record<TrackSectionLayout>;
using StationTrack = Record<StationTrackLayout>;
using LineTrack = Record<LineTrackLayout>;
using LineTrackExtra = Record<LineTrackExtraLayout>;
using Siding = Record<SidingLayout>;
using RoutePoint = Record<RoutePointLayout>;
using Station = Record<StationLayout>;
using TickMark = Record<PointLayout<'A'>>;
using SmallBox = Record<PointLayout<'B'>>;
using ShortBar = Record<PointLayout<'C'>>;
using TextLabel = Record<TextLabelLayout>;
using NeighbourStation = Record<NeighbourStationLayout>;
using DiagramSymbol = Record<DiagramSymbolLayout>;
using ServiceSlot = Record<ServiceSlotLayout>;
using HelpLine = Record<HelpLineLayout>;
using LocalPost = Record<LocalPostLayout>;
using DiagramLine = Record<DiagramLineLayout>;
using PanelTab = Record<PanelTabLayout>;
using Turnout = Record<TurnoutLayout>;
using MapEntry = Record<MapEntryLayout>;
using Switch = Record<SwitchLayout>;
using LevelCrossing = Record<LevelCrossingLayout>;
using LineSignal = Record<LineSignalLayout>;
using RunningTimeTable = Record<RunningTimeTableLayout>;

// The most slots the train table has, whatever the topology holds.
inline constexpr std::size_t kMaxTrainSlots = 500;

// The byte offset of an entry of a block's RunningTimeTable: category 1..6, direction
// 1 ("S") or 2 ("L"), speed step 1..20.
constexpr std::size_t RunningTimeElement(int category, int direction, int step) {
    return static_cast<std::size_t>((category - 1) * 40 + (direction - 1) * 20 + (step - 1));
}

}  // namespace kelvor
