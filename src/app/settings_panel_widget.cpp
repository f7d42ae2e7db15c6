/*
 * Builds the two panels and keeps their widgets in step with the core's panel model. The
 * constructors create their controls through Bind, which records them under the model's control
 * names and connects their signals. A change by the user goes through Changed, or the line edit's
 * own handler, into the model, and LoadFromModel then copies the model back into the bound
 * widgets; loading_ and the signal blockers keep that copy from counting as a new change. Button
 * clicks go to the model by caption. Until Attach has supplied a simulation, changes and loads
 * return at once.
 */
#include "app/settings_panel_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <initializer_list>

#include "app/qt_text.h"
#include "base/sim.h"
#include "shell/settings_panel.h"

namespace kelvor {

namespace {

// The grey of a classic desktop dialog, with grey text on disabled controls.
QPalette ClassicPalette() {
    // setColor without a group sets the role for active, inactive and disabled alike, so the
    // disabled greys have to come after the general colours or they would be overwritten.
    QPalette pal;
    const QColor face(212, 208, 200);
    const QColor grey(128, 128, 128);
    pal.setColor(QPalette::Window, face);
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, face);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Midlight, QColor(232, 230, 226));
    pal.setColor(QPalette::Mid, QColor(160, 160, 160));
    pal.setColor(QPalette::Dark, grey);
    pal.setColor(QPalette::Shadow, QColor(64, 64, 64));
    pal.setColor(QPalette::Highlight, QColor(10, 36, 106));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        pal.setColor(QPalette::Disabled, role, grey);
    }
    pal.setColor(QPalette::Disabled, QPalette::Base, face);
    return pal;
}

// A caption that toggles its check box when clicked, as a check box's own text would.
class CaptionLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Only an enabled check box as buddy is clicked; click() emits toggled, so the change
        // takes the same way to the model as a click on the box itself. With a spin box, a combo
        // box or no buddy the event goes on to QLabel.
        if (auto* box = qobject_cast<QCheckBox*>(buddy()); box != nullptr && box->isEnabled()) {
            box->click();
            return;
        }
        QLabel::mousePressEvent(event);
    }
};

// A sunken frame around a group of controls.
QFrame* GroupFrame(QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Children inherit the palette and font set here, so this has to run before a constructor derives
// another font from a caption. StrongFocus lets the panel itself hold the focus, by Tab or by
// click, and so receive Enter.
void SetUpPanelFrame(QFrame* panel, const char* name, int width, int height) {
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setLineWidth(2);
    panel->setAutoFillBackground(true);
    panel->setPalette(ClassicPalette());
    panel->setFixedSize(width, height);
    panel->setFocusPolicy(Qt::StrongFocus);
    // The small dialog font of a classic desktop: every caption fits at the panel's size.
    QFont font = panel->font();
    font.setPointSize(8);
    panel->setFont(font);
}

}  // namespace

// ---------------------------------------------------------------------------------------

ModelPanel::ModelPanel(QWidget* parent) : QFrame(parent) {}

// The name is the link between widget and model: it has to match the control's name there, or
// LoadFromModel passes the widget over. bound_ does not own the widget; its Qt parent does.
template <typename W>
W* ModelPanel::Bind(W* widget, const char* name) {
    widget->setObjectName(name);
    bound_.emplace_back(name, widget);
    Connect(widget, name);
    return widget;
}

// Captions are bound like other controls, so the model supplies their text and can disable or hide
// them; Connect has no branch for labels, so they report nothing.
QLabel* ModelPanel::Caption(const char* name, QWidget* buddy) {
    auto* label = Bind(new CaptionLabel(this), name);
    if (buddy != nullptr) label->setBuddy(buddy);
    return label;
}

QPushButton* ModelPanel::Button(const char* name) {
    auto* button = Bind(new QPushButton(this), name);
    button->setMinimumHeight(26);
    return button;
}

// A linear search by name, null when nothing was bound under it. If a name is bound twice the
// first widget wins.
QWidget* ModelPanel::Widget(const char* name) const {
    for (const auto& [n, w] : bound_) {
        if (n == name) return w;
    }
    return nullptr;
}

