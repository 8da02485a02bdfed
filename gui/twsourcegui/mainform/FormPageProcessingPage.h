// The Page processing page of the detailed settings window's form (page 2 of stackedWidget). Until the
// page's layout is built it is a stand-in holding its named controls
// (FormStandIn.h).
#pragma once

class QFrame;
class QStackedWidget;
class QWidget;

struct Ui_PageProcessingPage {
    QWidget* PageProcessingPage = nullptr;
    QFrame* TrimSizeFrame = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupPageProcessingPage(QStackedWidget* stackedWidget);
    // Sets the page's texts (none while it is a stand-in).
    void retranslatePageProcessingPage(QWidget* window);
};
