// The generated form of the detailed settings window: its widgets, made
// with the object names the item table binds. The top-bar profile list,
// option menu and the three tab bars are members; the buttons, sliders, spin
// boxes, group box, check boxes and caption labels of the bars and pages are
// children of Pages, found by object name.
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
    QWidget* Pages = nullptr;
};
