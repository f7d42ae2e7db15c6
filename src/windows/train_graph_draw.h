// The picture of the chart of the day: a scene of polylines and texts in pixels that the
// front ends draw as they can (the Qt window with its painter), written as SVG text, or
// rasterised by our own code into an RGB image for a PNG file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "windows/train_graph.h"

namespace kelvor {

struct FontFace;

// Where the chart lies in a picture of `width` x `height` pixels.
struct ChartLayout {
    int width = 0;
    int height = 0;
    int left = 140;  // the station names
    int top = 30;    // the hours
    int right = 16;
    int bottom = 16;
    std::int32_t fromSecond = 0;
    std::int32_t toSecond = 3600;
    std::int32_t minMetres = 0;
    std::int32_t maxMetres = 1;
};

// The whole day of the graph at `pixelsPerHour`, `height` pixels high.
ChartLayout WholeDayLayout(const TrainGraph& graph, int pixelsPerHour, int height);
float ChartX(const ChartLayout& layout, std::int32_t second);
float ChartY(const ChartLayout& layout, std::int32_t metres);
// The second of the chart's time axis at picture column x.
std::int32_t ChartSecondAt(const ChartLayout& layout, float x);

struct ChartPoint {
    float x = 0;
    float y = 0;
};
struct ChartPolyline {
    std::vector<ChartPoint> points;
    std::uint32_t rgb = 0;  // 0xRRGGBB
    float width = 1;
};
struct ChartText {
    float x = 0;
    float y = 0;       // the top of the text
    std::string text;  // Windows-1250
    std::uint32_t rgb = 0;
    // A station name: a front end that scrolls the chart keeps it at the left edge.
    bool pinned = false;
};
struct ChartScene {
    int width = 0;
    int height = 0;
    std::uint32_t background = 0xFFFFFF;
    std::vector<ChartPolyline> lines;  // in drawing order
    std::vector<ChartText> texts;      // drawn over the lines
};

// The colour of a train category 1..8 (0xRRGGBB); the planned path is a lighter tint.
std::uint32_t CategoryColour(int category);
std::uint32_t PlannedColour(int category);

// The chart in the layout: the grid of hours and ten minutes, the station rows with their
// names, the planned paths (thin, light), the actual paths (thick), the train numbers and
// the current time as a red line.
ChartScene DrawTrainGraph(const TrainGraph& graph, const ChartLayout& layout);

std::string ChartSvg(const ChartScene& scene);

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xFFRRGGBB by rows
};
// The scene drawn pixel by pixel; texts in the bitmap face, none without one.
RgbImage RasteriseChart(const ChartScene& scene, const FontFace* face);

// Writes the chart of the whole day as SVG (".svg") or PNG (".png"), by the file's ending;
// false with the reason in `error`.
bool WriteTrainGraph(const TrainGraph& graph, const FontFace* face,
                     const std::filesystem::path& file, std::string& error);
bool TrainGraphFormatKnown(const std::filesystem::path& file);

}  // namespace kelvor
