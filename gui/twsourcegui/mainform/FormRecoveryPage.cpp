#include "gui/twsourcegui/mainform/FormRecoveryPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainform/FormStandIn.h"

#include <QStackedWidget>

namespace {
using C = mainform::StandInClass;
const mainform::StandInControl kRecoveryControls[] = {
    {"MultifeedButton", C::Lv2},
    {"PaperProtectionButton", C::Lv2},
    {"OverSkewDetectionButton", C::Lv2},
    {"PrePickButton", C::Lv2},
    {"MultifeedNotDetectButton", C::Lv3},
    {"MultifeedDetectButton", C::Lv3},
    {"MultifeedDetectOverlappingButton", C::Lv3},
    {"MultifeedHardwareSetting", C::Lv3},
    {"MultifeedCheckOverlapping", C::Lv3},
    {"MultifeedCheckLength", C::Lv3},
    {"MultifeedCheckOverlappingAndLength", C::Lv3},
    {"MultifeedActionStop", C::Lv3},
    {"MultifeedActionStopAndShowImage", C::Lv3},
    {"MultifeedActionDoNotStop", C::Lv3},
    {"MultifeedModeChangeGroupBox", C::Group},
    {"MultifeedModeChangeSize", C::Spin},
    {"OverSkewDetectionOff", C::Lv3},
    {"OverSkewDetectionOn", C::Lv3},
    {"PrePickOff", C::Lv3},
    {"PrePickOn", C::Lv3},
    {"PaperProtectionOff", C::Lv3},
    {"PaperProtectionOn", C::Lv3},
    {"PaperProtectionHardwareSetting", C::Lv3},
    {"MultifeedActionLabel", C::Label},
    {"MultifeedConditionLabel", C::Label},
};
}  // namespace

void Ui_RecoveryPage::setupRecoveryPage(QStackedWidget* stackedWidget) {
    RecoveryPage = mainform::AddStandInPage(stackedWidget, "RecoveryPage", kRecoveryControls);
}

void Ui_RecoveryPage::retranslateRecoveryPage(QWidget*) {}
