/*
 * Decodes font bytes into FontFace records with one 32-bit mask per glyph row. ReadFontFile checks
 * the first two bytes: without the MZ magic everything goes to ReadFnt as a single font, otherwise
 * it finds the NE header, walks its resource table and passes each font resource to ReadFnt.
 * Header and table fields are read through Reader, whose bad flag stays set after a read outside
 * the data, so several reads can share one later check. One face that fails makes the whole file
 * fail.
 */
#include "display/fon.h"

namespace kelvor {

namespace {

// Bounds-checked little-endian reads over the file; a read outside marks the view bad.
struct Reader {
    std::span<const std::uint8_t> bytes;
    bool bad = false;

    bool Has(std::size_t at, std::size_t n) const {
        // Comparing n with what remains, rather than at + n with the size, cannot wrap around for
        // a huge offset.
        return at <= bytes.size() && n <= bytes.size() - at;
    }
    unsigned U8(std::size_t at) {
        if (!Has(at, 1)) {
            bad = true;
            return 0;
        }
        return bytes[at];
    }
    unsigned U16(std::size_t at) { return U8(at) | (U8(at + 1) << 8); }
    std::uint32_t U32(std::size_t at) {
        return U16(at) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
    }
};

constexpr unsigned kMzMagic = 0x5A4D;
constexpr unsigned kNeMagic = 0x454E;
constexpr unsigned kFontResource = 0x8008;
// A glyph row is a single 32-bit mask, so wider glyphs do not fit.
constexpr std::size_t kMaxGlyphWidth = 32;

}  // namespace

std::optional<FontFace> ReadFnt(std::span<const std::uint8_t> bytes) {
    Reader r{bytes};
    const unsigned version = r.U16(0);
    if (version != 0x200 && version != 0x300) return std::nullopt;
    const bool v3 = version == 0x300;
    const std::size_t headerSize = v3 ? 148 : 118;
    // The resource is as long as its header says; a file cut short of that is damaged.
    const std::size_t declaredSize = r.U32(2);
    // From here on the fixed header is known to be present, so the field reads below, the last
    // ending at byte 108, need no check of their own.
    if (declaredSize < headerSize || declaredSize > bytes.size()) return std::nullopt;
    // Later offsets are then checked against the end of this font, not of the data that was passed
    // in.
    bytes = bytes.first(declaredSize);
    r.bytes = bytes;
    if (r.U16(66) & 1) return std::nullopt;  // a vector font

    FontFace face;
    face.points = static_cast<int>(r.U16(68));
    face.ascent = static_cast<int>(r.U16(74));
    face.charset = static_cast<int>(r.U8(85));
    face.height = static_cast<int>(r.U16(88));
    face.firstChar = static_cast<int>(r.U8(95));
    face.lastChar = static_cast<int>(r.U8(96));
    // The file stores the default character relative to the first: first 32 and stored 31 give 63.
    face.defaultChar = face.firstChar + static_cast<int>(r.U8(97));
    const std::uint32_t faceOffset = r.U32(105);
    if (face.height <= 0 || face.height > 255 || face.lastChar < face.firstChar)
        return std::nullopt;
    // Keeps the default inside the range, which GlyphOf relies on when it indexes the glyphs.
    if (face.defaultChar > face.lastChar) face.defaultChar = face.firstChar;

    // The face name, NUL-terminated inside the file.
    if (faceOffset >= bytes.size()) return std::nullopt;
    std::size_t end = faceOffset;
    while (end < bytes.size() && bytes[end] != 0)
        face.name.push_back(static_cast<char>(bytes[end++]));
    if (end == bytes.size()) return std::nullopt;

    const std::size_t count = static_cast<std::size_t>(face.lastChar - face.firstChar + 1);
    const std::size_t entrySize = v3 ? 6 : 4;
    const auto height = static_cast<std::size_t>(face.height);
    face.glyphs.resize(count);
    face.rows.assign(count * height, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = headerSize + i * entrySize;
        const std::size_t width = r.U16(entry);
        const std::size_t offset = v3 ? r.U32(entry + 2) : r.U16(entry + 2);
        // Rounds up to whole bytes: a width of 9 takes two stripes.
        const std::size_t stripes = (width + 7) / 8;
        if (r.bad || width > kMaxGlyphWidth || !r.Has(offset, stripes * height))
            return std::nullopt;
        face.glyphs[i] = {static_cast<int>(width), static_cast<int>(i * height)};
        // Stored column-wise: each stripe of 8 pixels holds one byte per row.
        for (std::size_t stripe = 0; stripe < stripes; ++stripe) {
            for (std::size_t row = 0; row < height; ++row) {
                const std::uint32_t byte = bytes[offset + stripe * height + row];
                // The byte moves to the top of the mask, then right by 8 for each stripe, so the
                // top bit of stripe 1 lands in bit 23, the ninth pixel.
                face.rows[i * height + row] |= (byte << 24) >> (stripe * 8);
            }
        }
        // Pixels beyond the width are not part of the glyph.
        const std::uint32_t keep = width == 0 ? 0 : ~std::uint32_t{0} << (32 - width);
        // A width of 5 keeps 0xF8000000. Width 0 has its own case because shifting a 32-bit value
        // by 32 is undefined.
        for (std::size_t row = 0; row < height; ++row)
            face.rows[i * height + row] &= keep;
    }
    return face;
}

std::optional<std::vector<FontFace>> ReadFontFile(std::span<const std::uint8_t> bytes) {
    Reader r{bytes};
    if (r.U16(0) != kMzMagic) {
        auto single = ReadFnt(bytes);
        if (!single) return std::nullopt;
        return std::vector<FontFace>{std::move(*single)};
    }
    const std::size_t ne = r.U32(0x3C);
    if (r.U16(ne) != kNeMagic || r.bad) return std::nullopt;
    // The resource table's offset counts from the NE header, not from the start of the file.
    std::size_t at = ne + r.U16(ne + 0x24);
    const unsigned shift = r.U16(at);
    // With at most 16, a shifted 16-bit value still fits in 32 bits.
    if (shift > 16 || r.bad) return std::nullopt;
    at += 2;
    std::vector<FontFace> faces;
    // Resource types until the terminating zero; each NAMEINFO entry is 12 bytes.
    for (int types = 0; types < 256; ++types) {
        const unsigned type = r.U16(at);
        // A read past the end also returns 0, so this test must come before the one for the
        // terminator.
        if (r.bad) return std::nullopt;
        if (type == 0) break;
        const unsigned count = r.U16(at + 2);
        at += 8;
        // The loop header advances at, so entries of other types are stepped over even though the
        // body skips them.
        for (unsigned i = 0; i < count; ++i, at += 12) {
            if (type != kFontResource) continue;
            // Offset and length are stored in units of 1 << shift: with shift 4, a stored 0x20
            // means byte 512.
            const std::size_t offset = static_cast<std::size_t>(r.U16(at)) << shift;
            const std::size_t length = static_cast<std::size_t>(r.U16(at + 2)) << shift;
            if (r.bad || !r.Has(offset, 1)) return std::nullopt;
            // A length running past the end is cut to the file; ReadFnt then compares the font's
            // own declared size with what is left.
            const std::size_t available = std::min(length, bytes.size() - offset);
            auto face = ReadFnt(bytes.subspan(offset, available));
            if (!face) return std::nullopt;
            faces.push_back(std::move(*face));
        }
    }
    if (faces.empty()) return std::nullopt;
    return faces;
}

}  // namespace kelvor
