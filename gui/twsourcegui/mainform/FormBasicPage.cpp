/*
 * Builds the widget tree of one page of a stacked widget and later writes its captions. Static
 * tables pair each choice button's object name and source text with a pointer to the Ui_BasicPage
 * member that holds the button, and the same tables drive both creation and captioning.
 * setupBasicPage creates the page and passes its layout through five section builders;
 * retranslateBasicPage then walks the tables again and reads the members they filled, so it must
 * run after the setup. The object names matter beyond this page, because the rows of the item
 * table name the widget they bind by them.
 */
#include "gui/twsourcegui/mainform/FormBasicPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"

#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_basic_page {
namespace {

using P = Ui_BasicPage;
using C = PageChoice<P>;

// An entry holds the object name, the English caption and a third string that is null in nearly
// all rows, followed by the member that receives the button. "Automatic" carries "ImageMode" here
// and "ScanType" in kScanTypes, while the two carrier sheet tables use the same word with a null
// third string. Keep that string when moving or copying a row.
const C kImageTypes[] = {
    {{"BlackandWhiteButton", "Binary", nullptr}, &P::BlackandWhiteButton},
    {{"GrayScaleButton", "Grayscale", nullptr}, &P::GrayScaleButton},
    {{"ColorButton", "Color", nullptr}, &P::ColorButton},
    {{"AutoColorDetectionButton", "Automatic", "ImageMode"}, &P::AutoColorDetectionButton},
    {{"MultiImageButton", "Multi Image Output", nullptr}, &P::MultiImageButton},
    {{"AutoLengthDetectionButton", "Paper Length Detection", nullptr}, &P::AutoLengthDetectionButton},
};
// The captions repeat those of kImageTypes and kLengthModes, but these are separate buttons:
// "Binary" belongs to BlackandWhiteButton, MultiBnWButton and LengthBnWButton. Tell the groups
// apart by object name or member, not by caption.
const C kMultiImage[] = {
    {{"MultiBnWButton", "Binary", nullptr}, &P::MultiBnWButton},
    {{"MultiGrayButton", "Grayscale", nullptr}, &P::MultiGrayButton},
    {{"MultiColorButton", "Color", nullptr}, &P::MultiColorButton},
    {{"MultiDontOutputButton", "Do not use", nullptr}, &P::MultiDontOutputButton},
};
// These choices share AutoColorDetectionFrame with the sensitivity slider, so hiding that frame
// hides both.
const C kAutoColor[] = {
    {{"BnWGrayButton", "Binary / Grayscale", nullptr}, &P::BnWGrayButton},
    {{"BnWColorButton", "Binary / Color", nullptr}, &P::BnWColorButton},
    {{"ColorGrayButton", "Grayscale / Color", nullptr}, &P::ColorGrayButton},
    {{"BnWGrayColorButton", "Binary / Grayscale / Color", nullptr}, &P::BnWGrayColorButton},
};
// The colour choices below PaperLengthDetectionTabBar. There is no row for switching off, unlike
// kMultiImage with its "Do not use".
const C kLengthModes[] = {
    {{"LengthBnWButton", "Binary", nullptr}, &P::LengthBnWButton},
    {{"LengthGrayButton", "Grayscale", nullptr}, &P::LengthGrayButton},
    {{"LengthColorButton", "Color", nullptr}, &P::LengthColorButton},
};
// The "Automatic" row belongs to the same column as the fixed sources; the side choices that go
// with it are in kAutomaticSides and get a frame of their own.
const C kScanTypes[] = {
    {{"FlatbedButton", "Flatbed", nullptr}, &P::FlatbedButton},
    {{"ADFFrontButton", "Feeder (Front Side)", nullptr}, &P::ADFFrontButton},
    {{"ADFBackButton", "Feeder (Back Side)", nullptr}, &P::ADFBackButton},
    {{"DuplexButton", "Feeder (Duplex)", nullptr}, &P::DuplexButton},
    {{"VirtualDuplexButton", "Feeder (Virtual Duplex)", nullptr}, &P::VirtualDuplexButton},
    {{"ScanTypeAutomaticButton", "Automatic", "ScanType"}, &P::ScanTypeAutomaticButton},
};
// The captions equal three of kScanTypes, yet the buttons are different objects.
// ScanTypeAutomaticFront, for example, is not ADFFrontButton, and each needs its own member and
// object name.
const C kAutomaticSides[] = {
    {{"ScanTypeAutomaticFront", "Feeder (Front Side)", nullptr}, &P::ScanTypeAutomaticFront},
    {{"ScanTypeAutomaticBack", "Feeder (Back Side)", nullptr}, &P::ScanTypeAutomaticBack},
    {{"ScanTypeAutomaticDuplex", "Feeder (Duplex)", nullptr}, &P::ScanTypeAutomaticDuplex},
};
// The table carries no numeric resolution: 300 dpi appears only in the name and caption of
// dpi300Button. Changing a caption therefore changes the display text and nothing else in this
// table. The last row goes with the spin box in CustomResolutionFrame.
const C kResolutions[] = {
    {{"dpi150Button", "150 dpi", nullptr}, &P::dpi150Button},
    {{"dpi200Button", "200 dpi", nullptr}, &P::dpi200Button},
    {{"dpi240Button", "240 dpi", nullptr}, &P::dpi240Button},
    {{"dpi300Button", "300 dpi", nullptr}, &P::dpi300Button},
    {{"dpi400Button", "400 dpi", nullptr}, &P::dpi400Button},
    {{"dpi500Button", "500 dpi", nullptr}, &P::dpi500Button},
    {{"dpi600Button", "600 dpi", nullptr}, &P::dpi600Button},
    {{"dpi1200Button", "1200 dpi", nullptr}, &P::dpi1200Button},
    {{"CustomResolutionButton", "Custom", nullptr}, &P::CustomResolutionButton},
};

// The standard sizes of the paper-size grid: row and column (1 holds the
// landscape variants; rows 0 and 1 stay empty).
struct GridChoice {
    // Same content as a row of the plain tables; it is nested because the grid also needs a cell
    // for each button.
    C choice;
    // Passed unchanged to QGridLayout::addWidget, so it counts from 0 and the first size sits in
    // row 2.
    int row;
    // 0 or 1. A4Button at (7, 0) and A4LButton at (7, 1) stand side by side; a size without a
    // partner, such as A3Button in row 6, leaves column 1 empty.
    int column;
};
// The position comes from the numbers in each row, not from the order of the table. QGridLayout
// accepts two widgets in one cell and draws them over each other, so a new size needs a free cell,
// and inserting one in the middle means renumbering the rows after it. The order still counts for
// the keyboard: Qt's default tab order follows the order of construction, which is the order of
// this table.
const GridChoice kPaperSizes[] = {
    {{{"LetterButton", "Letter (8.5x11in)", nullptr}, &P::LetterButton}, 2, 0},
    {{{"LetterLButton", "Letter L (11x8.5in)", nullptr}, &P::LetterLButton}, 2, 1},
    {{{"DoubleLetterButton", "Double Letter (11x17in)", nullptr}, &P::DoubleLetterButton}, 3, 0},
    {{{"LegalButton", "Legal (8.5x14in)", nullptr}, &P::LegalButton}, 4, 0},
    {{{"LegalLButton", "Legal L (14x8.5in)", nullptr}, &P::LegalLButton}, 4, 1},
    {{{"ExecutiveButton", "Executive (7.25x10.5in)", nullptr}, &P::ExecutiveButton}, 5, 0},
    {{{"ExecutiveLButton", "Executive L (10.5x7.25in)", nullptr}, &P::ExecutiveLButton}, 5, 1},
    {{{"A3Button", "A3 (297x420mm)", nullptr}, &P::A3Button}, 6, 0},
    {{{"A4Button", "A4 (210x297mm)", nullptr}, &P::A4Button}, 7, 0},
    {{{"A4LButton", "A4L (297x210mm)", nullptr}, &P::A4LButton}, 7, 1},
    {{{"A5Button", "A5 (148x210mm)", nullptr}, &P::A5Button}, 8, 0},
    {{{"A5LButton", "A5L (210x148mm)", nullptr}, &P::A5LButton}, 8, 1},
    {{{"A6Button", "A6 (105x148mm)", nullptr}, &P::A6Button}, 9, 0},
    {{{"A6LButton", "A6L (148x105mm)", nullptr}, &P::A6LButton}, 9, 1},
    {{{"B4ISOButton", "B4 (ISO - 250x353mm)", nullptr}, &P::B4ISOButton}, 10, 0},
    {{{"B4LISOButton", "B4L (ISO - 353x250mm)", nullptr}, &P::B4LISOButton}, 10, 1},
    {{{"B4Button", "B4 (JIS - 257x364mm)", nullptr}, &P::B4Button}, 11, 0},
    {{{"B4LButton", "B4L (JIS - 364x257mm)", nullptr}, &P::B4LButton}, 11, 1},
    {{{"B5ISOButton", "B5 (ISO - 176x250mm)", nullptr}, &P::B5ISOButton}, 12, 0},
    {{{"B5LISOButton", "B5L (ISO - 250x176mm)", nullptr}, &P::B5LISOButton}, 12, 1},
    {{{"B5Button", "B5 (JIS - 182x257mm)", nullptr}, &P::B5Button}, 13, 0},
    {{{"B5LButton", "B5L (JIS - 257x182mm)", nullptr}, &P::B5LButton}, 13, 1},
    {{{"B6ISOButton", "B6 (ISO - 125x176mm)", nullptr}, &P::B6ISOButton}, 14, 0},
    {{{"B6LISOButton", "B6L (ISO - 176x125mm)", nullptr}, &P::B6LISOButton}, 14, 1},
    {{{"B6Button", "B6 (JIS - 128x182mm)", nullptr}, &P::B6Button}, 15, 0},
    {{{"B6LButton", "B6L (JIS - 182x128mm)", nullptr}, &P::B6LButton}, 15, 1},
    {{{"C4Button", "C4 (229x324mm)", nullptr}, &P::C4Button}, 16, 0},
    {{{"C4LButton", "C4L (324x229mm)", nullptr}, &P::C4LButton}, 16, 1},
    {{{"C5Button", "C5 (162x229mm)", nullptr}, &P::C5Button}, 17, 0},
    {{{"C5LButton", "C5L (229x162mm)", nullptr}, &P::C5LButton}, 17, 1},
    {{{"C6Button", "C6 (114x162mm)", nullptr}, &P::C6Button}, 18, 0},
    {{{"C6LButton", "C6L (162x114mm)", nullptr}, &P::C6LButton}, 18, 1},
    {{{"BusinessCardButton", "Business Card (55x91mm)", nullptr}, &P::BusinessCardButton}, 19, 0},
    {{{"BusinessCardISISButton", "Business Card (ISIS)", nullptr}, &P::BusinessCardISISButton}, 20, 0},
    {{{"UI_A4_MAXSIZE1", "8.5x17 inch", nullptr}, &P::UI_A4_MAXSIZE1}, 21, 0},
    {{{"UI_A4_MAXSIZE2", "8.5x34 inch", nullptr}, &P::UI_A4_MAXSIZE2}, 22, 0},
    {{{"UI_A4_MAXSIZE3", "8.5x125 inch", nullptr}, &P::UI_A4_MAXSIZE3}, 23, 0},
    {{{"UI_A4_MAXSIZE4", "8.5x220 inch", nullptr}, &P::UI_A4_MAXSIZE4}, 24, 0},
    {{{"UI_A4_MAXSIZE5", "8.5x106.3 inch", nullptr}, &P::UI_A4_MAXSIZE5}, 25, 0},
    {{{"UI_A4_MAXSIZE6", "8.5x160 inch", nullptr}, &P::UI_A4_MAXSIZE6}, 26, 0},
    {{{"UI_A4_MAXSIZE7", "8.5x215 inch", nullptr}, &P::UI_A4_MAXSIZE7}, 27, 0},
    {{{"UI_A3_MAXSIZE1", "12x17 inch", nullptr}, &P::UI_A3_MAXSIZE1}, 28, 0},
    {{{"UI_A3_MAXSIZE2", "12x34 inch", nullptr}, &P::UI_A3_MAXSIZE2}, 29, 0},
    {{{"UI_A3_MAXSIZE3", "12x125 inch", nullptr}, &P::UI_A3_MAXSIZE3}, 30, 0},
    {{{"UI_WMAXSIZE1", "11.7x17 inch", nullptr}, &P::UI_WMAXSIZE1}, 31, 0},
    {{{"UI_WMAXSIZE2", "11.7x34 inch", nullptr}, &P::UI_WMAXSIZE2}, 32, 0},
    {{{"UI_A4_MAXSIZEP", "8.6x14.2 inch", nullptr}, &P::UI_A4_MAXSIZEP}, 33, 0},
    {{{"ScannerMaximumButton", "Scanner's Maximum", nullptr}, &P::ScannerMaximumButton}, 34, 0},
    {{{"CustomButton", "Custom", nullptr}, &P::CustomButton}, 35, 0},
};

// setupPaperSizeSection names the first three members again to widen their buttons. A size added
// here keeps the size policy it was created with unless it is added there too.
const C kSpreadSizes[] = {
    {{"CS_SpreadA3Button", "A3", nullptr}, &P::CS_SpreadA3Button},
    {{"CS_SpreadB4Button", "B4 (JIS)", nullptr}, &P::CS_SpreadB4Button},
    {{"CS_SpreadB4ISOButton", "B4 (ISO)", nullptr}, &P::CS_SpreadB4ISOButton},
    {{"CS_SpreadDoubleLetterButton", "Double Letter", nullptr}, &P::CS_SpreadDoubleLetterButton},
    {{"CS_SpreadAutomaticButton", "Automatic", nullptr}, &P::CS_SpreadAutomaticButton},
};
// Mind the case in the photo names: CS_PhotoLlButton is "Photo L landscape", while
// CS_PhotoLLpButton and CS_PhotoLLlButton are the two "Photo LL" sizes. setupPaperSizeSection
// loops over this table a second time to set size policies, so a new row is given the expanding
// policy unless it is excluded there.
const C kClippingSizes[] = {
    {{"CS_LetterButton", "Letter", nullptr}, &P::CS_LetterButton},
    {{"CS_A4Button", "A4", nullptr}, &P::CS_A4Button},
    {{"CS_A5Button", "A5", nullptr}, &P::CS_A5Button},
    {{"CS_A5LButton", "A5L", nullptr}, &P::CS_A5LButton},
    {{"CS_A6Button", "A6", nullptr}, &P::CS_A6Button},
    {{"CS_A6LButton", "A6L", nullptr}, &P::CS_A6LButton},
    {{"CS_B5ISOButton", "B5 (ISO)", nullptr}, &P::CS_B5ISOButton},
    {{"CS_B5Button", "B5 (JIS)", nullptr}, &P::CS_B5Button},
    {{"CS_B6ISOButton", "B6 (ISO)", nullptr}, &P::CS_B6ISOButton},
    {{"CS_B6LISOButton", "B6L (ISO)", nullptr}, &P::CS_B6LISOButton},
    {{"CS_B6Button", "B6 (JIS)", nullptr}, &P::CS_B6Button},
    {{"CS_B6LButton", "B6L (JIS)", nullptr}, &P::CS_B6LButton},
    {{"CS_PostCardButton", "PostCard", nullptr}, &P::CS_PostCardButton},
    {{"CS_BusinessCardButton", "Business Card", nullptr}, &P::CS_BusinessCardButton},
    {{"CS_BusinessCardLButton", "Business Card L", nullptr}, &P::CS_BusinessCardLButton},
    {{"CS_BusinessCardIsisButton", "Business Card (ISIS)", nullptr}, &P::CS_BusinessCardIsisButton},
    {{"CS_PhotoEpButton", "Photo E portrait", nullptr}, &P::CS_PhotoEpButton},
    {{"CS_PhotoElButton", "Photo E landscape", nullptr}, &P::CS_PhotoElButton},
    {{"CS_PhotoLpButton", "Photo L portrait", nullptr}, &P::CS_PhotoLpButton},
    {{"CS_PhotoLlButton", "Photo L landscape", nullptr}, &P::CS_PhotoLlButton},
    {{"CS_PhotoLLpButton", "Photo LL portrait", nullptr}, &P::CS_PhotoLLpButton},
    {{"CS_PhotoLLlButton", "Photo LL landscape", nullptr}, &P::CS_PhotoLLlButton},
    {{"CS_CarrierSheetSizeButton", "Carrier Sheet Size", nullptr}, &P::CS_CarrierSheetSizeButton},
    {{"CS_AutomaticButton", "Automatic", nullptr}, &P::CS_AutomaticButton},
    {{"CS_CustomButton", "Custom", nullptr}, &P::CS_CustomButton},
};
// The spread and clipping choices have matching size panels in the paper size section, built from
// kSpreadSizes and kClippingSizes.
const C kCarrierSheet[] = {
    {{"CarrierSheetOff", "Off", nullptr}, &P::CarrierSheetOff},
    {{"CarrierSheetDoublePageSpread", "Double-page Spread", nullptr}, &P::CarrierSheetDoublePageSpread},
    {{"CarrierSheetClippingFront", "Clipping (Front Side)", nullptr}, &P::CarrierSheetClippingFront},
    {{"CarrierSheetClippingDuplex", "Clipping (Duplex)", nullptr}, &P::CarrierSheetClippingDuplex},
};

// The captions of the page's labels.
const FormCaption kLabels[] = {
    {"AutoLengthDetectionSizeLabel", "Length Criteria", nullptr},
    {"ADFScanSideLabel", "Feeder Scan Side", nullptr},
    {"CustomResolutionLabel", "Custom Resolution", nullptr},
    {"label_dpi", "dpi", nullptr},
    {"label_Width", "Width", nullptr},
    {"label_Height", "Height", nullptr},
    {"CS_label_Width", "Width", nullptr},
    {"CS_label_Height", "Height", nullptr},
};

// The section headers of this page: Minimum/Minimum, mouse tracking on the
// first four.
HeaderLook Look(bool mouseTracking) {
    // Only mouseTracking is set; the other fields keep what HeaderLook's own initialisation gives
    // them, so a change of its defaults reaches all five headers.
    HeaderLook look;
    look.mouseTracking = mouseTracking;
    return look;
}

// A caption label of a row, 80 to 130 wide.
CustomLabel* RowLabel(QWidget* parent, const char* name) { return CaptionLabel(parent, name, 80, 130); }

// Lets the button take spare width while its height stays at the size hint.
void ExpandingFixed(Lv3CustomButton* button) { button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed); }

}  // namespace
}  // namespace form_basic_page

