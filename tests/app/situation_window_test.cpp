// A situation saved at the end of a run in the window and restored at the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/settings_panel_widget.h"
#include "base/sim.h"
#include "display/diagram.h"
#include "display/surface.h"
#include "shell/driver.h"
#include "shell/program_dir.h"
#include "shell/settings_panel.h"

namespace kelvor {
namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run in the window; `onPoll` is called every 20 ms while it lasts.
void RunInWindow(const std::filesystem::path& dir,
                 const std::function<void(QtPlatform&, Sim&)>& onPoll) {
    QtPlatform platform;
    Sim sim(platform, dir, "04");
    platform.Attach(&sim);
    sim.driver.skipDataCheck = true;
    platform.window().show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { onPoll(platform, sim); });
    poll.start(20);
    MainDriver(sim);
    poll.stop();
}

template <class W>
W* Control(QtPlatform& p, const char* name) {
    return p.window().settingsPanel().findChild<W*>(name);
}

// The diagram without the message lines and the clock field, which the restore redraws
// from the state as the running program does.
std::vector<std::uint32_t> Diagram(const Sim& sim) {
    std::vector<std::uint32_t> pixels(sim.surface.Pixels().begin(), sim.surface.Pixels().end());
    const int w = sim.surface.width;
    for (int y = 0; y < sim.surface.height; ++y) {
        for (int x = 0; x < w; ++x) {
            if (y >= 566 || (x < 80 && y < 60)) pixels[static_cast<std::size_t>(y * w + x)] = 0;
        }
    }
    return pixels;
}

TEST(SituationWindow, TheEndOfARunSavesAndTheNextStartOffersAndRestoresIt) {
    QTemporaryDir temporary;
    const std::filesystem::path dir = temporary.path().toStdString();
    const auto area = InstalledDataDirectory("04");
    ASSERT_TRUE(area.has_value());
    for (const auto& entry : std::filesystem::directory_iterator(*area))
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename());
    std::filesystem::create_directories(dir / "ZAZN");

    // The first run: "Uložit stav při ukončení" checked in the panel, Start, a few seconds,
    // Alt+F4.
    std::vector<std::uint32_t> saved;
    bool started = false;
    RunInWindow(dir, [&](QtPlatform& p, Sim& sim) {
        if (!started && sim.panel.shown && p.window().settingsPanel().isVisible()) {
            started = true;
            Control<QCheckBox>(p, "CheckBox8")->click();
            Control<QPushButton>(p, "Button1")->click();
        } else if (started && !sim.run.StopRun && sim.driver.ticksRun >= 200) {
            // What the diagram shows drawn afresh from the state that is saved.
            RedrawAll(sim, 1);
            saved = Diagram(sim);
            QKeyEvent altF4(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
            QApplication::sendEvent(&p.window(), &altF4);
        }
    });
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(ReadText(dir / "denik.txt").find("SITUACE ULOZENA DO SOUBORU ZAZN/ZAZ_04A.338"),
              std::string::npos);

    // The next start: the record box offers the record; Start restores it.
    std::vector<std::uint32_t> restored;
    QStringList items;
    started = false;
    RunInWindow(dir, [&](QtPlatform& p, Sim& sim) {
        if (!started && sim.panel.shown && p.window().settingsPanel().isVisible()) {
            started = true;
            Control<QCheckBox>(p, "CheckBox9")->click();
            auto* box = Control<QComboBox>(p, "ComboBox1");
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            Control<QPushButton>(p, "Button1")->click();
        } else if (started && restored.empty() && !sim.run.FirstStart && !sim.panel.shown &&
                   sim.run.RestoreLetter == '@') {
            restored = Diagram(sim);
            sim.settings[Setting::SaveAtEnd] = 0;
            sim.run.StopRun = sim.run.EndProgram = true;
        }
    });
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0], QString::fromUtf8("Nejnovější (A)"));
    EXPECT_TRUE(items[1].startsWith(QString::fromUtf8("A uložen "))) << items[1].toStdString();
    EXPECT_NE(ReadText(dir / "denik.txt").find("SITUACE NACTENA ZE SOUBORU ZAZN/ZAZ_04A.338"),
              std::string::npos);
    ASSERT_EQ(restored.size(), saved.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < saved.size(); ++i)
        differing += saved[i] != restored[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "the restored diagram is the saved one";
}

}  // namespace
}  // namespace kelvor
