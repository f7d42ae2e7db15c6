// The program's icon: a signal lamp beside a track with a turnout, in the diagram's own
// palette on its black ground. One list of shapes gives both the scalable SVG and the PNGs
// of every size, so the two never drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvor::icon {

// Design units: the icon is 64 x 64 of them, whatever the size it is drawn at.
inline constexpr double kDesignSize = 64.0;

struct Point {
    double x = 0;
    double y = 0;
};

struct Shape {
    enum class Kind { RoundedBox, Circle, Polygon };
    Kind kind = Kind::Polygon;
    // RoundedBox: the two corners in points[0] and points[1] and the corner radius;
    // Circle: the centre in points[0] and the radius; Polygon: its corners (convex).
    std::vector<Point> points;
    double radius = 0;
    std::uint32_t rgb = 0;  // 0xRRGGBB, an entry of the diagram's palette
};

// The shapes from the bottom up.
std::vector<Shape> Design();

// An RGBA picture, 4 bytes a pixel, rows from the top.
struct Picture {
    int size = 0;
    std::vector<std::uint8_t> rgba;
};

// The design drawn at size x size pixels, each pixel the mean of 8 x 8 samples.
Picture Render(const std::vector<Shape>& shapes, int size);

// The picture as a PNG file (8-bit RGBA, no interlace): always the same bytes for the
// same picture.
std::vector<std::uint8_t> EncodePng(const Picture& picture);

// The design as an SVG document.
std::string Svg(const std::vector<Shape>& shapes);

// The sizes of the hicolor theme that the icon is delivered in.
inline constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace kelvor::icon
