#include "gui/twsourcegui/mainform/FormPageProcessingPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainform/FormStandIn.h"

#include <QFrame>
#include <QStackedWidget>

namespace {
using C = mainform::StandInClass;
const mainform::StandInControl kPageProcessingControls[] = {
    {"OutputSizeButton", C::Lv2},
    {"SplitImageButton", C::Lv2},
    {"RotateButton", C::Lv2},
    {"EdgeCorrectionButton", C::Lv2},
    {"PunchHoleButton", C::Lv2},
    {"BlankPageButton", C::Lv2},
    {"CroppingAutomaticSize", C::Lv3},
    {"CroppingAutomaticLongPage", C::Lv3},
    {"CroppingPaperSize", C::Lv3},
    {"CroppingDeskew", C::Lv3},
    {"CroppingEndOfPageDetection", C::Lv3},
    {"CroppingOverscan", C::Lv3},
    {"CroppingEndOfPageOverscan", C::Lv3},
    {"CroppingBackgroundColorNone", C::Lv3},
    {"CroppingBackgroundColorWhite", C::Lv3},
    {"CroppingBackgroundColorBlack", C::Lv3},
    {"CroppingMarginButton", C::Lv3},
    {"ScanningAreaButton", C::Lv3},
    {"CroppingPrioritySpeedButton", C::Lv3},
    {"CroppingPriorityAccuracyButton", C::Lv3},
    {"ScanningAreaTop", C::Spin},
    {"ScanningAreaLeft", C::Spin},
    {"ScanningAreaWidth", C::Spin},
    {"ScanningAreaLength", C::Spin},
    {"CroppingMarginSpinBox", C::Spin},
    {"SplitImageNone", C::Lv3},
    {"SplitImage2UpTopBottom", C::Lv3},
    {"Rotate000", C::Lv3},
    {"Rotate090", C::Lv3},
    {"Rotate270", C::Lv3},
    {"Rotate180", C::Lv3},
    {"RotateAuto", C::Lv3},
    {"FlipSideRotationBook", C::Lv3},
    {"FlipSideRotationFanfold", C::Lv3},
    {"EdgeRepairEnabledOff", C::Lv3},
    {"EdgeRepairEnabledOn", C::Lv3},
    {"PageEdgeFillerEnabledOff", C::Lv3},
    {"PageEdgeFillerEnabledOn", C::Lv3},
    {"PageEdgeFillerColorWhite", C::Lv3},
    {"PageEdgeFillerColorBlack", C::Lv3},
    {"PageEdgeFillerSizeTop", C::Spin},
    {"PageEdgeFillerSizeBottom", C::Spin},
    {"PageEdgeFillerSizeLeft", C::Spin},
    {"PageEdgeFillerSizeRight", C::Spin},
    {"PunchHoleRemovalOff", C::Lv3},
    {"PunchHoleRemovalOn", C::Lv3},
    {"PunchHoleFillWithBackGroundColor", C::Lv3},
    {"PunchHoleFillWithWhite", C::Lv3},
    {"BlankPageDoNotDetect", C::Lv3},
    {"BlankPageDetect", C::Lv3},
    {"BlankPageDoNotOutputButton", C::Lv3},
    {"BlankPageOutputButton", C::Lv3},
    {"BlankPageSensitivitySlider", C::Slider},
    {"CroppingBackgroundLabel", C::Label},
    {"SelectOutputSizeLabel", C::Label},
    {"CroppingPriorityLabel", C::Label},
    {"FlipSideRotationLabel", C::Label},
    {"EdgeRepairLabel", C::Label},
    {"PageEdgeFillerLabel", C::Label},
    {"PageEdgeFillerColorLabel", C::Label},
    {"PunchHoleFillColorLabel", C::Label},
    {"BlankPageOutputLabel", C::Label},
};
}  // namespace

void Ui_PageProcessingPage::setupPageProcessingPage(QStackedWidget* stackedWidget) {
    PageProcessingPage = mainform::AddStandInPage(stackedWidget, "PageProcessingPage", kPageProcessingControls);
    // The trim size row, which the window hides after setupUi.
    TrimSizeFrame = mainform::Named<QFrame>(PageProcessingPage, "TrimSizeFrame");
    TrimSizeFrame->setMinimumHeight(50);
    static_cast<QVBoxLayout*>(PageProcessingPage->layout())->insertWidget(0, TrimSizeFrame);
}

void Ui_PageProcessingPage::retranslatePageProcessingPage(QWidget*) {}
