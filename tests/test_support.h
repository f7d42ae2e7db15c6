// Small helpers shared by the tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace kelvor::test {

// A fresh directory under the system's temporary directory, removed at the end of scope.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("kelvor-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& file, const std::string& contents) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
}

// Copies the files (not the folders) of a data set into a program directory.
inline void CopyDataFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), to / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

// Puts the small fixture area (tests/fixtures/mini) into a program directory under the
// given area name, so that a run finds a topology file to load.
inline void WriteFixtureArea(const std::filesystem::path& dir, const std::string& area = "04") {
    std::filesystem::copy_file(std::filesystem::path(KELVOR_TEST_FIXTURES) / "mini" / "topo99.dat",
                               dir / ("topo" + area + ".dat"),
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace kelvor::test
