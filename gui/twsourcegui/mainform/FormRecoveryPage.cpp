/*
 * Builds one page of a stacked settings form from tables that pair each choice's object name and
 * caption with the Ui_RecoveryPage member that holds its button. setupRecoveryPage creates the
 * page, leaves the nested first section to setupMultifeedSection and runs AddColumnSection for the
 * three sections that hold a single column. The same tables serve the builder during setup and the
 * caption helpers in retranslateRecoveryPage, so the two stages stay in step. Setup has to run
 * first, because captions are written through members that are null until then.
 */
#include "gui/twsourcegui/mainform/FormRecoveryPage.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_recovery_page {
namespace {

using P = Ui_RecoveryPage;
using C = PageChoice<P>;

// A row joins a caption to a pointer to member, so one table names the button, captions it and
// tells which field receives it. The object name repeats the member's spelling; change the two
// together. Two rows here read "Detect", so only the name and the member tell them apart.
const C kMultifeed[] = {
    {{"MultifeedNotDetectButton", "Do not detect", nullptr}, &P::MultifeedNotDetectButton},
    {{"MultifeedDetectButton", "Detect", nullptr}, &P::MultifeedDetectButton},
    {{"MultifeedDetectOverlappingButton", "Detect", nullptr}, &P::MultifeedDetectOverlappingButton},
};
const C kActions[] = {
    {{"MultifeedActionStop", "Stop", nullptr}, &P::MultifeedActionStop},
    {{"MultifeedActionStopAndShowImage", "Stop and show image", nullptr}, &P::MultifeedActionStopAndShowImage},
    {{"MultifeedActionDoNotStop", "Do not stop", nullptr}, &P::MultifeedActionDoNotStop},
};
const C kConditions[] = {
    {{"MultifeedHardwareSetting", "Hardware Setting", nullptr}, &P::MultifeedHardwareSetting},
    {{"MultifeedCheckOverlapping", "Overlapping", nullptr}, &P::MultifeedCheckOverlapping},
    {{"MultifeedCheckLength", "Length", nullptr}, &P::MultifeedCheckLength},
    {{"MultifeedCheckOverlappingAndLength", "Overlapping and Length", nullptr}, &P::MultifeedCheckOverlappingAndLength},
};
// Three rows, so AddColumnSection deduces N = 3; the two tables below give N = 2. A new row
// reaches both setup and captions with no count to update, but it needs its own Lv3CustomButton
// member.
const C kPaperProtection[] = {
    {{"PaperProtectionOff", "Off", nullptr}, &P::PaperProtectionOff},
    {{"PaperProtectionOn", "On", nullptr}, &P::PaperProtectionOn},
    {{"PaperProtectionHardwareSetting", "Hardware Setting", nullptr}, &P::PaperProtectionHardwareSetting},
};
const C kOverSkew[] = {
    {{"OverSkewDetectionOff", "Off", nullptr}, &P::OverSkewDetectionOff},
    {{"OverSkewDetectionOn", "On", nullptr}, &P::OverSkewDetectionOn},
};
const C kPrePick[] = {
    {{"PrePickOff", "Off", nullptr}, &P::PrePickOff},
    {{"PrePickOn", "On", nullptr}, &P::PrePickOn},
};
// Labels are not choices, so their texts have a table of their own. The first two are created by
// AddChoiceColumn through the label addresses it is given, the third directly in
// setupMultifeedSection.
const MemberText<P, CustomLabel> kLabels[] = {
    {&P::MultifeedActionLabel, "Action", nullptr},
    {&P::MultifeedConditionLabel, "Condition", nullptr},
    {&P::MultifeedModeChangeSizeLabel, "Paper Length", nullptr},
};

// The widgets of a section that holds one choice column: its message and
// no-effect labels, then its frame (<stem>Frame) with the column and a
// stretch.
struct ColumnSection {
    // These are references to the page's own pointer members, so an assignment through the struct
    // lands in Ui_RecoveryPage. The struct may be a temporary that ends with the call, and a const
    // one still permits the writes, since const does not reach through a reference. It is filled
    // by position: message and noEffect swapped at the call would still compile.
    Lv2CustomButton*& header;
    QScrollArea*& scrollArea;
    QWidget*& contents;
    CustomMessageLabel*& message;
    CustomMessageLabel*& noEffect;
    QFrame*& frame;
    QFrame*& column;
};

// The other sections' headers: at least 201 wide with a 32 x 32 icon.
template <int N>
void AddColumnSection(P* p, QVBoxLayout* page, const char* stem, const char* icon, int spacing, const char* columnName,
                      const C (&choices)[N], const ColumnSection& m) {
    HeaderLook look;
    look.iconSize = 32;
    look.minimumWidth = 201;
    // Has to come first: the labels and the frame below take m.contents as parent and s.layout as
    // their layout, and both come out of this call.
    const Section s = AddSection(p->RecoveryPage, page, stem, icon, look, m.header, m.scrollArea, m.contents);
    // The stem "PrePick" yields PrePickMessageLabel, PrePickNoEffectLabel and PrePickFrame, so it
    // must equal the prefix of the members passed in. Each joined string is a temporary that lives
    // until its AddNamed call has returned.
    const std::string name(stem);
    m.message = AddNamed<CustomMessageLabel>(m.contents, s.layout, (name + "MessageLabel").c_str());
    m.noEffect = AddNamed<CustomMessageLabel>(m.contents, s.layout, (name + "NoEffectLabel").c_str());
    m.frame = AddNamed<QFrame>(m.contents, s.layout, (name + "Frame").c_str());
    QVBoxLayout* frame = VBox(m.frame, spacing);
    // The column's name is passed separately because names such as frame_43 cannot be derived from
    // the stem.
    m.column = AddChoiceColumn(p, m.frame, frame, columnName, choices);
    // Added last so that spare height gathers below the buttons instead of between them.
    AddVerticalStretch(frame);
}

}  // namespace
}  // namespace form_recovery_page

