// kelvor-fontgen: builds the program's Windows bitmap font files (.fon: a New Executable
// container with one FNT 2.0 resource and its font directory) from the glyph sources.
//
//   kelvor-fontgen MANIFEST OUTDIR          writes every font of the manifest into OUTDIR
//   kelvor-fontgen --check MANIFEST DIR     fails unless the files in DIR are byte-identical
//
// The output depends only on the glyph sources: no dates, no paths, no padding garbage.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both ends are included, which makes 224 characters.
constexpr int kFirstChar = 0x20;
constexpr int kLastChar = 0xFF;
constexpr int kEastEuropeCharset = 238;
// Offsets and lengths in the resource table are stored shifted right by this number, so both must
// be multiples of 16.
constexpr int kAlignShift = 4;  // resources start on 16-byte boundaries

// Rows run from top to bottom, '#' for ink and '.' for none, each exactly `width` characters long.
struct Glyph {
    int width = 0;
    std::vector<std::string> rows;
};

// Points, height and ascent start at 0, which stands for not given and is refused by
// ReadGlyphSource; family and weight may be left out of a source.
struct GlyphSource {
    std::string face;
    int points = 0;
    int height = 0;
    int ascent = 0;
    std::string family = "dontcare";
    int weight = 400;
    std::map<int, Glyph> glyphs;
};

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "kelvor-fontgen: %s\n", what.c_str());
    std::exit(1);
}

// Binary mode keeps the bytes as they are, which the comparison in check mode depends on; callers
// that read text see any CR.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A lone "#" passes this test and is also a comment, so the caller must know whether it is inside
// a glyph.
bool IsGlyphRow(const std::string& line) {
    return !line.empty() && line.find_first_not_of("#.") == std::string::npos;
}

// Reads line by line, with `current` as the code of the glyph whose rows are being read, or -1
// outside a glyph. It returns only a complete source: each code in the range has a glyph of full
// height, so BuildFnt can index glyphs and rows without checks of its own.
GlyphSource ReadGlyphSource(const fs::path& file) {
    GlyphSource src;
    std::istringstream in(ReadText(file));
    std::string line;
    int lineNumber = 0;
    int current = -1;
    const auto where = [&] { return file.string() + ":" + std::to_string(lineNumber) + ": "; };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            // A blank line ends the glyph; from here on a lone "#" is a comment again.
            current = -1;
            continue;
        }
        // This test comes before the one for comments; otherwise the row "#" of a glyph one pixel
        // wide would be lost as a comment.
        if (current >= 0 && IsGlyphRow(line)) {
            Glyph& g = src.glyphs[current];
            // The first row sets the width that the other rows must match.
            if (g.rows.empty()) g.width = static_cast<int>(line.size());
            if (static_cast<int>(line.size()) != g.width) Fail(where() + "row width differs");
            g.rows.push_back(line);
            continue;
        }
        if (line.rfind("# ", 0) == 0 || line == "#") continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "char") {
            std::string code;
            words >> code;
            // Codes are hexadecimal: "char 41" is 65, the letter A.
            current = static_cast<int>(std::stoul(code, nullptr, 16));
            if (current < kFirstChar || current > kLastChar) Fail(where() + "code out of range");
            if (src.glyphs.contains(current)) Fail(where() + "character defined twice");
            // The entry is made at once, so that a second "char" line with this code is refused.
            src.glyphs[current] = {};
        } else if (key == "face") {
            words >> src.face;
        } else if (key == "points") {
            words >> src.points;
        } else if (key == "height") {
            words >> src.height;
        } else if (key == "ascent") {
            words >> src.ascent;
        } else if (key == "family") {
            words >> src.family;
        } else if (key == "weight") {
            words >> src.weight;
        } else {
            Fail(where() + "unknown line: " + line);
        }
    }
    if (src.height <= 0 || src.ascent <= 0 || src.ascent > src.height || src.points <= 0) {
        Fail(file.string() + ": height, ascent and points must be given");
    }
    // Gaps are refused because the character table of the font has an entry for each code in the
    // range.
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        const auto it = src.glyphs.find(c);
        if (it == src.glyphs.end())
            Fail(file.string() + ": no glyph for character " + std::to_string(c));
        if (static_cast<int>(it->second.rows.size()) != src.height) {
            Fail(file.string() + ": glyph " + std::to_string(c) + " does not have " +
                 std::to_string(src.height) + " rows");
        }
    }
    return src;
}

