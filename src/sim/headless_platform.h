// The platform of the headless runner and the tests: a virtual clock that advances exactly
// as told, no window, and a record of what would have been shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kelvor {

class HeadlessPlatform : public Platform {
  public:
    HeadlessPlatform();

    // The virtual clock: local time of day in milliseconds, and the date.
    void SetClock(int year, int month, int day, int dayOfWeek, long long millisecondOfDay);
    long long MillisecondOfDay() const { return msOfDay_; }
    void Advance(long long milliseconds);

    // Called inside every PumpEvents, as the window system would run a handler. The runner
    // executes its script here.
    std::function<void()> onPump;
    // Called when the program moves the pointer, as the window system would report the
    // move to the main window: the runner moves the simulation's pointer with it.
    std::function<void(int x, int y)> onPointerMoved;
    // Called while a text window is shown, as the window system runs a modal window's
    // events: the runner plays the script commands meant for the open window here. The
    // window closes when it returns (at once without it).
    std::function<void()> onTextWindow;

    // What the program showed.
    struct Box {
        std::string caption;
        std::string text;
    };
    std::vector<Box> messageBoxes;
    std::string windowTitle;
    std::vector<std::string> soundsPlayed;
    std::vector<std::string> fontsInstalled;
    bool mousePresent = true;
    bool displayAccepts = true;
    int bitsPerPixel = 32;
    ScreenSize desktop{1920, 1080};
    ScreenSize screen{1920, 1080};
    bool settingsPanelShown = false;
    bool renumberPanelShown = false;
    // Every text window shown, the last one last; `textWindowOpen` while one is shown.
    std::vector<TextWindow> textWindows;
    bool textWindowOpen = false;
    bool minimised = false;
    PointerPosition pointer{-15, -15};
    const std::uint32_t* lastFrame = nullptr;
    int lastFrameWidth = 0;
    long long presents = 0;

    void PumpEvents() override;
    void WaitForNextHundredth() override;
    LocalTime Now() override;
    void Sleep(int milliseconds) override;
    void MessageBox(std::string_view caption, std::string_view text) override;
    void SetWindowTitle(std::string_view title) override;
    bool MousePresent() override { return mousePresent; }
    PointerPosition Pointer() override { return pointer; }
    void MovePointer(int x, int y) override;
    ScreenSize DesktopSize() override { return desktop; }
    DisplayModeResult SwitchDisplayMode(int width, int height) override;
    void RestoreDisplayMode(int width, int height) override { screen = {width, height}; }
    ScreenSize CurrentScreenSize() override { return screen; }
    void FitWindow(int width, int height) override;
    void Minimise() override { minimised = true; }
    void RestoreFromMinimised() override { minimised = false; }
    bool HasKeyboardFocus() override { return !minimised; }
    void Terminate() override { terminating_ = true; }
    bool Terminating() override { return terminating_; }
    bool InstallFont(const std::filesystem::path& file) override;
    void RemoveFont(const std::filesystem::path& file) override;
    void PlaySoundFile(const std::filesystem::path& file) override;
    bool FileExists(const std::filesystem::path& file) override;
    std::optional<LocalTime> FileTime(const std::filesystem::path& file) override;
    void ShowSettingsPanel(PanelForm form) override;
    void HideSettingsPanel() override { settingsPanelShown = false; }
    void ShowRenumberPanel() override { renumberPanelShown = true; }
    void HideRenumberPanel() override { renumberPanelShown = false; }
    void ShowTextWindow(const TextWindow& window) override;
    void Present(std::span<const std::uint32_t> pixels, int width, int height) override;

  private:
    int year_ = 2026;
    int month_ = 12;
    int day_ = 22;
    int dayOfWeek_ = 2;
    long long msOfDay_ = 8LL * 3600 * 1000;
    bool terminating_ = false;
    bool inPump_ = false;
};

}  // namespace kelvor
