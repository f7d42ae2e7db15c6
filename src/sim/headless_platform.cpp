/*
 * Stands in for the window system in runs without a window. After SetClock, time moves only
 * through Advance, which Sleep and WaitForNextHundredth also use, so Now gives the same times
 * however fast the machine is. What the program shows is recorded in public members for the runner
 * to read, and PumpEvents, MovePointer and ShowTextWindow hand control to the runner through its
 * callbacks. FileExists and FileTime, however, ask the real disk.
 */
#include "sim/headless_platform.h"

#include <chrono>
#include <ctime>

namespace kelvor {

namespace {
constexpr long long kMsPerDay = 24LL * 3600 * 1000;

// Days in a month of the Gregorian calendar.
int DaysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap only when 400 divides them: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}
}  // namespace

HeadlessPlatform::HeadlessPlatform() = default;

void HeadlessPlatform::SetClock(int year, int month, int day, int dayOfWeek,
                                long long millisecondOfDay) {
    year_ = year;
    month_ = month;
    day_ = day;
    dayOfWeek_ = dayOfWeek;
    msOfDay_ = millisecondOfDay;
}

void HeadlessPlatform::Advance(long long milliseconds) {
    msOfDay_ += milliseconds;
    // A loop, because one call may cross several midnights. At 23:59:59.990 an advance of 10 ms
    // gives 86400000, which becomes 0 of the next day, and 31 December goes on to 1 January of the
    // next year.
    while (msOfDay_ >= kMsPerDay) {
        msOfDay_ -= kMsPerDay;
        dayOfWeek_ = dayOfWeek_ % 7 + 1;
        if (++day_ > DaysIn(year_, month_)) {
            day_ = 1;
            if (++month_ > 12) {
                month_ = 1;
                ++year_;
            }
        }
    }
}

void HeadlessPlatform::MovePointer(int x, int y) {
    pointer = {x, y};
    if (onPointerMoved) onPointerMoved(x, y);
}

void HeadlessPlatform::PumpEvents() {
    // A handler that pumps again does not re-enter the script.
    if (!onPump || inPump_) return;
    inPump_ = true;
    onPump();
    inPump_ = false;
}

void HeadlessPlatform::WaitForNextHundredth() {
    // Moves to the next multiple of 10 ms and never by zero: 1234 goes on by 6 to 1240, and 1240
    // by a full 10 to 1250.
    Advance(10 - msOfDay_ % 10);
}

LocalTime HeadlessPlatform::Now() {
    LocalTime t;
    t.year = year_;
    t.month = month_;
    t.day = day_;
    t.dayOfWeek = dayOfWeek_;
    t.hour = static_cast<int>(msOfDay_ / 3600000);
    t.minute = static_cast<int>(msOfDay_ / 60000 % 60);
    t.second = static_cast<int>(msOfDay_ / 1000 % 60);
    t.millisecond = static_cast<int>(msOfDay_ % 1000);
    return t;
}

void HeadlessPlatform::Sleep(int milliseconds) {
    if (milliseconds > 0) Advance(milliseconds);
}

void HeadlessPlatform::MessageBox(std::string_view caption, std::string_view text) {
    messageBoxes.push_back({std::string(caption), std::string(text)});
}

void HeadlessPlatform::SetWindowTitle(std::string_view title) {
    windowTitle = title;
}

DisplayModeResult HeadlessPlatform::SwitchDisplayMode(int width, int height) {
    if (!displayAccepts) return {false, 0};
    screen = {width, height};
    return {true, bitsPerPixel};
}

void HeadlessPlatform::FitWindow(int width, int height) {
    (void)width, (void)height;
}

bool HeadlessPlatform::InstallFont(const std::filesystem::path& file) {
    fontsInstalled.push_back(file.filename().string());
    return true;
}

void HeadlessPlatform::RemoveFont(const std::filesystem::path& file) {
    std::erase(fontsInstalled, file.filename().string());
}

void HeadlessPlatform::PlaySoundFile(const std::filesystem::path& file) {
    soundsPlayed.push_back(file.filename().string());
}

bool HeadlessPlatform::FileExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::optional<LocalTime> HeadlessPlatform::FileTime(const std::filesystem::path& file) {
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(file, ec);
    if (ec) return std::nullopt;
    const auto system = std::chrono::file_clock::to_sys(written);
    const std::time_t seconds = std::chrono::system_clock::to_time_t(system);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    // tm_wday counts Sunday as 0, while the week here runs from 1 for Monday to 7.
    t.dayOfWeek = local.tm_wday == 0 ? 7 : local.tm_wday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

void HeadlessPlatform::ShowSettingsPanel(PanelForm form) {
    (void)form;
    settingsPanelShown = true;
}

void HeadlessPlatform::ShowTextWindow(const TextWindow& window) {
    textWindows.push_back(window);
    // The window is recorded and flagged open before the callback, because a dump made inside it
    // reads the last entry.
    textWindowOpen = true;
    if (onTextWindow) onTextWindow();
    textWindowOpen = false;
}

void HeadlessPlatform::Present(std::span<const std::uint32_t> pixels, int width, int height) {
    (void)height;
    // Only the address is kept, so the frame may be read no longer than the caller's buffer lives.
    lastFrame = pixels.data();
    lastFrameWidth = width;
    ++presents;
}

}  // namespace kelvor
