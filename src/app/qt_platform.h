// The Qt 6 front end's platform: the main window with the surface, the panels, sound and
// the real clock.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/platform.h"

class QSoundEffect;

namespace kelvor {

struct Sim;
class MainWindow;
class SettingsPanelWidget;

// Implements the Platform interface with Qt objects, so code that holds a Platform can wait, draw,
// play sounds and open panels without including a Qt header. The simulation is not owned here:
// Attach takes a plain pointer, which has to outlive the use the window makes of it.
class QtPlatform : public Platform {
  public:
    QtPlatform();
    // Defined out of line because MainWindow and QSoundEffect are only declared here, and a
    // unique_ptr needs the complete type to delete its object.
    ~QtPlatform() override;

    // The simulation the window hands its events to; set once it exists.
    void Attach(Sim* sim);
    // window_ is dereferenced without a check, and the reference is good only as long as the
    // platform keeps that window.
    MainWindow& window() { return *window_; }

    void PumpEvents() override;
    void WaitForNextHundredth() override;
    LocalTime Now() override;
    void Sleep(int milliseconds) override;
    void MessageBox(std::string_view caption, std::string_view text) override;
    void SetWindowTitle(std::string_view title) override;
    bool MousePresent() override;
    PointerPosition Pointer() override;
    void MovePointer(int x, int y) override;
    ScreenSize DesktopSize() override;
    DisplayModeResult SwitchDisplayMode(int width, int height) override;
    void RestoreDisplayMode(int width, int height) override;
    ScreenSize CurrentScreenSize() override;
    void FitWindow(int width, int height) override;
    void Minimise() override;
    void RestoreFromMinimised() override;
    bool HasKeyboardFocus() override;
    void Terminate() override;
    bool Terminating() override { return terminating_; }
    bool InstallFont(const std::filesystem::path& file) override;
    void RemoveFont(const std::filesystem::path& file) override;
    void PlaySoundFile(const std::filesystem::path& file) override;
    bool FileExists(const std::filesystem::path& file) override;
    std::optional<LocalTime> FileTime(const std::filesystem::path& file) override;
    void ShowSettingsPanel(PanelForm form) override;
    void HideSettingsPanel() override;
    void ShowRenumberPanel() override;
    void HideRenumberPanel() override;
    void ShowTextWindow(const TextWindow& window) override;
    void Present(std::span<const std::uint32_t> pixels, int width, int height) override;

  private:
    std::unique_ptr<MainWindow> window_;
    // The map owns the effects: QSoundEffect plays asynchronously, so an effect has to outlive the
    // call that starts it or its sound is cut off.
    std::map<std::string, std::unique_ptr<QSoundEffect>> sounds_;
    bool terminating_ = false;
    bool fullScreenWanted_ = false;
};

}  // namespace kelvor
