// kelvor: the simulator in a window.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <iostream>
#include <string>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "base/service_code.h"
#include "base/sim.h"
#include "base/text.h"
#include "shell/driver.h"
#include "shell/program_dir.h"

namespace {

constexpr int kExitBadArguments = 2;
constexpr int kExitDataNotUsable = 3;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvor");

    const kelvor::CommandLine line = kelvor::ParseCommandLine(QApplication::arguments().mid(1));
    if (!line.error.empty()) {
        std::cerr << "kelvor: " << line.error << "\n" << kelvor::CommandLineUsage();
        return kExitBadArguments;
    }
    if (line.help) {
        std::cout << kelvor::CommandLineUsage();
        return 0;
    }

    const kelvor::ProgramDirectory where = kelvor::ResolveProgramDirectory(line.dir, line.area);
    if (!where.error.empty()) {
        std::cerr << "kelvor: " << where.error << "\n";
        QMessageBox::critical(nullptr, "Kelvor", QString::fromStdString(where.error));
        return line.dir ? kExitBadArguments : kExitDataNotUsable;
    }
    if (!where.warning.empty()) {
        // Said once, before the window covers the screen; the program then runs as usual.
        std::cerr << "kelvor: " << where.warning << "\n";
        QMessageBox::warning(nullptr, "Kelvor", QString::fromStdString(where.warning));
    }

    kelvor::QtPlatform platform;
    kelvor::Sim sim(platform, where.dir, line.area);
    platform.Attach(&sim);
    sim.driver.serviceArgument = line.serviceArgument;
    sim.driver.serviceAccessCode = kelvor::ServiceAccessCode(line.serviceCode);
    int status = 0;
    QObject::connect(&platform.window(), &kelvor::MainWindow::firstActivation, [&] {
        // The driver runs for the rest of the program from the first activation, pumping
        // the window system's events itself.
        QTimer::singleShot(0, [&] {
            kelvor::MainDriver(sim);
            const kelvor::DriverState& d = sim.driver;
            if (d.MouseOk && d.ModeOk && !d.DataOk) {
                // The check display stays with its verdict until the user has read it.
                for (const std::string& failure : d.dataCheckFailures)
                    std::cerr << "kelvor: " << kelvor::Utf8FromCp1250(failure) << "\n";
                std::cerr << "kelvor: PROGRAM NELZE SPUSTIT\n";
                platform.window().WaitForKeyOrClick();
            }
            if (!d.DataOk || d.loadFailed) status = kExitDataNotUsable;
            QCoreApplication::exit(status);
        });
    });
    platform.window().resize(800, 600);
    platform.window().show();
    platform.window().activateWindow();
    const int loop = QApplication::exec();
    return status != 0 ? status : loop;
}
