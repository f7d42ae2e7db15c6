/*
 * Builds the icon as a list of flat, opaque shapes and turns that list into pixels, PNG bytes or
 * SVG text. Design assembles the list through Box, Disc and Bar, which look up the palette colour
 * at once, so later steps see only 24-bit RGB. Render samples the shapes into a Picture, which
 * EncodePng then packs, while Svg works from the shapes directly. The order of the list is the
 * stacking order: Render searches it from the end and Svg writes it from the front, so both put
 * the same shape on top.
 */
#include "icon.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "display/surface.h"

namespace kelvor::icon {

namespace {

// The palette entry as 0xRRGGBB.
std::uint32_t Colour(int index) {
    return StartPalette()[static_cast<std::size_t>(index)] & 0xFFFFFFu;
}

constexpr int kBlack = 0;
constexpr int kGrey = 8;          // a free track
constexpr int kBrightGreen = 10;  // a track locked in a train route, a clear signal
constexpr int kWhite = 15;
constexpr int kCharcoal = 21;

// The first corner must be the top left one and the radius at most half the shorter side: Covers
// clamps between the corner centres, and std::clamp needs its lower bound not to exceed its upper.
Shape Box(double x1, double y1, double x2, double y2, double radius, int colour) {
    return {Shape::Kind::RoundedBox, {{x1, y1}, {x2, y2}}, radius, Colour(colour)};
}

Shape Disc(double x, double y, double radius, int colour) {
    return {Shape::Kind::Circle, {{x, y}}, radius, Colour(colour)};
}

// A straight piece of track of the given width between two points, square ends.
Shape Bar(Point a, Point b, double width, int colour) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = std::hypot(dx, dy);
    // The direction turned by a right angle and scaled to half the width. For a bar from (7, 42)
    // to (21, 42) of width 4 this is (0, 2), giving corners at y = 44 and y = 40. The end points
    // must differ, since the length is a divisor.
    const double nx = -dy / length * width / 2;
    const double ny = dx / length * width / 2;
    return {
        Shape::Kind::Polygon,
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        0,
        Colour(colour)};
}

struct Bounds {
    double left, top, right, bottom;
};

// Render uses this box to reject samples cheaply, so it must never be smaller than the shape.
Bounds BoundsOf(const Shape& s) {
    if (s.kind == Shape::Kind::Circle) {
        const Point c = s.points[0];
        return {c.x - s.radius, c.y - s.radius, c.x + s.radius, c.y + s.radius};
    }
    // Starts from a real corner, not from zeros, which would stretch the box to the origin.
    Bounds b{s.points[0].x, s.points[0].y, s.points[0].x, s.points[0].y};
    for (const Point& p : s.points) {
        b = {std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x),
             std::max(b.bottom, p.y)};
    }
    return b;
}

// Points exactly on an outline count as covered, for each kind of shape.
bool Covers(const Shape& s, double x, double y) {
    switch (s.kind) {
        case Shape::Kind::Circle: {
            const double dx = x - s.points[0].x;
            const double dy = y - s.points[0].y;
            return dx * dx + dy * dy <= s.radius * s.radius;
        }
        case Shape::Kind::RoundedBox: {
            const Point lo = s.points[0];
            const Point hi = s.points[1];
            if (x < lo.x || x > hi.x || y < lo.y || y > hi.y) return false;
            // Inside the box: only the corner squares need the distance to their centre.
            const double cx = std::clamp(x, lo.x + s.radius, hi.x - s.radius);
            const double cy = std::clamp(y, lo.y + s.radius, hi.y - s.radius);
            // The clamped point is the nearest one at least a radius inside the box. For the
            // frame, from 2 to 62 with radius 11, the sample (3, 3) clamps to (13, 13) and 200 >
            // 121 leaves it out, while (32, 2) clamps to (32, 13) and 121 <= 121 keeps it.
            return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.radius * s.radius;
        }
        case Shape::Kind::Polygon: {
            // Convex: the point lies on the same side of every edge.
            bool negative = false;
            bool positive = false;
            for (std::size_t i = 0; i < s.points.size(); ++i) {
                const Point a = s.points[i];
                const Point b = s.points[(i + 1) % s.points.size()];
                // The sign tells the side of the edge from a to b. It is zero on the edge's line
                // and then sets neither flag, and as only mixed signs reject, the corners may run
                // in either direction.
                const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                if (cross < 0) negative = true;
                if (cross > 0) positive = true;
            }
            return !(negative && positive);
        }
    }
    return false;
}

// Appends the highest byte first, the byte order PNG uses for its integers: 64 becomes 00 00 00 40
// in hex.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends one PNG chunk: length, four-letter type, data, CRC. The length counts the data alone,
// whereas the CRC covers type and data but not the length.
void Chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an index, because the inserts below may move the buffer.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

// The buffer fits exactly "#", six digits and the terminator, which relies on Colour having masked
// the value to 24 bits.
std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb);
    return text;
}

// %g drops trailing zeros, so 64.0 gives "64" and 6.5 gives "6.5".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