void Ui_RecoveryPage::setupRecoveryPage(QStackedWidget* stackedWidget) {
    using namespace form_recovery_page;
    // Being a child of the stack does not make the widget a page; the addWidget call at the end
    // does that, once the sections are in place.
    RecoveryPage = Named<QWidget>(stackedWidget, "RecoveryPage");
    RecoveryPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QVBoxLayout* layout = VBox(RecoveryPage);
    // Sections are appended to the layout as they are built, so the order of these four calls is
    // the order from top to bottom.
    setupMultifeedSection(layout);
    AddColumnSection(this, layout, "PaperProtection", "Icon_32/paperProtection_A.png", 6, "frame_43", kPaperProtection,
                     {PaperProtectionButton, PaperProtectionScrollArea, PaperProtectionContents,
                      PaperProtectionMessageLabel, PaperProtectionNoEffectLabel, PaperProtectionFrame, frame_43});
    AddColumnSection(this, layout, "OverSkewDetection", "Icon_32/over-skewDetection_A.png", 0, "frame_44", kOverSkew,
                     {OverSkewDetectionButton, OverSkewDetectionScrollArea, OverSkewDetectionContents,
                      OverSkewDetectionMessageLabel, OverSkewDetectionNoEffectLabel, OverSkewDetectionFrame, frame_44});
    AddColumnSection(this, layout, "PrePick", "Icon_32/prePick_A.png", 6, "frame_45", kPrePick,
                     {PrePickButton, PrePickScrollArea, PrePickContents, PrePickMessageLabel, PrePickNoEffectLabel,
                      PrePickFrame, frame_45});
    // The page's index is the number of pages already in the stack, so it follows from when
    // setupSettingAreaFrame calls this method.
    stackedWidget->addWidget(RecoveryPage);
}

