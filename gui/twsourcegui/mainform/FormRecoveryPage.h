// The Paper feeding page of the detailed settings window's form (page 3 of stackedWidget, RecoveryPage). Until the
// page's layout is built it is a stand-in holding its named controls
// (FormStandIn.h).
#pragma once

class QStackedWidget;
class QWidget;

struct Ui_RecoveryPage {
    QWidget* RecoveryPage = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupRecoveryPage(QStackedWidget* stackedWidget);
    // Sets the page's texts (none while it is a stand-in).
    void retranslateRecoveryPage(QWidget* window);
};