// Creates the page and its sections as children of stackedWidget. BasicPage and its layout must
// exist before the first section builder runs, since each of them uses both. No captions are set
// here; retranslateBasicPage does that afterwards.
void Ui_BasicPage::setupBasicPage(QStackedWidget* stackedWidget) {
    using namespace form_basic_page;
    BasicPage = Named<QWidget>(stackedWidget, "BasicPage");
    // Minimum makes the size hint the least width the page accepts, and Expanding lets it take the
    // full height of the window.
    BasicPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(BasicPage);
    setupImageModeSection(layout);
    setupScanTypeSection(layout);
    setupResolutionSection(layout);
    setupPaperSizeSection(layout);
    setupCarrierSheetSection(layout);
    // Being a child of the stacked widget does not make the widget a page; this call gives it an
    // index, the next free one. Its place among the calls that add other pages therefore decides
    // the index of this page.
    stackedWidget->addWidget(BasicPage);
}

// Builds the image mode section. ImageModeFrame stacks, from top to bottom, the individual tab
// bar, the image types, a line, the multi-stream tab bar, the multi-image choices, the automatic
// colour frame and the length detection frame. Nothing is hidden here: the parts share one
// vertical layout, and each has a frame or member of its own through which it can be shown or
// hidden separately.
void Ui_BasicPage::setupImageModeSection(QVBoxLayout* page) {
    using namespace form_basic_page;
    // Must come first, because the scroll area and contents members passed here are used right
    // below, the contents as the parent of the section's widgets. The returned layout is the one
    // of the contents.
    const Section s = AddSection(BasicPage, page, "ImageMode", "Icon_32/Icon_ImageMode.png", Look(true),
                                 ImageModeButton, ImageModeScrollArea, ImageModeContents);
    // Without a horizontal bar, anything wider than the viewport cannot be reached by dragging
    // one, so the contents of this section have to fit the width. The other sections keep their
    // policy.
    ImageModeScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ImageModeMessageLabel = Named<CustomMessageLabel>(ImageModeContents, "ImageModeMessageLabel");
    s.layout->addWidget(ImageModeMessageLabel);
    ImageModeFrame = Named<QFrame>(ImageModeContents, "ImageModeFrame");
    ImageModeLayout = VBox(ImageModeFrame, 11, {}, "ImageModeLayout");
    IndividualTabBar = Named<CustomTabBar>(ImageModeFrame, "IndividualTabBar");
    ImageModeLayout->addWidget(IndividualTabBar);
    ImageTypeFrame = Named<QWidget>(ImageModeFrame, "ImageTypeFrame");
    // AddChoices fills a frame and layout that already exist, whereas ChoiceColumn, used for the
    // other groups of this section, also returns the frame it put the buttons in.
    AddChoices(this, ImageTypeFrame, VBox(ImageTypeFrame), kImageTypes);
    ImageModeLayout->addWidget(ImageTypeFrame);
    ImageModeLine = HorizontalLine(ImageModeFrame, "ImageModeLine");
    ImageModeLayout->addWidget(ImageModeLine);
    MultiStreamTabBar = Named<CustomTabBar>(ImageModeFrame, "MultiStreamTabBar");
    ImageModeLayout->addWidget(MultiStreamTabBar);
    MultiImageFrame = ChoiceColumn(this, ImageModeFrame, "MultiImageFrame", kMultiImage);
    ImageModeLayout->addWidget(MultiImageFrame);

    AutoColorDetectionFrame = Named<QFrame>(ImageModeFrame, "AutoColorDetectionFrame");
    QVBoxLayout* autoColor = VBox(AutoColorDetectionFrame, 6);
    // The member and the object name are both plainly "frame". Take care not to shadow it with a
    // local variable in the methods of this class.
    frame = ChoiceColumn(this, AutoColorDetectionFrame, "frame", kAutoColor);
    autoColor->addWidget(frame);
    AutomaticColorSensitivitySlider = Named<CustomSlider>(AutoColorDetectionFrame, "AutomaticColorSensitivitySlider");
    AutomaticColorSensitivitySlider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The two height limits bound the slider whatever its size hint says: a preferred height of 70
    // is raised to 90, and one of 140 is cut to 120.
    AutomaticColorSensitivitySlider->setMinimumHeight(90);
    AutomaticColorSensitivitySlider->setMaximumHeight(120);
    autoColor->addWidget(AutomaticColorSensitivitySlider);
    ImageModeLayout->addWidget(AutoColorDetectionFrame);

    AutoLengthDetectionFrame = Named<QFrame>(ImageModeFrame, "AutoLengthDetectionFrame");
    AutoLengthDetectionLayout = VBox(AutoLengthDetectionFrame, 11, {}, "AutoLengthDetectionLayout");
    AutoLengthDetectionSizeFrame = Named<QFrame>(AutoLengthDetectionFrame, "AutoLengthDetectionSizeFrame");
    QHBoxLayout* size = HBox(AutoLengthDetectionSizeFrame);
    AutoLengthDetectionSizeLabel = RowLabel(AutoLengthDetectionSizeFrame, "AutoLengthDetectionSizeLabel");
    size->addWidget(AutoLengthDetectionSizeLabel);
    AutoLengthDetectionSize = Named<CustomSpinBox>(AutoLengthDetectionSizeFrame, "AutoLengthDetectionSize");
    // StrongFocus accepts focus by Tab and by click but not by the mouse wheel, so wheeling
    // through the scroll area does not move the focus into the box.
    AutoLengthDetectionSize->setFocusPolicy(Qt::StrongFocus);
    size->addWidget(AutoLengthDetectionSize);
    // The indexes count the items already in the layout, so both calls must follow the addWidget
    // calls; QBoxLayout ignores an index that does not exist yet. Label and box share the width 2
    // to 3: 250 pixels, spacing aside, give 100 and 150. At 400 the label's share would be 160,
    // but its maximum of 130 holds and the box gets the remaining 270.
    size->setStretch(0, 2);
    size->setStretch(1, 3);
    AutoLengthDetectionLayout->addWidget(AutoLengthDetectionSizeFrame);
    PaperLengthDetectionTabBar = Named<CustomTabBar>(AutoLengthDetectionFrame, "PaperLengthDetectionTabBar");
    AutoLengthDetectionLayout->addWidget(PaperLengthDetectionTabBar);
    AutoLengthDetectionButtonsFrame =
        ChoiceColumn(this, AutoLengthDetectionFrame, "AutoLengthDetectionButtonsFrame", kLengthModes);
    AutoLengthDetectionLayout->addWidget(AutoLengthDetectionButtonsFrame);
    ImageModeLayout->addWidget(AutoLengthDetectionFrame);
    s.layout->addWidget(ImageModeFrame);
    // Comes last so that spare height gathers below the frame instead of spreading the widgets
    // apart.
    AddVerticalStretch(s.layout);
}

