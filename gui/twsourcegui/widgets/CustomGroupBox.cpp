#include "gui/twsourcegui/widgets/CustomGroupBox.h"

#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QCoreApplication>
#include <QFont>

CustomGroupBox::CustomGroupBox(QWidget* parent) : QGroupBox(parent), m_Guard(false) {
    connect(this, SIGNAL(clicked(bool)), this, SLOT(SetChecked(bool)));
    setFont(GuiFont());
    setStyleSheet(QStringLiteral("QGroupBox{border-top: 5ex solid transparent;}"));
}

void CustomGroupBox::SetCheckedSilently(int value) {
    m_Guard = true;
    setChecked(value == 1);
    m_Guard = false;
}

QString CustomGroupBox::ValueText() const {
    return isChecked() ? QCoreApplication::translate("AddHookMode", "On")
                       : QCoreApplication::translate("AddHookMode", "Off");
}

void CustomGroupBox::SetChecked(bool checked) {
    if (!m_Guard) emit ValueChanged(id, checked ? 1 : 0);
}
