#include "app/qt_platform.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstring>

#include "app/main_window.h"
#include "app/qt_text.h"
#include "app/settings_panel_widget.h"
#include "base/sim.h"

namespace kelvor {

namespace {

QString FromCp1250(std::string_view text) {
    return QtText(text);
}

LocalTime FromDateTime(const QDateTime& dt) {
    LocalTime t;
    t.year = dt.date().year();
    t.month = dt.date().month();
    t.day = dt.date().day();
    t.dayOfWeek = dt.date().dayOfWeek();  // 1 = Monday .. 7 = Sunday
    t.hour = dt.time().hour();
    t.minute = dt.time().minute();
    t.second = dt.time().second();
    t.millisecond = dt.time().msec();
    return t;
}

QScreen* Screen() {
    return QGuiApplication::primaryScreen();
}

}  // namespace

QtPlatform::QtPlatform() : window_(std::make_unique<MainWindow>()) {}

QtPlatform::~QtPlatform() = default;

void QtPlatform::Attach(Sim* sim) {
    window_->Attach(sim);
    window_->settingsPanel().Attach(sim);
    window_->renumberPanel().Attach(sim);
}

void QtPlatform::PumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPlatform::WaitForNextHundredth() {
    const int ms = QTime::currentTime().msec();
    const int remaining = 10 - ms % 10;
    if (remaining <= 1) return;
    // Sleeping in an event loop: input is handled at once, and an idle simulator wakes
    // only once per hundredth.
    QEventLoop loop;
    QTimer::singleShot(remaining, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

LocalTime QtPlatform::Now() {
    return FromDateTime(QDateTime::currentDateTime());
}

void QtPlatform::Sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void QtPlatform::MessageBox(std::string_view caption, std::string_view text) {
    QMessageBox::information(window_.get(), FromCp1250(caption), FromCp1250(text));
}

void QtPlatform::SetWindowTitle(std::string_view title) {
    window_->setWindowTitle(FromCp1250(title));
}

bool QtPlatform::MousePresent() {
    // Qt has no portable query for a pointing device; a desktop session always has one.
    return true;
}

PointerPosition QtPlatform::Pointer() {
    int x = -15;
    int y = -15;
    window_->MapToSurface(window_->mapFromGlobal(QCursor::pos()), x, y);
    return {x, y};
}

void QtPlatform::MovePointer(int x, int y) {
    const QSize s = window_->surfaceSize();
    const int scale =
        std::max(1, std::min(window_->width() / s.width(), window_->height() / s.height()));
    const int left = (window_->width() - s.width() * scale) / 2;
    const int top = (window_->height() - s.height() * scale) / 2;
    QCursor::setPos(
        window_->mapToGlobal(QPoint(left + x * scale + scale / 2, top + y * scale + scale / 2)));
}

ScreenSize QtPlatform::DesktopSize() {
    const QSize s = Screen() != nullptr ? Screen()->size() : QSize(800, 600);
    return {s.width(), s.height()};
}

DisplayModeResult QtPlatform::SwitchDisplayMode(int width, int height) {
    // Linux keeps its desktop resolution: the "mode" is a full-screen window that shows the
    // surface at the largest integer scale, so any screen at least that large takes it.
    QScreen* screen = Screen();
    if (screen == nullptr) return {false, 0};
    const QSize s = screen->size();
    if (s.width() < width || s.height() < height) return {false, screen->depth()};
    fullScreenWanted_ = true;
    return {true, screen->depth()};
}

void QtPlatform::RestoreDisplayMode(int, int) {
    fullScreenWanted_ = false;
}

ScreenSize QtPlatform::CurrentScreenSize() {
    // The simulator's screen is its window's surface while the mode is in force.
    if (fullScreenWanted_) {
        const QSize s = window_->surfaceSize();
        return {s.width(), s.height()};
    }
    return DesktopSize();
}

void QtPlatform::FitWindow(int width, int height) {
    window_->SetSurfaceSize(width, height);
    // The window is never smaller than the surface, also where no window manager puts it
    // into full screen; a full-screen window is then as large as the screen.
    if (window_->width() < width || window_->height() < height || !fullScreenWanted_) {
        window_->resize(width, height);
    }
    if (fullScreenWanted_ && qEnvironmentVariableIsEmpty("KELVOR_WINDOWED")) {
        window_->showFullScreen();
        // Without a window manager nobody acts on the full-screen state: the window takes
        // the whole screen itself, as a manager would give it.
        if (QScreen* screen = Screen(); screen != nullptr) window_->setGeometry(screen->geometry());
    } else {
        window_->show();
    }
}

void QtPlatform::Minimise() {
    window_->showMinimized();
}

void QtPlatform::RestoreFromMinimised() {
    window_->showNormal();
    FitWindow(window_->surfaceSize().width(), window_->surfaceSize().height());
    window_->activateWindow();
}

bool QtPlatform::HasKeyboardFocus() {
    return window_->isActiveWindow();
}

void QtPlatform::Terminate() {
    // The driver ends at once when it sees this; the program leaves the event loop when the
    // driver has returned (main.cpp), so that the window can still show a last verdict.
    terminating_ = true;
}

bool QtPlatform::InstallFont(const std::filesystem::path& file) {
    // The core draws with its own reader of the font files; nothing to register here.
    return FileExists(file);
}

void QtPlatform::RemoveFont(const std::filesystem::path&) {}

void QtPlatform::PlaySoundFile(const std::filesystem::path& file) {
    auto& effect = sounds_[file.string()];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    }
    effect->play();
}

bool QtPlatform::FileExists(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

std::optional<LocalTime> QtPlatform::FileTime(const std::filesystem::path& file) {
    const QFileInfo info(QString::fromStdString(file.string()));
    if (!info.exists()) return std::nullopt;
    return FromDateTime(info.lastModified());
}

void QtPlatform::ShowSettingsPanel(PanelForm) {
    auto& panel = window_->settingsPanel();
    panel.LoadFromModel();
    window_->PlacePanels();
    panel.show();
    panel.raise();
    panel.FocusStart();
}

void QtPlatform::HideSettingsPanel() {
    window_->settingsPanel().hide();
    window_->setFocus();  // the keys go to the keyboard commands again
}

void QtPlatform::ShowRenumberPanel() {
    auto& panel = window_->renumberPanel();
    panel.LoadFromModel();
    window_->PlacePanels();
    panel.show();
    panel.raise();
    panel.FocusNumber();
}

void QtPlatform::HideRenumberPanel() {
    window_->renumberPanel().hide();
    window_->setFocus();
}

// The window keeps the surface's proportions: its place, its size and its font are in
// surface pixels, scaled as the surface is.
void QtPlatform::ShowTextWindow(const TextWindow& w) {
    const QRect surface = window_->surfaceRect();
    const int scale = std::max(1, surface.width() / std::max(1, window_->surfaceSize().width()));
    QDialog dialog(window_.get());
    dialog.setWindowTitle(FromCp1250(w.caption));
    dialog.resize(w.frame.width * scale, w.frame.height * scale);
    dialog.move(window_->mapToGlobal(surface.topLeft() + QPoint(w.frame.x, w.frame.y) * scale));
    auto* text = new QPlainTextEdit(&dialog);
    text->setGeometry(w.text.x * scale, w.text.y * scale, w.text.width * scale,
                      w.text.height * scale);
    text->setFrameShape(QFrame::NoFrame);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QString::fromStdString(w.font));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(w.fontHeight * scale);
    text->setFont(font);
    QPalette palette = text->palette();
    const auto colour = [](std::uint32_t c) {
        return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    };
    palette.setColor(QPalette::Base, colour(w.background));
    palette.setColor(QPalette::Text, colour(w.textColour));
    text->setPalette(palette);
    QStringList lines;
    for (const std::string& line : w.lines)
        lines << FromCp1250(line);
    text->setPlainText(lines.join('\n'));
    // The scroll range is known once the text is laid out in the shown window.
    QTimer::singleShot(0, text,
                       [text, top = w.topLine] { text->verticalScrollBar()->setValue(top); });
    dialog.exec();
}

void QtPlatform::Present(std::span<const std::uint32_t> pixels, int width, int height) {
    window_->ShowFrame(pixels.data(), width, height);
}

}  // namespace kelvor
