// The form of the current-value dialog: the row of view check boxes with
// the stream selector, the text view and three tables side by side, and the
// row of save, copy and close buttons.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QSpacerItem;
class QTableView;
class QVBoxLayout;

class TWSOURCEGUI_API Ui_GuiCurrentValueDialog {
public:
    QVBoxLayout* verticalLayout;
    QFrame* DevFrame;
    QHBoxLayout* horizontalLayout;
    QCheckBox* checkBox_Text;
    QFrame* line_3;
    QCheckBox* checkBox_GUI;
    QFrame* line_2;
    QCheckBox* checkBox_CAP;
    QFrame* line;
    QCheckBox* checkBox_Modified;
    QSpacerItem* horizontalSpacer;
    QComboBox* comboBox;
    QHBoxLayout* horizontalLayout_2;
    QPlainTextEdit* textEdit;
    QTableView* tableView;
    QTableView* tableView_CAP;
    QTableView* tableView_Modified;
    QFrame* BottomFrame;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* SaveTextButton;
    QFrame* line_4;
    QPushButton* SaveTableButton;
    QPushButton* CopyToClipboardButton;
    QSpacerItem* horizontalSpacer_2;
    QPushButton* CloseButton;

    // Builds the widgets on the dialog, sets their texts and connects the
    // dialog's slots by object name.
    void setupUi(QDialog* GuiCurrentValueDialog);
    void retranslateUi(QDialog* GuiCurrentValueDialog);
};
