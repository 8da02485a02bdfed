// The look of the assisted-scan window: its style sheets (the grey, rounded
// look), the "Current" group box and the selection frame of the
// alternatives, the tool tips and the keyboard tab order.
#pragma once

#include <QString>

class QFrame;
class QGroupBox;
class QMainWindow;
class QTabBar;
struct Ui_AssistedScanMode;

// The widgets built beside the form (placed and moved by the window).
struct AssistedScanExtras {
    QGroupBox* currentGroupBox = nullptr;
    QFrame* selectionFrame = nullptr;
};

// Creates the "Current" group box and the hidden selection frame in the
// alternatives' frame.
AssistedScanExtras BuildAssistedScanExtras(Ui_AssistedScanMode& ui);
// Replaces the form's style sheets with the window's look; the slider sheet
// is mirrored for a right-to-left window. tabBar may be null.
void ApplyAssistedScanLook(Ui_AssistedScanMode& ui, QMainWindow* window, QTabBar* tabBar);
// The tool tips, as rich text so that they wrap. tabBar may be null.
void SetAssistedScanToolTips(Ui_AssistedScanMode& ui, QTabBar* tabBar);
// Clears the focus and sets the keyboard tab order. tabBar may be null.
void SetAssistedScanTabOrder(Ui_AssistedScanMode& ui, QMainWindow* window, QTabBar* tabBar);

// The long sheets.
QString AssistBottomButtonSheet();
QString AssistSmallButtonSheet();
QString AssistSliderSheet(bool rightToLeft);
QString AssistTabSheet();
