// Pictures of the whole drawing surface: the dispatcher's screenshot key and the image
// files of the headless runner. Files are written under a temporary name and renamed into
// place, so an interrupted write never leaves a half file under the real name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kelvor {

struct Sim;
struct Surface;

// "Obl_" + the area name, cut to 6 characters together, "_", ddmmyy, "-", hhmmss, ".bmp".
std::string ScreenshotFileName(std::string_view area, const LocalTime& time);

// The name with "_" and the number before its ending: "Obl_04_..._2.bmp".
std::string NumberedScreenshotName(std::string_view name, int number);
// ScreenshotFileName for the real clock as last read; when a picture of that name exists
// already, for the clock read afresh, numbered when that name is taken too. Never the name
// of an existing file.
std::string FreeScreenshotName(Sim& sim);

// Saves the surface under FreeScreenshotName in the program directory and tells the file
// name in the status line, or that it could not be written.
void SaveScreenshot(Sim& sim);

// Writes the bytes under a temporary name and renames it into place.
bool WriteFileReplacing(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// A 24-bit uncompressed BMP of the whole surface.
bool WriteSurfaceBmp(const Surface& surface, const std::filesystem::path& file);
// An 8-bit RGB PNG of the whole surface.
bool WriteSurfacePng(const Surface& surface, const std::filesystem::path& file);
// An 8-bit RGB PNG of any picture of 0xFFRRGGBB pixels by rows (the chart of the day).
bool WriteRgbPng(int width, int height, std::span<const std::uint32_t> pixels,
                 const std::filesystem::path& file);

}  // namespace kelvor