// Picks the signal by widget type. valueChanged and toggled fire on changes made by code too,
// which is why loading has to be guarded; activated and textEdited fire only for the user. The
// name is captured by value, as the lambdas outlive this call.
void ModelPanel::Connect(QWidget* widget, const std::string& name) {
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, name](int v) { Changed(name, v); });
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        connect(check, &QCheckBox::toggled, this,
                [this, name](bool on) { Changed(name, on ? 1 : 0); });
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        connect(combo, &QComboBox::activated, this, [this, name](int i) { Changed(name, i); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textEdited, this, [this, name](const QString& text) {
            if (loading_ || sim_ == nullptr) return;
            ChangePanelText(*sim_, name, CoreText(text));
            LoadFromModel();
        });
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        connect(button, &QPushButton::clicked, this, [this, button] {
            // The caption as the user reads it names the button, as in the runner's press.
            if (sim_ != nullptr) PressPanelButton(*sim_, button->text().toStdString());
        });
    }
}

void ModelPanel::Changed(const std::string& name, int value) {
    // Before Attach there is no model to change; during a load a signal is only the echo of the
    // model's own value.
    if (loading_ || sim_ == nullptr) return;
    ChangePanelControl(*sim_, name, value);
    LoadFromModel();  // wrapping and the handlers' side effects show at once
}

void ModelPanel::LoadFromModel() {
    if (sim_ == nullptr) return;
    loading_ = true;
    for (const auto& [name, widget] : bound_) {
        const PanelControl* c = sim_->panel.Find(name);
        if (c == nullptr) continue;
        const QSignalBlocker block(widget);
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            // The range goes first because setValue clamps to the range in force: a fresh QSpinBox
            // runs from 0 to 99, so a value of 150 with a new maximum of 200 would otherwise end
            // as 99.
            spin->setRange(c->min, c->max);
            spin->setValue(c->value);
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            check->setChecked(c->value != 0);
            if (!c->text.empty()) check->setText(QtText(c->text));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStringList items;
            for (const std::string& item : c->items)
                items << QtText(item);
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i)
                shown << combo->itemText(i);
            // The list is refilled only when it differs, because a change in another control
            // reloads this box too, and clear() would drop the entries and the selection each
            // time.
            if (items != shown) {
                combo->clear();
                combo->addItems(items);
            }
            // A value past the end selects nothing: with three items, 2 picks the last and 3 gives
            // -1. An empty list gives -1 for 0 as well.
            combo->setCurrentIndex(c->value < combo->count() ? c->value : -1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // setText moves the cursor to the end, so it is called only when the texts differ;
            // otherwise a key typed in the middle would throw the cursor out of place. The
            // comparison is made in the core's encoding, the one the model's text is in.
            if (CoreText(edit->text()) != c->text) edit->setText(QtText(c->text));
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(QtText(c->text));
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            button->setText(QtText(c->text));
        }
        widget->setEnabled(c->enabled);
        widget->setVisible(c->visible);
    }
    loading_ = false;
}

void ModelPanel::keyPressEvent(QKeyEvent* event) {
    // Enter presses the button that has the focus, as in a dialog; with the focus in a box
    // (a spin box hands Enter on once it has taken its value) the panel's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // focusWidget() names the child that last took the focus; the cast turns a box into null,
        // and then DefaultButton decides. A panel without a default button lets Enter pass.
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button == nullptr || !isAncestorOf(button)) button = DefaultButton();
        if (button != nullptr && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QFrame::keyPressEvent(event);
}

// A click on the bare panel takes the focus out of a box, so that Enter then goes to the panel
// itself.
void ModelPanel::mousePressEvent(QMouseEvent* event) {
    setFocus();  // Panel1Click
    QFrame::mousePressEvent(event);
}

// ---------------------------------------------------------------------------------------