// Builds the scan type section. Two message labels stand above the choices and an information
// label below them, all outside ScanTypeFrame, so hiding that frame leaves the messages in place.
void Ui_BasicPage::setupScanTypeSection(QVBoxLayout* page) {
    using namespace form_basic_page;
    const Section s = AddSection(BasicPage, page, "ScanType", "Icon_32/Icon_ScanType.png", Look(true),
                                 ScanTypeButton, ScanTypeScrollArea, ScanTypeContents);
    ScanTypeMessageLabel = Named<CustomMessageLabel>(ScanTypeContents, "ScanTypeMessageLabel");
    s.layout->addWidget(ScanTypeMessageLabel);
    ScanTypeNoEffectLabel = Named<CustomMessageLabel>(ScanTypeContents, "ScanTypeNoEffectLabel");
    s.layout->addWidget(ScanTypeNoEffectLabel);
    ScanTypeFrame = Named<QFrame>(ScanTypeContents, "ScanTypeFrame");
    QVBoxLayout* frameLayout = VBox(ScanTypeFrame, 9);
    frame_48 = ChoiceColumn(this, ScanTypeFrame, "frame_48", kScanTypes);
    frameLayout->addWidget(frame_48);
    // Created without a parent, because the frame it belongs to is made on the next line. Until
    // setParent runs below, no widget owns it, so do not put an early return between the two.
    ADFScanSideLabel = Named<CustomLabel>(nullptr, "ADFScanSideLabel");
    PaperSourceAutomaticFrame = Named<QFrame>(ScanTypeFrame, "PaperSourceAutomaticFrame");
    QVBoxLayout* automatic = VBox(PaperSourceAutomaticFrame);
    // From here on the frame owns the label and deletes it with itself.
    ADFScanSideLabel->setParent(PaperSourceAutomaticFrame);
    automatic->addWidget(ADFScanSideLabel);
    // The buttons go into the same layout as the label, after it, so the label acts as their
    // heading and disappears together with them when the frame is hidden.
    AddChoices(this, PaperSourceAutomaticFrame, automatic, kAutomaticSides);
    frameLayout->addWidget(PaperSourceAutomaticFrame);
    s.layout->addWidget(ScanTypeFrame);
    ScanTypeInformationLabel = Named<CustomMessageLabel>(ScanTypeContents, "ScanTypeInformationLabel");
    s.layout->addWidget(ScanTypeInformationLabel);
    AddVerticalStretch(s.layout);
}

