// Screenshots of the surface for the runner: PNG or BMP by the file's ending.
#pragma once

#include <filesystem>
#include <string>

namespace kelvor {

struct Surface;

bool ScreenshotFormatKnown(const std::filesystem::path& file);

// Writes the whole surface; false with the reason in error.
bool WriteScreenshot(const Surface& surface, const std::filesystem::path& file, std::string& error);

}  // namespace kelvor