SettingsPanelWidget::SettingsPanelWidget(QWidget* parent) : ModelPanel(parent) {
    SetUpPanelFrame(this, "Panel1", kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 12);
    layout->setSpacing(8);

    QLabel* title = Caption("LabelTitle");
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // The title starts from the panel's 8 points, so the factor gives 10.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    // Left: the numbers and choices; right: the switches. Every row has the same height in
    // both columns, so the rows line up across the panel.
    auto* columns = new QHBoxLayout();
    columns->setSpacing(10);
    const auto column = [&](QFrame* frame) {
        auto* rows = new QVBoxLayout(frame);
        rows->setContentsMargins(10, 8, 10, 8);
        rows->setSpacing(6);
        return rows;
    };
    // One row: the caption on the left, the control (or controls) on the right.
    const auto addRow = [](QVBoxLayout* rows, QWidget* frame, QLabel* caption,
                           std::initializer_list<QWidget*> controls) {
        auto* line = new QWidget(frame);
        // The fixed height makes row n start at the same place in both columns, whatever the
        // controls' own heights: with 6 pixels between rows, each starts 40 below the one before.
        // The right column's eight rows take 8 * 34 + 7 * 6 = 314 pixels.
        line->setFixedHeight(34);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        // The caption was made as a child of the panel and moves into the row, which then owns it;
        // bound_ still points to the same widget, so lookup by name is unaffected.
        caption->setParent(line);
        h->addWidget(caption);
        h->addStretch(1);
        for (QWidget* c : controls) {
            c->setParent(line);
            h->addWidget(c);
        }
        rows->addWidget(line);
    };

    QFrame* leftFrame = GroupFrame(this);
    QVBoxLayout* left = column(leftFrame);
    const auto spinRow = [&](const char* label, const char* spin) {
        auto* box = Bind(new QSpinBox(leftFrame), spin);
        box->setFixedWidth(56);
        box->setAlignment(Qt::AlignRight);
        addRow(left, leftFrame, Caption(label, box), {box});
    };
    spinRow("LabelDay", "SpinEdit1");
    spinRow("LabelSpeed", "SpinEdit2");
    spinRow("LabelFrequency", "SpinEdit3");
    {
        auto* hours = Bind(new QSpinBox(leftFrame), "SpinEdit4");
        auto* minutes = Bind(new QSpinBox(leftFrame), "SpinEdit5");
        for (QSpinBox* box : {hours, minutes}) {
            box->setFixedWidth(48);
            box->setAlignment(Qt::AlignRight);
        }
        auto* gap = new QWidget(leftFrame);
        gap->setFixedWidth(6);
        addRow(left, leftFrame, Caption("LabelStartTime", hours),
               {hours, Caption("LabelHours"), gap, minutes, Caption("LabelMinutes")});
    }
    spinRow("LabelMaxPoints", "SpinEdit7");
    const auto comboRow = [&](const char* label, const char* name) {
        auto* box = Bind(new QComboBox(leftFrame), name);
        box->setFixedWidth(96);
        addRow(left, leftFrame, Caption(label, box), {box});
    };
    comboRow("LabelStationClosures", "ComboBox2");
    comboRow("LabelLineClosures", "ComboBox3");
    left->addStretch(1);

    QFrame* rightFrame = GroupFrame(this);
    QVBoxLayout* right = column(rightFrame);
    const auto checkRow = [&](const char* label, const char* name) {
        auto* box = Bind(new QCheckBox(rightFrame), name);
        addRow(right, rightFrame, Caption(label, box), {box});
    };
    checkRow("LabelSound", "CheckBox1");
    checkRow("LabelSignals", "CheckBox2");
    checkRow("LabelRepairWagons", "CheckBox3");
    checkRow("LabelPointFailures", "CheckBox4");
    checkRow("LabelWarnings", "CheckBox7");
    checkRow("LabelCrossings", "CheckBox10");
    checkRow("Label28", "CheckBox6");
    checkRow("LabelSaveAtEnd", "CheckBox8");
    right->addStretch(1);

    columns->addWidget(leftFrame, 11);
    columns->addWidget(rightFrame, 9);
    layout->addLayout(columns, 1);

    // The record choice box.
    QFrame* recordFrame = GroupFrame(this);
    auto* record = new QGridLayout(recordFrame);
    record->setContentsMargins(10, 8, 10, 8);
    record->setColumnStretch(1, 1);
    auto* recordBox = Bind(new QCheckBox(recordFrame), "CheckBox9");
    QLabel* recordCaption = Caption("LabelRecord", recordBox);
    recordCaption->setParent(recordFrame);
    auto* records = Bind(new QComboBox(recordFrame), "ComboBox1");
    records->setMinimumWidth(260);
    record->addWidget(recordBox, 0, 0);
    record->addWidget(recordCaption, 0, 1);
    record->addWidget(records, 1, 0, 1, 2);
    recordFrame->setMinimumHeight(70);
    layout->addWidget(recordFrame);

    QLabel* message = Caption("LabelMessage");
    message->setAlignment(Qt::AlignCenter);
    QPalette red = message->palette();
    red.setColor(QPalette::WindowText, QColor(128, 0, 0));
    message->setPalette(red);
    layout->addWidget(message);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    // "Start / Pokračování" is the button of the panel: a little wider than the others.
    buttons->addWidget(Button("Button1"), 3);
    // The order here is the order on screen, not that of the numbers in the names; with one factor
    // of 3 and four of 2, the first button gets 3 parts in 11.
    for (const char* name : {"Button3", "Button5", "Button4", "Button2"})
        buttons->addWidget(Button(name), 2);
    layout->addLayout(buttons);

    // Controls the panel keeps without showing them.
    Bind(new QComboBox(this), "ComboBox4");
    Caption("LabelRouteChecks");
    Bind(new QCheckBox(this), "CheckBox5");
    Caption("LabelLocomotiveFailures");
    Bind(new QComboBox(this), "ComboBox5");
    Caption("LabelPlatforms");
    Bind(new QSpinBox(this), "SpinEdit6");
    Caption("LabelStaticSituation");
    Bind(new QCheckBox(this), "CheckBox11");
    for (const char* hidden :
         {"ComboBox4", "LabelRouteChecks", "CheckBox5", "LabelLocomotiveFailures", "ComboBox5",
          "LabelPlatforms", "SpinEdit6", "LabelStaticSituation", "CheckBox11"}) {
        // The result of Widget() is not checked for null, so every name in this list has to be
        // bound above. The hiding holds until a load: LoadFromModel sets visibility from the
        // model, and these widgets have no layout to place them.
        Widget(hidden)->hide();
    }
    hide();
}