// Builds the resolution section: the column of choices, and below it a row with label, spin box
// and unit. That row has its own frame, so it can be shown or hidden without touching the choices.
void Ui_BasicPage::setupResolutionSection(QVBoxLayout* page) {
    using namespace form_basic_page;
    const Section s = AddSection(BasicPage, page, "Resolution", "Icon_32/Icon_Resolution.png", Look(true),
                                 ResolutionButton, ResolutionScrollArea, ResolutionContents);
    ResolutionMessageLabel = Named<CustomMessageLabel>(ResolutionContents, "ResolutionMessageLabel");
    s.layout->addWidget(ResolutionMessageLabel);
    ResolutionFrame = Named<QFrame>(ResolutionContents, "ResolutionFrame");
    QVBoxLayout* frameLayout = VBox(ResolutionFrame, 6);
    frame_47 = ChoiceColumn(this, ResolutionFrame, "frame_47", kResolutions);
    frameLayout->addWidget(frame_47);
    CustomResolutionFrame = Named<QFrame>(ResolutionFrame, "CustomResolutionFrame");
    QHBoxLayout* custom = HBox(CustomResolutionFrame);
    CustomResolutionLabel = RowLabel(CustomResolutionFrame, "CustomResolutionLabel");
    custom->addWidget(CustomResolutionLabel);
    CustomResolutionSpinBox = Named<CustomSpinBox>(CustomResolutionFrame, "CustomResolutionSpinBox");
    CustomResolutionSpinBox->setMinimumWidth(100);
    CustomResolutionSpinBox->setFocusPolicy(Qt::StrongFocus);
    custom->addWidget(CustomResolutionSpinBox);
    label_dpi = Named<CustomLabel>(CustomResolutionFrame, "label_dpi");
    custom->addWidget(label_dpi);
    // The stretch after the unit label takes the spare width, which keeps "dpi" next to the spin
    // box.
    AddHorizontalStretch(custom);
    frameLayout->addWidget(CustomResolutionFrame);
    s.layout->addWidget(ResolutionFrame);
    AddVerticalStretch(s.layout);
}

