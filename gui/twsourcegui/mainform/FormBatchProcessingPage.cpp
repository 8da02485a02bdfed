/*
 * Builds the batch processing page of a Qt settings form as a column of five sections and sets the
 * captions of the choices, check boxes and labels in it. The constant tables drive both phases: an
 * entry pairs a widget's object name and caption with a pointer to the member that holds the
 * widget. The setup methods walk the tables to create widgets and store them in those members, and
 * the retranslate method walks the same tables to put text on them. Setup must therefore run
 * first, because the caption step dereferences the stored pointers. Sections stack in the order in
 * which setup calls their builders.
 */
#include "gui/twsourcegui/mainform/FormBatchProcessingPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_batch_processing_page {
namespace {

using P = Ui_BatchProcessingPage;
using C = PageChoice<P>;

// The strings of an entry are the object name, the source text and the comment that goes with the
// text. The member pointer names a slot in the page struct, not a widget, so the table can be
// constant and exist before any page does. Entry order is the order on screen.
const C kScanModes[] = {
    {{"NormalScanButton", "Off", nullptr}, &P::NormalScanButton},
    {{"AssistedScanButton", "On", nullptr}, &P::AssistedScanButton},
    {{"GUIButton", "Selection In GUI", nullptr}, &P::GUIButton},
};
const C kContinueScanning[] = {
    {{"ContinueScanningOffButton", "Off", nullptr}, &P::ContinueScanningOffButton},
    {{"ContinueScanningOnButton", "On", nullptr}, &P::ContinueScanningOnButton},
};
const C kBatch[] = {
    {{"BatchDisableButton", "Off", nullptr}, &P::BatchDisableButton},
    {{"BatchEnableButton", "On", nullptr}, &P::BatchEnableButton},
};
// Object names and captions are independent: the first choice is called a normal sheet in code but
// the user reads "Job Separator". Changing a caption here leaves code that looks the widget up by
// name untouched.
const C kSheetTypes[] = {
    {{"BatchJobControlNormalSheet", "Job Separator", nullptr}, &P::BatchJobControlNormalSheet},
    {{"BatchJobControlPatchCode", "Patch Code", nullptr}, &P::BatchJobControlPatchCode},
};
const C kBatchActions[] = {
    {{"BatchIncludeAndContinue", "Include and Continue", nullptr}, &P::BatchIncludeAndContinue},
    {{"BatchExcludeAndContinue", "Exclude and Continue", nullptr}, &P::BatchExcludeAndContinue},
    {{"BatchIncludeAndStop", "Include and Stop", nullptr}, &P::BatchIncludeAndStop},
    {{"BatchExcludeAndStop", "Exclude and Stop", nullptr}, &P::BatchExcludeAndStop},
};
// The patch code section creates these two buttons in its own loop with a fixed bound of 2, so an
// entry added here also needs that bound raised.
const C kPatchCode[] = {
    {{"PatchCodeDisableButton", "Off", nullptr}, &P::PatchCodeDisableButton},
    {{"PatchCodeEnableButton", "On", nullptr}, &P::PatchCodeEnableButton},
};
// AddDirectionColumn accepts an array of exactly three choices, so adding or removing an entry
// here or in kBarcodeDirections stops the build until that function changes too. In Qt button text
// "&&" shows one ampersand, whereas a single "&" would be taken as a shortcut marker.
const C kPatchDirections[] = {
    {{"PatchCodeDirectionHorizontalButton", "Horizontal", "PatchCodeDetection"}, &P::PatchCodeDirectionHorizontalButton},
    {{"PatchCodeDirectionVerticalButton", "Vertical", "PatchCodeDetection"}, &P::PatchCodeDirectionVerticalButton},
    {{"PatchCodeDirectionBothButton", "Horizontal && Vertical", "PatchCodeDetection"}, &P::PatchCodeDirectionBothButton},
};
const C kBarcode[] = {
    {{"BarcodeDisableButton", "Off", nullptr}, &P::BarcodeDisableButton},
    {{"BarcodeEnableButton", "On", nullptr}, &P::BarcodeEnableButton},
};
const C kBarcodeDirections[] = {
    {{"BarcodeDirectionHorizontalButton", "Horizontal", "BarcodeDetection"}, &P::BarcodeDirectionHorizontalButton},
    {{"BarcodeDirectionVerticalButton", "Vertical", "BarcodeDetection"}, &P::BarcodeDirectionVerticalButton},
    {{"BarcodeDirectionBothButton", "Horizontal && Vertical", "BarcodeDetection"}, &P::BarcodeDirectionBothButton},
};
const C kRegions[] = {
    {{"BarcodeRegionWholeButton", "Whole", "BarcodeDetection"}, &P::BarcodeRegionWholeButton},
    {{"BarcodeRegionCustomButton", "Custom", "BarcodeDetection"}, &P::BarcodeRegionCustomButton},
};

// A check box of a type grid: its caption and member.
struct TypeCheck {
    FormCaption caption;
    // Pointer to a data member of the page that is itself a QCheckBox pointer. Applied to a page
    // object with ->* it gives the slot to fill or read.
    QCheckBox* P::*member;
};
const TypeCheck kPatchTypes[] = {
    {{"PatchType1CheckBox", "Patch 1", nullptr}, &P::PatchType1CheckBox},
    {{"PatchType2CheckBox", "Patch 2", nullptr}, &P::PatchType2CheckBox},
    {{"PatchType3CheckBox", "Patch 3", nullptr}, &P::PatchType3CheckBox},
    {{"PatchType4CheckBox", "Patch 4", nullptr}, &P::PatchType4CheckBox},
    {{"PatchTypeTCheckBox", "Patch T", nullptr}, &P::PatchTypeTCheckBox},
    {{"PatchType6CheckBox", "Patch 6", nullptr}, &P::PatchType6CheckBox},
};
// Position decides the cell in the two-column grid, so inserting an entry in the middle shifts the
// ones after it. Ten entries fill five rows below the heading.
const TypeCheck kBarcodeTypes[] = {
    {{"BarcodeTypeEAN8CheckBox", "EAN 8", nullptr}, &P::BarcodeTypeEAN8CheckBox},
    {{"BarcodeTypeEAN13CheckBox", "EAN 13", nullptr}, &P::BarcodeTypeEAN13CheckBox},
    {{"BarcodeTypeCode39CheckBox", "Code 3 of 9", nullptr}, &P::BarcodeTypeCode39CheckBox},
    {{"BarcodeTypeCode128CheckBox", "Code 128", nullptr}, &P::BarcodeTypeCode128CheckBox},
    {{"BarcodeTypeITFCheckBox", "ITF", nullptr}, &P::BarcodeTypeITFCheckBox},
    {{"BarcodeTypeUPCACheckBox", "UPC-A", nullptr}, &P::BarcodeTypeUPCACheckBox},
    {{"BarcodeTypeNW7CheckBox", "Codabar", nullptr}, &P::BarcodeTypeNW7CheckBox},
    {{"BarcodeTypePDF417CheckBox", "PDF417", nullptr}, &P::BarcodeTypePDF417CheckBox},
    {{"BarcodeTypeQRCodeCheckBox", "QR Code", nullptr}, &P::BarcodeTypeQRCodeCheckBox},
    {{"BarcodeTypeDataMatrixCheckBox", "Data Matrix", nullptr}, &P::BarcodeTypeDataMatrixCheckBox},
};

// Texts for labels that the setup methods create elsewhere, so a label added there needs an entry
// here to get its text. "Type" and "Direction" occur twice with the same wording, and only the
// comment tells the patch code use from the barcode use.
const MemberText<P, CustomLabel> kLabels[] = {
    {&P::BatchJobControlMode, "Sheet Type", "BatchProcessing"},
    {&P::BatchJobControlOperation, "Action", "BatchProcessing"},
    {&P::PatchTypeLabel, "Type", "PatchCodeDetection"},
    {&P::PatchDirectionLabel, "Direction", "PatchCodeDetection"},
    {&P::BarcodeTypeLabel, "Type", "BarcodeDetection"},
    {&P::BarcodeDirectionLabel, "Direction", "BarcodeDetection"},
    {&P::BarcodeRegionLabel, "Region", "BarcodeDetection"},
    {&P::TopLabel, "Top", nullptr},
    {&P::LeftLabel, "Left", nullptr},
    {&P::WidthLabel, "Width", nullptr},
    {&P::LengthLabel, "Length", nullptr},
    {&P::BarcodeMaximumSearchLabel, "Barcodes per page", "BarcodeDetection"},
};


QFrame* AddPreferredFrame(QWidget* parent, QBoxLayout* layout, const char* name) {
    auto* frame = AddNamed<QFrame>(parent, layout, name);
    // Horizontally the size hint is the least width the frame accepts, so its contents are not
    // squeezed; vertically it may grow or shrink around its hint.
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return frame;
}

// A grid of type check boxes headed over both columns by the label, two a
// row, the first column first.
template <int N>
QFrame* AddTypeGrid(P* p, QWidget* parent, QBoxLayout* layout, const char* frameName, CustomLabel*& label,
                    const char* labelName, const TypeCheck (&checks)[N]) {
    auto* frame = AddNamed<QFrame>(parent, layout, frameName);
    QGridLayout* grid = Grid(frame);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    // The label parameter is a reference to the caller's pointer, so this assignment fills the
    // page member itself. The heading takes row 0 and spans one row by two columns.
    label = Named<CustomLabel>(frame, labelName);
    grid->addWidget(label, 0, 0, 1, 2);
    for (int i = 0; i < N; ++i) {
        p->*checks[i].member = Named<QCheckBox>(frame, checks[i].caption.name);
        // Row 0 belongs to the heading, hence the 1 added to the row. Integer division gives the
        // row and the remainder the column: index 0 lands in row 1, column 0, index 1 in row 1,
        // column 1, and index 5 (Patch 6) in row 3, column 1. An odd count would leave the last
        // right-hand cell empty.
        grid->addWidget(p->*checks[i].member, 1 + i / 2, i % 2);
    }
    return frame;
}

// Reads back the members that AddTypeGrid stored, without a null check, so the grid for the same
// table must have been built. The parentheses are needed because -> binds tighter than ->*.
template <int N>
void SetCheckCaptions(P* p, const TypeCheck (&checks)[N]) {
    for (const TypeCheck& c : checks) (p->*c.member)->setText(FormText(c.caption.text, c.caption.comment));
}

// A direction column: a form layout whose four rows (the label, then the
// three choices) all use the field column.
QFrame* AddDirectionColumn(P* p, QWidget* parent, QBoxLayout* layout, const char* frameName, CustomLabel*& label,
                           const char* labelName, const C (&choices)[3]) {
    QFrame* frame = AddPreferredFrame(parent, layout, frameName);
    auto* form = new QFormLayout(frame);
    form->setObjectName(QStringLiteral("formLayout"));
    // Sets both spacings at once, and the next two calls then bring each down to 0, so 0 is what
    // applies. Moved below them, this call would put 6 pixels back between the rows.
    form->setSpacing(6);
    form->setHorizontalSpacing(0);
    form->setVerticalSpacing(0);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    label = Named<CustomLabel>(frame, labelName);
    // With every row's widget in the field role, the label role stays empty and the heading lines
    // up with the choices below it.
    form->setWidget(0, QFormLayout::FieldRole, label);
    for (int i = 0; i < 3; ++i) {
        p->*choices[i].member = Named<Lv3CustomButton>(frame, choices[i].caption.name);
        // Row 0 holds the label, so choice i goes into row i + 1 and the three choices take rows 1
        // to 3.
        form->setWidget(i + 1, QFormLayout::FieldRole, p->*choices[i].member);
    }
    return frame;
}

}  // namespace
}  // namespace form_batch_processing_page

