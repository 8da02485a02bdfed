// The form of the about page: the TWAIN version and logo frames, the ISIS
// version, logo, component and notice frames with their lines, a spacer
// and the build-time label.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"

class QFrame;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class QWidget;

class TWSOURCEGUI_API Ui_VersionDialog {
public:
    QVBoxLayout* verticalLayout;
    QFrame* AboutTwainVersionFrame;
    QLabel* label_ProductName;
    QLabel* label_VersionCaption;
    QLabel* label_Version;
    QLabel* label_Legal;
    QFrame* line_Twain;
    QFrame* AboutTwainLogoFrame;
    QLabel* label_TwainLogo;
    QLabel* label_TwainLogoText;
    QFrame* AboutIsisVersionFrame;
    QLabel* label_IsisVersionL1;
    QLabel* label_IsisVersionL2;
    QFrame* line_IsisLogo;
    QFrame* AboutIsisLogoFrame;
    QLabel* label_IsisLogo;
    QLabel* label_NotCerfified;
    QFrame* line_IsisComponents;
    QFrame* AboutIsisComponentFrame;
    QLabel* label_Components;
    QTableWidget* tableWidget_ComponentsInformation;
    QFrame* line_IsisNotice;
    QFrame* AboutIsisNoticeFrame;
    QLabel* label_IsisNotice;
    QLabel* label_BuildTime;

    void setupUi(QWidget* VersionDialog);
    void retranslateUi(QWidget* VersionDialog);
};
