#include "shell/program_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kelvor {

namespace fs = std::filesystem;

namespace {

bool SameContents(const fs::path& a, const fs::path& b) {
    std::error_code ecA;
    std::error_code ecB;
    const auto sizeA = fs::file_size(a, ecA);
    const auto sizeB = fs::file_size(b, ecB);
    if (ecA || ecB || sizeA != sizeB) return false;
    std::ifstream fa(a, std::ios::binary);
    std::ifstream fb(b, std::ios::binary);
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

fs::path UserDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share";
    }
    return fs::temp_directory_path();
}

}  // namespace

std::optional<fs::path> InstalledDataDirectory(std::string_view area) {
    std::error_code ec;
    for (const char* base : {KELVOR_INSTALLED_DATA_DIR, KELVOR_SOURCE_DATA_DIR}) {
        const fs::path candidate = fs::path(base) / std::string(area);
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

bool PrepareUserDirectory(const fs::path& dataSet, const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    for (const auto& entry : fs::directory_iterator(dataSet, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = dir / entry.path().filename();
        if (fs::exists(target) && SameContents(entry.path(), target)) continue;
        // Copied under a temporary name and renamed, so an interrupted copy never leaves a
        // half file that looks complete.
        fs::path temporary = target;
        temporary += ".part";
        fs::copy_file(entry.path(), temporary, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        if (!ec) fs::rename(temporary, target, ec);
        if (ec) {
            error = "cannot copy " + entry.path().string() + " to " + dir.string() + ": " +
                    ec.message();
            return false;
        }
    }
    if (ec) {
        error = "cannot read " + dataSet.string() + ": " + ec.message();
        return false;
    }
    return true;
}

ProgramDirectory ResolveProgramDirectory(const std::optional<fs::path>& explicitDir,
                                         std::string_view area) {
    std::error_code ec;
    if (explicitDir) {
        if (!fs::is_directory(*explicitDir, ec)) {
            return {{}, "the directory " + explicitDir->string() + " does not exist"};
        }
        return {fs::absolute(*explicitDir, ec), {}};
    }
    const fs::path cwd = fs::current_path(ec);
    if (!ec && fs::is_regular_file(cwd / ("topo" + std::string(area) + ".dat"), ec)) {
        return {cwd, {}};
    }
    const fs::path user = UserDataHome() / "kelvor" / std::string(area);
    const auto dataSet = InstalledDataDirectory(area);
    if (!dataSet) {
        if (fs::is_directory(user, ec)) return {user, {}};
        return {{}, "no data set of the area " + std::string(area) + " is installed"};
    }
    std::string error;
    if (!PrepareUserDirectory(*dataSet, user, error)) return {{}, error};
    return {user, {}};
}

}  // namespace kelvor
