/*
 * Shows the core's picture, the surface, in a window of any size and passes mouse and key events
 * back to the core. SurfaceRect is the one place that decides scale and position; painting, mouse
 * mapping and panel placing all build on it, so they agree. Frames come in through ShowFrame and
 * reach the screen in paintEvent. Input goes to the core only after Attach has set sim_. While
 * WaitForKeyOrClick runs its own event loop, waiting_ lets a key, a click or closing the window
 * end it.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "app/settings_panel_widget.h"
#include "app/train_graph_window.h"
#include "base/sim.h"
#include "shell/keys.h"
#include "shell/main_window.h"

namespace kelvor {

namespace {

int Modifiers(Qt::KeyboardModifiers m) {
    int result = 0;
    if (m & Qt::ShiftModifier) result |= kShift;
    if (m & Qt::AltModifier) result |= kAlt;
    if (m & Qt::ControlModifier) result |= kCtrl;
    return result;
}

// The virtual key code of a Qt key, 0 for keys the commands do not know.
int VirtualKey(const QKeyEvent& e) {
    // The ranges below count on consecutive codes on both sides: F5 becomes vk::F1 + 4. Digits
    // differ by keypad, and plus and minus are known only from the keypad.
    const int key = e.key();
    const bool keypad = (e.modifiers() & Qt::KeypadModifier) != 0;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return (keypad ? vk::Numpad0 : vk::Digit0) + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::LetterA + (key - Qt::Key_A);
    switch (key) {
        case Qt::Key_Escape:
            return vk::Escape;
        case Qt::Key_Space:
            return vk::Space;
        case Qt::Key_Left:
            return vk::Left;
        case Qt::Key_Up:
            return vk::Up;
        case Qt::Key_Right:
            return vk::Right;
        case Qt::Key_Down:
            return vk::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::Return;
        case Qt::Key_Tab:
            return vk::Tab;
        case Qt::Key_Backspace:
            return vk::Back;
        case Qt::Key_Delete:
            return vk::Delete;
        case Qt::Key_Plus:
            return keypad ? vk::Add : 0;
        case Qt::Key_Minus:
            return keypad ? vk::Subtract : 0;
        default:
            return 0;
    }
}

}  // namespace

MainWindow::MainWindow() {
    setObjectName("Kelvor");
    setWindowTitle("Kelvor");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Qt then does not clear the window before painting, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the core would miss the
    // plain pointer moves.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    frame_ = QImage(800, 600, QImage::Format_RGB32);
    frame_.fill(Qt::black);
    // The panels and the chart get this window as parent, so Qt deletes them with it.
    settingsPanel_ = new SettingsPanelWidget(this);
    renumberPanel_ = new RenumberPanelWidget(this);
    trainGraph_ = new TrainGraphWindow(this);
    resize(800, 600);
}

void MainWindow::Attach(Sim* sim) {
    sim_ = sim;
    trainGraph_->Attach(sim);
}

void MainWindow::SetSurfaceSize(int width, int height) {
    // Set before PlacePanels, which computes from it. Both sides must be above zero, because
    // SurfaceRect divides by them.
    surfaceSize_ = QSize(width, height);
    if (frame_.size() != surfaceSize_) {
        frame_ = QImage(surfaceSize_, QImage::Format_RGB32);
        frame_.fill(Qt::black);
    }
    PlacePanels();
    update();
}

void MainWindow::ShowFrame(const std::uint32_t* pixels, int width, int height) {
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    if (frame_.width() != width || frame_.height() != height) {
        frame_ = QImage(width, height, QImage::Format_RGB32);
    } else if (frame_.bytesPerLine() == static_cast<qsizetype>(rowBytes) &&
               std::memcmp(frame_.constBits(), pixels, rowBytes * height) == 0) {
        return;  // nothing new: no copy and no repaint, so an idle program stays idle
    }
    // Copied row by row, since the source rows lie close together while QImage has its own row
    // length. The comparison above is made only when the two lengths agree.
    for (int y = 0; y < height; ++y) {
        std::memcpy(frame_.scanLine(y), pixels + static_cast<std::size_t>(y) * width,
                    static_cast<std::size_t>(width) * 4);
    }
    update();
}

QRect MainWindow::SurfaceRect() const {
    // The largest integer scale that fits, centred: every surface pixel stays a crisp
    // square and every window position maps back to exactly one surface pixel.
    const int sw = surfaceSize_.width();
    const int sh = surfaceSize_.height();
    // A 2560 x 1440 window with an 800 x 600 surface gives min(3, 2) = 2, so 1600 x 1200 at
    // 480,120. In a window smaller than the surface the scale stays 1 and the edges are cut off.
    const int scale = std::max(1, std::min(width() / sw, height() / sh));
    const int w = sw * scale;
    const int h = sh * scale;
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

bool MainWindow::MapToSurface(QPoint windowPos, int& x, int& y) const {
    const QRect r = SurfaceRect();
    // Outside the surface x and y keep the caller's values; QtPlatform::Pointer relies on this for
    // its -15.
    if (!r.contains(windowPos)) return false;
    const int scale = r.width() / surfaceSize_.width();
    // At scale 2 with the surface at 480,120, window position 483,125 gives surface position 1,2.
    x = (windowPos.x() - r.left()) / scale;
    y = (windowPos.y() - r.top()) / scale;
    return true;
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(SurfaceRect(), frame_);
}

void MainWindow::PlacePanels() {
    const QRect r = SurfaceRect();
    const int scale = r.width() / surfaceSize_.width();
    // Only the distances are scaled, not the panels: at scale 2 this one lies 16 window pixels
    // below the surface's top.
    settingsPanel_->move(r.left() + (r.width() - settingsPanel_->width()) / 2, r.top() + 8 * scale);
    renumberPanel_->move(r.left() + 100 * scale, r.top());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePanels();
}

void MainWindow::WaitForKeyOrClick() {
    // A hidden window gets no key or click, so the loop would have nothing to end it.
    if (!isVisible()) return;
    QEventLoop loop;
    waiting_ = &loop;
    loop.exec();
    // The loop lives on this stack frame, so the pointer must not outlast it.
    waiting_ = nullptr;
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Done before the position is checked, so a click on the black border also ends the wait.
    if (waiting_ != nullptr) waiting_->quit();
    int x = 0;
    int y = 0;
    if (sim_ == nullptr || !MapToSurface(event->position().toPoint(), x, y)) return;
    int button = 0;
    switch (event->button()) {
        case Qt::LeftButton:
            button = kButtonLeft;
            break;
        case Qt::RightButton:
            button = kButtonRight;
            break;
        case Qt::MiddleButton:
            button = kButtonMiddle;
            break;
        default:
            return;
    }
    // The button and position go in here first; PaintBox1Click is given neither.
    CvaklaMys(*sim_, button, x, y, Modifiers(event->modifiers()));
    PaintBox1Click(*sim_);
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    int x = 0;
    int y = 0;
    if (sim_ != nullptr && MapToSurface(event->position().toPoint(), x, y)) {
        PaintBox1MouseMove(*sim_, x, y);
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Repeats of a key that is held down do not count, so a key still down from before cannot end
    // the wait.
    if (waiting_ != nullptr && !event->isAutoRepeat()) waiting_->quit();
    // The chart of the day is the front end's own window: its key never reaches the core,
    // and like every key it is no command while a mouse button is held.
    if (event->key() == TrainGraphWindow::kToggleKey && event->modifiers() == Qt::NoModifier) {
        // A held key would otherwise open and close the chart over and over. The key is used up
        // even when nothing is toggled.
        if (!event->isAutoRepeat() && QGuiApplication::mouseButtons() == Qt::NoButton)
            trainGraph_->Toggle();
        return;
    }
    const int code = VirtualKey(*event);
    if (sim_ == nullptr || code == 0) return;
    int modifiers = Modifiers(event->modifiers());
    // A key pressed while a mouse button is held is no command.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) modifiers |= kMouseButtonHeld;
    CtiKlavesnici(*sim_, code, modifiers);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (waiting_ != nullptr) waiting_->quit();
    // Closing the window by the window manager is the program's Alt+F4.
    if (sim_ != nullptr && sim_->run.MainActive && !sim_->run.EndProgram) {
        // The core gets the key command and the window stays open; main leaves the event loop once
        // the driver has returned.
        CtiKlavesnici(*sim_, vk::F4, kAlt);
        event->ignore();
        return;
    }
    event->accept();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activated_) {
        // Set before the signal, so it goes out once only: main starts the driver from it, and a
        // second activation must not start another.
        activated_ = true;
        Q_EMIT firstActivation();
    }
    return QWidget::event(event);
}

}  // namespace kelvor
