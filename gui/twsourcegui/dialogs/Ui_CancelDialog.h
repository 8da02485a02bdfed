// The form of the scan progress dialog: the busy animation and the message
// in a frame, the page line, and the Cancel button centred in its own frame.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class TWSOURCEGUI_API Ui_CancelDialog {
public:
    QVBoxLayout* verticalLayout;
    QFrame* frame;
    QHBoxLayout* horizontalLayout_2;
    QLabel* BusyIconLabel;
    QLabel* label_Message;
    QLabel* label_PageNo;
    QFrame* CancelButtonFrame;
    QHBoxLayout* horizontalLayout;
    QSpacerItem* horizontalSpacer;
    QPushButton* CancelScanButton;
    QSpacerItem* horizontalSpacer_2;

    // Builds the widgets on the dialog, sets their texts and connects the
    // dialog's slots by object name.
    void setupUi(QDialog* CancelDialog);
    void retranslateUi(QDialog* CancelDialog);
};
