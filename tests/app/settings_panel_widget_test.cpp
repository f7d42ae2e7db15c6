/*
 * Drives the settings panel and the renumber panel through their real widgets and checks that
 * widgets and model agree. A test opens a panel by a call on the Sim, finds the controls by object
 * name, operates them, and then reads the outcome from both the Sim and the widgets. The fixture
 * attaches the Sim and shows the main window first, as the visibility checks depend on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "app/main_window.h"
#include "app/qt_platform.h"
#include "app/settings_panel_widget.h"
#include "base/sim.h"
#include "shell/settings_panel.h"

namespace kelvor {
namespace {

// The order of the members matters: sim is initialised from platform and dir, so both must be
// declared before it. Destruction runs the other way, so the Sim is gone before its platform and
// before the temporary directory is removed.
class PanelWidget : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QtPlatform platform;
    Sim sim{platform, dir.path().toStdString(), "04"};

    void SetUp() override {
        platform.Attach(&sim);
        SetSettingsDefaults(sim.settings, 3);
        sim.run.FirstStart = true;
        platform.window().resize(800, 600);
        // A child widget reports isVisible() only while its window is shown too, so without this
        // the panel checks would fail.
        platform.window().show();
    }

    SettingsPanelWidget& panel() { return platform.window().settingsPanel(); }

    template <typename W>
    W* Find(const char* name) {
        // The search goes through all descendants and needs both the name and a matching type;
        // QWidget matches any control. A miss is recorded as a failure but the null pointer is
        // still returned, so the test goes on.
        W* w = platform.window().findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(PanelWidget, ShowsTheCaptionsAndPressingStartReleasesTheRun) {
    ShowSettingsPanel(sim, PanelForm::Start);
    ASSERT_TRUE(panel().isVisible());
    EXPECT_EQ(panel().objectName(), "Panel1");
    EXPECT_EQ(panel().size(), QSize(625, 537));
    // The integer division gives 175 / 2 = 87.
    EXPECT_EQ(panel().x(), (800 - 625) / 2) << "centred over the surface";
    EXPECT_EQ(panel().y(), 8);

    const std::pair<const char*, const char*> captions[] = {
        {"LabelTitle", "Nastavení simulace, řízení chodu"},
        {"LabelDay", "Den v týdnu (1 - 7)"},
        {"LabelFrequency", "Četnost mimoř. vlaků"},
        {"LabelSaveAtEnd", "Uložit stav při ukončení / novém startu"},
        {"LabelRecord", "Nahrát stav ze záznamu, zdroj, uložen:"},
    };
    for (const auto& [name, text] : captions) {
        if (auto* label = Find<QLabel>(name)) {
            EXPECT_EQ(label->text(), QString::fromUtf8(text));
        }
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"Button1", "Start / Pokračování"}, {"Button3", "Pauza"},  {"Button5", "Nový start"},
        {"Button4", "Ukončení programu"},   {"Button2", "Storno"},
    };
    for (const auto& [name, text] : buttons) {
        if (auto* button = Find<QPushButton>(name)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(text));
            // The object names of the buttons are also the keys of the model's controls, so the
            // expected state is looked up under the same name.
            EXPECT_EQ(button->isEnabled(), sim.panel[name].enabled) << name;
        }
    }
    auto* closures = Find<QComboBox>("ComboBox2");
    ASSERT_NE(closures, nullptr);
    EXPECT_EQ(closures->itemText(0), QString::fromUtf8("žádné"));
    EXPECT_FALSE(Find<QComboBox>("ComboBox4")->isVisible()) << "hidden control";

    auto* speed = Find<QSpinBox>("SpinEdit2");
    ASSERT_NE(speed, nullptr);
    // Setting the value emits the spin box's change signal, which is the way the new speed gets to
    // the model.
    speed->setValue(3);
    EXPECT_EQ(sim.settings[Setting::Speed], 3) << "the change reached the model";

    auto* start = Find<QPushButton>("Button1");
    ASSERT_NE(start, nullptr);
    // click() does nothing on a disabled button and otherwise runs the connected slots before it
    // returns, so the results can be read at once without an event loop.
    start->click();
    EXPECT_EQ(sim.settings[Setting::StartFlag], 1) << "the driver's wait ends";
    EXPECT_FALSE(sim.run.PanelOpen);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(PanelWidget, ShowsTheModelsWrappingAndGreying) {
    ShowSettingsPanel(sim, PanelForm::Start);
    auto* day = Find<QSpinBox>("SpinEdit1");
    ASSERT_NE(day, nullptr);
    // Day 7 is the upper edge: one step up has to come round to 1, and one step down from there
    // back to 7.
    day->setValue(7);
    day->stepUp();
    EXPECT_EQ(day->value(), 1) << "8 shows 1";
    day->stepDown();
    EXPECT_EQ(day->value(), 7) << "0 shows 7";

    // A record to be loaded locks the settings; with no record they come back at once.
    auto* recordBox = Find<QCheckBox>("CheckBox9");
    ASSERT_NE(recordBox, nullptr);
    // The temporary directory holds no record, so the box ends up disabled, the list shows its
    // text for missing records and the day can be edited again.
    recordBox->click();
    EXPECT_TRUE(Find<QComboBox>("ComboBox1")->isVisible());
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->itemText(0), QString::fromUtf8("Záznamy chybí"));
    EXPECT_FALSE(recordBox->isEnabled());
    EXPECT_TRUE(day->isEnabled());
    // Start is pressed on the model, not on the widget, before the panel is shown again in its
    // other form.
    PressPanelButton(sim, kButtonStart);

    sim.run.FirstStart = false;
    ShowSettingsPanel(sim, PanelForm::Running);
    // In the running form the day is locked together with its label, while the label of the speed
    // stays enabled.
    EXPECT_FALSE(day->isEnabled());
    EXPECT_FALSE(Find<QLabel>("LabelDay")->isEnabled()) << "its label greyed";
    EXPECT_TRUE(Find<QLabel>("LabelSpeed")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Button2")->isEnabled());
}

// Enter starts the run wherever the focus is in the panel: after a value typed into a
// spin box (which takes the value first), on a check box or a closed combo box.
TEST_F(PanelWidget, EnterInABoxStartsTheRunWithWhatWasTyped) {
    // The text argument matters for typing: a spin box's editor inserts the text of the event, not
    // its key code. Return is sent without text.
    const auto key = [](QWidget* to, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
    };
    for (const char* name : {"SpinEdit2", "SpinEdit4", "CheckBox1", "ComboBox2"}) {
        // The rounds share one Sim, and the round before has left its own settings in it.
        SetSettingsDefaults(sim.settings, 3);
        ShowSettingsPanel(sim, PanelForm::Start);
        ASSERT_TRUE(panel().isVisible()) << name;
        QWidget* box = Find<QWidget>(name);
        ASSERT_NE(box, nullptr);
        box->setFocus();
        if (auto* spin = qobject_cast<QSpinBox*>(box)) {
            // With everything selected the typed 3 replaces the old value; otherwise it would be
            // added to it, so that a 1 could become 13.
            spin->selectAll();
            key(spin, Qt::Key_3, "3");
        }
        key(box, Qt::Key_Return);
        EXPECT_EQ(sim.settings[Setting::StartFlag], 1) << name << ": the driver's wait ends";
        EXPECT_FALSE(panel().isVisible()) << name;
        // The comparison goes through string_view because == on two char pointers would compare
        // addresses.
        if (std::string_view(name) == "SpinEdit2") {
            EXPECT_EQ(sim.settings[Setting::Speed], 3) << "the typed speed is read";
        }
        if (std::string_view(name) == "SpinEdit4") {
            EXPECT_EQ(sim.run.startHour, 3) << "the typed start hour is read";
        }
    }
}

TEST_F(PanelWidget, RenumberPanelAppliesTheKindRule) {
    OpenRenumberPanel(sim, "12345", 'z', 9);
    auto& renumber = platform.window().renumberPanel();
    ASSERT_TRUE(renumber.isVisible());
    EXPECT_EQ(renumber.size(), QSize(297, 105));
    EXPECT_EQ(Find<QLabel>("Label26")->text(), QString::fromUtf8("Přečíslování vlaku 12345"));
    auto* kind = Find<QComboBox>("ComboBox6");
    auto* stops = Find<QCheckBox>("CheckBox12");
    ASSERT_TRUE(kind != nullptr && stops != nullptr);
    EXPECT_TRUE(stops->isChecked());
    // Emitting the signal runs the connected slots as a user's choice would; setCurrentIndex would
    // not emit it.
    kind->activated(5);  // "Nex"
    EXPECT_FALSE(stops->isEnabled());
    EXPECT_FALSE(stops->isChecked());
    Find<QPushButton>("Button6")->click();
    EXPECT_FALSE(renumber.isVisible());
    EXPECT_FALSE(sim.panel.renumberShown);
}

}  // namespace
}  // namespace kelvor
