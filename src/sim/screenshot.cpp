#include "sim/screenshot.h"

#include <algorithm>
#include <cctype>

#include "display/surface.h"

namespace kelvor {

namespace {
std::string Extension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

bool ScreenshotFormatKnown(const std::filesystem::path& file) {
    const std::string ext = Extension(file);
    return ext == ".png" || ext == ".bmp";
}

bool WriteScreenshot(const Surface& surface, const std::filesystem::path& file,
                     std::string& error) {
    (void)surface;
    error = "screenshots of " + file.string() + " cannot be written yet";
    return false;
}

}  // namespace kelvor
