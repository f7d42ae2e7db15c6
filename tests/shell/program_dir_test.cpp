// Where the program keeps its files, and what the user is told when that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/program_dir.h"
#include "test_support.h"

namespace kelvor {
namespace {

// The search is bytewise, so Czech letters match only in the same encoding, and an empty part is
// found in every text.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(ProgramDir, AGivenDirectoryThatCannotBeUsedIsRefusedInCzech) {
    test::TempDir dir;
    test::WriteFile(dir / "soubor", "x");
    struct Case {
        std::filesystem::path given;
        const char* says;
    };
    // The second path lacks its parent as well and has a letter outside ASCII, which must come
    // through unchanged in the message.
    const Case cases[] = {
        {dir / "nic", "neexistuje"},
        {dir / "nic" / "hlubší", "neexistuje"},
        {dir / "soubor", "je soubor, ne adresář"},
    };
    for (const Case& c : cases) {
        const ProgramDirectory where = ResolveProgramDirectory(c.given, "04");
        // A refusal is an empty directory together with an error text; a usable one below comes
        // back as given, with both texts empty.
        EXPECT_TRUE(where.dir.empty()) << c.given;
        EXPECT_TRUE(Has(where.error, c.says)) << where.error;
        EXPECT_TRUE(Has(where.error, c.given.string())) << where.error << ": names the path";
    }
    const ProgramDirectory fine = ResolveProgramDirectory(dir.path(), "04");
    EXPECT_EQ(fine.dir, dir.path());
    EXPECT_EQ(fine.error, "");
    EXPECT_EQ(fine.warning, "") << "a directory the program can write to";
    // "soubor" still lies in the directory, so is_empty gives false and the absence of the probe's
    // name decides.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()) ||
                !std::filesystem::exists(dir / ".kelvor-zkouska-zapisu-0"))
        << "the probe leaves nothing behind";
}

TEST(ProgramDir, ADirectoryThatCannotBeCreatedSaysWhy) {
    test::TempDir dir;
    test::WriteFile(dir / "soubor", "x");
    test::WriteFile(dir / "data.txt", "y");
    std::string error;
    // "soubor" is a regular file, so no directory can be made beneath it, whatever rights the user
    // has.
    EXPECT_FALSE(PrepareUserDirectory(dir.path(), dir / "soubor" / "04", error));
    EXPECT_TRUE(Has(error, "nelze vytvořit")) << error;
    EXPECT_TRUE(Has(error, (dir / "soubor" / "04").string())) << error;
    // This is the system's own wording for a path that leads through a file; the Czech reason must
    // stand in its place.
    EXPECT_FALSE(Has(error, "Not a directory")) << error << ": no English";
}

// What the program rewrites there must take writing; else the user is told what will not
// be kept, and why. Files made unwritable for every user, root included.
TEST(ProgramDir, WhatCannotBeWrittenIsTold) {
    struct Case {
        const char* name;
        // The lambdas below capture nothing, so even with an auto parameter they convert to this
        // plain function pointer.
        void (*spoil)(const std::filesystem::path&);
        const char* what;
        const char* why;
    };
    // Each case puts the wrong kind of entry under the expected name: a directory cannot be opened
    // for writing as a file, and a file cannot hold records. Permission bits would not stop root.
    const Case cases[] = {
        {"diary", [](const auto& d) { std::filesystem::create_directory(d / "denik.txt"); },
         "deník (denik.txt)", "je to adresář"},
        {"settings", [](const auto& d) { std::filesystem::create_directory(d / "Nast04.txt"); },
         "nastavení (Nast04.txt)", "je to adresář"},
        {"records", [](const auto& d) { test::WriteFile(d / "ZAZN", "x"); },
         "záznamy situací (ZAZN)", "není adresář"},
    };
    for (const Case& c : cases) {
        // A new directory for each case keeps one spoiled name from showing up in the next
        // warning.
        test::TempDir dir;
        // Files that do not exist yet give no warning, so the text found after spoil comes from
        // the spoiled entry alone.
        EXPECT_EQ(UnwritableDirectoryWarning(dir.path(), "04"), "") << c.name;
        // An existing, writable file must neither be named in the warning nor lose its content to
        // the check.
        test::WriteFile(dir / "splng04.txt", "stary");  // rewritten by every run
        c.spoil(dir.path());
        const std::string warning = UnwritableDirectoryWarning(dir.path(), "04");
        EXPECT_TRUE(Has(warning, c.what)) << c.name << ": " << warning;
        EXPECT_TRUE(Has(warning, c.why)) << c.name << ": " << warning;
        EXPECT_TRUE(Has(warning, "Program poběží")) << warning;
        EXPECT_EQ(ResolveProgramDirectory(dir.path(), "04").warning, warning) << c.name;
        EXPECT_FALSE(Has(warning, "splng04.txt")) << warning;
        EXPECT_EQ(test::ReadFile(dir / "splng04.txt"), "stary") << "left as it was";
    }
}

TEST(ProgramDir, ADirectoryThatTakesNoNewFileIsTold) {
    // /proc takes no file from anyone.
    if (!std::filesystem::is_directory("/proc/self")) GTEST_SKIP() << "no /proc here";
    // Here the directory itself refuses new files, so one message names its path and all three
    // kinds of data that are lost.
    const std::string warning = UnwritableDirectoryWarning("/proc/self", "04");
    EXPECT_TRUE(Has(warning, "Do programového adresáře „/proc/self“ nelze zapisovat")) << warning;
    EXPECT_TRUE(Has(warning, "deník, nastavení ani záznamy situací se neuloží")) << warning;
}

TEST(ProgramDir, ReasonsAreCzech) {
    EXPECT_EQ(CzechReason(std::make_error_code(std::errc::permission_denied)), "přístup odepřen");
    EXPECT_EQ(CzechReason(std::make_error_code(std::errc::read_only_file_system)),
              "systém souborů je jen pro čtení");
    EXPECT_EQ(CzechReason(std::make_error_code(std::errc::no_space_on_device)),
              "na disku není místo");
    // A code without a Czech text falls back to its number; 74 is the value of EBADMSG on Linux,
    // and other systems number it differently.
    EXPECT_EQ(CzechReason(std::make_error_code(std::errc::bad_message)), "systémová chyba 74");
}

}  // namespace
}  // namespace kelvor
