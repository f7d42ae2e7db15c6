/*
 * Settles which directory the program works in and finds out whether it takes writing.
 * ResolveProgramDirectory tries an explicit directory, then the current one, then a per-user one
 * that PrepareUserDirectory fills from the data set found by InstalledDataDirectory. Each
 * directory it accepts goes through UnwritableDirectoryWarning, so refused writing comes back as a
 * warning beside a filled dir, while a directory that can't be used comes back as an error with
 * dir empty. System failures travel as std::error_code and become Czech text in CzechReason.
 */
#include "shell/program_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelvor {

namespace fs = std::filesystem;

namespace {

// The sizes are compared first, so files of different length are settled without reading them. A
// size that can't be read counts as a difference, which makes PrepareUserDirectory copy the file
// again.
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

// A variable that is set but empty counts as unset, so the search moves on to the next place.
fs::path UserDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share";
    }
    return fs::temp_directory_path();
}

std::string Quoted(const fs::path& path) {
    return "„" + path.string() + "“";
}

// To be called before anything else can change errno; the callers return it straight after the
// failed fopen.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Whether a new file can be made in dir: one is made under a name of our own and removed.
std::error_code TryCreateFile(const fs::path& dir) {
    // A name already taken only moves the try on to the next number, so a probe file left behind
    // is not mistaken for a refusal. Any other error ends the loop at once; with 0 to 99 all taken
    // the answer is file_exists.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path probe = dir / (".kelvor-zkouska-zapisu-" + std::to_string(attempt));
        errno = 0;
        // "x": never opens a file that is there already, so nothing of the user's is touched.
        if (std::FILE* f = std::fopen(probe.c_str(), "wbx")) {
            std::fclose(f);
            std::error_code ec;
            fs::remove(probe, ec);
            return {};
        }
        if (errno != EEXIST) return LastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// Whether an existing file takes writing; opened for appending, so it stays as it is.
std::error_code TryAppend(const fs::path& file) {
    // Append mode would create a missing file, so the caller first makes sure that the file
    // exists.
    errno = 0;
    if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fclose(f);
        return {};
    }
    return LastError();
}