// Builds three panels in one vertical layout: the standard sizes, the spread sizes and the
// clipping sizes. This is a plain layout and not a stacked widget, so the panels would appear
// below one another if all were visible; this method hides none of them. The standard and clipping
// panels each contain a frame with width and height boxes for a custom size.
void Ui_BasicPage::setupPaperSizeSection(QVBoxLayout* page) {
    using namespace form_basic_page;
    const Section s = AddSection(BasicPage, page, "PaperSize", "Icon_32/Icon_PaperSize.png", Look(true),
                                 PaperSizeButton, PaperSizeScrollArea, PaperSizeContents);
    PaperSizeMessageLabel = Named<CustomMessageLabel>(PaperSizeContents, "PaperSizeMessageLabel");
    s.layout->addWidget(PaperSizeMessageLabel);
    PaperSizeFrame = Named<QFrame>(PaperSizeContents, "PaperSizeFrame");
    QVBoxLayout* panels = VBox(PaperSizeFrame);

    // The standard sizes and the custom size.
    NormalPaperSizeFrame = Named<QFrame>(PaperSizeFrame, "NormalPaperSizeFrame");
    QVBoxLayout* normal = VBox(NormalPaperSizeFrame, 6);
    frame_2 = Named<QFrame>(NormalPaperSizeFrame, "frame_2");
    QGridLayout* grid = Grid(frame_2);
    // Does for the grid what ChoiceColumn does for a column: it creates each button under its
    // object name, stores it in its member and places it. The row for A4LButton, for example, sets
    // this->A4LButton and puts the button at row 7, column 1.
    for (const GridChoice& g : kPaperSizes) {
        auto* button = Named<Lv3CustomButton>(frame_2, g.choice.caption.name);
        // The member pointer is read from the row first and then applied to this. Without the
        // assignment the member would not point to the new button, and retranslateBasicPage reads
        // the button through that member.
        this->*g.choice.member = button;
        grid->addWidget(button, g.row, g.column);
    }
    normal->addWidget(frame_2);
    CustomPaperSizeFrame = Named<QFrame>(NormalPaperSizeFrame, "CustomPaperSizeFrame");
    QVBoxLayout* custom = VBox(CustomPaperSizeFrame, 6);
    CustomPaperSizeSubFrame = Named<QFrame>(CustomPaperSizeFrame, "CustomPaperSizeSubFrame");
    // Four columns are in use. The width box spans columns 1 to 3 in row 0; the height box spans
    // columns 1 and 2 in row 2, with a filler in column 3, so it ends one column earlier. Row 1
    // stays empty.
    QGridLayout* values = ValueGrid(CustomPaperSizeSubFrame);
    label_Width = GridCaption(CustomPaperSizeSubFrame, "label_Width");
    values->addWidget(label_Width, 0, 0);
    PaperSizeCustomWidthWidget = Named<CustomSpinBox>(CustomPaperSizeSubFrame, "PaperSizeCustomWidthWidget");
    PaperSizeCustomWidthWidget->setFocusPolicy(Qt::StrongFocus);
    values->addWidget(PaperSizeCustomWidthWidget, 0, 1, 1, 3);
    label_Height = GridCaption(CustomPaperSizeSubFrame, "label_Height");
    values->addWidget(label_Height, 2, 0);
    PaperSizeCustomHeightWidget = Named<CustomSpinBox>(CustomPaperSizeSubFrame, "PaperSizeCustomHeightWidget");
    PaperSizeCustomHeightWidget->setFocusPolicy(Qt::StrongFocus);
    values->addWidget(PaperSizeCustomHeightWidget, 2, 1, 1, 2);
    // Occupies the cell to the right of the height box, which spans two columns where the width
    // box spans three.
    frame_6 = FillerCell(CustomPaperSizeSubFrame, "frame_6");
    values->addWidget(frame_6, 2, 3);
    custom->addWidget(CustomPaperSizeSubFrame);
    CustomPaperSizeMessageLabel = Named<CustomMessageLabel>(CustomPaperSizeFrame, "CustomPaperSizeMessageLabel");
    custom->addWidget(CustomPaperSizeMessageLabel);
    normal->addWidget(CustomPaperSizeFrame);
    AddVerticalStretch(normal);
    panels->addWidget(NormalPaperSizeFrame);

    // The carrier sheet's double-page spread sizes.
    CarrierSheetSpreadPaperSizeFrame = ChoiceColumn(this, PaperSizeFrame, "CarrierSheetSpreadPaperSizeFrame", kSpreadSizes);
    // The cast is not checked at run time: it relies on ChoiceColumn giving its frame a
    // QVBoxLayout. If that helper changes its layout type, this line and the similar one for the
    // clipping panel must change with it.
    AddVerticalStretch(static_cast<QVBoxLayout*>(CarrierSheetSpreadPaperSizeFrame->layout()));
    // Covers A3 and both B4 sizes; "Double Letter" and "Automatic" keep the policy they were
    // created with.
    for (Lv3CustomButton* b : {CS_SpreadA3Button, CS_SpreadB4Button, CS_SpreadB4ISOButton}) ExpandingFixed(b);
    panels->addWidget(CarrierSheetSpreadPaperSizeFrame);

    // The carrier sheet's clipping sizes and its custom size.
    CarrierSheetClippingPaperSizeFrame =
        ChoiceColumn(this, PaperSizeFrame, "CarrierSheetClippingPaperSizeFrame", kClippingSizes);
    // The button column's own layout is fetched so that the custom size frame can be appended
    // below the last button, inside the same panel.
    auto* clipping = static_cast<QVBoxLayout*>(CarrierSheetClippingPaperSizeFrame->layout());
    // Reads back the members that ChoiceColumn has just filled from the same table, so it must
    // stay behind that call.
    for (const C& c : kClippingSizes) {
        Lv3CustomButton* b = this->*c.member;
        // Six of the 25 buttons are left out: the three business cards, the carrier sheet size,
        // "Automatic" and "Custom". The other 19, such as CS_A4Button, get the expanding width. A
        // new row in kClippingSizes is included unless it is named here.
        if (b != CS_BusinessCardButton && b != CS_BusinessCardLButton && b != CS_BusinessCardIsisButton &&
            b != CS_CarrierSheetSizeButton && b != CS_AutomaticButton && b != CS_CustomButton)
            ExpandingFixed(b);
    }
    CS_CustomPaperSizeFrame = Named<QFrame>(CarrierSheetClippingPaperSizeFrame, "CS_CustomPaperSizeFrame");
    QVBoxLayout* csCustom = VBox(CS_CustomPaperSizeFrame, 6);
    CS_CustomPaperSizeSubFrame = Named<QFrame>(CS_CustomPaperSizeFrame, "CS_CustomPaperSizeSubFrame");
    // The margins are given as left, top, right, bottom, so this grid has kDefaultMargin above and
    // below and none at the sides.
    QGridLayout* csValues = ValueGrid(CS_CustomPaperSizeSubFrame, QMargins(0, kDefaultMargin, 0, kDefaultMargin));
    CS_label_Width = GridCaption(CS_CustomPaperSizeSubFrame, "CS_label_Width");
    // Here the values take rows 1 and 2 and row 0 stays empty, unlike the standard panel, which
    // uses rows 0 and 2. The column spans are the same in both.
    csValues->addWidget(CS_label_Width, 1, 0);
    CS_PaperSizeCustomWidthWidget = Named<CustomSpinBox>(CS_CustomPaperSizeSubFrame, "CS_PaperSizeCustomWidthWidget");
    CS_PaperSizeCustomWidthWidget->setFocusPolicy(Qt::StrongFocus);
    csValues->addWidget(CS_PaperSizeCustomWidthWidget, 1, 1, 1, 3);
    CS_label_Height = GridCaption(CS_CustomPaperSizeSubFrame, "CS_label_Height");
    csValues->addWidget(CS_label_Height, 2, 0);
    CS_PaperSizeCustomHeightWidget =
        Named<CustomSpinBox>(CS_CustomPaperSizeSubFrame, "CS_PaperSizeCustomHeightWidget");
    CS_PaperSizeCustomHeightWidget->setFocusPolicy(Qt::StrongFocus);
    csValues->addWidget(CS_PaperSizeCustomHeightWidget, 2, 1, 1, 2);
    frame_15 = FillerCell(CS_CustomPaperSizeSubFrame, "frame_15");
    csValues->addWidget(frame_15, 2, 3);
    csCustom->addWidget(CS_CustomPaperSizeSubFrame);
    CS_CustomPaperSizeMessageLabel =
        Named<CustomMessageLabel>(CS_CustomPaperSizeFrame, "CS_CustomPaperSizeMessageLabel");
    csCustom->addWidget(CS_CustomPaperSizeMessageLabel);
    clipping->addWidget(CS_CustomPaperSizeFrame);
    // Must follow the custom size frame; placed before it, the stretch would push that frame to
    // the bottom of the panel.
    AddVerticalStretch(clipping);
    panels->addWidget(CarrierSheetClippingPaperSizeFrame);
    s.layout->addWidget(PaperSizeFrame);
    AddVerticalStretch(s.layout);
}