void Ui_BatchProcessingPage::setupBatchProcessingPage(QStackedWidget* stackedWidget) {
    using namespace form_batch_processing_page;
    // The page has to exist before the section builders run, since they read this member as the
    // parent for their widgets.
    BatchProcessingPage = Named<QWidget>(stackedWidget, "BatchProcessingPage");
    BatchProcessingPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(BatchProcessingPage);
    setupScanModeSections(layout);
    setupBatchDetectionSection(layout);
    setupPatchCodeSection(layout);
    setupBarcodeSection(layout);
    // addWidget appends, so the page's index in the stack is the number of pages already there.
    // The order in which the pages are set up thus fixes their indexes, and code that selects a
    // page by number depends on it.
    stackedWidget->addWidget(BatchProcessingPage);
}

void Ui_BatchProcessingPage::setupScanModeSections(QVBoxLayout* page) {
    using namespace form_batch_processing_page;
    // The last three arguments are page members that AddSection fills; the contents widget among
    // them is the parent used by the lines that follow, so nothing of the section can be created
    // before this call.
    const Section scanMode = AddSection(BatchProcessingPage, page, "ScanMode", "Icon_32/scanMode.png", MaximumLook(),
                                        ScanModeButton, ScanModeScrollArea, ScanModeContents);
    ScanModeLayout = scanMode.layout;
    ScanModeLayout->setObjectName(QStringLiteral("ScanModeLayout"));
    ScanModeMessageLabel = AddNamed<CustomMessageLabel>(ScanModeContents, ScanModeLayout, "ScanModeMessageLabel");
    ScanModeFrame = AddNamed<QFrame>(ScanModeContents, ScanModeLayout, "ScanModeFrame");
    QVBoxLayout* modes = VBox(ScanModeFrame, 6);
    ScanModeFrame_2 = AddChoiceColumn(this, ScanModeFrame, modes, "ScanModeFrame_2", kScanModes);
    // Added after the choices so that the spare space comes below them; added earlier it would sit
    // above.
    AddVerticalStretch(modes);

    const Section continuing =
        AddSection(BatchProcessingPage, page, "ContinueScanning", "Icon_32/Icon_TBD2_32.png", MaximumLook(),
                   ContinueScanningButton, ContinueScanningScrollArea, ContinueScanningContents);
    ScanModeLayout_2 = continuing.layout;
    ScanModeLayout_2->setObjectName(QStringLiteral("ScanModeLayout_2"));
    ContinueScanningFrame = AddNamed<QFrame>(ContinueScanningContents, ScanModeLayout_2, "ContinueScanningFrame");
    QVBoxLayout* onOff = VBox(ContinueScanningFrame, 6);
    ContinueScanningFrame_2 =
        AddChoiceColumn(this, ContinueScanningFrame, onOff, "ContinueScanningFrame_2", kContinueScanning);
    AddVerticalStretch(onOff);
}

