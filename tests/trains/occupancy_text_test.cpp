// The occupancy text of a station track: every item kind read and written back unchanged,
// texts of no known shape refused, and every edit keeping the text well formed and within
// its hundred characters.
#include <gtest/gtest.h>

#include <string>

#include "trains/occupancy_text.h"

namespace kelvor {
namespace {

TEST(OccupancyText, ParseThenWriteGivesTheSameText) {
    const char* texts[] = {
        "",
        "@",
        "*=OPER.",
        "*=?????@",
        "@*= 1234",
        "#=00017",
        "+=L__38",
        "+=S<_05*=OPER.",
        "*>OPER.@#<00003",
        "+=L1_12@+=S2_00",
        "+=L__A3",  // 103: a letter in the tens
        "*=?????#=00001@+=S>_20*=71234",
    };
    for (const std::string text : texts) {
        const auto parsed = ParseOccupancy(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(WriteOccupancy(*parsed), text);
        EXPECT_EQ(parsed->Length(), text.size()) << text;
    }
}

TEST(OccupancyText, ReadsTheFieldsOfEachItem) {
    const auto t = ParseOccupancy("*=?????@+=L>_38#=00012");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->items.size(), 4u);
    EXPECT_EQ(t->items[0].kind, OccupancyKind::Locomotive);
    EXPECT_EQ(t->items[0].body, "?????");
    EXPECT_EQ(t->Train(), 1u);
    EXPECT_EQ(t->items[2].GroupDirection(), 'L');
    EXPECT_EQ(t->items[2].GroupMark(), '>');
    EXPECT_EQ(t->items[2].GroupLength(), 38);
    EXPECT_EQ(ParkedTrainOf(t->items[3]), 12);
    EXPECT_EQ(t->LeftmostVehicle(), 0u);
    EXPECT_EQ(t->RightmostVehicle(), 3u);
}

TEST(OccupancyText, TextsOfNoKnownShapeAreRefused) {
    const char* texts[] = {
        "@@",       // two trains
        "*=OPER",   // an item cut short
        "@*=OPE",   // cut after the train
        "SPR",      // no item at all
        "#=0001x",  // a parked train without its digits
        "+=X__05",  // a group without its direction
        "+=L?_05",  // an unknown coupling mark
        "+=L___5",  // a length of one digit
        "*-OPER.",  // an unknown leave mark
        " @",       // a blank
    };
    for (const std::string text : texts)
        EXPECT_FALSE(ParseOccupancy(text)) << text;
    EXPECT_FALSE(ParseOccupancy(std::string(101, '@')));
}

TEST(OccupancyText, EditsKeepTheTextWellFormedAndRefuseWhatWouldPassAHundredCharacters) {
    OccupancyText t;
    // Fourteen items of seven and the train: 99 characters.
    for (int i = 0; i < 14; ++i)
        ASSERT_TRUE(t.Append(LocomotiveItem("OPER.")));
    ASSERT_TRUE(t.Insert(7, TrainMark()));
    EXPECT_EQ(t.Length(), 99u);
    const std::string full = WriteOccupancy(t);
    // No room for another locomotive, nor for the train to become a parked item.
    EXPECT_FALSE(t.Append(LocomotiveItem("?????")));
    EXPECT_FALSE(t.Prepend(ParkedItem(5)));
    EXPECT_FALSE(t.Replace(7, ParkedItem(5)));
    EXPECT_EQ(WriteOccupancy(t), full);
    // A second train mark and an item of no known shape are refused too.
    EXPECT_FALSE(t.Insert(0, TrainMark()));
    OccupancyText small;
    EXPECT_FALSE(small.Append(OccupancyItem{OccupancyKind::Group, '=', "X__05"}));
    EXPECT_FALSE(small.Append(OccupancyItem{OccupancyKind::Parked, '=', "12"}));
    EXPECT_TRUE(small.Empty());
    // Every edit that was taken reads back as it was written.
    ASSERT_TRUE(small.Append(GroupItem('S', '_', 38)));
    ASSERT_TRUE(small.Prepend(TrainMark()));
    small.items[1].SetGroupMark('1');
    small.items[1].SetGroupLength(7);
    ASSERT_TRUE(small.Replace(0, ParkedItem(42)));
    EXPECT_EQ(WriteOccupancy(small), "#=00042+=S1_07");
    small.Remove(0);
    EXPECT_EQ(WriteOccupancy(small), "+=S1_07");
    const auto again = ParseOccupancy(WriteOccupancy(small));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->items, small.items);
}

}  // namespace
}  // namespace kelvor