// Builds the carrier sheet section, which holds a message label and one column of choices. The
// sizes that go with these choices are not here but in the panels of the paper size section.
void Ui_BasicPage::setupCarrierSheetSection(QVBoxLayout* page) {
    using namespace form_basic_page;
    // Differs from the other four sections in two arguments: the header has no mouse tracking, and
    // a final false is passed where the others take the default.
    const Section s = AddSection(BasicPage, page, "CarrierSheet", "Icon_32/Icon_CarrierSheet.png", Look(false),
                                 CarrierSheetButton, CarrierSheetScrollArea, CarrierSheetContents, false);
    CarrierSheetMessageLabel = Named<CustomMessageLabel>(CarrierSheetContents, "CarrierSheetMessageLabel");
    s.layout->addWidget(CarrierSheetMessageLabel);
    CarrierSheetFrame = Named<QFrame>(CarrierSheetContents, "CarrierSheetFrame");
    QVBoxLayout* frameLayout = VBox(CarrierSheetFrame, 6);
    PaperSourceCarrierSheetFrame = ChoiceColumn(this, CarrierSheetFrame, "PaperSourceCarrierSheetFrame", kCarrierSheet);
    frameLayout->addWidget(PaperSourceCarrierSheetFrame);
    s.layout->addWidget(CarrierSheetFrame);
    // The only stretch of the page with explicit numbers; the others use the helper's defaults.
    AddVerticalStretch(s.layout, 20, 186);
}

