// The Batch processing page of the detailed settings window's form (page 4 of stackedWidget). Until the
// page's layout is built it is a stand-in holding its named controls
// (FormStandIn.h).
#pragma once

class QStackedWidget;
class QWidget;

struct Ui_BatchProcessingPage {
    QWidget* BatchProcessingPage = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupBatchProcessingPage(QStackedWidget* stackedWidget);
    // Sets the page's texts (none while it is a stand-in).
    void retranslateBatchProcessingPage(QWidget* window);
};
