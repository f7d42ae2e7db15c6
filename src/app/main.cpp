// kelvor: the simulator in a window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "base/service_code.h"
#include "base/sim.h"
#include "shell/driver.h"
#include "shell/program_dir.h"

namespace {

constexpr const char* kUsage =
    "Usage: kelvor [--dir DIR] [--area NAME] [--service-code CODE] [CODE]\n"
    "  --dir DIR            program directory with the area's data files (default: the\n"
    "                       current directory when it holds topoAREA.dat, else a per-user\n"
    "                       directory prepared from the installed data set)\n"
    "  --area NAME          area name (default 04)\n"
    "  --service-code CODE  the access code of the data check's service mode (default:\n"
    "                       the environment variable KELVOR_SERVICE_CODE, else 8153)\n"
    "  CODE                 opens the data check's service mode when it is the access code\n"
    "Set KELVOR_WINDOWED=1 to run in a window instead of full screen.\n";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvor");

    std::optional<std::filesystem::path> dir;
    std::string area = "04";
    std::optional<std::string> serviceCode;
    std::string serviceArgument;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == "--dir" || a == "--area" || a == "--service-code") && i + 1 < args.size()) {
            const std::string value = args[++i].toStdString();
            if (a == "--dir") {
                dir = value;
            } else if (a == "--area") {
                area = value;
            } else {
                serviceCode = value;
            }
        } else if (!a.startsWith("-") && serviceArgument.empty()) {
            serviceArgument = a.toStdString();
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "kelvor: unknown argument '" << a.toStdString() << "'\n" << kUsage;
            return 2;
        }
    }

    if (area.empty() || area.find_first_of("/\\.") != std::string::npos) {
        std::cerr << "kelvor: --area takes a plain area name such as 04\n";
        return 2;
    }
    const kelvor::ProgramDirectory where = kelvor::ResolveProgramDirectory(dir, area);
    if (!where.error.empty()) {
        QMessageBox::critical(nullptr, "Kelvor", QString::fromStdString(where.error));
        return 3;
    }

    kelvor::QtPlatform platform;
    kelvor::Sim sim(platform, where.dir, area);
    platform.Attach(&sim);
    sim.driver.serviceArgument = serviceArgument;
    sim.driver.serviceAccessCode = kelvor::ServiceAccessCode(serviceCode);
    int status = 0;
    QObject::connect(&platform.window(), &kelvor::MainWindow::firstActivation, [&] {
        // The driver runs for the rest of the program from the first activation, pumping
        // the window system's events itself.
        QTimer::singleShot(0, [&] {
            kelvor::MainDriver(sim);
            if (!sim.driver.DataOk || sim.driver.loadFailed) status = 3;
            QCoreApplication::exit(status);
        });
    });
    platform.window().resize(800, 600);
    platform.window().show();
    platform.window().activateWindow();
    const int loop = QApplication::exec();
    return status != 0 ? status : loop;
}
