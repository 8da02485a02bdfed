#include "gui/twsourcegui/mainform/FormPageProcessingPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_page_processing_page {
namespace {

using P = Ui_PageProcessingPage;
using C = PageChoice<P>;

const C kCropping[] = {
    {{"CroppingPaperSize", "None", nullptr}, &P::CroppingPaperSize},
    {{"CroppingAutomaticSize", "Automatic Size", "Cropping"}, &P::CroppingAutomaticSize},
    {{"CroppingAutomaticLongPage", "Automatic Size (Long Page)", "Cropping"}, &P::CroppingAutomaticLongPage},
    {{"CroppingDeskew", "Deskew", nullptr}, &P::CroppingDeskew},
    {{"CroppingEndOfPageDetection", "End of Page Detection", nullptr}, &P::CroppingEndOfPageDetection},
    {{"CroppingOverscan", "Overscan", nullptr}, &P::CroppingOverscan},
    {{"CroppingEndOfPageOverscan", "End of Page Detection & Overscan", nullptr}, &P::CroppingEndOfPageOverscan},
};
const C kBackground[] = {
    {{"CroppingBackgroundColorNone", "None", nullptr}, &P::CroppingBackgroundColorNone},
    {{"CroppingBackgroundColorWhite", "White", nullptr}, &P::CroppingBackgroundColorWhite},
    {{"CroppingBackgroundColorBlack", "Black", nullptr}, &P::CroppingBackgroundColorBlack},
};
const C kOutputSize[] = {
    {{"CroppingMarginButton", "Cropping Margin", nullptr}, &P::CroppingMarginButton},
    {{"ScanningAreaButton", "Scanning Area", nullptr}, &P::ScanningAreaButton},
};
const C kPriority[] = {
    {{"CroppingPrioritySpeedButton", "Speed", nullptr}, &P::CroppingPrioritySpeedButton},
    {{"CroppingPriorityAccuracyButton", "Accuracy", nullptr}, &P::CroppingPriorityAccuracyButton},
};
const C kSplit[] = {
    {{"SplitImageNone", "Off", nullptr}, &P::SplitImageNone},
    {{"SplitImage2UpTopBottom", "On", nullptr}, &P::SplitImage2UpTopBottom},
};
const C kRotations[] = {
    {{"RotateAuto", "Automatic", "Rotation"}, &P::RotateAuto},
    {{"Rotate000", "0 degree clockwise", nullptr}, &P::Rotate000},
    {{"Rotate090", "90 degree clockwise", nullptr}, &P::Rotate090},
    {{"Rotate270", "270 degree clockwise", nullptr}, &P::Rotate270},
    {{"Rotate180", "180 degree clockwise", nullptr}, &P::Rotate180},
};
const C kFlipTypes[] = {
    {{"FlipSideRotationBook", "Book", nullptr}, &P::FlipSideRotationBook},
    {{"FlipSideRotationFanfold", "Fanfold", nullptr}, &P::FlipSideRotationFanfold},
};
const C kEdgeRepair[] = {
    {{"EdgeRepairEnabledOff", "Off", nullptr}, &P::EdgeRepairEnabledOff},
    {{"EdgeRepairEnabledOn", "On", nullptr}, &P::EdgeRepairEnabledOn},
};
const C kEdgeFiller[] = {
    {{"PageEdgeFillerEnabledOff", "Off", nullptr}, &P::PageEdgeFillerEnabledOff},
    {{"PageEdgeFillerEnabledOn", "On", nullptr}, &P::PageEdgeFillerEnabledOn},
};
const C kFillerColors[] = {
    {{"PageEdgeFillerColorWhite", "White", nullptr}, &P::PageEdgeFillerColorWhite},
    {{"PageEdgeFillerColorBlack", "Black", nullptr}, &P::PageEdgeFillerColorBlack},
};
const C kPunchHole[] = {
    {{"PunchHoleRemovalOff", "Off", nullptr}, &P::PunchHoleRemovalOff},
    {{"PunchHoleRemovalOn", "On", nullptr}, &P::PunchHoleRemovalOn},
};
const C kPunchHoleFill[] = {
    {{"PunchHoleFillWithBackGroundColor", "Background color", nullptr}, &P::PunchHoleFillWithBackGroundColor},
    {{"PunchHoleFillWithWhite", "White", nullptr}, &P::PunchHoleFillWithWhite},
};
const C kBlankPage[] = {
    {{"BlankPageDoNotDetect", "Off", nullptr}, &P::BlankPageDoNotDetect},
    {{"BlankPageDetect", "On", nullptr}, &P::BlankPageDetect},
};
const C kBlankPageOutput[] = {
    {{"BlankPageDoNotOutputButton", "Do not output", nullptr}, &P::BlankPageDoNotOutputButton},
    {{"BlankPageOutputButton", "Output", nullptr}, &P::BlankPageOutputButton},
};

const MemberText<P, CustomLabel> kLabels[] = {
    {&P::CroppingBackgroundLabel, "Background", nullptr},
    {&P::SelectOutputSizeLabel, "Select Output Size", "Cropping"},
    {&P::ScanningAreaLabel, "Scanning Area", "Cropping"},
    {&P::ScanningAreaTopLabel, "Top", nullptr},
    {&P::ScanningAreaLeftLabel, "Left", nullptr},
    {&P::ScanningAreaWidthLabel, "Width", nullptr},
    {&P::ScanningAreaLengthLabel, "Length", nullptr},
    {&P::CroppingMarginLabel, "Cropping Margin", nullptr},
    {&P::CroppingPriorityLabel, "Priority", nullptr},
    {&P::FlipSideRotationLabel, "Flip Type", nullptr},
    {&P::EdgeRepairLabel, "Edge Repair", nullptr},
    {&P::PageEdgeFillerLabel, "Edge Filler", nullptr},
    {&P::PageEdgeFillerColorLabel, "Filled Color", nullptr},
    {&P::PageEdgeFillerAreaLabel, "Filled Area", "EdgeFiller"},
    {&P::PageEdgeFillerSizeTopLabel, "Top", nullptr},
    {&P::PageEdgeFillerSizeBottomLabel, "Bottom", nullptr},
    {&P::PageEdgeFillerSizeLeftLabel, "Left", nullptr},
    {&P::PageEdgeFillerSizeRightLabel, "Right", nullptr},
    {&P::TrimSizeLabel, "Trim Size", nullptr},
    {&P::PunchHoleFillColorLabel, "Filled Color", "EdgeFiller"},
    {&P::BlankPageOutputLabel, "Output Image", nullptr},
};

template <int N>
void MinimumChoices(P* page, const C (&choices)[N]) {
    for (const C& c : choices) (page->*c.member)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

// A choice column that keeps to its content's height, at most 241.
void KeepLow(QFrame* column) {
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column->setMaximumHeight(241);
}

}  // namespace
}  // namespace form_page_processing_page

