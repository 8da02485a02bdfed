#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"

#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"

#include <QComboBox>
#include <QWidget>

void Ui_AddHookModeClass::setupUi(QWidget* window) {
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("AddHookModeClass"));
    ProfileCombo = new QComboBox(window);
    ProfileCombo->setObjectName(QStringLiteral("ProfileCombo"));
    OptionToolButton = new AddHookModeToolButton(window);
    OptionToolButton->setObjectName(QStringLiteral("OptionToolButton"));
    IndividualTabBar = new CustomTabBar(window);
    IndividualTabBar->setObjectName(QStringLiteral("IndividualTabBar"));
    MultiStreamTabBar = new CustomTabBar(window);
    MultiStreamTabBar->setObjectName(QStringLiteral("MultiStreamTabBar"));
    PaperLengthDetectionTabBar = new CustomTabBar(window);
    PaperLengthDetectionTabBar->setObjectName(QStringLiteral("PaperLengthDetectionTabBar"));
}