// Little-endian byte writer.
struct Bytes {
    std::vector<std::uint8_t> data;
    // The mask keeps the low byte, so a char with a negative value is written as the byte it
    // stands for.
    void U8(int v) { data.push_back(static_cast<std::uint8_t>(v & 0xFF)); }
    void U16(int v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(std::uint32_t v) {
        U16(static_cast<int>(v & 0xFFFF));
        U16(static_cast<int>(v >> 16));
    }
    // A field of fixed width: shorter text is filled up with zeros, longer text is cut and then
    // has no closing zero.
    void Text(const std::string& s, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i)
            U8(i < s.size() ? s[i] : 0);
    }
    void CString(const std::string& s) {
        for (const char c : s)
            U8(c);
        U8(0);
    }
    // The length takes one byte, so the text may have at most 255 characters.
    void Pascal(const std::string& s) {
        U8(static_cast<int>(s.size()));
        for (const char c : s)
            U8(c);
    }
    // Overwrites bytes that are already there, for values known only after later parts are
    // written. Both bytes must lie inside `data`.
    void Put16(std::size_t at, int v) {
        data[at] = static_cast<std::uint8_t>(v & 0xFF);
        data[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        Put16(at, static_cast<int>(v & 0xFFFF));
        Put16(at + 2, static_cast<int>(v >> 16));
    }
    // Counts from the start of this buffer, so its positions match those in the file only when the
    // buffer begins with the file. Size 0x123 grows to 0x130 for a unit of 16.
    void AlignTo(std::size_t unit) {
        while (data.size() % unit != 0)
            U8(0);
    }
    std::size_t Size() const { return data.size(); }
};

// The family lies in the upper four bits, so BuildFnt can add the pitch flag in the lowest.
// "dontcare" and unknown names give 0.
int FamilyBits(const std::string& family) {
    if (family == "roman") return 0x10;
    if (family == "swiss") return 0x20;
    if (family == "modern") return 0x30;
    if (family == "script") return 0x40;
    if (family == "decorative") return 0x50;
    return 0x00;
}

constexpr std::size_t kFntHeaderSize = 118;     // FNT 2.0
// dfBitsPointer ends at byte 113; dfBitsOffset with 4 bytes and dfReserved with 1 make up the 118
// of the full header.
constexpr std::size_t kFontDirEntrySize = 113;  // the header up to dfBitsPointer

// One FNT 2.0 resource: header, character table, column-wise glyph bitmaps, face name.
std::vector<std::uint8_t> BuildFnt(const GlyphSource& src, const std::string& face) {
    const int count = kLastChar - kFirstChar + 1;
    int maxWidth = 0;
    bool fixedPitch = true;
    long widthSum = 0;
    for (const auto& [code, g] : src.glyphs) {
        maxWidth = std::max(maxWidth, g.width);
        widthSum += g.width;
        // One glyph with a width other than the first one's makes the font proportional.
        if (g.width != src.glyphs.begin()->second.width) fixedPitch = false;
    }
    // ReadGlyphSource guarantees an 'x', so the mean width is used only for a source made in
    // another way.
    const int avgWidth =
        src.glyphs.contains('x') ? src.glyphs.at('x').width : static_cast<int>(widthSum / count);
    const int spaceWidth = src.glyphs.at(' ').width;

    // The buffer holds nothing but this resource, so positions in it are the offsets the format
    // asks for. Fields must stay in this order and size; those that depend on later parts are
    // written as 0, and their places are kept for the end.
    Bytes b;
    b.U16(0x0200);                                            // dfVersion
    b.U32(0);                                                 // dfSize, set below
    b.Text("Kelvor bitmap font, drawn for the program", 60);  // dfCopyright
    b.U16(0);                                                 // dfType: raster
    b.U16(src.points);                                        // dfPoints
    b.U16(96);                                                // dfVertRes
    b.U16(96);                                                // dfHorizRes
    b.U16(src.ascent);                                        // dfAscent
    b.U16(2);                                                 // dfInternalLeading: the accent rows
    b.U16(0);                                                 // dfExternalLeading
    b.U8(0);                                                  // dfItalic
    b.U8(0);                                                  // dfUnderline
    b.U8(0);                                                  // dfStrikeOut
    b.U16(src.weight);                                        // dfWeight
    b.U8(kEastEuropeCharset);                                 // dfCharSet
    // A width of 0 tells Windows to look up each character's width in the table.
    b.U16(fixedPitch ? maxWidth : 0);                         // dfPixWidth
    b.U16(src.height);                                        // dfPixHeight
    b.U8(FamilyBits(src.family) | (fixedPitch ? 0 : 1));      // dfPitchAndFamily
    b.U16(avgWidth);                                          // dfAvgWidth
    b.U16(maxWidth);                                          // dfMaxWidth
    b.U8(kFirstChar);                                         // dfFirstChar
    b.U8(kLastChar);                                          // dfLastChar
    // This and the break character are stored relative to the first character: 0x81 - 0x20 = 0x61,
    // and 0 for the space.
    b.U8(0x81 - kFirstChar);                                  // dfDefaultChar: the empty box
    b.U8(0);                                                  // dfBreakChar: the space
    const std::size_t widthBytesAt = b.Size();
    b.U16(0);  // dfWidthBytes, set below
    b.U32(0);  // dfDevice: none
    const std::size_t faceAt = b.Size();
    b.U32(0);  // dfFace, set below
    b.U32(0);  // dfBitsPointer
    const std::size_t bitsAt = b.Size();
    b.U32(0);  // dfBitsOffset, set below
    b.U8(0);   // dfReserved
    if (b.Size() != kFntHeaderSize) Fail("internal: FNT header size");

    // The character table: one entry per character and one for the absolute space.
    const std::size_t tableAt = b.Size();
    // The loop runs to `count` inclusive, which gives 225 entries of 4 bytes. They are reserved
    // before the bitmaps, which therefore start at 118 + 900 = 1018.
    for (int i = 0; i <= count; ++i)
        b.U32(0);
    const std::size_t bitmapsStart = b.Size();
    int columnBytes = 0;
    // Fills one table entry, width and then offset, and appends the bitmap in stripes 8 pixels
    // wide, each from top to bottom. A glyph 10 wide and 13 high takes 2 stripes, or 26 bytes. A
    // null glyph gives a bitmap without ink.
    const auto writeBitmap = [&](std::size_t entry, const Glyph* g, int width) {
        b.Put16(tableAt + entry * 4, width);
        b.Put16(tableAt + entry * 4 + 2, static_cast<int>(b.Size()));
        const int stripes = (width + 7) / 8;
        columnBytes += stripes;
        for (int stripe = 0; stripe < stripes; ++stripe) {
            for (int row = 0; row < src.height; ++row) {
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = stripe * 8 + bit;
                    // The width test keeps the spare bits of the last stripe at 0 and stops the
                    // read at the end of the row.
                    if (g != nullptr && x < width &&
                        g->rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] ==
                            '#') {
                        byte |= 0x80 >> bit;
                    }
                }
                b.U8(byte);
            }
        }
    };
    for (int c = kFirstChar; c <= kLastChar; ++c) {
        const Glyph& g = src.glyphs.at(c);
        writeBitmap(static_cast<std::size_t>(c - kFirstChar), &g, g.width);
    }
    // The absolute space is as wide as the normal one and takes the entry after the last
    // character.
    writeBitmap(static_cast<std::size_t>(count), nullptr, spaceWidth);
    const std::size_t faceNameAt = b.Size();
    b.CString(face);
    // Table offsets have 16 bits and Put16 cuts larger ones, so a resource beyond 64 KB must not
    // be returned.
    if (b.Size() > 0xFFFF) Fail("font too large for the 2.0 format");

    // dfSize lies at offset 2, right after the version.
    b.Put32(2, static_cast<std::uint32_t>(b.Size()));
    // The byte width of all bitmaps in a row, rounded up to an even number: 225 glyphs of one
    // stripe give 226.
    b.Put16(widthBytesAt, (columnBytes + 1) & ~1);
    b.Put32(faceAt, static_cast<std::uint32_t>(faceNameAt));
    b.Put32(bitsAt, static_cast<std::uint32_t>(bitmapsStart));
    return b.data;
}

