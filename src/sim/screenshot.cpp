/*
 * Picks the image writer by the file's ending, in any letter case: .png and .bmp names go to the
 * matching surface writer. The ending test also stands alone, so that the script parser can turn
 * down other names while it is still reading.
 */
#include "sim/screenshot.h"

#include <algorithm>
#include <cctype>

#include "display/screenshot.h"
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
    const std::string ext = Extension(file);
    const bool written = ext == ".png"   ? WriteSurfacePng(surface, file)
                         : ext == ".bmp" ? WriteSurfaceBmp(surface, file)
                                         : false;
    // An unknown ending and a failed write give the same message; on success error is left as it
    // was.
    if (!written) error = "cannot write the screenshot " + file.string();
    return written;
}

}  // namespace kelvor
