/*
 * Turns a TrainGraph into a picture in two steps: a layout maps seconds to columns and metres to
 * rows, then DrawTrainGraph builds a ChartScene of coloured polylines and texts in pixels.
 * ChartSvg and RasteriseChart each consume such a scene, so what the chart shows is decided in one
 * place for both outputs. The order of the scene's lines is the painting order: later lines cover
 * earlier ones, and texts come last. WriteTrainGraph runs the whole chain for a file and picks the
 * output by the file's ending.
 */
#include "windows/train_graph_draw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/text.h"
#include "display/fon.h"
#include "display/screenshot.h"

namespace kelvor {

namespace {

constexpr std::uint32_t kHourLine = 0xA8A8A8;
constexpr std::uint32_t kTenMinuteLine = 0xE4E4E4;
constexpr std::uint32_t kStationLine = 0x8C8C8C;
constexpr std::uint32_t kLabel = 0x202020;
constexpr std::uint32_t kNowLine = 0xE00000;

// The hour wraps at 24 because the axis counts on past midnight: second 90000 is hour 25 and gives
// "01:00". The minutes are fixed text, so the caller passes whole hours.
std::string HourText(std::int32_t second) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:00", (second / 3600) % 24);
    return text;
}

// Blends each colour channel on its own; `percent` is the share of `with`, from 0 to 100. Within
// that range a channel stays at or below 255, so the shifted parts cannot run into each other.
std::uint32_t Mix(std::uint32_t rgb, std::uint32_t with, int percent) {
    const auto part = [&](int shift) {
        const int a = static_cast<int>((rgb >> shift) & 0xFF);
        const int b = static_cast<int>((with >> shift) & 0xFF);
        return static_cast<std::uint32_t>((a * (100 - percent) + b * percent) / 100) << shift;
    };
    return part(16) | part(8) | part(0);
}

// Order and number of points are kept, so a stop, two points at one position, becomes a level
// stretch of the line.
std::vector<ChartPoint> PointsOf(const ChartLayout& layout, const std::vector<GraphPoint>& path) {
    std::vector<ChartPoint> points;
    points.reserve(path.size());
    for (const GraphPoint& p : path)
        points.push_back({ChartX(layout, p.second), ChartY(layout, p.metres)});
    return points;
}

}  // namespace

ChartLayout WholeDayLayout(const TrainGraph& graph, int pixelsPerHour, int height) {
    ChartLayout layout;
    layout.fromSecond = graph.firstSecond;
    // A chart is at least one hour wide, which keeps the time span above zero for the scaling.
    layout.toSecond = std::max(graph.lastSecond, graph.firstSecond + 3600);
    // A started hour counts as a whole one. From 14400 to 79200 it is 18 hours; at 120 pixels
    // each, with margins of 140 and 16, the width is 2316.
    const auto hours = (layout.toSecond - layout.fromSecond + 3599) / 3600;
    layout.width = layout.left + layout.right + static_cast<int>(hours) * pixelsPerHour;
    layout.height = height;
    // Relies on the stations being ordered by position: the first and last give the range. The + 1
    // keeps the range above zero when they share one position; without stations the default range
    // 0 to 1 stays.
    if (!graph.stations.empty()) {
        layout.minMetres = graph.stations.front().metres;
        layout.maxMetres = std::max(graph.stations.back().metres, layout.minMetres + 1);
    }
    return layout;
}

// Linear from the left margin and not clamped: a second outside the layout gives a column outside
// the chart's inner area.
float ChartX(const ChartLayout& layout, std::int32_t second) {
    const float span = static_cast<float>(std::max(1, layout.toSecond - layout.fromSecond));
    const float inner = static_cast<float>(layout.width - layout.left - layout.right);
    return static_cast<float>(layout.left) +
           static_cast<float>(second - layout.fromSecond) * inner / span;
}

