// The Batch processing page of the detailed settings window's form (page 4
// of stackedWidget): the scan mode (normal or assisted scan, or the choice
// at scan time), continue scanning, batch detection (job control),
// patch-code detection and barcode detection sections. What is visible and
// every value are the window's business at run time.
#pragma once

class CustomLabel;
class CustomMessageLabel;
class CustomSpinBox;
class Lv2CustomButton;
class Lv3CustomButton;
class QCheckBox;
class QFrame;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// Every member is a raw pointer that starts null, so a read before setupBatchProcessingPage yields
// null rather than garbage. The struct declares no destructor and deletes nothing. In Qt a parent
// widget deletes its children, and when it does, the pointers kept here are not reset. The fields
// are public, which lets tables outside the struct, such as arrays of PageChoice, name them as
// pointers to members.
struct Ui_BatchProcessingPage {
    QWidget* BatchProcessingPage = nullptr;

    // A Lv2CustomButton, a QScrollArea and a QWidget open each of the five member groups. These
    // are the types that the stem overload of AddSection fills through its reference parameters,
    // so one call can create a section and store all three.
    Lv2CustomButton* ScanModeButton = nullptr;
    QScrollArea* ScanModeScrollArea = nullptr;
    QWidget* ScanModeContents = nullptr;
    // The first two groups keep their contents' vertical layout as a member. The batch detection,
    // patch code and barcode groups have no such field, so code that needs their layout has to ask
    // the contents widget for it.
    QVBoxLayout* ScanModeLayout = nullptr;
    CustomMessageLabel* ScanModeMessageLabel = nullptr;
    QFrame* ScanModeFrame = nullptr;
    QFrame* ScanModeFrame_2 = nullptr;
    Lv3CustomButton* NormalScanButton = nullptr;
    Lv3CustomButton* AssistedScanButton = nullptr;
    Lv3CustomButton* GUIButton = nullptr;

    Lv2CustomButton* ContinueScanningButton = nullptr;
    QScrollArea* ContinueScanningScrollArea = nullptr;
    QWidget* ContinueScanningContents = nullptr;
    // Despite the shared stem, this belongs with the continue scanning members around it and is a
    // different layout from ScanModeLayout.
    QVBoxLayout* ScanModeLayout_2 = nullptr;
    QFrame* ContinueScanningFrame = nullptr;
    QFrame* ContinueScanningFrame_2 = nullptr;
    Lv3CustomButton* ContinueScanningOffButton = nullptr;
    Lv3CustomButton* ContinueScanningOnButton = nullptr;

    Lv2CustomButton* BatchDetectionButton = nullptr;
    QScrollArea* BatchDetectionScrollArea = nullptr;
    QWidget* BatchDetectionContents = nullptr;
    CustomMessageLabel* BatchDetectionMessageLabel = nullptr;
    CustomMessageLabel* BatchDetectionNoEffectLabel = nullptr;
    QFrame* BatchDetectionFrame = nullptr;
    QFrame* BatchMainFrame = nullptr;
    Lv3CustomButton* BatchDisableButton = nullptr;
    Lv3CustomButton* BatchEnableButton = nullptr;
    // A separate frame from BatchMainFrame, which lets the detail settings be shown or hidden as
    // one widget: in Qt, hiding a parent hides its children too.
    QFrame* BatchDetectionEnableFrame = nullptr;
    QFrame* frame_8 = nullptr;
    CustomLabel* BatchJobControlMode = nullptr;
    Lv3CustomButton* BatchJobControlNormalSheet = nullptr;
    Lv3CustomButton* BatchJobControlPatchCode = nullptr;
    QFrame* frame_7 = nullptr;
    CustomLabel* BatchJobControlOperation = nullptr;
    Lv3CustomButton* BatchIncludeAndContinue = nullptr;
    Lv3CustomButton* BatchExcludeAndContinue = nullptr;
    Lv3CustomButton* BatchIncludeAndStop = nullptr;
    Lv3CustomButton* BatchExcludeAndStop = nullptr;

    Lv2CustomButton* PatchCodeButton = nullptr;
    QScrollArea* PatchCodeScrollArea = nullptr;
    QWidget* PatchCodeContents = nullptr;
    QFrame* PatchCodeFrame = nullptr;
    QFrame* PatchMainFrame = nullptr;
    Lv3CustomButton* PatchCodeDisableButton = nullptr;
    Lv3CustomButton* PatchCodeEnableButton = nullptr;
    QFrame* PatchCodeEnableFrame = nullptr;
    QFrame* PatchTypeFrame = nullptr;
    CustomLabel* PatchTypeLabel = nullptr;
    // Check boxes rather than level-3 buttons: a QCheckBox is not auto-exclusive by default, so
    // several patch types can be ticked together.
    QCheckBox* PatchType1CheckBox = nullptr;
    QCheckBox* PatchType2CheckBox = nullptr;
    QCheckBox* PatchType3CheckBox = nullptr;
    QCheckBox* PatchType4CheckBox = nullptr;
    // T stands between 4 and 6, so a position in this list is not a type number: the fifth box is
    // T and the sixth is 6. Match boxes by member, not by counting.
    QCheckBox* PatchTypeTCheckBox = nullptr;
    QCheckBox* PatchType6CheckBox = nullptr;
    QFrame* PatchDirectionFrame = nullptr;
    CustomLabel* PatchDirectionLabel = nullptr;
    Lv3CustomButton* PatchCodeDirectionHorizontalButton = nullptr;
    Lv3CustomButton* PatchCodeDirectionVerticalButton = nullptr;
    Lv3CustomButton* PatchCodeDirectionBothButton = nullptr;

