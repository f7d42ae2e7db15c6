#include "display/fonts.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>

#include "base/diary.h"
#include "base/sim.h"
#include "display/display_state.h"
#include "display/surface.h"

namespace kelvor {

namespace {

// Font files of ours are a few kilobytes; anything this large is not one.
constexpr std::uintmax_t kMaxFontFileSize = 4u << 20;

// Folds only A to Z, so the result does not depend on the locale. The four-iterator std::equal
// also compares lengths, so "spec" does not match "spec8".
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        };
        return lower(p) == lower(q);
    });
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFontFileSize) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that comes up short sets the stream's fail state, so a file that shrank after its
    // size was taken is refused rather than returned half filled.
    if (!in) return std::nullopt;
    return bytes;
}

// Drawn when no font is installed at all: every character an empty box in a 6 x 10 cell,
// so a text still shows where it stands and how long it is.
FontFace MakeStandIn() {
    FontFace face;
    face.name = "stand-in";
    face.points = 8;
    face.height = 10;
    face.ascent = 8;
    face.firstChar = 0x20;
    face.lastChar = 0xFF;
    face.defaultChar = 0x21;
    const int count = face.lastChar - face.firstChar + 1;
    // The top bit is the leftmost pixel: 0xF0000000 inks columns 0 to 3 and 0x90000000 only
    // columns 0 and 3, which leaves two blank columns of the six as the gap to the next character.
    const std::array<std::uint32_t, 10> box = {
        0, 0, 0xF0000000, 0x90000000, 0x90000000, 0x90000000, 0x90000000, 0xF0000000, 0, 0};
    for (int i = 0; i < count; ++i) {
        // The rows of all glyphs lie in one array, ten to a glyph, so glyph 2 (0x22) starts at row
        // 20.
        face.glyphs.push_back({6, i * face.height});
        const bool blank = i == 0 || i + face.firstChar == 0xA0;
        for (const std::uint32_t row : box)
            face.rows.push_back(blank ? 0 : row);
    }
    return face;
}

const FontFace& StandIn() {
    static const FontFace standIn = MakeStandIn();
    return standIn;
}

}  // namespace

bool LoadFontFile(FontTable& table, const std::filesystem::path& file) {
    const auto bytes = ReadWholeFile(file);
    if (!bytes) return false;
    auto faces = ReadFontFile(*bytes);
    if (!faces) return false;
    // The old faces go only once the new ones are parsed, so a failed reload keeps them. A
    // reloaded file moves to the end of the table, which matters to lookups that take the first
    // match.
    DropFontFile(table, file);
    table.files.push_back({file, std::move(*faces)});
    return true;
}

void DropFontFile(FontTable& table, const std::filesystem::path& file) {
    std::erase_if(table.files, [&](const InstalledFontFile& f) { return f.path == file; });
}

// A size-8 face wins over the whole table, not just within one file: with sizes 10 and 12 in the
// first file and 8 in the second, the second file's face is returned. Without a size 8 the first
// match is taken.
const FontFace* FindFace(const FontTable& table, std::string_view name) {
    const FontFace* found = nullptr;
    for (const InstalledFontFile& file : table.files) {
        for (const FontFace& face : file.faces) {
            if (!SameName(face.name, name)) continue;
            if (face.points == 8) return &face;
            if (found == nullptr) found = &face;
        }
    }
    return found;
}

const FontFace& FaceForText(const FontTable& table, std::string_view name) {
    if (const FontFace* face = FindFace(table, name)) return *face;
    for (const InstalledFontFile& file : table.files) {
        if (!file.faces.empty()) return file.faces.front();
    }
    return StandIn();
}

std::string FontNotInstalledLine(const std::filesystem::path& file) {
    return "Nezaveden font " + file.string();
}

bool InstallFont(Sim& sim, const std::filesystem::path& file) {
    // A missing file is told like a damaged one: either way the texts of its face come out
    // in another face, and the diary is where the user finds why.
    if (!sim.platform.FileExists(file) || !LoadFontFile(sim.display.fonts, file)) {
        WriteDiary(sim, FontNotInstalledLine(file), false);
        return false;
    }
    // The core draws every text itself; the window system gets the font only so that its
    // own widgets could use it, and its answer does not decide whether the face is there.
    sim.platform.InstallFont(file);
    return true;
}

void RemoveFont(Sim& sim, const std::filesystem::path& file) {
    DropFontFile(sim.display.fonts, file);
    sim.platform.RemoveFont(file);
}

int TextWidth(const FontTable& fonts, std::string_view face, std::string_view text) {
    const FontFace& f = FaceForText(fonts, face);
    int width = 0;
    for (const char c : text)
        width += f.GlyphOf(static_cast<unsigned char>(c)).width;
    return width;
}

int TextAt(Surface& surface, const FontTable& fonts, int x, int y, int colour, bool underline,
           std::string_view face, std::string_view text) {
    const FontFace& f = FaceForText(fonts, face);
    if (!IsPaletteColour(colour)) return TextWidth(fonts, face, text);
    const std::uint32_t rgb = surface.palette[static_cast<std::size_t>(colour)];
    // Rows are clipped once for the whole text: y = -3 with height 10 leaves rows 3 to 9. A text
    // wholly above or below the surface gives an empty range, so the row loop never runs.
    const int rowFirst = std::max(0, -y);
    const int rowLast = std::min(f.height, surface.height - y);  // exclusive
    int penX = x;
    for (const char c : text) {
        const FontFace::Glyph& g = f.GlyphOf(static_cast<unsigned char>(c));
        // Characters past the right edge are not drawn but still advance the pen, because the
        // returned width must cover the whole text.
        if (penX >= surface.width) {
            penX += g.width;
            continue;
        }
        for (int row = rowFirst; row < rowLast; ++row) {
            std::uint32_t bits = f.rows[static_cast<std::size_t>(g.rowsAt + row)];
            if (bits == 0) continue;
            std::uint32_t* line = &surface.At(0, y + row);
            while (bits != 0) {
                // Takes the inked pixels from left to right, clearing each bit once read:
                // 0x90000000 gives column 0, then column 3.
                const int bit = std::countl_zero(bits);
                bits &= ~(0x80000000u >> bit);
                const int px = penX + bit;
                if (px >= 0 && px < surface.width) line[px] = rgb;
            }
        }
        penX += g.width;
    }
    const int width = penX - x;
    if (underline && width > 0) {
        // The underline lies `ascent` rows below the top, held to the last row of the cell: ascent
        // 8 and height 10 give row 8, ascent 10 would give row 9.
        const int underlineRow = y + std::min(f.ascent, f.height - 1);
        LineAt(surface, x, underlineRow, x + width - 1, underlineRow, colour);
    }
    return width;
}

int TextAt(Sim& sim, int x, int y, int colour, bool underline, std::string_view face,
           std::string_view text) {
    return TextAt(sim.surface, sim.display.fonts, x, y, colour, underline, face, text);
}

std::string_view AutoFace(std::string_view text) {
    return text.size() > 5 ? kFaceSpec5 : kFaceSpec8;
}

int TextAtAuto(Sim& sim, int x, int y, int colour, std::string_view text) {
    return TextAt(sim, x, y, colour, false, AutoFace(text), text);
}

}  // namespace kelvor
