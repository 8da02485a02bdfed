// The form of the simple settings window: the profile list and the header
// buttons on top, the scan-type list, and the bottom bar (Scan, Assisted
// Scan, Close, Reset, Cancel). Built on a main window as its central widget
// and status bar, or on a plain window in a layout of its own.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class BottomButton;
class QComboBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStatusBar;
class QVBoxLayout;
class QMainWindow;
class QWidget;

class TWSOURCEGUI_API Ui_EasyModeClass {
public:
    QWidget* centralwidget;
    QVBoxLayout* verticalLayout;
    QFrame* EasyModeFrame;
    QVBoxLayout* verticalLayout_2;
    QFrame* TopFrame;
    QHBoxLayout* horizontalLayout_2;
    QComboBox* ProfileCombo;
    QSpacerItem* horizontalSpacer;
    QPushButton* BasicModeButton;
    QPushButton* HelpButton;
    QFrame* MainFrame;
    QVBoxLayout* verticalLayout_5;
    QFrame* SettingFrame;
    QVBoxLayout* verticalLayout_3;
    QFrame* ScanTypeFrame;
    QHBoxLayout* horizontalLayout;
    QLabel* ScanTypeLabel;
    QComboBox* ScanTypeComboBox;
    QSpacerItem* horizontalSpacer_2;
    QFrame* BottomFrame;
    QHBoxLayout* BottomLayout;
    QSpacerItem* BottomSpacer;  // removed by the window when the scan buttons stay
    BottomButton* ScanButton;
    BottomButton* AssistedScanButton;
    BottomButton* CloseButton;
    BottomButton* ResetButton;
    BottomButton* CancelButton;
    QStatusBar* statusbar;

    // Builds the widgets on the window, sets their texts and connects the
    // window's slots by object name.
    void setupUi(QMainWindow* EasyModeClass);
    void retranslateUi(QWidget* EasyModeClass);
};
