// The record kinds of the track model, each described once as a packed layout.
//
// Fields named runtimeNN / valueNN are kept at their load values here; the subsystem that
// gives them a meaning renames them in this table (the dump and the situation records
// follow by themselves).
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
        Runtime16,
        Name,
        RouteCode,
        Runtime31,
        StateText,
        Aspect,
        Runtime38,
        Runtime40,
        Runtime42,
        Runtime44,
        Runtime46,
    };
    static constexpr std::array kFields = {
        LinksAt(0),           U16("x", 8),
        U16("y", 10),         U16("flags", 12),
        U16("moreFlags", 14), U16("runtime16", 16),
        Str("name", 18, 8),   I32("routeCode", 27),
        U16("runtime31", 31), Str("stateText", 33, 2),
        U16("aspect", 36),    U16("runtime38", 38),
        U16("runtime40", 40), U16("runtime42", 42),
        U16("runtime44", 44), U16("runtime46", 46),
    };
};

struct ShuntSignalLayout {
    static constexpr std::string_view kName = "ShuntSignal";
    static constexpr std::size_t kSize = 40;
    enum class Field {
        Links,
        X,
        Y,
        Flags,
        Name,
        Runtime21,
        Runtime25,
        Runtime29,
        StateChar,
        Aspect,
        Runtime34,
        RuntimeTime36,
    };
    static constexpr std::array kFields = {
        LinksAt(0),           U16("x", 8),          U16("y", 10),         U16("flags", 12),
        Str("name", 14, 6),   I32("runtime21", 21), I32("runtime25", 25), U16("runtime29", 29),
        Chr("stateChar", 31), U16("aspect", 32),    U16("runtime34", 34), I32("runtimeTime36", 36),
    };
};

struct LineBlockLayout {
    static constexpr std::string_view kName = "LineBlock";
    static constexpr std::size_t kSize = 45;
    enum class Field {
        Links,
        X,
        Y,
        Runtime12,
        Runtime14,
        Runtime18,
        Runtime22,
        Flags,
        Value28,
        SpeedLimit,
        Length,
        Colour,
        Gradient,
        Runtime37,
        Value39,
        Runtime41,
    };
    static constexpr std::array kFields = {
        LinksAt(0),           U16("x", 8),          U16("y", 10),         U16("runtime12", 12),
        I32("runtime14", 14), I32("runtime18", 18), I32("runtime22", 22), U16("flags", 26),
        U16("value28", 28),   U8("speedLimit", 30), I32("length", 31),    U8("colour", 35),
        I8("gradient", 36),   U16("runtime37", 37), U16("value39", 39),   I32("runtime41", 41),
    };
};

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
        Value40,
        Runtime42,
    };
    static constexpr std::array kFields = {
        LinksAt(0),          U16("x", 8),          U16("y", 10),       Str("text", 12, 3),
        U8("length", 16),    U8("colour", 17),     Str("name", 18, 7), U16("flags", 26),
        I32("turnout1", 28), I32("turnout2", 32),  U16("x2", 36),      U16("y2", 38),
        U16("value40", 40),  I32("runtime42", 42),
    };
};

struct StationTrackLayout {
    static constexpr std::string_view kName = "StationTrack";
    static constexpr std::size_t kSize = 223;
    enum class Field {
        Links,
        X,
        Y,
        Name,
        Train,
        Runtime21,
        Marks,
        Flags,
        Text126,
        Runtime129,
        Runtime134,
        Runtime139,
        Runtime146,
        Runtime153,
        RuntimeTime157,
        Runtime161,
        Runtime165,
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
        U16("runtime21", 21),
        Str("marks", 23, 100),
        U16("flags", 124),
        Str("text126", 126, 2),
        Str("runtime129", 129, 4),
        Str("runtime134", 134, 4),
        Str("runtime139", 139, 6),
        Str("runtime146", 146, 6),
        I32("runtime153", 153),
        I32("runtimeTime157", 157),
        I32("runtime161", 161),
        U16("runtime165", 165),
        U8("colour", 167),
        U8("colour2", 168),
        Str("text169", 169, 25),
        Str("text195", 195, 25),
        U16("exitSpeed", 221),
    };
};