void Ui_PageProcessingPage::setupPageProcessingPage(QStackedWidget* stackedWidget) {
    using namespace form_page_processing_page;
    PageProcessingPage = Named<QWidget>(stackedWidget, "PageProcessingPage");
    PageProcessingPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(PageProcessingPage);
    setupOutputSizeSection(layout);
    setupSplitImageSection(layout);
    setupRotateSection(layout);
    setupEdgeCorrectionSection(layout);
    setupPunchHoleSection(layout);
    setupBlankPageSection(layout);
    stackedWidget->addWidget(PageProcessingPage);
}

void Ui_PageProcessingPage::setupOutputSizeSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    HeaderLook look;
    look.mouseTracking = true;
    const Section s = AddSection(PageProcessingPage, page, "OutputSize", "Icon_32/Icon_OutputSize.png", look,
                                 OutputSizeButton, OutputSizeScrollArea, OutputSizeContents);
    CroppingMessageLabel = AddNamed<CustomMessageLabel>(OutputSizeContents, s.layout, "CroppingMessageLabel");
    CroppingNoEffectLabel = AddNamed<CustomMessageLabel>(OutputSizeContents, s.layout, "CroppingNoEffectLabel");
    OutputSizeFrame = AddNamed<QFrame>(OutputSizeContents, s.layout, "OutputSizeFrame");
    QVBoxLayout* frame = VBox(OutputSizeFrame, 6);
    CroppingFrame = AddChoiceColumn(this, OutputSizeFrame, frame, "CroppingFrame", kCropping);
    CroppingFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    CroppingBackgroundFrame = AddChoiceColumn(this, OutputSizeFrame, frame, "CroppingBackgroundFrame", kBackground,
                                              &CroppingBackgroundLabel, "CroppingBackgroundLabel");
    SelectOutputSizeFrame = AddChoiceColumn(this, OutputSizeFrame, frame, "SelectOutputSizeFrame", kOutputSize,
                                            &SelectOutputSizeLabel, "SelectOutputSizeLabel");

    ScanningAreaFrame = AddNamed<QFrame>(OutputSizeFrame, frame, "ScanningAreaFrame");
    QVBoxLayout* area = VBox(ScanningAreaFrame);
    ScanningAreaLabel = AddNamed<CustomLabel>(ScanningAreaFrame, area, "ScanningAreaLabel");
    ScanningAreaFrame2 = AddIndentedFrame(ScanningAreaFrame, area, "frame_9", "ScanningAreaFrame2", frame_9);
    const ValueGridRow rows[] = {
        {&ScanningAreaTopLabel, "ScanningAreaTopLabel", &ScanningAreaTop, "ScanningAreaTop", nullptr},
        {&ScanningAreaLeftLabel, "ScanningAreaLeftLabel", &ScanningAreaLeft, "ScanningAreaLeft",
         frame_33 = FillerCell(ScanningAreaFrame2, "frame_33")},
        {&ScanningAreaWidthLabel, "ScanningAreaWidthLabel", &ScanningAreaWidth, "ScanningAreaWidth",
         widget_3 = FillerCell<QWidget>(ScanningAreaFrame2, "widget_3")},
        {&ScanningAreaLengthLabel, "ScanningAreaLengthLabel", &ScanningAreaLength, "ScanningAreaLength",
         frame_36 = FillerCell(ScanningAreaFrame2, "frame_36")},
    };
    AddValueRows(ScanningAreaFrame2, ValueGrid(ScanningAreaFrame2), 1, 1, rows);

    CroppingMarginFrame = AddNamed<QFrame>(OutputSizeFrame, frame, "CroppingMarginFrame");
    QHBoxLayout* margin = HBox(CroppingMarginFrame, 6);
    CroppingMarginLabel = AddNamed<CustomLabel>(CroppingMarginFrame, margin, "CroppingMarginLabel");
    CroppingMarginSpinBox = Field(CroppingMarginFrame, "CroppingMarginSpinBox");
    CroppingMarginSpinBox->setMinimumWidth(100);
    margin->addWidget(CroppingMarginSpinBox);
    label = AddNamed<QLabel>(CroppingMarginFrame, margin, "label");
    label->setFixedWidth(40);
    label->setAlignment(Qt::AlignCenter);

    CroppingAccuracyMessageLabel = AddNamed<CustomMessageLabel>(OutputSizeFrame, frame, "CroppingAccuracyMessageLabel");
    CroppingPriorityFrame = AddChoiceColumn(this, OutputSizeFrame, frame, "CroppingPriorityFrame", kPriority,
                                            &CroppingPriorityLabel, "CroppingPriorityLabel");
    MinimumChoices(this, kCropping);
    MinimumChoices(this, kBackground);
    MinimumChoices(this, kPriority);
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::setupSplitImageSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    const Section s = AddSection(PageProcessingPage, page, "SplitImage", "Icon_32/splitImage_A.png", HeaderLook(),
                                 SplitImageButton, SplitImageScrollArea, SplitImageContents);
    SplitImageMessageLabel = AddNamed<CustomMessageLabel>(SplitImageContents, s.layout, "SplitImageMessageLabel");
    SplitImageFrame = AddNamed<QFrame>(SplitImageContents, s.layout, "SplitImageFrame");
    QVBoxLayout* frame = VBox(SplitImageFrame, 6);
    frame_50 = AddChoiceColumn(this, SplitImageFrame, frame, "frame_50", kSplit);
    KeepLow(frame_50);
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::setupRotateSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    const Section s = AddSection(PageProcessingPage, page, "Rotate", "Icon_32/Icon_Rotate.png", HeaderLook(),
                                 RotateButton, RotateScrollArea, RotateContents);
    RotateFrame = AddNamed<QFrame>(RotateContents, s.layout, "RotateFrame");
    QVBoxLayout* frame = VBox(RotateFrame, 6);
    frame_5 = AddChoiceColumn(this, RotateFrame, frame, "frame_5", kRotations);
    FlipSideRotationFrame = AddChoiceColumn(this, RotateFrame, frame, "FlipSideRotationFrame", kFlipTypes,
                                            &FlipSideRotationLabel, "FlipSideRotationLabel");
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::setupEdgeCorrectionSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    const Section s = AddSection(PageProcessingPage, page, "EdgeCorrection", "Icon_32/edge.png", HeaderLook(),
                                 EdgeCorrectionButton, EdgeCorrectionScrollArea, EdgeCorrectionContents);
    EdgeRepairMessageLabel = AddNamed<CustomMessageLabel>(EdgeCorrectionContents, s.layout, "EdgeRepairMessageLabel");
    EdgeCorrectionFrame = AddNamed<QFrame>(EdgeCorrectionContents, s.layout, "EdgeCorrectionFrame");
    QVBoxLayout* frame = VBox(EdgeCorrectionFrame, 6);
    EdgeRepairEnableFrame = AddChoiceColumn(this, EdgeCorrectionFrame, frame, "EdgeRepairEnableFrame", kEdgeRepair,
                                            &EdgeRepairLabel, "EdgeRepairLabel");
    PageEdgeFillerLine = HorizontalLine(EdgeCorrectionFrame, "PageEdgeFillerLine");
    PageEdgeFillerLine->setFrameShadow(QFrame::Sunken);
    frame->addWidget(PageEdgeFillerLine);
    PageEdgeFillerEnableFrame = AddChoiceColumn(this, EdgeCorrectionFrame, frame, "PageEdgeFillerEnableFrame",
                                                kEdgeFiller, &PageEdgeFillerLabel, "PageEdgeFillerLabel");

    PageEdgeFillerEnabledFrame = AddNamed<QFrame>(EdgeCorrectionFrame, frame, "PageEdgeFillerEnabledFrame");
    QVBoxLayout* enabled = VBox(PageEdgeFillerEnabledFrame, 6);
    PageEdgeFillerColorFrame = AddChoiceColumn(this, PageEdgeFillerEnabledFrame, enabled, "PageEdgeFillerColorFrame",
                                               kFillerColors, &PageEdgeFillerColorLabel, "PageEdgeFillerColorLabel");
    PageEdgeFillerAreaFrame = AddNamed<QFrame>(PageEdgeFillerEnabledFrame, enabled, "PageEdgeFillerAreaFrame");
    QVBoxLayout* area = VBox(PageEdgeFillerAreaFrame, 6);
    PageEdgeFillerAreaLabel = AddNamed<CustomLabel>(PageEdgeFillerAreaFrame, area, "PageEdgeFillerAreaLabel");
    PageEdgeFillerSizeFrame =
        AddIndentedFrame(PageEdgeFillerAreaFrame, area, "frame_39", "PageEdgeFillerSizeFrame", frame_39);
    const ValueGridRow rows[] = {
        {&PageEdgeFillerSizeTopLabel, "PageEdgeFillerSizeTopLabel", &PageEdgeFillerSizeTop, "PageEdgeFillerSizeTop",
         nullptr},
        {&PageEdgeFillerSizeBottomLabel, "PageEdgeFillerSizeBottomLabel", &PageEdgeFillerSizeBottom,
         "PageEdgeFillerSizeBottom", frame_28 = FillerCell(PageEdgeFillerSizeFrame, "frame_28")},
        {&PageEdgeFillerSizeLeftLabel, "PageEdgeFillerSizeLeftLabel", &PageEdgeFillerSizeLeft, "PageEdgeFillerSizeLeft",
         widget_2 = FillerCell<QWidget>(PageEdgeFillerSizeFrame, "widget_2")},
        {&PageEdgeFillerSizeRightLabel, "PageEdgeFillerSizeRightLabel", &PageEdgeFillerSizeRight,
         "PageEdgeFillerSizeRight", frame_29 = FillerCell(PageEdgeFillerSizeFrame, "frame_29")},
    };
    AddValueRows(PageEdgeFillerSizeFrame, ValueGrid(PageEdgeFillerSizeFrame), 1, 1, rows);

    TrimSizeFrame = AddNamed<QFrame>(EdgeCorrectionFrame, frame, "TrimSizeFrame");
    TrimSizeFrame->setMinimumHeight(50);
    QHBoxLayout* trim = HBox(TrimSizeFrame, 5, QMargins(0, 5, 5, 5));
    TrimSizeLabel = AddNamed<CustomLabel>(TrimSizeFrame, trim, "TrimSizeLabel");
    TrimSizeWidget = AddNamed<CustomSpinBox>(TrimSizeFrame, trim, "TrimSizeWidget");
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::setupPunchHoleSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    const Section s =
        AddSection(PageProcessingPage, page, "PunchHole", "Setting Icon/Icon_PunchHole_32.png", HeaderLook(),
                   PunchHoleButton, PunchHoleScrollArea, PunchHoleContents);
    PunchHoleMessageLabel = AddNamed<CustomMessageLabel>(PunchHoleContents, s.layout, "PunchHoleMessageLabel");
    PunchHoleFrame = AddNamed<QFrame>(PunchHoleContents, s.layout, "PunchHoleFrame");
    QVBoxLayout* frame = VBox(PunchHoleFrame, 6);
    PunchHoleEnableFrame = AddChoiceColumn(this, PunchHoleFrame, frame, "PunchHoleEnableFrame", kPunchHole);
    PunchHoleEnabledFrame = AddChoiceColumn(this, PunchHoleFrame, frame, "PunchHoleEnabledFrame", kPunchHoleFill,
                                            &PunchHoleFillColorLabel, "PunchHoleFillColorLabel");
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::setupBlankPageSection(QVBoxLayout* page) {
    using namespace form_page_processing_page;
    const Section s = AddSection(PageProcessingPage, page, "BlankPage", "Icon_32/Icon_BlankPage.png", HeaderLook(),
                                 BlankPageButton, BlankPageScrollArea, BlankPageContents);
    BlankPageMessageLabel = AddNamed<CustomMessageLabel>(BlankPageContents, s.layout, "BlankPageMessageLabel");
    BlankPageNoEffectLabel = AddNamed<CustomMessageLabel>(BlankPageContents, s.layout, "BlankPageNoEffectLabel");
    BlankPageFrame = AddNamed<QFrame>(BlankPageContents, s.layout, "BlankPageFrame");
    QVBoxLayout* frame = VBox(BlankPageFrame, 6);
    BlankPageDetectionFrame = AddChoiceColumn(this, BlankPageFrame, frame, "BlankPageDetectionFrame", kBlankPage);
    KeepLow(BlankPageDetectionFrame);
    BlankPageDetectionEnableFrame = AddNamed<QFrame>(BlankPageFrame, frame, "BlankPageDetectionEnableFrame");
    BlankPageDetectionEnableFrame->setFrameShape(QFrame::StyledPanel);
    BlankPageDetectionEnableFrame->setFrameShadow(QFrame::Raised);
    QVBoxLayout* enabled = VBox(BlankPageDetectionEnableFrame, 6);
    BlankPageOutput = AddChoiceColumn(this, BlankPageDetectionEnableFrame, enabled, "BlankPageOutput", kBlankPageOutput,
                                      &BlankPageOutputLabel, "BlankPageOutputLabel");
    BlankPageSensitivitySliderFrame =
        AddNamed<QFrame>(BlankPageDetectionEnableFrame, enabled, "BlankPageSensitivitySliderFrame");
    BlankPageSensitivitySliderFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    BlankPageSensitivitySliderFrame->setMaximumHeight(67);
    BlankPageSensitivitySlider =
        AddSlider(BlankPageSensitivitySliderFrame, VBox(BlankPageSensitivitySliderFrame), "BlankPageSensitivitySlider");
    AddVerticalStretch(frame);
}

void Ui_PageProcessingPage::retranslatePageProcessingPage(QWidget*) {
    using namespace form_page_processing_page;
    ApplyChoiceCaptions(this, kCropping);
    ApplyChoiceCaptions(this, kBackground);
    ApplyChoiceCaptions(this, kOutputSize);
    ApplyChoiceCaptions(this, kPriority);
    ApplyChoiceCaptions(this, kSplit);
    ApplyChoiceCaptions(this, kRotations);
    ApplyChoiceCaptions(this, kFlipTypes);
    ApplyChoiceCaptions(this, kEdgeRepair);
    ApplyChoiceCaptions(this, kEdgeFiller);
    ApplyChoiceCaptions(this, kFillerColors);
    ApplyChoiceCaptions(this, kPunchHole);
    ApplyChoiceCaptions(this, kPunchHoleFill);
    ApplyChoiceCaptions(this, kBlankPage);
    ApplyChoiceCaptions(this, kBlankPageOutput);
    ApplyMemberTexts(this, kLabels);
    label->setText(FormText("mm"));
}
