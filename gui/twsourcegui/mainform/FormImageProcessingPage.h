// The Image processing page of the detailed settings window's form (page 1
// of stackedWidget): the stack of the colour, black-and-white and grayscale
// pages. Until the page's layout is built, each image page is a stand-in
// holding its named controls (FormStandIn.h).
#pragma once

class QStackedWidget;
class QWidget;

struct Ui_ImageProcessingPage {
    QWidget* ImageProcessingPage = nullptr;
    QStackedWidget* ImageModeStackedWidget = nullptr;
    QWidget* ColorPage = nullptr;
    QWidget* BlackandWhitePage = nullptr;
    QWidget* GrayscalePage = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupImageProcessingPage(QStackedWidget* stackedWidget);
    // Sets the page's texts (none while it is a stand-in).
    void retranslateImageProcessingPage(QWidget* window);
};
