#include "gui/twsourcegui/widgets/CustomTabBar.h"

#include "gui/twsourcegui/widgets/StyleSheets.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

CustomTabBar::CustomTabBar(QWidget* parent) : QTabBar(parent), m_Notify(true) {
    setStyleSheet(StyleSheet(StyleSheetId::TabBarStyleSheet));
    setFont(GuiFont());
    connect(this, SIGNAL(currentChanged(int)), this, SLOT(on_TabBar_currentChanged(int)));
}

void CustomTabBar::AddTab(QtUiUniqueID id, const QString& text) {
    m_Notify = false;
    const int index = addTab(text);
    setTabData(index, id);
    m_Notify = true;
}

void CustomTabBar::SetCurrentIndexSilently(int index) {
    m_Notify = false;
    setCurrentIndex(index);
    m_Notify = true;
}

void CustomTabBar::on_TabBar_currentChanged(int index) {
    if (index == -1) return;
    setFocus();
    if (m_Notify) emit ValueChanged(static_cast<QtUiUniqueID>(tabData(index).toInt()));
}

QString GetCurrentTabText(const QTabBar* bar) { return bar ? bar->tabText(bar->currentIndex()) : QString(); }
