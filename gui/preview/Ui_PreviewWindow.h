// The widget set of the preview window: tool bar with the mode, zoom, fit,
// create-area and option buttons, the canvas between its two rulers, and
// the status bar.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class CustomGraphicsView;
class MagnificationComboBox;
class PreviewStatusBar;
class PreviewToolButton;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QMainWindow;
class QMenuBar;
class QPushButton;
class QVBoxLayout;
class QWidget;
class RulerView;

class TWSOURCEGUI_API Ui_PreviewWindow {
public:
    QWidget* centralwidget;
    QVBoxLayout* verticalLayout;
    QFrame* PreviewTopFrame;
    QHBoxLayout* horizontalLayout_8;
    QFrame* PreviewOperationModeFrame;
    QHBoxLayout* horizontalLayout;
    QPushButton* EditRectButton;
    QPushButton* MarqueeZoomButton;
    QPushButton* HandToolButton;
    QPushButton* EditBarcodeButton;
    QFrame* PreviewImageSizeFrame;
    QHBoxLayout* horizontalLayout_7;
    QFrame* line_2;
    QPushButton* AbridgeButton;
    QPushButton* AmplifyButton;
    MagnificationComboBox* MagnificationCombo;
    QPushButton* FitAreaButton;
    QPushButton* FitWidthButton;
    QPushButton* FitHeightButton;
    QFrame* line;
    QPushButton* CreateRectButton;
    PreviewToolButton* OptionToolButton;
    QFrame* PreviewArea;
    QGridLayout* gridLayout;
    RulerView* HorizontalRulerView;
    CustomGraphicsView* graphicsView;
    RulerView* VerticalRulerView;
    QMenuBar* menubar;
    PreviewStatusBar* statusbar;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};