// Rows grow downwards with the metres, so the station with the lowest position stands at the top.
float ChartY(const ChartLayout& layout, std::int32_t metres) {
    const float span = static_cast<float>(std::max(1, layout.maxMetres - layout.minMetres));
    const float inner = static_cast<float>(layout.height - layout.top - layout.bottom);
    return static_cast<float>(layout.top) +
           static_cast<float>(metres - layout.minMetres) * inner / span;
}

// The inverse of ChartX, cut to a whole second. With 120 pixels an hour and a left margin of 140,
// column 200 is 60 pixels in, 1800 seconds after fromSecond. Columns in the left margin give
// earlier seconds, so a caller checks the range itself if it matters.
std::int32_t ChartSecondAt(const ChartLayout& layout, float x) {
    const float inner = static_cast<float>(std::max(1, layout.width - layout.left - layout.right));
    return layout.fromSecond + static_cast<std::int32_t>(
                                   (x - static_cast<float>(layout.left)) *
                                   static_cast<float>(layout.toSecond - layout.fromSecond) / inner);
}

std::uint32_t CategoryColour(int category) {
    // From the fastest trains to the engines: red, orange, blue, green, teal, olive,
    // brown, grey, as dispatchers' charts commonly tell them apart.
    static constexpr std::uint32_t kColours[] = {0xC00018, 0xE86A00, 0x1F4FD0, 0x148C28,
                                                 0x00989C, 0x7A8A00, 0x8A4A1C, 0x707070};
    // A category outside 1 to 8 takes the nearest end of the table instead of reading past it.
    return kColours[std::clamp(category, 1, 8) - 1];
}

// 55 percent white: category 1, 0xC00018, becomes 0xE28C97, as its red is (192 * 45 + 255 * 55) /
// 100 = 226.
std::uint32_t PlannedColour(int category) {
    return Mix(CategoryColour(category), 0xFFFFFF, 55);
}

ChartScene DrawTrainGraph(const TrainGraph& graph, const ChartLayout& layout) {
    ChartScene scene;
    scene.width = layout.width;
    scene.height = layout.height;
    const float top = static_cast<float>(layout.top);
    const float bottom = static_cast<float>(layout.height - layout.bottom);
    const float left = static_cast<float>(layout.left);
    const float right = static_cast<float>(layout.width - layout.right);

    // The first full ten minutes at or after the start: 14500 gives 15099 / 600 = 25, so 15000.
    // Grid lines thus fall on round times even when the layout starts between them.
    const std::int32_t firstTen = (layout.fromSecond + 599) / 600 * 600;
    for (std::int32_t s = firstTen; s <= layout.toSecond; s += 600) {
        const float x = ChartX(layout, s);
        const bool hour = s % 3600 == 0;
        scene.lines.push_back({{{x, top}, {x, bottom}}, hour ? kHourLine : kTenMinuteLine, 1});
        if (hour) scene.texts.push_back({x - 15, top - 18, HourText(s), kLabel});
    }
    for (const GraphStation& st : graph.stations) {
        if (st.name.empty()) continue;
        const float y = ChartY(layout, st.metres);
        scene.lines.push_back({{{left, y}, {right, y}}, kStationLine, 1});
        scene.texts.push_back({6, y - 6, st.name, kLabel, true});
    }
    // Planned paths go in a loop of their own before the actual ones, so that no train's plan
    // covers the path another train ran.
    for (const TrainPath& path : graph.trains) {
        if (path.planned.size() >= 2)
            scene.lines.push_back(
                {PointsOf(layout, path.planned), PlannedColour(path.category), 1});
    }
    for (const TrainPath& path : graph.trains) {
        if (path.actual.size() >= 2) {
            scene.lines.push_back(
                {PointsOf(layout, path.actual), CategoryColour(path.category), 2});
        } else if (path.actual.size() == 1) {
            // What is known of the train so far is one moment at one place: a dot there.
            const ChartPoint p = PointsOf(layout, path.actual).front();
            // The point is doubled because a polyline needs two points to be drawn; the line of no
            // length shows as a dot through the round caps in SVG and the special case in
            // Raster::Line.
            scene.lines.push_back({{p, p}, CategoryColour(path.category), 5});
        }
    }
    for (const TrainPath& path : graph.trains) {
        // The number stands at the start of the plan, or of the actual path when there is no plan
        // to draw. A train with a single point gets a dot but no number.
        const auto& from = path.planned.size() >= 2 ? path.planned : path.actual;
        if (from.size() < 2) continue;
        const ChartPoint a{ChartX(layout, from[0].second), ChartY(layout, from[0].metres)};
        // The number goes below the start when the path leads down the chart or begins with a
        // stop, otherwise above it.
        const bool down = from[1].metres >= from[0].metres;
        scene.texts.push_back({a.x + 3, down ? a.y + 2 : a.y - 14, std::to_string(path.number),
                               CategoryColour(path.category)});
    }
    // Before the run `now` is -1, which lies before a chart that starts at 0 or later, so no line
    // is drawn.
    if (graph.now >= layout.fromSecond && graph.now <= layout.toSecond) {
        const float x = ChartX(layout, graph.now);
        scene.lines.push_back({{{x, top - 4}, {x, bottom}}, kNowLine, 2});
    }
    return scene;
}