void Ui_RecoveryPage::setupMultifeedSection(QVBoxLayout* page) {
    using namespace form_recovery_page;
    const Section s = AddSection(RecoveryPage, page, "Multifeed", "Icon_32/Icon_Multifeed.png", HeaderLook(),
                                 MultifeedButton, MultifeedScrollArea, MultifeedContents, false);
    MultifeedMessageLabel = AddNamed<CustomMessageLabel>(MultifeedContents, s.layout, "MultifeedMessageLabel");
    MultifeedNoEffectLabel = AddNamed<CustomMessageLabel>(MultifeedContents, s.layout, "MultifeedNoEffectLabel");
    MultifeedFrame = AddNamed<QFrame>(MultifeedContents, s.layout, "MultifeedFrame");
    QVBoxLayout* frame = VBox(MultifeedFrame, 6);
    frame_19 = AddChoiceColumn(this, MultifeedFrame, frame, "frame_19", kMultifeed);

    // Action, condition and paper length share this parent, while the detection choices in
    // frame_19 stay outside it. Hiding or disabling this one frame therefore covers the three
    // groups and leaves the main choice usable.
    MultifeedEnableFrame = AddNamed<QFrame>(MultifeedFrame, frame, "MultifeedEnableFrame");
    QVBoxLayout* enabled = VBox(MultifeedEnableFrame, 6);
    MultifeedActionFrame = AddChoiceColumn(this, MultifeedEnableFrame, enabled, "MultifeedActionFrame", kActions,
                                           &MultifeedActionLabel, "MultifeedActionLabel");
    MultifeedConditionFrame = AddChoiceColumn(this, MultifeedEnableFrame, enabled, "MultifeedConditionFrame",
                                              kConditions, &MultifeedConditionLabel, "MultifeedConditionLabel");
    MultifeedModeChangeFrame = AddNamed<QFrame>(MultifeedEnableFrame, enabled, "MultifeedModeChangeFrame");
    QVBoxLayout* modeChange = VBox(MultifeedModeChangeFrame, 6);
    MultifeedModeChangeGroupBox =
        AddNamed<CustomGroupBox>(MultifeedModeChangeFrame, modeChange, "MultifeedModeChangeGroupBox");
    MultifeedModeChangeGroupBox->setCheckable(true);
    QVBoxLayout* group = VBox(MultifeedModeChangeGroupBox, 6, QMargins(11, 11, 11, 11));
    MultifeedModeChangeSizeFrame =
        AddNamed<QFrame>(MultifeedModeChangeGroupBox, group, "MultifeedModeChangeSizeFrame");
    QHBoxLayout* size = HBox(MultifeedModeChangeSizeFrame);
    MultifeedModeChangeSizeLabel =
        AddNamed<CustomLabel>(MultifeedModeChangeSizeFrame, size, "MultifeedModeChangeSizeLabel");
    MultifeedModeChangeSizeLabel->setMinimumWidth(80);
    MultifeedModeChangeSizeLabel->setMaximumWidth(120);
    // Field receives no layout, unlike AddNamed, so the spin box is added to the row by the next
    // statement.
    MultifeedModeChangeSize = Field(MultifeedModeChangeSizeFrame, "MultifeedModeChangeSize");
    size->addWidget(MultifeedModeChangeSize);
    // Label and field share the row 1 to 2, within the label's limits of 80 and 120. In a row 600
    // wide the label's third would be 200, so it stops at 120 and the field can take the rest.
    size->setStretch(0, 1);
    size->setStretch(1, 2);
    // Goes into modeChange and not into group, which puts the message below the group box and
    // keeps it out of the box's own contents.
    MultifeedModeChangeMessageLabel =
        AddNamed<CustomMessageLabel>(MultifeedModeChangeFrame, modeChange, "MultifeedModeChangeMessageLabel");
    AddVerticalStretch(frame);
}

// The window argument is unused because the texts are applied through this object's members, not
// by a search from the window.
void Ui_RecoveryPage::retranslateRecoveryPage(QWidget*) {
    using namespace form_recovery_page;
    ApplyChoiceCaptions(this, kMultifeed);
    ApplyChoiceCaptions(this, kActions);
    ApplyChoiceCaptions(this, kConditions);
    ApplyChoiceCaptions(this, kPaperProtection);
    ApplyChoiceCaptions(this, kOverSkew);
    ApplyChoiceCaptions(this, kPrePick);
    ApplyMemberTexts(this, kLabels);
    // The group box shows a title, not a text, so it is set here by itself and has no row in
    // kLabels.
    MultifeedModeChangeGroupBox->setTitle(FormText("Minimum Paper Length to Detect"));
}
