#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include "platform/ui/SystemMetrics.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

QFont GuiFont() { return QFont(QStringLiteral("Meiryo"), -1, -1, false); }

void SetTabChain(std::initializer_list<QWidget*> widgets) {
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QFont FormFont(int points) {
    QFont font;
    font.setFamily(QString::fromUtf8("\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA"));
    if (points > 0) font.setPointSize(points);
    return font;
}

namespace {
// A focus chain always comes back to its start; the bound only guards
// against a chain broken while it is walked.
constexpr int kMaxSteps = 100000;

bool IsCheckedNavigation(QWidget* w, bool* navigation) {
    *navigation = w->inherits("Lv3CustomButton") || w->inherits("Lv2CustomButton") || w->inherits("Lv1CustomButton");
    auto* button = qobject_cast<QAbstractButton*>(w);
    return *navigation && button && button->isChecked();
}
}  // namespace

QWidget* FindFocusTarget(QWidget* start, bool forward, bool stopAtGroupBox) {
    if (!start) return nullptr;
    QWidget* w = start;
    for (int step = 0; step < kMaxSteps; ++step) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start) return start;
        if (!w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;
        bool navigation = false;
        if (IsCheckedNavigation(w, &navigation)) return w;
        if (navigation) continue;
        if (w->inherits("QTabBar") || w->inherits("QPushButton") || w->inherits("QCheckBox") ||
            (stopAtGroupBox && w->inherits("QGroupBox")) || w->inherits("CustomSlider") ||
            w->inherits("CustomSpinBox") || w->inherits("CustomToolButton"))
            return w;
    }
    return start;
}

void SetLabelTextAndToolTip(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(QStringLiteral("<qt/>") + text);
}

void SetWidgetToolTip(QWidget* widget, const QString& text) { widget->setToolTip(QStringLiteral("<qt/>") + text); }

void MoveInsideFullScreen(QWidget* window, int x, int y) {
    const int width = window->frameGeometry().width(), height = window->frameGeometry().height();
    const int screenWidth = plat::GetSystemMetrics(plat::SM_CXFULLSCREEN);
    const int screenHeight = plat::GetSystemMetrics(plat::SM_CYFULLSCREEN);
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + width > screenWidth) x = screenWidth - width;
    if (y + height > screenHeight) y = screenHeight - height;
    window->move(x, y);
}