struct LineTrackLayout {
    static constexpr std::string_view kName = "LineTrack";
    static constexpr std::size_t kSize = 80;
    enum class Field {
        Links,
        X,
        Y,
        Flags,
        Partner,
        Runtime15,
        Runtime16,
        Value36,
        Value37,
        FirstBlock,
        LastBlock,
        Value40,
        Runtime41,
        Runtime42,
        Runtime44,
        Stations,
        Runtime52,
        Runtime73,
    };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        U16("flags", 12),
        U8("partner", 14),
        U8("runtime15", 15),
        U16("runtime16", 16, 10),
        I8("value36", 36),
        U8("value37", 37),
        U8("firstBlock", 38),
        U8("lastBlock", 39),
        U8("value40", 40),
        U8("runtime41", 41),
        U16("runtime42", 42),
        I32("runtime44", 44),
        Str("stations", 48, 3),
        Raw("runtime52", 52, 21),
        Str("runtime73", 73, 6),
    };
};

struct LineTrackExtraLayout {
    static constexpr std::string_view kName = "LineTrackExtra";
    static constexpr std::size_t kSize = 248;
    enum class Field { BrakingDistance, FirstBlockSpeed, LastBlockSpeed, Value6, Runtime8 };
    static constexpr std::array kFields = {
        U16("brakingDistance", 0), U16("firstBlockSpeed", 2), U16("lastBlockSpeed", 4),
        U16("value6", 6),          Raw("runtime8", 8, 240),
    };
};

struct SidingLayout {
    static constexpr std::string_view kName = "Siding";
    static constexpr std::size_t kSize = 132;
    enum class Field { Links, X, Y, Name, Contents, RuntimeTime122, Runtime126, Runtime130 };
    static constexpr std::array kFields = {
        LinksAt(0),
        U16("x", 8),
        U16("y", 10),
        Str("name", 12, 8),
        Str("contents", 21, 100),
        I32("runtimeTime122", 122),
        I32("runtime126", 126),
        U16("runtime130", 130),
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
        Groups,
        Entries3429,
        Runtime3584,
        RuntimeTimes3589,
        Runtime3601,
        Runtime3605,
        ShortName,
        LongName,
        Runtime3632,
        Runtime3633,
        Position,
        Flags,
        Runtime3639,
    };
    static constexpr std::array kFields = {
        U16("x", 0),
        U16("y", 2),
        I32("xLimit", 4),
        Chr("partner", 8),
        Raw("groups", 9, 171, 20),
        Raw("entries3429", 3429, 31, 5),
        U8("runtime3584", 3584, 5),
        I32("runtimeTimes3589", 3589, 3),
        I32("runtime3601", 3601),
        U16("runtime3605", 3605, 3),
        Str("shortName", 3611, 3),
        Str("longName", 3615, 16),
        Chr("runtime3632", 3632),
        U8("runtime3633", 3633),
        I32("position", 3634),
        U8("flags", 3638),
        U8("runtime3639", 3639),
    };
};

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

struct NeighbourStationLayout {
    static constexpr std::string_view kName = "NeighbourStation";
    static constexpr std::size_t kSize = 892;
    enum class Field {
        X,
        Y,
        Flags,
        Value6,
        Value7,
        Entries,
        RuntimeTime864,
        Runtime868,
        Runtime872
    };
    static constexpr std::array kFields = {
        U16("x", 0),
        U16("y", 2),
        U16("flags", 4),
        U8("value6", 6),
        U16("value7", 7),
        Raw("entries", 9, 171, 5),
        I32("runtimeTime864", 864),
        I32("runtime868", 868),
        I32("runtime872", 872, 5),
    };
};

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
        RuntimeTime8,
        RuntimeTime12,
        Name,
        Text25,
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
        U16("x", 0),
        U16("y", 2),
        U16("value4", 4),
        U16("value6", 6),
        I32("runtimeTime8", 8),
        I32("runtimeTime12", 12),
        Str("name", 16, 8),
        Str("text25", 25, 2),
        U8("reserved28", 28),
        Str("elements", 29, 110),
        U16("flags", 140),
        U16("startLink", 142),
        U16("startNext", 144),
        I32("runtime146", 146),
    };
};

