#include "gui/twsourcegui/widgets/SettingStyleSheet.h"

// The flag is cleared before the style sheet is applied, so a show event
// raised while it is applied does not apply it again.
void SettingStyleSheetPushButton::showEvent(QShowEvent* event) {
    if (TakePending()) ApplyStyleSheet();
    QPushButton::showEvent(event);
}

void SettingStyleSheetToolButton::showEvent(QShowEvent* event) {
    if (TakePending()) ApplyStyleSheet();
    QToolButton::showEvent(event);
}

void SettingStyleSheetWidget::showEvent(QShowEvent* event) {
    if (TakePending()) ApplyStyleSheet();
    QWidget::showEvent(event);
}
