/*
 * Checks the command line parser and its help text: ParseCommandLine is given argument lists and
 * its result is compared field by field or by its error message. The Czech messages are compared
 * whole, so a change of wording in the parser has to be made here too.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <string>

#include "app/command_line.h"

namespace kelvor {
namespace {

TEST(CommandLine, TakesTheOptionsAndTheServiceCode) {
    // "77" is the value of its option, while the bare "8153" becomes the service argument.
    const CommandLine line =
        ParseCommandLine({"--dir", "/data/kelvor", "--area", "05", "--service-code", "77", "8153"});
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.dir, std::filesystem::path("/data/kelvor"));
    EXPECT_EQ(line.area, "05");
    EXPECT_EQ(line.serviceCode, "77");
    EXPECT_EQ(line.serviceArgument, "8153");
    EXPECT_FALSE(line.help);
    EXPECT_TRUE(ParseCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseCommandLine({"-h"}).help);
    // With no arguments the directory stays unset and the area falls back to "04".
    const CommandLine none = ParseCommandLine({});
    EXPECT_EQ(none.error, "");
    EXPECT_FALSE(none.dir.has_value());
    EXPECT_EQ(none.area, "04");
}

// Each mistake is told in Czech as what it is.
TEST(CommandLine, MistakesAreToldInCzechAsWhatTheyAre) {
    struct Case {
        QStringList args;
        const char* error;
    };
    // The list covers missing values, unknown options, a second bare argument and an area given as
    // a path.
    const Case cases[] = {
        {{"--dir"}, "Volbě --dir chybí hodnota (adresář)."},
        {{"--area"}, "Volbě --area chybí hodnota (jméno oblasti)."},
        {{"--dir", "x", "--service-code"}, "Volbě --service-code chybí hodnota (kód)."},
        {{"--adresar", "x"}, "Neznámá volba „--adresar“."},
        {{"-x"}, "Neznámá volba „-x“."},
        {{"8153", "9"}, "Nadbytečný argument „9“."},
        {{"--area", "../04"}, "Volba --area chce prosté jméno oblasti, např. 04."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.args.join(' ').toStdString();
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionInCzech) {
    const std::string usage = CommandLineUsage();
    // Only fragments are looked for, so the text around them may change freely.
    for (const char* part :
         {"Použití: kelvor", "--dir ADRESÁŘ", "--area OBLAST", "--service-code KÓD", "--help",
          "KELVOR_WINDOWED=1", "Návratový kód"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace kelvor
