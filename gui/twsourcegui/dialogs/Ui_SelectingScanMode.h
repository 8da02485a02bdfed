// The form of the scan-mode question: the title and the message in the
// upper frame, a line, and the Scan, Assisted Scan and Cancel buttons.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

class TWSOURCEGUI_API Ui_SelectingScanMode {
public:
    QVBoxLayout* verticalLayout_2;
    QFrame* frame_2;
    QVBoxLayout* verticalLayout;
    QLabel* TitleLabel;
    QLabel* MessageLabel;
    QFrame* line;
    QFrame* frame;
    QHBoxLayout* horizontalLayout;
    QSpacerItem* horizontalSpacer;
    QPushButton* ScanButton;
    QPushButton* AssistedScanButton;
    QPushButton* CancelButton;

    // Builds the widgets on the dialog, sets their texts and connects the
    // dialog's slots by object name.
    void setupUi(QDialog* SelectingScanMode);
    void retranslateUi(QDialog* SelectingScanMode);
};
