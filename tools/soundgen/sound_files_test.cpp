// The delivered sound cues: each a valid PCM WAV file as the players expect it, short,
// audible without clipping, different from the others, and exactly what the generator
// writes today.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cues.h"

namespace kelvor::soundgen {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian number by starting at its last byte: 0x22 0x56 becomes 0x56, then 0x5622,
// which is 22050. There is no bounds check, so the caller must know that the bytes exist.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// Takes four bytes without a bounds check, like Le.
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) {
    return {b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + 4)};
}

std::string PathOf(int n) {
    // KELVOR_SOUND_DIR has to be a macro set by the build that expands to a string.
    return std::string(KELVOR_SOUND_DIR) + "/" + CueFileName(n);
}

TEST(SoundFiles, AreValidShortMonoPcmWavFiles) {
    for (int n = 1; n <= kCueCount; ++n) {
        SCOPED_TRACE(CueFileName(n));
        const auto b = ReadBytes(PathOf(n));
        // 46 bytes are the 44 of the header and one sample. This is an ASSERT because the reads
        // below index without checking; a missing file arrives here as an empty vector and ends
        // the test, later cues included.
        ASSERT_GE(b.size(), 46U);
        EXPECT_EQ(Tag(b, 0), "RIFF");
        // The RIFF size leaves out its own tag and size field. With 100 samples the file has 244
        // bytes, this field holds 236 and the data size at offset 40 holds 200.
        EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
        EXPECT_EQ(Tag(b, 8), "WAVE");
        EXPECT_EQ(Tag(b, 12), "fmt ");
        EXPECT_EQ(Le(b, 16, 4), 16U);
        EXPECT_EQ(Le(b, 20, 2), 1U) << "PCM";
        EXPECT_EQ(Le(b, 22, 2), 1U) << "mono";
        EXPECT_EQ(Le(b, 24, 4), 22050U);
        EXPECT_EQ(Le(b, 28, 4), 44100U);
        EXPECT_EQ(Le(b, 32, 2), 2U);
        EXPECT_EQ(Le(b, 34, 2), 16U);
        EXPECT_EQ(Tag(b, 36), "data");
        const std::uint32_t data = Le(b, 40, 4);
        EXPECT_EQ(data, b.size() - 44);
        EXPECT_LT(data / 2, 22050U) << "shorter than a second";

        int peak = 0;
        for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
            // The cast brings back the sign: 0xFFFF read as an unsigned number is the sample -1.
            const auto s = static_cast<std::int16_t>(Le(b, i, 2));
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        EXPECT_GT(peak, 3000) << "audible";
        // The generator clamps at 32767, so a peak under 31000 shows that no sample reached the
        // clamp.
        EXPECT_LT(peak, 31000) << "no clipping";
        const auto last = static_cast<std::int16_t>(Le(b, b.size() - 2, 2));
        EXPECT_LT(std::abs(static_cast<int>(last)), 300) << "ends without a click";
    }
}

TEST(SoundFiles, AreWhatTheGeneratorWritesAndDifferFromEachOther) {
    // Holds whole files, so two cues clash only when every byte is equal; insert then returns
    // false.
    std::set<std::vector<std::uint8_t>> seen;
    for (int n = 1; n <= kCueCount; ++n) {
        SCOPED_TRACE(CueFileName(n));
        const auto generated = WavFile(SynthesiseCue(n));
        // A second synthesis in the same process must agree, which would expose state carried over
        // between calls.
        EXPECT_EQ(generated, WavFile(SynthesiseCue(n))) << "the same bytes every time";
        EXPECT_EQ(ReadBytes(PathOf(n)), generated) << "run the target kelvor-sounds";
        EXPECT_TRUE(seen.insert(generated).second) << "a cue of its own";
    }
    // The numbers just outside 1 to 8 get a cue of zero seconds and so no samples.
    EXPECT_TRUE(SynthesiseCue(0).empty());
    EXPECT_TRUE(SynthesiseCue(9).empty());
}

}  // namespace
}  // namespace kelvor::soundgen