void Ui_BatchProcessingPage::setupBatchDetectionSection(QVBoxLayout* page) {
    using namespace form_batch_processing_page;
    const Section s = AddSection(BatchProcessingPage, page, "BatchDetection", "Icon_32/batchDetection_A.png",
                                 MaximumLook(), BatchDetectionButton, BatchDetectionScrollArea, BatchDetectionContents);
    BatchDetectionMessageLabel = AddNamed<CustomMessageLabel>(BatchDetectionContents, s.layout, "BatchDetectionMessageLabel");
    BatchDetectionNoEffectLabel =
        AddNamed<CustomMessageLabel>(BatchDetectionContents, s.layout, "BatchDetectionNoEffectLabel");
    BatchDetectionFrame = AddNamed<QFrame>(BatchDetectionContents, s.layout, "BatchDetectionFrame");
    QVBoxLayout* frame = VBox(BatchDetectionFrame, 6);
    BatchMainFrame = AddChoiceColumn(this, BatchDetectionFrame, frame, "BatchMainFrame", kBatch);
    // Holds the sheet type and action columns under one parent, apart from the Off and On choices.
    // Hiding or disabling this frame therefore affects both columns and leaves the switch itself
    // usable.
    BatchDetectionEnableFrame = AddNamed<QFrame>(BatchDetectionFrame, frame, "BatchDetectionEnableFrame");
    QVBoxLayout* enabled = VBox(BatchDetectionEnableFrame, 6);
    // The extra arguments give this column a heading: the address of the label member to fill and
    // its object name. The heading's text comes later from kLabels.
    frame_8 = AddChoiceColumn(this, BatchDetectionEnableFrame, enabled, "frame_8", kSheetTypes, &BatchJobControlMode,
                              "BatchJobControlMode");
    frame_7 = AddChoiceColumn(this, BatchDetectionEnableFrame, enabled, "frame_7", kBatchActions,
                              &BatchJobControlOperation, "BatchJobControlOperation");
    // Goes into the outer layout, not the one inside the enable frame, so the spare height lies
    // below the whole group.
    AddVerticalStretch(frame);
}

