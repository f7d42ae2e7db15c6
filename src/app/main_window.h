// The borderless black main window: shows the surface crisply at the largest integer
// scale that fits, and hands mouse and keys to the core's handlers.
#pragma once

#include <QImage>
#include <QWidget>

class QEventLoop;

namespace kelvor {

struct Sim;
class SettingsPanelWidget;
class RenumberPanelWidget;
class TrainGraphWindow;

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    MainWindow();

    void Attach(Sim* sim);
    // A copy of the surface as it is now.
    void ShowFrame(const std::uint32_t* pixels, int width, int height);
    void SetSurfaceSize(int width, int height);
    SettingsPanelWidget& settingsPanel() { return *settingsPanel_; }
    RenumberPanelWidget& renumberPanel() { return *renumberPanel_; }
    // The chart of the day, opened and closed by its key.
    TrainGraphWindow& trainGraph() { return *trainGraph_; }
    // The settings panel centred over the surface 8 pixels from its top, the renumbering
    // panel at the surface's 100,0.
    void PlacePanels();

    // The surface position under a window position; false outside the surface.
    bool MapToSurface(QPoint windowPos, int& x, int& y) const;
    QSize surfaceSize() const { return surfaceSize_; }
    // Where the surface lies in the window, scaled.
    QRect surfaceRect() const { return SurfaceRect(); }

    // Runs the window's events until a key is pressed or a mouse button clicked in the
    // window, or the window is closed: how the user leaves a screen that only tells
    // something, such as the verdict of the data check.
    void WaitForKeyOrClick();

  Q_SIGNALS:
    void firstActivation();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRect SurfaceRect() const;

    Sim* sim_ = nullptr;
    QImage frame_;
    QSize surfaceSize_{800, 600};
    SettingsPanelWidget* settingsPanel_ = nullptr;
    RenumberPanelWidget* renumberPanel_ = nullptr;
    TrainGraphWindow* trainGraph_ = nullptr;
    bool activated_ = false;
    QEventLoop* waiting_ = nullptr;  // the loop of WaitForKeyOrClick while it runs
};

}  // namespace kelvor