// Later entries hide earlier ones. The three discs of radius 8, 6.5 and 5 thus show as a white
// ring, a black ring and a green centre, and the lamp covers the end of the signal's arm.
std::vector<Shape> Design() {
    // The main track runs along y = 42; the turnout leaves it at x = 30 for the siding
    // above. The route over the main track is set (green), the siding is free (grey), and
    // the signal at the start of the route shows its lit lamp.
    return {
        Box(2, 2, 62, 62, 11, kCharcoal),          // the frame
        Box(4, 4, 60, 60, 9, kBlack),              // the diagram's ground
        Bar({30, 42}, {44, 30}, 4, kGrey),         // the turnout's diverging leg
        Bar({42, 30}, {57, 30}, 4, kGrey),         // the siding
        Bar({7, 42}, {21, 42}, 4, kGrey),          // the free section behind the signal
        Bar({24, 42}, {57, 42}, 4, kBrightGreen),  // the route, past an insulated joint
        Bar({15, 39}, {15, 22}, 2, kWhite),        // the signal's mast
        Bar({14, 20}, {20, 20}, 2, kWhite),        // its arm
        Disc(24, 20, 8, kWhite),                   // the lamp's rim
        Disc(24, 20, 6.5, kBlack),
        Disc(24, 20, 5, kBrightGreen),  // the lit lamp
    };
}

Picture Render(const std::vector<Shape>& shapes, int size) {
    constexpr int kSamples = 8;
    // The byte count is worked out in int, which holds it for sizes up to 23170.
    Picture picture{size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4))};
    // Design units per pixel: 4 at size 16, 0.25 at size 256.
    const double unit = kDesignSize / size;
    std::vector<Bounds> bounds;
    // Entry i belongs to shapes[i]; the sampling loop uses one index for both.
    for (const Shape& s : shapes)
        bounds.push_back(BoundsOf(s));
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The half step puts samples at the centres of an 8 x 8 grid in the pixel. At
                    // size 16 the first pixel is sampled at 0.25, 0.75 and so on up to 3.75.
                    const double x = (px + (sx + 0.5) / kSamples) * unit;
                    const double y = (py + (sy + 0.5) / kSamples) * unit;
                    // The topmost shape that covers the sample gives its colour.
                    for (std::size_t i = shapes.size(); i-- > 0;) {
                        const Bounds& b = bounds[i];
                        if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
                        const Shape& s = shapes[i];
                        if (!Covers(s, x, y)) continue;
                        sum[0] += (s.rgb >> 16) & 0xFF;
                        sum[1] += (s.rgb >> 8) & 0xFF;
                        sum[2] += s.rgb & 0xFF;
                        ++covered;
                        // Stopping here counts a sample once at most, so covered never exceeds 64.
                        break;
                    }
                }
            }
            std::uint8_t* p = &picture.rgba[static_cast<std::size_t>((py * size + px) * 4)];
            // Colour is averaged over the covered samples only, since PNG stores colour not
            // multiplied by alpha. A pixel half covered by one shape keeps that shape's exact
            // colour and gets alpha (32 * 255 + 32) / 64 = 128; dividing by all 64 would darken
            // the edges.
            for (int c = 0; c < 3; ++c) {
                p[c] =
                    covered == 0 ? 0 : static_cast<std::uint8_t>((sum[c] + covered / 2) / covered);
            }
            constexpr std::uint32_t kAll = kSamples * kSamples;
            p[3] = static_cast<std::uint8_t>((covered * 255 + kAll / 2) / kAll);
        }
    }
    return picture;
}

// Expects rgba to hold exactly size * size * 4 bytes, as Render leaves it.
std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    const auto size = static_cast<std::uint32_t>(picture.size);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, size);
    Put32(header, size);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    std::vector<std::uint8_t> raw;
    const std::size_t row = static_cast<std::size_t>(size) * 4;
    // PNG puts a filter byte before each row, so at size 16 the raw data is 16 * (1 + 64) = 1040
    // bytes.
    for (std::size_t y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), picture.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                   picture.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    // compress2 reads packedSize as the room available and overwrites it with the length used, so
    // the buffer starts at zlib's worst case and is cut down afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});
    return out;
}

std::string Svg(const std::vector<Shape>& shapes) {
    const std::string side = Number(kDesignSize);
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side + "\">\n";
    for (const Shape& s : shapes) {
        // This also closes the element, so it has to come last in each branch.
        const std::string fill = " fill=\"" + Hex(s.rgb) + "\"/>\n";
        switch (s.kind) {
            case Shape::Kind::RoundedBox:
                // SVG wants a width and height where the shape has two corners: the frame from 2
                // to 62 becomes 60 wide.
                svg += "  <rect x=\"" + Number(s.points[0].x) + "\" y=\"" + Number(s.points[0].y) +
                       "\" width=\"" + Number(s.points[1].x - s.points[0].x) + "\" height=\"" +
                       Number(s.points[1].y - s.points[0].y) + "\" rx=\"" + Number(s.radius) +
                       "\"" + fill;
                break;
            case Shape::Kind::Circle:
                svg += "  <circle cx=\"" + Number(s.points[0].x) + "\" cy=\"" +
                       Number(s.points[0].y) + "\" r=\"" + Number(s.radius) + "\"" + fill;
                break;
            case Shape::Kind::Polygon: {
                std::string corners;
                for (const Point& p : s.points) {
                    corners += (corners.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
                }
                svg += "  <polygon points=\"" + corners + "\"" + fill;
                break;
            }
        }
    }
    return svg + "</svg>\n";
}

}  // namespace kelvor::icon