void SettingsPanelWidget::FocusStart() {
    // The focus frame shows where Enter goes, as if the focus had come with the keyboard.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget* start = Widget("Button1")) start->setFocus(Qt::TabFocusReason);
}

QPushButton* SettingsPanelWidget::DefaultButton() const {
    return qobject_cast<QPushButton*>(Widget("Button1"));
}

// ---------------------------------------------------------------------------------------

RenumberPanelWidget::RenumberPanelWidget(QWidget* parent) : ModelPanel(parent) {
    SetUpPanelFrame(this, "Panel2", kWidth, kHeight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);

    QLabel* title = Caption("Label26");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid->addWidget(title, 0, 0, 1, 4);

    auto* kind = Bind(new QComboBox(this), "ComboBox6");
    kind->setToolTip(QtTextUtf8("Není-li určen druh vlaku, platí druh původní"));
    // The filter is needed because the combo box sees the key before its parent panel does.
    kind->installEventFilter(this);
    grid->addWidget(Caption("LabelKind", kind), 1, 0);
    grid->addWidget(kind, 1, 1);
    grid->addWidget(Bind(new QCheckBox(this), "CheckBox12"), 1, 2, 1, 2);

    auto* number = Bind(new QLineEdit(this), "Edit1");
    number->setMaxLength(6);
    grid->addWidget(Caption("LabelNumber", number), 2, 0);
    grid->addWidget(number, 2, 1);
    QPushButton* storno = Button("Button6");
    QPushButton* apply = Button("Button7");
    grid->addWidget(storno, 2, 2);
    grid->addWidget(apply, 2, 3);
    connect(number, &QLineEdit::returnPressed, apply, [apply] { apply->setFocus(); });
    hide();
}

void RenumberPanelWidget::FocusNumber() {
    setFocus();
    if (QWidget* number = Widget("Edit1")) number->setFocus();
}

bool RenumberPanelWidget::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the train kind box moves on to "Použít".
    if (event->type() == QEvent::KeyPress && watched == Widget("ComboBox6")) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QWidget* apply = Widget("Button7")) apply->setFocus();
            // Returning true ends the key here; passed on, it could reach the panel's
            // keyPressEvent, which would press Button7 at once, as that button now has the focus.
            return true;
        }
    }
    return ModelPanel::eventFilter(watched, event);
}

}  // namespace kelvor
