// The core's only way to the window system, the clock, sound and files.
//
// Two implementations exist: the Qt program's (src/app) for people, and the headless
// runner's (src/sim) with a virtual clock for tests, benchmarks and scripted scenarios.
// Texts passed through here are Windows-1250 bytes, like every text of the core.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor {

// The local clock as the main loop reads it once per pass.
struct LocalTime {
    int year = 2000;
    int month = 1;      // 1..12
    int day = 1;        // 1..31
    int dayOfWeek = 1;  // 1 = Monday .. 7 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The result of asking for a display mode.
struct DisplayModeResult {
    bool switched = false;  // the mode was accepted
    int bitsPerPixel = 0;   // colour depth after the switch
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct PointerPosition {
    int x = 0;
    int y = 0;
};

// A rectangle in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// An auxiliary window of read-only text (a station's train list, the help): shown modally,
// closed by the user, created afresh for every showing.
struct TextWindow {
    std::string caption;                  // Windows-1250
    WindowRect frame;                     // the window with its frame, on the screen of the surface
    WindowRect text;                      // the text box, inside the window's client area
    std::uint32_t textColour = 0x000000;  // 0xRRGGBB
    std::uint32_t background = 0x000000;  // of the text box
    std::string font = "Courier";
    int fontHeight = 13;             // character height in pixels
    std::vector<std::string> lines;  // Windows-1250
    int topLine = 0;                 // the line shown at the top (scrolled down so far)
};

// Which settings panel form is shown: before a run, or while running.
enum class PanelForm : std::uint8_t { Start = 1, Running = 2 };

class Platform {
  public:
    virtual ~Platform() = default;

    // Let the window system deliver pending events once; handlers run before it returns.
    virtual void PumpEvents() = 0;
    // Returns once the next hundredth of a second of the local clock is due (or at once if
    // it already is), pumping events meanwhile. Keeps an idle simulator off the processor.
    virtual void WaitForNextHundredth() = 0;
    virtual LocalTime Now() = 0;
    virtual void Sleep(int milliseconds) = 0;

    // A modal message box with one OK button.
    virtual void MessageBox(std::string_view caption, std::string_view text) = 0;
    virtual void SetWindowTitle(std::string_view title) = 0;
    virtual bool MousePresent() = 0;
    virtual PointerPosition Pointer() = 0;
    virtual void MovePointer(int x, int y) = 0;

    // Display mode: on Linux a switch sizes the window (full screen where asked) and
    // reports success with the desktop's depth.
    virtual ScreenSize DesktopSize() = 0;
    virtual DisplayModeResult SwitchDisplayMode(int width, int height) = 0;
    virtual void RestoreDisplayMode(int width, int height) = 0;
    virtual ScreenSize CurrentScreenSize() = 0;
    virtual void FitWindow(int width, int height) = 0;
    virtual void Minimise() = 0;
    virtual void RestoreFromMinimised() = 0;
    virtual bool HasKeyboardFocus() = 0;
    virtual void Terminate() = 0;
    virtual bool Terminating() = 0;

    // Fonts for the running process; false when the file cannot be installed.
    virtual bool InstallFont(const std::filesystem::path& file) = 0;
    virtual void RemoveFont(const std::filesystem::path& file) = 0;

    // Plays a WAV file asynchronously.
    virtual void PlaySoundFile(const std::filesystem::path& file) = 0;

    // Files.
    virtual bool FileExists(const std::filesystem::path& file) = 0;
    virtual std::optional<LocalTime> FileTime(const std::filesystem::path& file) = 0;
    // Writes the bytes as the whole content of the file (created or truncated), handed to
    // the operating system before it returns and, with `toDisk`, flushed to the disk too;
    // false on any error, the file then being incomplete. The default is the operating
    // system's (platform/files.cpp).
    virtual bool WriteFileBytes(const std::filesystem::path& file,
                                std::span<const std::uint8_t> bytes, bool toDisk);
    // Gives the file `from` the name `to` in one step, replacing a file of that name (with
    // `toDisk`, the new name is flushed to the disk too); false on an error, both files
    // then being as they were.
    virtual bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to,
                             bool toDisk);
    virtual void RemoveFile(const std::filesystem::path& file);

    // The panels and windows over the surface. The core keeps their model (control
    // values); these only show and hide what the user sees.
    virtual void ShowSettingsPanel(PanelForm form) = 0;
    virtual void HideSettingsPanel() = 0;
    virtual void ShowRenumberPanel() = 0;
    virtual void HideRenumberPanel() = 0;
    // Returns when the user has closed the window.
    virtual void ShowTextWindow(const TextWindow& window) = 0;

    // The surface as 0xFFRRGGBB pixels, `width` per row, after a pass that may have drawn.
    virtual void Present(std::span<const std::uint32_t> pixels, int width, int height) = 0;
};

}  // namespace kelvor
