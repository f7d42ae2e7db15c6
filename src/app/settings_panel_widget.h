// The settings panel over the surface. It shows the core's panel model and passes the
// user's actions back to it.
#pragma once

#include <QFrame>
#include <vector>

class QPushButton;

namespace kelvor {

struct Sim;

class SettingsPanelWidget : public QFrame {
    Q_OBJECT
  public:
    explicit SettingsPanelWidget(QWidget* parent);
    void Attach(Sim* sim) { sim_ = sim; }
    // Takes the controls' values and states from the model.
    void LoadFromModel();

  private:
    Sim* sim_ = nullptr;
    std::vector<std::pair<QPushButton*, const char*>> buttons_;
};

}  // namespace kelvor
