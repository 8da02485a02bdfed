// The Basic page of the detailed settings window's form (page 0 of
// stackedWidget). Until the page's layout is built it is a stand-in holding
// its named controls (FormStandIn.h) and its three stream tab bars.
#pragma once

class CustomTabBar;
class QStackedWidget;
class QWidget;

struct Ui_BasicPage {
    QWidget* BasicPage = nullptr;
    CustomTabBar* IndividualTabBar = nullptr;
    CustomTabBar* MultiStreamTabBar = nullptr;
    CustomTabBar* PaperLengthDetectionTabBar = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupBasicPage(QStackedWidget* stackedWidget);
    // Sets the page's texts (none while it is a stand-in).
    void retranslateBasicPage(QWidget* window);
};
