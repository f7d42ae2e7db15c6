// kelvor-soundgen: writes the eight sound cues zv1.wav .. zv8.wav into a directory, or
// with --check compares the files there with what it would write.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "cues.h"

namespace {

// A file that cannot be opened yields an empty vector. A generated cue has at least its 44 header
// bytes, so under --check a missing file counts as a difference.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Does not create directories: with a missing DIR the stream fails to open and the result is
// false.
bool WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // Written beside and renamed into place, so an interrupted run leaves the old file.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the file is no longer open when
        // it is moved.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::error_code ec;
    // The error code form reports a failed rename through the return value instead of throwing.
    std::filesystem::rename(temporary, file, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    namespace sg = kelvor::soundgen;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    // The option counts only in first place. A lone "--check" and "DIR --check" both end here, the
    // first for want of a directory, the second because two arguments are taken only with the
    // option in front.
    if (args.size() != (check ? 2U : 1U)) {
        std::cerr << "Usage: kelvor-soundgen [--check] DIR\n"
                     "Writes zv1.wav .. zv8.wav into DIR; with --check, fails when the files\n"
                     "there differ from what would be written.\n";
        return 2;
    }
    const std::filesystem::path dir = args.back();
    // Failures are counted and the loop goes on, so one run names each file that differs or cannot
    // be written.
    int failures = 0;
    for (int n = 1; n <= sg::kCueCount; ++n) {
        const auto bytes = sg::WavFile(sg::SynthesiseCue(n));
        const auto file = dir / sg::CueFileName(n);
        if (check) {
            if (ReadBytes(file) != bytes) {
                std::cerr << file.string() << " is not what kelvor-soundgen writes; "
                          << "rebuild it with the target kelvor-sounds\n";
                ++failures;
            }
        } else if (!WriteBytes(file, bytes)) {
            std::cerr << "cannot write " << file.string() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