struct DiagramLineLayout {
    static constexpr std::string_view kName = "DiagramLine";
    static constexpr std::size_t kSize = 12;
    enum class Field { X1, Y1, X2, Y2, Value8, Value10 };
    static constexpr std::array kFields = {U16("x1", 0), U16("y1", 2),     U16("x2", 4),
                                           U16("y2", 6), U16("value8", 8), U16("value10", 10)};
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
    enum class Field { Switch1, Switch2, State, RuntimeTime9, Name };
    static constexpr std::array kFields = {I32("switch1", 0), I32("switch2", 4), U8("state", 8),
                                           I32("runtimeTime9", 9), Str("name", 13, 13)};
};

struct MapEntryLayout {
    static constexpr std::string_view kName = "MapEntry";
    static constexpr std::size_t kSize = 65;
    enum class Field { Text };
    static constexpr std::array kFields = {Str("text", 0, 64)};
};

struct SwitchLayout {
    static constexpr std::string_view kName = "Switch";
    static constexpr std::size_t kSize = 4;
    enum class Field { Section, Value2, LockCounter };
    static constexpr std::array kFields = {U16("section", 0), U8("value2", 2),
                                           U8("lockCounter", 3)};
};

struct LevelCrossingLayout {
    static constexpr std::string_view kName = "LevelCrossing";
    static constexpr std::size_t kSize = 28;
    enum class Field {
        X,
        Y,
        Value4,
        Value6,
        Runtime8,
        Runtime10,
        Value12,
        RuntimeTime14,
        Name,
        Colour
    };
    static constexpr std::array kFields = {
        U16("x", 0),        U16("y", 2),          U16("value4", 4),   U16("value6", 6),
        U16("runtime8", 8), U16("runtime10", 10), U16("value12", 12), I32("runtimeTime14", 14),
        Str("name", 18, 8), U8("colour", 27),
    };
};

struct LineSignalLayout {
    static constexpr std::string_view kName = "LineSignal";
    static constexpr std::size_t kSize = 29;
    enum class Field { SignalIndex, BlockIndex, Text4, Time, Value13, Colour, Value18, Name };
    static constexpr std::array kFields = {
        U16("signal", 0),   U16("block", 2),  Str("text4", 4, 4), I32("time", 9),
        I32("value13", 13), U8("colour", 17), U16("value18", 18), Str("name", 20, 8)};
};

// 6 categories x 2 directions x 20 speed steps of shares.
struct RunningTimeTableLayout {
    static constexpr std::string_view kName = "RunningTimeTable";
    static constexpr std::size_t kSize = 1920;
    enum class Field { Shares };
    static constexpr std::array kFields = {F64("shares", 0, 240)};
};

// The train movement gives the slot its fields; until then it is one block of bytes.
struct TrainRecordLayout {
    static constexpr std::string_view kName = "TrainRecord";
    static constexpr std::size_t kSize = 166;
    enum class Field { Image };
    static constexpr std::array kFields = {Raw("image", 0, 166)};
};

using Signal = Record<SignalLayout>;
using ShuntSignal = Record<ShuntSignalLayout>;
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
using TrainRecord = Record<TrainRecordLayout>;

// The byte offset of an entry of a block's RunningTimeTable: category 1..6, direction
// 1 ("S") or 2 ("L"), speed step 1..20.
constexpr std::size_t RunningTimeElement(int category, int direction, int step) {
    return static_cast<std::size_t>((category - 1) * 40 + (direction - 1) * 20 + (step - 1));
}

}  // namespace kelvor
