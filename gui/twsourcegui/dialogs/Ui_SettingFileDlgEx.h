// The form of the save-profile dialog: "save as new" with its description,
// "overwrite" with the profile list, the description switch and the new
// description, and OK and Cancel.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpacerItem;
class QVBoxLayout;

class TWSOURCEGUI_API Ui_SettingFileDlgEx {
public:
    QVBoxLayout* verticalLayout_2;
    QFrame* SettingFileDlgFrame;
    QVBoxLayout* verticalLayout;
    QRadioButton* SaveAsButton;
    QFrame* frame;
    QHBoxLayout* horizontalLayout_3;
    QLabel* DescriptionSaveAsLabel;
    QLineEdit* DescriptionSaveAsEdit;
    QRadioButton* OverwriteButton;
    QFrame* frame_3;
    QHBoxLayout* horizontalLayout_2;
    QLabel* SettingFileLabel;
    QComboBox* SettingFileComboBox;
    QCheckBox* DescriptionCheckBox;
    QFrame* frame_4;
    QHBoxLayout* horizontalLayout;
    QLabel* DescriptionOverwriteLabel;
    QLineEdit* DescriptionOverwriteEdit;
    QFrame* BottomLine;
    QFrame* frame_5;
    QHBoxLayout* horizontalLayout_4;
    QSpacerItem* horizontalSpacer;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Builds the widgets on the dialog, sets their texts and connects the
    // dialog's slots by object name.
    void setupUi(QDialog* SettingFileDlgEx);
    void retranslateUi(QDialog* SettingFileDlgEx);
};
