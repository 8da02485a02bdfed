// The Endorser and About pages of the detailed settings window's form (pages
// 5 and 6 of stackedWidget): the imprinter and digital-endorser sections
// with their input-assistance buttons, and the version panel. Until the
// pages' layouts are built, each section's content is a stand-in holding
// its named controls (FormStandIn.h) and the version panel a plain widget.
#pragma once

class EndorserInputAssistanceToolButton;
class Lv2CustomButton;
class QScrollArea;
class QStackedWidget;
class QWidget;

struct Ui_EndorserAboutPages {
    QWidget* EndorserPage = nullptr;
    Lv2CustomButton* ImprinterButton = nullptr;
    QScrollArea* ImprinterScrollArea = nullptr;
    QWidget* ImprinterContents = nullptr;
    EndorserInputAssistanceToolButton* ImprinterInputAssistanceToolButton = nullptr;
    Lv2CustomButton* EndorserButton = nullptr;
    QScrollArea* EndorserScrollArea = nullptr;
    QWidget* EndorserContents = nullptr;
    EndorserInputAssistanceToolButton* DigitalEndorserInputAssistanceToolButton = nullptr;
    QWidget* AboutPage = nullptr;
    QWidget* VersionWidget = nullptr;

    // Builds both pages and adds them to the window's page stack.
    void setupEndorserAboutPages(QStackedWidget* stackedWidget);
    // Sets the pages' texts (none while they are stand-ins).
    void retranslateEndorserAboutPages(QWidget* window);
};
