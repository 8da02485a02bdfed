// The widget tree of the assisted-scan window "AssistedScanMode": object
// names, sizes, initial states and texts, built into a QMainWindow. The
// record holds the widget pointers; the widgets belong to their Qt parents.
#pragma once

#include <array>

class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QVBoxLayout;
class QWidget;
class CustomGraphicsViewAssist;
class CustomGraphicsViewSumbnail;
class MagnificationComboBox;
class QIntSlider;

struct Ui_AssistedScanMode {
    QWidget* centralwidget;
    QFrame* MainFrame;
    QFrame* LeftFrame;
    QFrame* AssistTopFrame;
    QFrame* PreviewImageSizeFrame;
    QPushButton* AbridgeButton;
    QPushButton* AmplifyButton;
    MagnificationComboBox* MagnificationCombo;
    QPushButton* FitAreaButton;
    QPushButton* FitWidthButton;
    QPushButton* FitHeightButton;
    QFrame* TopFrameLine;
    QFrame* ChangeLayoutFrame;
    QPushButton* HorizontalLayoutButton;
    QPushButton* VerticalLayoutButton;
    QFrame* PreviewFrame;
    QGridLayout* LeftFrameGridLayout;
    QLabel* OriginalLabel;
    QLabel* CurrentLabel;
    CustomGraphicsViewAssist* OriginalGraphicsView;
    CustomGraphicsViewAssist* CurrentGraphicsView;
    QFrame* line;
    QFrame* RightFrame;
    QVBoxLayout* RightLayout;
    QFrame* TabFrame;
    QLabel* ThumbnailLabel;
    QFrame* ThumbnailFrame;
    QGridLayout* gridLayout_5;
    std::array<CustomGraphicsViewSumbnail*, 9> GraphicsView;  // "GraphicsView0" to "GraphicsView8"
    QLabel* StepSizeLabel;
    QFrame* StepSizeFrame;
    QIntSlider* StepSlider;
    QLabel* StepSizeSmallLabel;
    QLabel* StepSizeLargeLabel;
    QFrame* SpacerFrame;
    QFrame* BottomFrame;
    QPushButton* DefaultButton;
    QPushButton* BackButton;
    QPushButton* ForwardButton;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QPushButton* SaveProfileButton;

    // Builds the tree into window (and connects the window's "on_<object
    // name>_<signal>" slots by name); englishUi as the magnification box
    // takes it.
    void setupUi(QMainWindow* window, bool englishUi = false);
    // The texts, in the translation context "AssistedScanMode".
    void retranslateUi(QMainWindow* window);
};
