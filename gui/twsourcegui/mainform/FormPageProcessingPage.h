// The Page processing page of the detailed settings window's form (page 2
// of stackedWidget, the page setupUi leaves current): the output size
// section (cropping, background, output-size selection, scanning area,
// cropping margin and priority), split image, rotation, edge correction
// (edge repair, edge filler, trim size), punch-hole removal and blank-page
// detection. What is visible and every value are the window's business at
// run time.
#pragma once

class CustomLabel;
class CustomMessageLabel;
class CustomSlider;
class CustomSpinBox;
class Lv2CustomButton;
class Lv3CustomButton;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

struct Ui_PageProcessingPage {
    QWidget* PageProcessingPage = nullptr;

    Lv2CustomButton* OutputSizeButton = nullptr;
    QScrollArea* OutputSizeScrollArea = nullptr;
    QWidget* OutputSizeContents = nullptr;
    CustomMessageLabel* CroppingMessageLabel = nullptr;
    CustomMessageLabel* CroppingNoEffectLabel = nullptr;
    QFrame* OutputSizeFrame = nullptr;
    QFrame* CroppingFrame = nullptr;
    Lv3CustomButton* CroppingPaperSize = nullptr;
    Lv3CustomButton* CroppingAutomaticSize = nullptr;
    Lv3CustomButton* CroppingAutomaticLongPage = nullptr;
    Lv3CustomButton* CroppingDeskew = nullptr;
    Lv3CustomButton* CroppingEndOfPageDetection = nullptr;
    Lv3CustomButton* CroppingOverscan = nullptr;
    Lv3CustomButton* CroppingEndOfPageOverscan = nullptr;
    QFrame* CroppingBackgroundFrame = nullptr;
    CustomLabel* CroppingBackgroundLabel = nullptr;
    Lv3CustomButton* CroppingBackgroundColorNone = nullptr;
    Lv3CustomButton* CroppingBackgroundColorWhite = nullptr;
    Lv3CustomButton* CroppingBackgroundColorBlack = nullptr;
    QFrame* SelectOutputSizeFrame = nullptr;
    CustomLabel* SelectOutputSizeLabel = nullptr;
    Lv3CustomButton* CroppingMarginButton = nullptr;
    Lv3CustomButton* ScanningAreaButton = nullptr;
    QFrame* ScanningAreaFrame = nullptr;
    CustomLabel* ScanningAreaLabel = nullptr;
    QFrame* frame_9 = nullptr;
    QFrame* ScanningAreaFrame2 = nullptr;
    QFrame* frame_33 = nullptr;
    QWidget* widget_3 = nullptr;
    QFrame* frame_36 = nullptr;
    CustomLabel* ScanningAreaTopLabel = nullptr;
    CustomSpinBox* ScanningAreaTop = nullptr;
    CustomLabel* ScanningAreaLeftLabel = nullptr;
    CustomSpinBox* ScanningAreaLeft = nullptr;
    CustomLabel* ScanningAreaWidthLabel = nullptr;
    CustomSpinBox* ScanningAreaWidth = nullptr;
    CustomLabel* ScanningAreaLengthLabel = nullptr;
    CustomSpinBox* ScanningAreaLength = nullptr;
    QFrame* CroppingMarginFrame = nullptr;
    CustomLabel* CroppingMarginLabel = nullptr;
    CustomSpinBox* CroppingMarginSpinBox = nullptr;
    QLabel* label = nullptr;
    CustomMessageLabel* CroppingAccuracyMessageLabel = nullptr;
    QFrame* CroppingPriorityFrame = nullptr;
    CustomLabel* CroppingPriorityLabel = nullptr;
    Lv3CustomButton* CroppingPrioritySpeedButton = nullptr;
    Lv3CustomButton* CroppingPriorityAccuracyButton = nullptr;

    Lv2CustomButton* SplitImageButton = nullptr;
    QScrollArea* SplitImageScrollArea = nullptr;
    QWidget* SplitImageContents = nullptr;
    CustomMessageLabel* SplitImageMessageLabel = nullptr;
    QFrame* SplitImageFrame = nullptr;
    QFrame* frame_50 = nullptr;
    Lv3CustomButton* SplitImageNone = nullptr;
    Lv3CustomButton* SplitImage2UpTopBottom = nullptr;

    Lv2CustomButton* RotateButton = nullptr;
    QScrollArea* RotateScrollArea = nullptr;
    QWidget* RotateContents = nullptr;
    QFrame* RotateFrame = nullptr;
    QFrame* frame_5 = nullptr;
    Lv3CustomButton* RotateAuto = nullptr;
    Lv3CustomButton* Rotate000 = nullptr;
    Lv3CustomButton* Rotate090 = nullptr;
    Lv3CustomButton* Rotate270 = nullptr;
    Lv3CustomButton* Rotate180 = nullptr;
    QFrame* FlipSideRotationFrame = nullptr;
    CustomLabel* FlipSideRotationLabel = nullptr;
    Lv3CustomButton* FlipSideRotationBook = nullptr;
    Lv3CustomButton* FlipSideRotationFanfold = nullptr;

