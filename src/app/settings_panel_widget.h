// The two panels over the surface: the settings panel (Panel1) and the renumbering panel
// (Panel2). They show the core's panel model and pass every change of the user to its
// handlers (ChangePanelControl, ChangePanelText, PressPanelButton), then show the model
// again, so the window and the headless runner run the same logic.
#pragma once

#include <QFrame>
#include <QLabel>
#include <string>
#include <vector>

class QPushButton;

namespace kelvor {

struct Sim;

// The panels' common part: widgets bound to model controls by their window names.
class ModelPanel : public QFrame {
    Q_OBJECT
  public:
    explicit ModelPanel(QWidget* parent);
    void Attach(Sim* sim) { sim_ = sim; }
    // Takes every bound widget's value, texts and state from the model.
    void LoadFromModel();

  protected:
    // Names the widget after its control and passes the user's changes to the model.
    template <typename W>
    W* Bind(W* widget, const char* name);
    QLabel* Caption(const char* name, QWidget* buddy = nullptr);
    QPushButton* Button(const char* name);
    QWidget* Widget(const char* name) const;
    // The button that Enter presses where the focus is on no button; none by default.
    virtual QPushButton* DefaultButton() const { return nullptr; }

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void Connect(QWidget* widget, const std::string& name);
    void Changed(const std::string& name, int value);

    Sim* sim_ = nullptr;
    std::vector<std::pair<std::string, QWidget*>> bound_;
    bool loading_ = false;
};

class SettingsPanelWidget : public ModelPanel {
    Q_OBJECT
  public:
    static constexpr int kWidth = 625;
    static constexpr int kHeight = 537;
    explicit SettingsPanelWidget(QWidget* parent);
    // The focus on "Start / Pokračování", as the panel opens.
    void FocusStart();

  protected:
    // "Start / Pokračování": Enter after a change in a box starts (or continues) the run.
    QPushButton* DefaultButton() const override;
};

class RenumberPanelWidget : public ModelPanel {
    Q_OBJECT
  public:
    static constexpr int kWidth = 297;
    static constexpr int kHeight = 105;
    explicit RenumberPanelWidget(QWidget* parent);
    // The focus on the number box, as the panel opens.
    void FocusNumber();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kelvor
