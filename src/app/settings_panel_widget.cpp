#include "app/settings_panel_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/settings_panel.h"
#include "shell/sim.h"

namespace kelvor {

SettingsPanelWidget::SettingsPanelWidget(QWidget* parent) : QFrame(parent) {
    setObjectName("Panel1");
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(212, 208, 200));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QString::fromUtf8("Nastavení simulace, řízení chodu"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto* row = new QHBoxLayout();
    const std::pair<const char*, std::string_view> buttons[] = {
        {"Button1", kButtonStart}, {"Button3", kButtonPause},  {"Button5", kButtonNewStart},
        {"Button4", kButtonEnd},   {"Button2", kButtonStorno},
    };
    for (const auto& [name, caption] : buttons) {
        auto* b = new QPushButton(
            QString::fromUtf8(caption.data(), static_cast<int>(caption.size())), this);
        b->setObjectName(name);
        row->addWidget(b);
        buttons_.emplace_back(b, name);
        connect(b, &QPushButton::clicked, this, [this, caption] {
            if (sim_ != nullptr) PressPanelButton(*sim_, caption);
        });
    }
    layout->addLayout(row);
    adjustSize();
    hide();
}

void SettingsPanelWidget::LoadFromModel() {
    if (sim_ == nullptr) return;
    for (auto& [button, name] : buttons_) {
        const PanelControl* c = sim_->panel.Find(name);
        button->setEnabled(c != nullptr && c->enabled);
    }
}

}  // namespace kelvor
