#include "gui/twsourcegui/mainform/FormBatchProcessingPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainform/FormStandIn.h"

#include <QStackedWidget>

namespace {
using C = mainform::StandInClass;
const mainform::StandInControl kBatchProcessingControls[] = {
    {"ScanModeButton", C::Lv2},
    {"ContinueScanningButton", C::Lv2},
    {"BatchDetectionButton", C::Lv2},
    {"PatchCodeButton", C::Lv2},
    {"BarcodeButton", C::Lv2},
    {"PatchType1CheckBox", C::Check},
    {"PatchType2CheckBox", C::Check},
    {"PatchType3CheckBox", C::Check},
    {"PatchType4CheckBox", C::Check},
    {"PatchTypeTCheckBox", C::Check},
    {"PatchType6CheckBox", C::Check},
    {"BarcodeTypeEAN8CheckBox", C::Check},
    {"BarcodeTypeEAN13CheckBox", C::Check},
    {"BarcodeTypeCode39CheckBox", C::Check},
    {"BarcodeTypeCode128CheckBox", C::Check},
    {"BarcodeTypeITFCheckBox", C::Check},
    {"BarcodeTypeUPCACheckBox", C::Check},
    {"BarcodeTypeNW7CheckBox", C::Check},
    {"BarcodeTypePDF417CheckBox", C::Check},
    {"BarcodeTypeQRCodeCheckBox", C::Check},
    {"BarcodeTypeDataMatrixCheckBox", C::Check},
    {"BatchDisableButton", C::Lv3},
    {"BatchEnableButton", C::Lv3},
    {"BatchIncludeAndContinue", C::Lv3},
    {"BatchExcludeAndContinue", C::Lv3},
    {"BatchIncludeAndStop", C::Lv3},
    {"BatchExcludeAndStop", C::Lv3},
    {"BatchJobControlNormalSheet", C::Lv3},
    {"BatchJobControlPatchCode", C::Lv3},
    {"PatchCodeDisableButton", C::Lv3},
    {"PatchCodeEnableButton", C::Lv3},
    {"PatchCodeDirectionHorizontalButton", C::Lv3},
    {"PatchCodeDirectionVerticalButton", C::Lv3},
    {"PatchCodeDirectionBothButton", C::Lv3},
    {"BarcodeDisableButton", C::Lv3},
    {"BarcodeEnableButton", C::Lv3},
    {"BarcodeDirectionHorizontalButton", C::Lv3},
    {"BarcodeDirectionVerticalButton", C::Lv3},
    {"BarcodeDirectionBothButton", C::Lv3},
    {"BarcodeMaximumSearchSpinBox", C::Spin},
    {"BarcodeRegionWholeButton", C::Lv3},
    {"BarcodeRegionCustomButton", C::Lv3},
    {"BarcodeRegionTopSpinBox", C::Spin},
    {"BarcodeRegionLeftSpinBox", C::Spin},
    {"BarcodeRegionWidthSpinBox", C::Spin},
    {"BarcodeRegionLengthSpinBox", C::Spin},
    {"NormalScanButton", C::Lv3},
    {"AssistedScanButton", C::Lv3},
    {"GUIButton", C::Lv3},
    {"ContinueScanningOffButton", C::Lv3},
    {"ContinueScanningOnButton", C::Lv3},
    {"BatchJobControlMode", C::Label},
    {"BatchJobControlOperation", C::Label},
    {"PatchDirectionLabel", C::Label},
    {"BarcodeDirectionLabel", C::Label},
    {"BarcodeRegionLabel", C::Label},
};
}  // namespace

void Ui_BatchProcessingPage::setupBatchProcessingPage(QStackedWidget* stackedWidget) {
    BatchProcessingPage = mainform::AddStandInPage(stackedWidget, "BatchProcessingPage", kBatchProcessingControls);
}

void Ui_BatchProcessingPage::retranslateBatchProcessingPage(QWidget*) {}