void Ui_BatchProcessingPage::setupPatchCodeSection(QVBoxLayout* page) {
    using namespace form_batch_processing_page;
    const Section s = AddSection(BatchProcessingPage, page, "PatchCode", "Icon_32/patchCodeDetection.png",
                                 MaximumLook(), PatchCodeButton, PatchCodeScrollArea, PatchCodeContents);
    PatchCodeFrame = AddNamed<QFrame>(PatchCodeContents, s.layout, "PatchCodeFrame");
    QVBoxLayout* frame = VBox(PatchCodeFrame, 6);
    PatchMainFrame = AddNamed<QFrame>(PatchCodeFrame, frame, "PatchMainFrame");
    QGridLayout* onOff = Grid(PatchMainFrame);
    for (int row = 0; row < 2; ++row) {
        // Member selection binds tighter than ->*, so this reads the table entry's member pointer
        // first and then applies it to the page. Row 0 gets Off and row 1 On.
        this->*kPatchCode[row].member = Named<Lv3CustomButton>(PatchMainFrame, kPatchCode[row].caption.name);
        onOff->addWidget(this->*kPatchCode[row].member, row, 0);
    }
    PatchCodeEnableFrame = AddNamed<QFrame>(PatchCodeFrame, frame, "PatchCodeEnableFrame");
    QVBoxLayout* enabled = VBox(PatchCodeEnableFrame, 6);
    PatchTypeFrame =
        AddTypeGrid(this, PatchCodeEnableFrame, enabled, "PatchTypeFrame", PatchTypeLabel, "PatchTypeLabel", kPatchTypes);
    PatchDirectionFrame = AddDirectionColumn(this, PatchCodeEnableFrame, enabled, "PatchDirectionFrame",
                                             PatchDirectionLabel, "PatchDirectionLabel", kPatchDirections);
    AddVerticalStretch(frame);
}