namespace {

std::string Number(float v) {
    char text[24];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
    std::string s = text;
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    return s;
}

std::string Colour(std::uint32_t rgb) {
    // Exactly enough for the hash, six digits and the closing zero; the mask below holds it to six
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// Going byte by byte is right for UTF-8: the bytes of a longer character are 0x80 or above and
// never match these four signs.
std::string Escaped(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string ChartSvg(const ChartScene& scene) {
    std::string out;
    out.reserve(64 * (scene.lines.size() + scene.texts.size()) + 256);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(scene.width) +
           "\" height=\"" + std::to_string(scene.height) + "\" viewBox=\"0 0 " +
           std::to_string(scene.width) + " " + std::to_string(scene.height) + "\">\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"" + Colour(scene.background) + "\"/>\n";
    // Without fill="none" SVG would fill the area enclosed by a path. The round caps also make the
    // zero-length lines visible as dots.
    out += "<g fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
    for (const ChartPolyline& line : scene.lines) {
        out += "<polyline stroke=\"" + Colour(line.rgb) + "\" stroke-width=\"" +
               Number(line.width) + "\" points=\"";
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            if (i != 0) out += ' ';
            out += Number(line.points[i].x) + "," + Number(line.points[i].y);
        }
        out += "\"/>\n";
    }
    out += "</g>\n<g font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">\n";
    for (const ChartText& t : scene.texts) {
        // ChartText gives the top of the text but SVG places the baseline, hence the 10 pixels
        // down. The text is converted to UTF-8 before escaping, to match the XML header.
        out += "<text x=\"" + Number(t.x) + "\" y=\"" + Number(t.y + 10) + "\" fill=\"" +
               Colour(t.rgb) + "\">" + Escaped(Utf8FromCp1250(t.text)) + "</text>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

namespace {

struct Raster {
    RgbImage& image;

    void Plot(int x, int y, std::uint32_t rgb) {
        // Clips pixel by pixel, so lines and texts may reach beyond the picture without writing
        // outside the buffer.
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                     static_cast<std::size_t>(x)] = 0xFF000000u | rgb;
    }

    // Bresenham's line; a thick line is drawn again pixel by pixel across its main direction.
    void Line(ChartPoint a, ChartPoint b, std::uint32_t rgb, int width) {
        int x0 = static_cast<int>(std::lround(a.x));
        int y0 = static_cast<int>(std::lround(a.y));
        const int x1 = static_cast<int>(std::lround(b.x));
        const int y1 = static_cast<int>(std::lround(b.y));
        const int dx = std::abs(x1 - x0);
        const int dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1;
        const int sy = y0 < y1 ? 1 : -1;
        const bool steep = -dy > dx;
        // A thick line is widened on both sides; a line of no length is a dot as wide.
        const int from = -(width - 1) / 2;
        // An even width has its extra pixel on the positive side: width 2 covers 0 to 1, width 5
        // covers -2 to 2.
        const int to = width / 2;
        if (dx == 0 && dy == 0) {
            for (int u = from; u <= to; ++u) {
                for (int w = from; w <= to; ++w)
                    Plot(x0 + u, y0 + w, rgb);
            }
            return;
        }
        int err = dx + dy;
        for (;;) {
            for (int w = from; w <= to; ++w) {
                if (steep)
                    Plot(x0 + w, y0, rgb);
                else
                    Plot(x0, y0 + w, rgb);
            }
            // Tested after plotting, so the end point is drawn too.
            if (x0 == x1 && y0 == y1) break;
            // Both tests use the same doubled error, so one round may step in x and y together.
            // From 0,0 to 2,1 the pixels are 0,0, then 1,1, then 2,1.
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    void Text(const FontFace& face, int x, int y, std::string_view text, std::uint32_t rgb) {
        for (const char ch : text) {
            // The cast keeps codes above 127, the accented letters of Windows-1250, from turning
            // negative.
            const FontFace::Glyph& g = face.GlyphOf(static_cast<unsigned char>(ch));
            for (int row = 0; row < face.height; ++row) {
                const std::uint32_t bits = face.rows[static_cast<std::size_t>(g.rowsAt + row)];
                for (int col = 0; col < g.width; ++col) {
                    // A glyph row is one 32-bit word with its leftmost pixel in the top bit, so a
                    // glyph may be at most 32 pixels wide.
                    if ((bits & (0x80000000u >> col)) != 0) Plot(x + col, y + row, rgb);
                }
            }
            x += g.width;
        }
    }
};

// Lower-cased with its dot, so "Chart.SVG" gives ".svg"; a name without an ending gives an empty
// string.
std::string Extension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

}  // namespace

RgbImage RasteriseChart(const ChartScene& scene, const FontFace* face) {
    RgbImage image;
    // A negative size becomes 0 here, as it would turn into a huge count in the conversion to
    // size_t below.
    image.width = std::max(0, scene.width);
    image.height = std::max(0, scene.height);
    image.pixels.assign(
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height),
        0xFF000000u | scene.background);
    Raster r{image};
    for (const ChartPolyline& line : scene.lines) {
        // Thin lines are raised to one pixel, since a width that rounds to 0 has no meaning on the
        // pixel grid.
        const int width = std::max(1, static_cast<int>(std::lround(line.width)));
        for (std::size_t i = 1; i < line.points.size(); ++i)
            r.Line(line.points[i - 1], line.points[i], line.rgb, width);
    }
    if (face != nullptr && !face->glyphs.empty()) {
        for (const ChartText& t : scene.texts) {
            r.Text(*face, static_cast<int>(std::lround(t.x)), static_cast<int>(std::lround(t.y)),
                   t.text, t.rgb);
        }
    }
    return image;
}

// Lets a caller check the ending before writing. The list must match the branches in
// WriteTrainGraph.
bool TrainGraphFormatKnown(const std::filesystem::path& file) {
    const std::string ext = Extension(file);
    return ext == ".svg" || ext == ".png";
}

bool WriteTrainGraph(const TrainGraph& graph, const FontFace* face,
                     const std::filesystem::path& file, std::string& error) {
    const ChartScene scene = DrawTrainGraph(graph, WholeDayLayout(graph, 120, 600));
    const std::string ext = Extension(file);
    // Stays false for an unknown ending, which therefore reports the same error as a failed write.
    // On success `error` is left untouched.
    bool written = false;
    if (ext == ".svg") {
        const std::string svg = ChartSvg(scene);
        written = WriteFileReplacing(
            file, std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    } else if (ext == ".png") {
        const RgbImage image = RasteriseChart(scene, face);
        written = WriteRgbPng(image.width, image.height, image.pixels, file);
    }
    if (!written) error = "cannot write the chart " + file.string();
    return written;
}

}  // namespace kelvor