// The DOS stub that every NE file carries; it prints a note and ends.
void WriteDosStub(Bytes& b, std::size_t neOffset) {
    const std::size_t start = b.Size();
    b.U16(0x5A4D);                                    // "MZ"
    // DOS counts pages of 512 bytes: an offset of 0x80 gives one page with 128 bytes used.
    b.U16(static_cast<int>(neOffset % 512));          // bytes on the last page
    b.U16(static_cast<int>((neOffset + 511) / 512));  // pages
    b.U16(0);                                         // relocations
    // Four paragraphs are 64 bytes, so the code begins at 0x40, right after the e_lfanew field at
    // 0x3C.
    b.U16(4);                                         // header paragraphs
    b.U16(0);                                         // minimum allocation
    b.U16(0xFFFF);                                    // maximum allocation
    b.U16(0);                                         // SS
    b.U16(0xB8);                                      // SP
    b.U16(0);                                         // checksum
    b.U16(0);                                         // IP
    b.U16(0);                                         // CS
    b.U16(0x40);                                      // relocation table
    b.U16(0);                                         // overlay
    while (b.Size() - start < 0x3C)
        b.U8(0);
    b.U32(static_cast<std::uint32_t>(neOffset));  // e_lfanew
    // push cs; pop ds; mov dx, 0Eh; mov ah, 9; int 21h; mov ax, 4C01h; int 21h
    for (const int op :
         {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09, 0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21}) {
        // The code is 14 bytes long, which is why DX is 0Eh: the text follows directly. A change
        // in the code's length must change that number.
        b.U8(op);
    }
    // DOS prints up to the "$". With neOffset 0x80, 128 - 64 - 14 = 50 bytes are left for this
    // text; a longer one would push the NE header away from the place that e_lfanew names.
    for (const char c : std::string("This is a font file, not a program.\r\n$"))
        b.U8(c);
    while (b.Size() - start < neOffset)
        b.U8(0);
}