    Lv2CustomButton* BarcodeButton = nullptr;
    QScrollArea* BarcodeScrollArea = nullptr;
    QWidget* BarcodeContents = nullptr;
    QFrame* BarcodeFrame = nullptr;
    QFrame* BarcodeMainFrame = nullptr;
    Lv3CustomButton* BarcodeDisableButton = nullptr;
    Lv3CustomButton* BarcodeEnableButton = nullptr;
    QFrame* BarcodeEnableFrame = nullptr;
    QFrame* BarcodeTypeFrame = nullptr;
    CustomLabel* BarcodeTypeLabel = nullptr;
    // As with the patch types, each barcode type has its own check box and can be ticked
    // independently of the others.
    QCheckBox* BarcodeTypeEAN8CheckBox = nullptr;
    QCheckBox* BarcodeTypeEAN13CheckBox = nullptr;
    QCheckBox* BarcodeTypeCode39CheckBox = nullptr;
    QCheckBox* BarcodeTypeCode128CheckBox = nullptr;
    QCheckBox* BarcodeTypeITFCheckBox = nullptr;
    QCheckBox* BarcodeTypeUPCACheckBox = nullptr;
    QCheckBox* BarcodeTypeNW7CheckBox = nullptr;
    QCheckBox* BarcodeTypePDF417CheckBox = nullptr;
    QCheckBox* BarcodeTypeQRCodeCheckBox = nullptr;
    QCheckBox* BarcodeTypeDataMatrixCheckBox = nullptr;
    QFrame* BarcodeDirectionFrame = nullptr;
    CustomLabel* BarcodeDirectionLabel = nullptr;
    Lv3CustomButton* BarcodeDirectionHorizontalButton = nullptr;
    Lv3CustomButton* BarcodeDirectionVerticalButton = nullptr;
    Lv3CustomButton* BarcodeDirectionBothButton = nullptr;
    QFrame* BarcodeRegionFrame = nullptr;
    QFrame* frame_3 = nullptr;
    CustomLabel* BarcodeRegionLabel = nullptr;
    Lv3CustomButton* BarcodeRegionWholeButton = nullptr;
    Lv3CustomButton* BarcodeRegionCustomButton = nullptr;
    QFrame* CustomBarcodeRegionFrame = nullptr;
    QFrame* CustomBarcodeRegionFrame2 = nullptr;
    QFrame* frame_57 = nullptr;
    QWidget* widget_5 = nullptr;
    QFrame* frame_58 = nullptr;
    CustomLabel* TopLabel = nullptr;
    // The header fixes no range, step or unit for the spin boxes; the pointers say nothing about
    // which values are valid.
    CustomSpinBox* BarcodeRegionTopSpinBox = nullptr;
    CustomLabel* LeftLabel = nullptr;
    CustomSpinBox* BarcodeRegionLeftSpinBox = nullptr;
    CustomLabel* WidthLabel = nullptr;
    CustomSpinBox* BarcodeRegionWidthSpinBox = nullptr;
    CustomLabel* LengthLabel = nullptr;
    CustomSpinBox* BarcodeRegionLengthSpinBox = nullptr;
    QFrame* BarcodeMaximumSearchFrame = nullptr;
    CustomLabel* BarcodeMaximumSearchLabel = nullptr;
    CustomSpinBox* BarcodeMaximumSearchSpinBox = nullptr;

    // Builds the page and adds it to the window's page stack.
    void setupBatchProcessingPage(QStackedWidget* stackedWidget);
    // Sets the page's captions (context "AddHookModeClass").
    void retranslateBatchProcessingPage(QWidget* window);

private:
    // The four helpers are private because they depend on members that the public setup method
    // must have prepared. Each receives the page's vertical layout; a QVBoxLayout stacks items in
    // the order they are added, so the order of the calls decides the order of the sections on
    // screen. No separate helper is declared for continue scanning.
    void setupScanModeSections(QVBoxLayout* page);
    void setupBatchDetectionSection(QVBoxLayout* page);
    void setupPatchCodeSection(QVBoxLayout* page);
    void setupBarcodeSection(QVBoxLayout* page);
};