// The directory of the running executable, symbolic links resolved; empty when the system
// does not tell.
fs::path ExecutableDirectory() {
    std::error_code ec;
    // On Linux this link names the running program's file. Where it can't be read,
    // InstalledDataDirectory is left with the configured install place alone.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

// Whether path is dir or lies below it, compared by their absolute, normalised names.
bool IsInside(const fs::path& path, const fs::path& dir) {
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path d = fs::weakly_canonical(dir, ec);
    if (ec) return false;
    // The relative name starts with ".." as soon as path leaves dir, and is "." when both are the
    // same: seen from /a/b, /a/b/c gives "c" (inside) and /a/x gives "../x" (outside).
    const fs::path relative = p.lexically_relative(d);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string CzechReason(std::error_code ec) {
    struct Phrase {
        std::errc code;
        const char* text;
    };
    static constexpr Phrase kPhrases[] = {
        {std::errc::permission_denied, "přístup odepřen"},
        {std::errc::operation_not_permitted, "operace není dovolena"},
        {std::errc::read_only_file_system, "systém souborů je jen pro čtení"},
        {std::errc::no_space_on_device, "na disku není místo"},
        {std::errc::no_such_file_or_directory, "cesta neexistuje"},
        {std::errc::not_a_directory, "část cesty není adresář"},
        {std::errc::is_a_directory, "je to adresář"},
        {std::errc::file_exists, "soubor už existuje"},
        {std::errc::filename_too_long, "příliš dlouhé jméno"},
        {std::errc::too_many_symbolic_link_levels, "příliš mnoho symbolických odkazů"},
        {std::errc::io_error, "chyba vstupu/výstupu"},
    };
    for (const Phrase& p : kPhrases) {
        // The comparison goes by error condition, so codes made from errno and codes from
        // std::filesystem match the same entry. A code that is not in the table is shown by its
        // number.
        if (ec == p.code) return p.text;
    }
    return "systémová chyba " + std::to_string(ec.value());
}

// Works in two stages: a directory that takes no new file gets one general warning and its files
// are not tried; otherwise the existing files are tried one by one and the refused ones are named
// together.
std::string UnwritableDirectoryWarning(const fs::path& dir, std::string_view area) {
    if (const std::error_code ec = TryCreateFile(dir)) {
        return "Do programového adresáře " + Quoted(dir) + " nelze zapisovat (" + CzechReason(ec) +
               "). Program poběží, ale deník, nastavení ani záznamy situací se neuloží.";
    }
    struct Kept {
        std::string name;
        const char* what;
    };
    const std::string areaName(area);
    const std::vector<Kept> kept = {
        {"denik.txt", "deník"},
        {"splng" + areaName + ".txt", "průvodní soubor deníku"},
        {"Nast" + areaName + ".txt", "nastavení"},
    };
    std::string refused;
    std::error_code reason;
    // Every refused item is added to the list, but only the first reason is kept: with the diary
    // and the settings both refused, the text names both and gives the diary's cause.
    const auto refuse = [&](const std::string& text, std::error_code ec) {
        refused += (refused.empty() ? "" : ", ") + text;
        if (!reason) reason = ec;
    };
    for (const Kept& k : kept) {
        std::error_code ec;
        // A file that is not there yet needs no try, since the directory has just taken a new one.
        if (!fs::exists(dir / k.name, ec)) continue;
        if (const std::error_code write = TryAppend(dir / k.name)) {
            refuse(std::string(k.what) + " (" + k.name + ")", write);
        }
    }
    std::error_code ec;
    const fs::path records = dir / "ZAZN";
    if (fs::exists(records, ec)) {
        std::error_code write = fs::is_directory(records, ec)
                                    ? TryCreateFile(records)
                                    : std::make_error_code(std::errc::not_a_directory);
        if (write) refuse("záznamy situací (ZAZN)", write);
    }
    if (refused.empty()) return {};
    return "V programovém adresáři " + Quoted(dir) + " nelze zapsat: " + refused + " – " +
           CzechReason(reason) + ". Program poběží, ale tyto soubory se nezapíší.";
}

std::optional<fs::path> InstalledDataDirectory(std::string_view area) {
    // First the data set installed beside this very executable (bin/../share/kelvor/data),
    // so that an installation moved to another prefix or unpacked under DESTDIR uses its own
    // copy; then the source tree's, but only for a program run from its build tree, so an
    // installed program never depends on the tree it was built from; last the place the
    // build was configured to install to.
    std::vector<fs::path> bases;
    const fs::path exeDir = ExecutableDirectory();
    if (!exeDir.empty()) {
        bases.push_back((exeDir / KELVOR_DATA_DIR_FROM_BIN_DIR).lexically_normal());
        if (IsInside(exeDir, KELVOR_BUILD_DIR)) bases.emplace_back(KELVOR_SOURCE_DATA_DIR);
    }
    bases.emplace_back(KELVOR_INSTALLED_DATA_DIR);
    std::error_code ec;
    // The order of the bases is their priority: the first one with a directory named after the
    // area wins, and a failed check just moves on to the next.
    for (const fs::path& base : bases) {
        const fs::path candidate = base / std::string(area);
        if (fs::is_directory(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Only regular files directly in dataSet are taken. A target that differs is replaced, and files
// in dir that the data set lacks are left alone. The first failure ends the work, and files copied
// before it stay.
bool PrepareUserDirectory(const fs::path& dataSet, const fs::path& dir, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "Adresář " + Quoted(dir) + " nelze vytvořit (" + CzechReason(ec) + ").";
        return false;
    }
    for (const auto& entry : fs::directory_iterator(dataSet, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = dir / entry.path().filename();
        if (fs::exists(target) && SameContents(entry.path(), target)) continue;
        // Copied under a temporary name and renamed, so an interrupted copy never leaves a
        // half file that looks complete.
        fs::path temporary = target;
        // The temporary file lies beside its target, so the rename stays within one directory. A
        // ".part" left by an interrupted run is overwritten by the next copy.
        temporary += ".part";
        fs::copy_file(entry.path(), temporary, fs::copy_options::overwrite_existing, ec);
        // The copy takes over the source's permissions, so a read-only data set would give files
        // their owner can't write. The owner's bits are added before the file gets its final name.
        if (!ec)
            fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ec);
        if (!ec) fs::rename(temporary, target, ec);
        if (ec) {
            error = "Soubor " + Quoted(entry.path()) + " nelze zkopírovat do adresáře " +
                    Quoted(dir) + " (" + CzechReason(ec) + ").";
            return false;
        }
    }
    // When the data set can't be opened, the iterator is at its end from the start, so the loop is
    // skipped and the error is found here.
    if (ec) {
        error = "Adresář " + Quoted(dataSet) + " nelze přečíst (" + CzechReason(ec) + ").";
        return false;
    }
    return true;
}

ProgramDirectory ResolveProgramDirectory(const std::optional<fs::path>& explicitDir,
                                         std::string_view area) {
    const auto usable = [area](fs::path dir) {
        ProgramDirectory where{std::move(dir), {}, {}};
        where.warning = UnwritableDirectoryWarning(where.dir, area);
        return where;
    };
    std::error_code ec;
    // An explicit directory is final: trouble with it ends in an error, never in a turn to the
    // other places, and no data files are copied into it.
    if (explicitDir) {
        const fs::file_status status = fs::status(*explicitDir, ec);
        // status can set ec for a missing path too, so this case is sorted out before the general
        // error to get its own message.
        if (status.type() == fs::file_type::not_found) {
            return {{}, "Adresář " + Quoted(*explicitDir) + " neexistuje.", {}};
        }
        if (ec) {
            return {{},
                    "Adresář " + Quoted(*explicitDir) + " nelze otevřít (" + CzechReason(ec) + ").",
                    {}};
        }
        if (status.type() == fs::file_type::regular) {
            return {{}, Quoted(*explicitDir) + " je soubor, ne adresář.", {}};
        }
        if (status.type() != fs::file_type::directory) {
            return {{}, Quoted(*explicitDir) + " není adresář.", {}};
        }
        return usable(fs::absolute(*explicitDir, ec));
    }
    const fs::path cwd = fs::current_path(ec);
    // For an area "Abc" the current directory is taken when it holds topoAbc.dat as a regular
    // file.
    if (!ec && fs::is_regular_file(cwd / ("topo" + std::string(area) + ".dat"), ec)) {
        return usable(cwd);
    }
    const fs::path user = UserDataHome() / "kelvor" / std::string(area);
    const auto dataSet = InstalledDataDirectory(area);
    // Without a data set, a user directory that already exists still serves as it stands.
    if (!dataSet) {
        if (fs::is_directory(user, ec)) return usable(user);
        return {{},
                "Data oblasti " + std::string(area) +
                    " nejsou nainstalována; adresář s nimi zadejte volbou --dir.",
                {}};
    }
    std::string error;
    if (!PrepareUserDirectory(*dataSet, user, error)) return {{}, error, {}};
    return usable(user);
}

}  // namespace kelvor