std::vector<std::uint8_t> BuildFon(const GlyphSource& src, const std::string& face) {
    // The font is built first, because the directory copies the start of its header with the sizes
    // and offsets already filled in.
    const std::vector<std::uint8_t> fnt = BuildFnt(src, face);
    std::string module = face;
    std::transform(module.begin(), module.end(), module.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The numbers after FONTRES are the aspect and the two resolutions; the 96s match dfVertRes
    // and dfHorizRes.
    const std::string description =
        "FONTRES 100,96,96 : " + face + " " + std::to_string(src.points);

    // The font directory: one entry, the header's first 113 bytes and two names.
    Bytes dir;
    // The number of fonts, then the ordinal of this one, which must match the id of the font
    // resource below.
    dir.U16(1);
    dir.U16(1);
    for (std::size_t i = 0; i < kFontDirEntrySize; ++i)
        dir.U8(fnt[i]);
    // The device name is empty, and the face name follows it.
    dir.CString("");
    dir.CString(face);

    const std::size_t neOffset = 0x80;
    Bytes b;
    WriteDosStub(b, neOffset);

    // NE header; the table offsets are filled in once the tables are written.
    const std::size_t ne = b.Size();
    b.U16(0x454E);  // "NE"
    b.U8(5);        // linker version
    b.U8(10);       // linker revision
    b.U16(0);       // entry table offset
    b.U16(0);       // entry table length
    b.U32(0);       // CRC
    b.U16(0x8000);  // library module
    b.U16(0);       // automatic data segment
    b.U16(0);       // heap
    b.U16(0);       // stack
    b.U32(0);       // CS:IP
    b.U32(0);       // SS:SP
    b.U16(0);       // segments
    b.U16(0);       // module references
    b.U16(0);       // non-resident names size
    // With no segments, the table is an empty one right behind the header of 0x40 bytes.
    b.U16(0x40);    // segment table (empty)
    b.U16(0);       // resource table
    b.U16(0);       // resident names table
    b.U16(0);       // module reference table
    b.U16(0);       // imported names table
    b.U32(0);       // non-resident names table (from the file start)
    b.U16(0);       // movable entries
    b.U16(kAlignShift);
    b.U16(0);  // resource segments
    b.U8(2);   // Windows
    b.U8(0);   // other flags
    b.U16(0);  // gangload area
    b.U16(0);
    b.U16(0);       // minimum code swap
    b.U16(0x030A);  // Windows 3.10
    // The writes to fixed places such as ne + 0x24 below hold only while the header has exactly
    // this layout.
    if (b.Size() - ne != 0x40) Fail("internal: NE header size");

    // Resource table: a font directory and one font.
    b.Put16(ne + 0x24, static_cast<int>(b.Size() - ne));
    b.U16(kAlignShift);
    // Writes a type with a single resource and returns the place of its offset field, which
    // placeResource fills in once the data is in the file.
    const auto typeEntry = [&](int type, int flags, int id) {
        b.U16(type);
        b.U16(1);
        b.U32(0);
        const std::size_t at = b.Size();
        b.U16(0);  // offset >> shift, set below
        b.U16(0);  // length >> shift, set below
        b.U16(flags);
        b.U16(id);
        b.U16(0);
        b.U16(0);
        return at;
    };
    // The high bit marks a number in place of a name: 0x8007 is type 7, the font directory, 0x8008
    // is type 8, a font, and 0x8001 is id 1.
    const std::size_t dirEntry = typeEntry(0x8007, 0x0C50, 0x8001);
    const std::size_t fontEntry = typeEntry(0x8008, 0x1C30, 0x8001);
    b.U16(0);  // end of types
    b.U8(0);   // no resource names

    b.Put16(ne + 0x26, static_cast<int>(b.Size() - ne));
    // The name is followed by its ordinal 0, and a zero length ends the table.
    b.Pascal(module);
    b.U16(0);
    b.U8(0);
    // With no module references, this table and the imported names start at the same place.
    b.Put16(ne + 0x28, static_cast<int>(b.Size() - ne));  // module references: none
    b.Put16(ne + 0x2A, static_cast<int>(b.Size() - ne));
    b.U8(0);  // imported names: empty
    b.Put16(ne + 0x04, static_cast<int>(b.Size() - ne));
    // The length in bytes of the entry table, which is the one 16-bit zero written next.
    b.Put16(ne + 0x06, 2);
    b.U16(0);  // entry table: no bundles
    // This offset counts from the start of the file, unlike the other table offsets, which count
    // from the NE header.
    b.Put32(ne + 0x2C, static_cast<std::uint32_t>(b.Size()));
    const std::size_t nonResidentStart = b.Size();
    b.Pascal(description);
    b.U16(0);
    b.U8(0);
    // The size covers the description, its ordinal and the closing zero, so it is taken after all
    // three are written.
    b.Put16(ne + 0x20, static_cast<int>(b.Size() - nonResidentStart));

    // Aligning before the data makes the offset a multiple of 16, and aligning after it does the
    // same for the length, so the shifts lose nothing. A directory of 124 bytes is filled up to
    // 128 and stored as length 8.
    const auto placeResource = [&](std::size_t entry, const std::vector<std::uint8_t>& bytes) {
        b.AlignTo(std::size_t{1} << kAlignShift);
        const std::size_t at = b.Size();
        b.data.insert(b.data.end(), bytes.begin(), bytes.end());
        b.AlignTo(std::size_t{1} << kAlignShift);
        b.Put16(entry, static_cast<int>(at >> kAlignShift));
        b.Put16(entry + 2, static_cast<int>((b.Size() - at) >> kAlignShift));
    };
    placeResource(dirEntry, dir.data);
    placeResource(fontEntry, fnt);
    return b.data;
}

// One font to build: the file name inside the output directory, the glyph source, and the face
// name written into the font.
struct ManifestLine {
    std::string output;
    fs::path glyphs;
    std::string face;
};

std::vector<ManifestLine> ReadManifest(const fs::path& file) {
    std::vector<ManifestLine> lines;
    std::istringstream in(ReadText(file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ManifestLine m;
        std::string glyphs;
        // Three words are needed; words after the third are ignored.
        if (!(words >> m.output >> glyphs >> m.face)) Fail(file.string() + ": bad line: " + line);
        // Glyph paths are relative to the manifest, so the result does not depend on the directory
        // the tool is started from.
        m.glyphs = file.parent_path() / glyphs;
        lines.push_back(m);
    }
    return lines;
}

// Writes beside the target first, so the old file stays in place until the rename.
void WriteFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    const fs::path temporary = file.string() + ".tmp";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) Fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, file);
}

}  // namespace

