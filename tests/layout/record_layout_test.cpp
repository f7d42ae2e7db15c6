/*
 * Pins down the byte layout of the records, which are kept as images with numbers, short strings
 * and links at fixed offsets. Some tests compare sizes and single bytes with values written out
 * here, and a template walks the field tables of several records and tries each number field at
 * each element. Others cover the JSON form, the images of whole arrays and the refusal of a wrong
 * field type. A changed offset, width or byte order would make existing images read differently,
 * so a failure here concerns stored data as well as code.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/text.h"
#include "layout/track_records.h"
#include "trains/train_record.h"

namespace kelvor {
namespace {

// The compiler checks that the type has no padding beyond its declared size; the size goes back
// with the name so that the test can compare it and say which record is wrong.
template <typename R>
std::pair<std::string_view, std::size_t> SizeOf() {
    static_assert(sizeof(R) == R::kSize, "a record is exactly its image");
    return {R::kName, R::kSize};
}

// The sizes are written out as numbers on purpose: a field added by mistake changes the record and
// its kSize together, and only a fixed number shows it.
TEST(RecordLayout, EveryRecordHasItsFileSize) {
    const std::pair<std::pair<std::string_view, std::size_t>, std::size_t> cases[] = {
        {SizeOf<Signal>(), 48},
        {SizeOf<ShuntSignal>(), 40},
        {SizeOf<LineBlock>(), 45},
        {SizeOf<TrackSection>(), 46},
        {SizeOf<StationTrack>(), 223},
        {SizeOf<LineTrack>(), 80},
        {SizeOf<LineTrackExtra>(), 248},
        {SizeOf<Siding>(), 132},
        {SizeOf<RoutePoint>(), 23},
        {SizeOf<Station>(), 3640},
        {SizeOf<TickMark>(), 4},
        {SizeOf<SmallBox>(), 4},
        {SizeOf<ShortBar>(), 4},
        {SizeOf<NeighbourStation>(), 892},
        {SizeOf<DiagramSymbol>(), 7},
        {SizeOf<ServiceSlot>(), 13},
        {SizeOf<HelpLine>(), 61},
        {SizeOf<LocalPost>(), 150},
        {SizeOf<DiagramLine>(), 12},
        {SizeOf<PanelTab>(), 17},
        {SizeOf<Turnout>(), 27},
        {SizeOf<MapEntry>(), 65},
        {SizeOf<TextLabel>(), 45},
        {SizeOf<Switch>(), 4},
        {SizeOf<LevelCrossing>(), 28},
        {SizeOf<LineSignal>(), 29},
        {SizeOf<RunningTimeTable>(), 1920},
        {SizeOf<TrainRecord>(), 166},
    };
    for (const auto& [record, size] : cases)
        EXPECT_EQ(record.second, size) << record.first;
}

TEST(RecordLayout, PackingCheckFindsGapsAndOverlaps) {
    // The string has room for 3 characters plus its length byte, so it fills bytes 2 to 5 and the
    // next field starts at 6. The 32-bit number ends the record at 10; a size of 11 would leave a
    // byte without a field.
    const std::array good = {U16("a", 0), Str("b", 2, 3), I32("c", 6)};
    EXPECT_TRUE(IsPacked(good, 10));
    EXPECT_FALSE(IsPacked(good, 11));
    // Byte 2 belongs to no field.
    const std::array gap = {U16("a", 0), U8("b", 3)};
    EXPECT_FALSE(IsPacked(gap, 4));
    // The number already covers bytes 0 to 3, so the end at 4 is right and yet byte 3 is used
    // twice.
    const std::array overlap = {I32("a", 0), U8("b", 3)};
    EXPECT_FALSE(IsPacked(overlap, 4));
}

TEST(RecordLayout, NumbersAreLittleEndianAndSigned) {
    LineBlock b;
    b.Set(LineBlock::Field::Length, -2);
    b.Set(LineBlock::Field::Gradient, -5);
    b.Set(LineBlock::Field::Flags, 0x1234);
    EXPECT_EQ(b.Get(LineBlock::Field::Length), -2);
    // The length is a signed 32-bit number at bytes 31 to 34, so -2 is stored as FE FF FF FF, low
    // byte first.
    EXPECT_EQ(b.bytes[31], 0xFE);
    EXPECT_EQ(b.bytes[34], 0xFF);
    EXPECT_EQ(b.Get(LineBlock::Field::Gradient), -5);
    EXPECT_EQ(b.bytes[26], 0x34);
    EXPECT_EQ(b.bytes[27], 0x12);
    // Links are counted from 1 and take two bytes each, so link 3 starts at (3 - 1) * 2 = 4.
    b.SetLink(3, 4012);
    EXPECT_EQ(b.bytes[4], 4012 & 0xFF);
    EXPECT_EQ(b.Link(3), 4012);
}

// The name has its length byte at 12 and room for 8 characters from 13 on, so the ten letters are
// cut to eight. The shorter "AB" must also clear byte 15, which held the C.
TEST(RecordLayout, ShortStringsKeepLengthByteAndCut) {
    Siding s;
    s.SetText(Siding::Field::Name, "ABCDEFGHIJ");
    EXPECT_EQ(s.bytes[12], 8);
    EXPECT_EQ(s.Text(Siding::Field::Name), "ABCDEFGH");
    s.SetText(Siding::Field::Name, "AB");
    EXPECT_EQ(s.Text(Siding::Field::Name), "AB");
    EXPECT_EQ(s.bytes[15], 0);  // the rest of the field is cleared
    s.bytes[12] = 200;          // a damaged length byte reads as the full width
    EXPECT_EQ(s.Text(Siding::Field::Name).size(), 8u);
}

TEST(RecordLayout, JsonNamesFieldsByMeaning) {
    Signal s;
    s.Set(Signal::Field::X, 100);
    s.SetText(Signal::Field::Name, "AČ1"_w);
    s.SetLink(2, 4001);
    nlohmann::json j;
    s.ToJson(j);
    EXPECT_EQ(j["x"], 100);
    EXPECT_EQ(j["name"], "AČ1");
    // The array counts from 0, so link 2 is its second element.
    EXPECT_EQ(j["links"], nlohmann::json::array({0, 4001, 0, 0}));
    // Equal counts mean that no field is left out and no two fields share a JSON name.
    EXPECT_EQ(j.size(), Signal::Fields().size());

    Station st;
    // Byte 171 is the first of the second slot. The slot comes out as lower-case hex without the
    // zero bytes that follow.
    st.Area(Station::Field::StackSlots)[171] = 0xAB;
    nlohmann::json sj;
    st.ToJson(sj);
    EXPECT_EQ(sj["stackSlots"][0], "");
    EXPECT_EQ(sj["stackSlots"][1], "ab");
}

// Elements are counted from 1. Two switches of 4 bytes make an image of 8, and TakeImages moves
// the span past what it has read, so it ends empty. With 7 bytes the second record is incomplete
// and the call returns false.
TEST(RecordLayout, ArrayImagesRoundTrip) {
    RecordArray<Switch> switches(2);
    switches[1].Set(Switch::Field::Section, 7);
    switches[2].Set(Switch::Field::LockCounter, 0x80);
    std::vector<std::uint8_t> image;
    switches.AppendImages(image);
    ASSERT_EQ(image.size(), 8u);
    RecordArray<Switch> back(2);
    std::span<const std::uint8_t> in = image;
    EXPECT_TRUE(back.TakeImages(in));
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(back, switches);
    std::span<const std::uint8_t> shortInput = std::span(image).first(7);
    EXPECT_FALSE(back.TakeImages(shortInput));
}

// Every number field of a record, at every element: a value written lands in exactly the
// field's bytes, little-endian and cut to its width, reads back with the field's sign, and
// leaves every other byte of the image alone; an element beyond the field is refused.
template <typename R>
void CheckEveryNumberField() {
    using Field = typename R::Field;
    for (std::size_t i = 0; i < R::Fields().size(); ++i) {
        const auto f = static_cast<Field>(i);
        const FieldSpec& spec = R::Spec(f);
        // Text, double and raw fields are left out; links are let in and treated as four unsigned
        // 16-bit numbers.
        if (!spec.IsNumber() && spec.type != FieldType::Links) continue;
        const std::size_t elements = spec.type == FieldType::Links ? 4 : spec.count;
        const std::size_t width = spec.type == FieldType::Links ? 2 : spec.ElementWidth();
        for (std::size_t e = 0; e < elements; ++e) {
            R r;
            // The six bytes of this value all differ and none is 0, so a wrong width, place or
            // byte order shows. A 16-bit field must keep 0x1E0F, an 8-bit one 0x0F.
            r.Set(f, 0x7A5B3C2D1E0F, e);
            const std::size_t at = spec.offset + e * width;
            std::uint64_t raw = 0;
            for (std::size_t k = 0; k < r.bytes.size(); ++k) {
                if (k >= at && k < at + width) {
                    raw |= std::uint64_t{r.bytes[k]} << (8 * (k - at));
                } else {
                    EXPECT_EQ(r.bytes[k], 0) << R::kName << "." << spec.name << " byte " << k;
                }
            }
            // The mask keeps the low bytes of the value. It holds for widths below 8 bytes, since
            // a shift by 64 is undefined.
            EXPECT_EQ(raw, 0x7A5B3C2D1E0FULL & ((std::uint64_t{1} << (8 * width)) - 1))
                << R::kName << "." << spec.name;
            r.Set(f, -3, e);
            const std::int64_t back = r.Get(f, e);
            const bool isSigned = spec.type == FieldType::I8 || spec.type == FieldType::I32;
            // The same bits read back by the sign of the type: -3 in a signed field, 253 in an
            // unsigned byte and 65533 in an unsigned 16-bit field.
            EXPECT_EQ(back, isSigned ? -3 : static_cast<std::int64_t>((1ULL << (8 * width)) - 3))
                << R::kName << "." << spec.name;
        }
        // Elements count from 0 here, so the number of elements is the first index out of range.
        R r;
        EXPECT_THROW(r.Get(f, elements), std::out_of_range) << R::kName << "." << spec.name;
        EXPECT_THROW(r.Set(f, 1, elements), std::out_of_range) << R::kName << "." << spec.name;
    }
}

// Covers just the records named here; another one needs its own call.
TEST(RecordLayout, EveryNumberFieldReadsAndWritesOnlyItsOwnBytes) {
    CheckEveryNumberField<Signal>();
    CheckEveryNumberField<LineBlock>();
    CheckEveryNumberField<TrackSection>();
    CheckEveryNumberField<Station>();
    CheckEveryNumberField<Turnout>();
    CheckEveryNumberField<LevelCrossing>();
    CheckEveryNumberField<LineTrack>();
}

// These calls ask for element 0, which exists, so the exception comes from the type of the field.
// That matters because std::out_of_range is itself a std::logic_error and would satisfy the check
// too.
TEST(RecordLayout, TextAndDoubleFieldsAreRefusedAsNumbers) {
    Signal s;
    EXPECT_THROW(s.Get(Signal::Field::Name), std::logic_error);
    EXPECT_THROW(s.Set(Signal::Field::Name, 1), std::logic_error);
    EXPECT_THROW(s.GetDouble(Signal::Field::X, 0), std::logic_error);
}

}  // namespace
}  // namespace kelvor
