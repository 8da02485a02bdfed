// The generated form of the detailed settings window: its widgets, made
// with the object names the item table binds. The form holds the top-bar
// profile list and option menu and the three tab bars; the buttons,
// sliders, spin boxes, group box and check boxes of the pages are added
// with their control classes.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class AddHookModeToolButton;
class CustomTabBar;
class QComboBox;
class QWidget;

class TWSOURCEGUI_API Ui_AddHookModeClass {
public:
    void setupUi(QWidget* window);

    QComboBox* ProfileCombo = nullptr;
    AddHookModeToolButton* OptionToolButton = nullptr;
    CustomTabBar* IndividualTabBar = nullptr;
    CustomTabBar* MultiStreamTabBar = nullptr;
    CustomTabBar* PaperLengthDetectionTabBar = nullptr;
};