// Both modes build each font in memory and differ only in what they do with the bytes. Exit codes:
// 0 for success, 1 for a difference or a failure, 2 for wrong arguments.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool check = !args.empty() && args[0] == "--check";
    // In check mode the two paths come one place later, after the option.
    const std::size_t first = check ? 1 : 0;
    if (args.size() != first + 2) {
        std::fprintf(stderr, "usage: kelvor-fontgen [--check] MANIFEST DIR\n");
        return 2;
    }
    const fs::path dir = args[first + 1];
    int differences = 0;
    for (const ManifestLine& m : ReadManifest(args[first])) {
        const std::vector<std::uint8_t> bytes = BuildFon(ReadGlyphSource(m.glyphs), m.face);
        const fs::path target = dir / m.output;
        if (check) {
            // A missing file is read as empty, so it counts as different and does not end the run.
            const std::string present = fs::exists(target) ? ReadText(target) : std::string();
            // The sizes are compared first because std::equal would read past the end of a shorter
            // file.
            if (present.size() != bytes.size() ||
                !std::equal(
                    bytes.begin(), bytes.end(), present.begin(),
                    [](std::uint8_t a, char c) { return a == static_cast<std::uint8_t>(c); })) {
                std::fprintf(stderr, "%s differs from what its glyph source gives\n",
                             target.string().c_str());
                // The loop goes on after a difference, so one run names each font that differs.
                ++differences;
            }
        } else {
            WriteFile(target, bytes);
        }
    }
    return differences == 0 ? 0 : 1;
}