// Writes the captions of the choice buttons and labels, and can run again after a language change
// because it creates nothing. The buttons are reached through the members, so setupBasicPage must
// have run. A new choice table needs a line here as well as in its section builder, or its buttons
// stay without a caption.
void Ui_BasicPage::retranslateBasicPage(QWidget* window) {
    using namespace form_basic_page;
    ApplyChoiceCaptions(this, kImageTypes);
    ApplyChoiceCaptions(this, kMultiImage);
    ApplyChoiceCaptions(this, kAutoColor);
    ApplyChoiceCaptions(this, kLengthModes);
    ApplyChoiceCaptions(this, kScanTypes);
    ApplyChoiceCaptions(this, kAutomaticSides);
    ApplyChoiceCaptions(this, kResolutions);
    // kPaperSizes has a different row type from the plain tables, so its captions are applied one
    // by one from the nested choice.
    for (const GridChoice& g : kPaperSizes) SetChoiceText(this->*g.choice.member, g.choice.caption);
    ApplyChoiceCaptions(this, kSpreadSizes);
    ApplyChoiceCaptions(this, kClippingSizes);
    ApplyChoiceCaptions(this, kCarrierSheet);
    // kLabels holds object names and no member pointers, which is why window is passed instead of
    // this. A label's name there must match the one given when the label was created, for example
    // "label_dpi" in the resolution section.
    ApplyCaptions(window, kLabels);
}