    Lv2CustomButton* EdgeCorrectionButton = nullptr;
    QScrollArea* EdgeCorrectionScrollArea = nullptr;
    QWidget* EdgeCorrectionContents = nullptr;
    CustomMessageLabel* EdgeRepairMessageLabel = nullptr;
    QFrame* EdgeCorrectionFrame = nullptr;
    QFrame* EdgeRepairEnableFrame = nullptr;
    CustomLabel* EdgeRepairLabel = nullptr;
    Lv3CustomButton* EdgeRepairEnabledOff = nullptr;
    Lv3CustomButton* EdgeRepairEnabledOn = nullptr;
    QFrame* PageEdgeFillerLine = nullptr;
    QFrame* PageEdgeFillerEnableFrame = nullptr;
    CustomLabel* PageEdgeFillerLabel = nullptr;
    Lv3CustomButton* PageEdgeFillerEnabledOff = nullptr;
    Lv3CustomButton* PageEdgeFillerEnabledOn = nullptr;
    QFrame* PageEdgeFillerEnabledFrame = nullptr;
    QFrame* PageEdgeFillerColorFrame = nullptr;
    CustomLabel* PageEdgeFillerColorLabel = nullptr;
    Lv3CustomButton* PageEdgeFillerColorWhite = nullptr;
    Lv3CustomButton* PageEdgeFillerColorBlack = nullptr;
    QFrame* PageEdgeFillerAreaFrame = nullptr;
    CustomLabel* PageEdgeFillerAreaLabel = nullptr;
    QFrame* frame_39 = nullptr;
    QFrame* PageEdgeFillerSizeFrame = nullptr;
    QFrame* frame_28 = nullptr;
    QWidget* widget_2 = nullptr;
    QFrame* frame_29 = nullptr;
    CustomLabel* PageEdgeFillerSizeTopLabel = nullptr;
    CustomSpinBox* PageEdgeFillerSizeTop = nullptr;
    CustomLabel* PageEdgeFillerSizeBottomLabel = nullptr;
    CustomSpinBox* PageEdgeFillerSizeBottom = nullptr;
    CustomLabel* PageEdgeFillerSizeLeftLabel = nullptr;
    CustomSpinBox* PageEdgeFillerSizeLeft = nullptr;
    CustomLabel* PageEdgeFillerSizeRightLabel = nullptr;
    CustomSpinBox* PageEdgeFillerSizeRight = nullptr;
    // The trim size row, which the window hides after setupUi.
    QFrame* TrimSizeFrame = nullptr;
    CustomLabel* TrimSizeLabel = nullptr;
    CustomSpinBox* TrimSizeWidget = nullptr;

    Lv2CustomButton* PunchHoleButton = nullptr;
    QScrollArea* PunchHoleScrollArea = nullptr;
    QWidget* PunchHoleContents = nullptr;
    CustomMessageLabel* PunchHoleMessageLabel = nullptr;
    QFrame* PunchHoleFrame = nullptr;
    QFrame* PunchHoleEnableFrame = nullptr;
    Lv3CustomButton* PunchHoleRemovalOff = nullptr;
    Lv3CustomButton* PunchHoleRemovalOn = nullptr;
    QFrame* PunchHoleEnabledFrame = nullptr;
    CustomLabel* PunchHoleFillColorLabel = nullptr;
    Lv3CustomButton* PunchHoleFillWithBackGroundColor = nullptr;
    Lv3CustomButton* PunchHoleFillWithWhite = nullptr;

    Lv2CustomButton* BlankPageButton = nullptr;
    QScrollArea* BlankPageScrollArea = nullptr;
    QWidget* BlankPageContents = nullptr;
    CustomMessageLabel* BlankPageMessageLabel = nullptr;
    CustomMessageLabel* BlankPageNoEffectLabel = nullptr;
    QFrame* BlankPageFrame = nullptr;
    QFrame* BlankPageDetectionFrame = nullptr;
    Lv3CustomButton* BlankPageDoNotDetect = nullptr;
    Lv3CustomButton* BlankPageDetect = nullptr;
    QFrame* BlankPageDetectionEnableFrame = nullptr;
    QFrame* BlankPageOutput = nullptr;
    CustomLabel* BlankPageOutputLabel = nullptr;
    Lv3CustomButton* BlankPageDoNotOutputButton = nullptr;
    Lv3CustomButton* BlankPageOutputButton = nullptr;
    QFrame* BlankPageSensitivitySliderFrame = nullptr;
    CustomSlider* BlankPageSensitivitySlider = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupPageProcessingPage(QStackedWidget* stackedWidget);
    // Sets the page's captions (context "AddHookModeClass").
    void retranslatePageProcessingPage(QWidget* window);

private:
    void setupOutputSizeSection(QVBoxLayout* page);
    void setupSplitImageSection(QVBoxLayout* page);
    void setupRotateSection(QVBoxLayout* page);
    void setupEdgeCorrectionSection(QVBoxLayout* page);
    void setupPunchHoleSection(QVBoxLayout* page);
    void setupBlankPageSection(QVBoxLayout* page);
};
