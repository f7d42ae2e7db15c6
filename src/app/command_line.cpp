/*
 * Turns the program's arguments into a CommandLine and holds the Czech help text. The parser goes
 * through the arguments once, left to right, and stops at the first fault with a message in error.
 * Fields read before the fault stay filled, so the caller has to look at error first, as main
 * does. Nothing is printed here: main writes the message or the help and picks the exit code.
 */
#include "app/command_line.h"

namespace kelvor {

// The defaults and exit codes in this text are written out by hand and have to follow CommandLine
// and main.
const char* CommandLineUsage() {
    return "Použití: kelvor [--dir ADRESÁŘ] [--area OBLAST] [--service-code KÓD] [KÓD]\n"
           "  --dir ADRESÁŘ        programový adresář s datovými soubory oblasti; bez této\n"
           "                       volby aktuální adresář, je-li v něm topoOBLAST.dat, jinak\n"
           "                       adresář uživatele připravený z nainstalovaných dat\n"
           "                       ($XDG_DATA_HOME/kelvor/OBLAST)\n"
           "  --area OBLAST        jméno řízené oblasti (výchozí 04)\n"
           "  --service-code KÓD   přístupový kód servisního režimu kontroly dat (výchozí:\n"
           "                       proměnná prostředí KELVOR_SERVICE_CODE, jinak 8153)\n"
           "  KÓD                  otevře servisní režim kontroly dat, je-li to přístupový kód\n"
           "  --help, -h           tato nápověda\n"
           "Proměnná prostředí KELVOR_WINDOWED=1 spustí program v okně místo celé obrazovky.\n"
           "Klávesa G otevře a zavře grafikon dne (plánované a skutečné trasy vlaků).\n"
           "Návratový kód: 0 řádné ukončení, 2 chybný příkazový řádek, 3 data nelze použít.\n";
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.isEmpty()) continue;
        if (a == "--dir" || a == "--area" || a == "--service-code") {
            // The next argument is taken as the value whatever it looks like: in "--dir --help"
            // the directory is --help.
            if (i + 1 >= arguments.size()) {
                const char* what = a == "--dir"    ? "adresář"
                                   : a == "--area" ? "jméno oblasti"
                                                   : "kód";
                line.error = "Volbě " + a.toStdString() + " chybí hodnota (" + what + ").";
                return line;
            }
            const std::string value = arguments[++i].toStdString();
            if (a == "--dir") {
                line.dir = value;
            } else if (a == "--area") {
                // The area is a part of file names such as topo04.dat, so 04 passes and ../04 is
                // refused.
                if (value.empty() || value.find_first_of("/\\.") != std::string::npos) {
                    line.error = "Volba --area chce prosté jméno oblasti, např. 04.";
                    return line;
                }
                line.area = value;
            } else {
                line.serviceCode = value;
            }
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on, so a fault after --help is still reported, and main puts it before
            // the help.
            line.help = true;
        } else if (a.startsWith("-") && a.size() > 1) {
            line.error = "Neznámá volba „" + a.toStdString() + "“.";
            return line;
        } else if (line.serviceArgument.empty()) {
            // A lone "-" also lands here, since the option test above wants more than one
            // character.
            line.serviceArgument = a.toStdString();
        } else {
            line.error = "Nadbytečný argument „" + a.toStdString() + "“.";
            return line;
        }
    }
    return line;
}

}  // namespace kelvor