void Ui_BatchProcessingPage::setupBarcodeSection(QVBoxLayout* page) {
    using namespace form_batch_processing_page;
    const Section s = AddSection(BatchProcessingPage, page, "Barcode", "Icon_32/barcodeDetection.png", MaximumLook(),
                                 BarcodeButton, BarcodeScrollArea, BarcodeContents);
    BarcodeFrame = AddNamed<QFrame>(BarcodeContents, s.layout, "BarcodeFrame");
    QVBoxLayout* frame = VBox(BarcodeFrame, 6);
    BarcodeMainFrame = AddChoiceColumn(this, BarcodeFrame, frame, "BarcodeMainFrame", kBarcode);
    BarcodeEnableFrame = AddNamed<QFrame>(BarcodeFrame, frame, "BarcodeEnableFrame");
    QVBoxLayout* enabled = VBox(BarcodeEnableFrame, 6);
    BarcodeTypeFrame = AddTypeGrid(this, BarcodeEnableFrame, enabled, "BarcodeTypeFrame", BarcodeTypeLabel,
                                   "BarcodeTypeLabel", kBarcodeTypes);
    BarcodeDirectionFrame = AddDirectionColumn(this, BarcodeEnableFrame, enabled, "BarcodeDirectionFrame",
                                               BarcodeDirectionLabel, "BarcodeDirectionLabel", kBarcodeDirections);

    BarcodeRegionFrame = AddPreferredFrame(BarcodeEnableFrame, enabled, "BarcodeRegionFrame");
    QVBoxLayout* region = VBox(BarcodeRegionFrame, 6);
    frame_3 = AddChoiceColumn(this, BarcodeRegionFrame, region, "frame_3", kRegions, &BarcodeRegionLabel,
                              "BarcodeRegionLabel");
    // Returns the inner frame and fills the outer one through the last argument. The value rows
    // below use the inner frame as parent, so this must come first.
    CustomBarcodeRegionFrame2 = AddIndentedFrame(BarcodeRegionFrame, region, "CustomBarcodeRegionFrame",
                                                 "CustomBarcodeRegionFrame2", CustomBarcodeRegionFrame);
    // Building the array has side effects: the filler cells are created and stored in their
    // members while the initialisers are evaluated, which C++ does from left to right. Labels and
    // spin boxes are passed as addresses instead, because AddValueRows has yet to create them. The
    // Top row has no filler.
    const ValueGridRow rows[] = {
        {&TopLabel, "TopLabel", &BarcodeRegionTopSpinBox, "BarcodeRegionTopSpinBox", nullptr},
        {&LeftLabel, "LeftLabel", &BarcodeRegionLeftSpinBox, "BarcodeRegionLeftSpinBox",
         frame_57 = FillerCell(CustomBarcodeRegionFrame2, "frame_57")},
        {&WidthLabel, "WidthLabel", &BarcodeRegionWidthSpinBox, "BarcodeRegionWidthSpinBox",
         widget_5 = FillerCell<QWidget>(CustomBarcodeRegionFrame2, "widget_5")},
        {&LengthLabel, "LengthLabel", &BarcodeRegionLengthSpinBox, "BarcodeRegionLengthSpinBox",
         frame_58 = FillerCell(CustomBarcodeRegionFrame2, "frame_58")},
    };
    AddValueRows(CustomBarcodeRegionFrame2, ValueGrid(CustomBarcodeRegionFrame2), 0, 0, rows);

    BarcodeMaximumSearchFrame = AddPreferredFrame(BarcodeEnableFrame, enabled, "BarcodeMaximumSearchFrame");
    QVBoxLayout* search = VBox(BarcodeMaximumSearchFrame, 6);
    // Created without a parent widget because the frame already has its layout, and a QWidget
    // accepts only one; the row is nested through addLayout instead. QMargins takes left, top,
    // right, bottom, so only the left margin is 0.
    QHBoxLayout* row = HBox(nullptr, 0, QMargins(0, kDefaultMargin, kDefaultMargin, kDefaultMargin));
    search->addLayout(row);
    BarcodeMaximumSearchLabel = AddNamed<CustomLabel>(BarcodeMaximumSearchFrame, row, "BarcodeMaximumSearchLabel");
    AddHorizontalStretch(row);
    BarcodeMaximumSearchSpinBox = Field(BarcodeMaximumSearchFrame, "BarcodeMaximumSearchSpinBox");
    BarcodeMaximumSearchSpinBox->setMinimumWidth(50);
    // Added by hand after the stretch, which keeps the label at the left end of the row and the
    // spin box at the right.
    row->addWidget(BarcodeMaximumSearchSpinBox);
    AddVerticalStretch(frame);
}

// Only sets texts and creates nothing, so it can run again after a language change. A new caption
// table needs its own line here, otherwise its widgets are built but get no caption from this
// method.
void Ui_BatchProcessingPage::retranslateBatchProcessingPage(QWidget*) {
    using namespace form_batch_processing_page;
    ApplyChoiceCaptions(this, kScanModes);
    ApplyChoiceCaptions(this, kContinueScanning);
    ApplyChoiceCaptions(this, kBatch);
    ApplyChoiceCaptions(this, kSheetTypes);
    ApplyChoiceCaptions(this, kBatchActions);
    ApplyChoiceCaptions(this, kPatchCode);
    ApplyChoiceCaptions(this, kPatchDirections);
    ApplyChoiceCaptions(this, kBarcode);
    ApplyChoiceCaptions(this, kBarcodeDirections);
    ApplyChoiceCaptions(this, kRegions);
    SetCheckCaptions(this, kPatchTypes);
    SetCheckCaptions(this, kBarcodeTypes);
    ApplyMemberTexts(this, kLabels);
}
