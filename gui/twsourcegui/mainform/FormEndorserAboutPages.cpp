/*
 * Builds two pages of the settings window's stack, one with the imprinter and digital endorser
 * sections and one that shows the version widget, and sets their translated captions. Constant
 * tables pair each choice button or label with a member of Ui_EndorserAboutPages. Setup walks the
 * choice tables to create the buttons and store them in those members; retranslation walks the
 * same tables, plus a label table, to set the texts through the members. Setup must therefore have
 * run before the first retranslation, because the stored pointers are dereferenced without a null
 * check.
 */
#include "gui/twsourcegui/mainform/FormEndorserAboutPages.h"

#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"

#include <QScrollArea>
#include <QStackedWidget>

using namespace mainform;

namespace form_endorser_about_pages {
namespace {

using P = Ui_EndorserAboutPages;
using C = PageChoice<P>;

// Row order is the order of the buttons from top to bottom. The third string of a row is the
// translator's comment, part of the lookup key: "Off" with "Imprinter" here and "Off" with
// "DigitalEndorser" in kEndorser can be translated differently. Changing a text or its comment
// detaches it from its existing translation.
const C kImprinter[] = {
    {{"ImprinterDisableButton", "Off", "Imprinter"}, &P::ImprinterDisableButton},
    {{"ImprinterEnableButton", "On", "Imprinter"}, &P::ImprinterEnableButton},
    {{"ImprinterEnablePreButton", "Pre-Imprinter", nullptr}, &P::ImprinterEnablePreButton},
    {{"ImprinterEnablePostButton", "Post-Imprinter", nullptr}, &P::ImprinterEnablePostButton},
    {{"ImprinterEnableFrontButton", "Imprinter (front side)", nullptr}, &P::ImprinterEnableFrontButton},
    {{"ImprinterEnableBackButton", "Imprinter (back side)", nullptr}, &P::ImprinterEnableBackButton},
};
const C kSynchronize[] = {
    {{"SynchronizeDisableButton", "Disable", "Imprinter"}, &P::SynchronizeDisableButton},
    {{"SynchronizeEnableButton", "Enable", "Imprinter"}, &P::SynchronizeEnableButton},
};
// Orientation and weight are folded into one choice, so each row is a complete combination.
// Horizontal has three rows and vertical two: there is no vertical narrow entry.
const C kFonts[] = {
    {{"ImprinterFontHorizontalNormal", "Horizontal - Normal", nullptr}, &P::ImprinterFontHorizontalNormal},
    {{"ImprinterFontHorizontalBold", "Horizontal - Bold", nullptr}, &P::ImprinterFontHorizontalBold},
    {{"ImprinterFontHorizontalNarrow", "Horizontal - Narrow", nullptr}, &P::ImprinterFontHorizontalNarrow},
    {{"ImprinterFontVerticalNormal", "Vertical - Normal", nullptr}, &P::ImprinterFontVerticalNormal},
    {{"ImprinterFontVerticalBold", "Vertical - Bold", nullptr}, &P::ImprinterFontVerticalBold},
};
const C kDirections[] = {
    {{"ImprinterTopToBottom", "Top to Bottom", nullptr}, &P::ImprinterTopToBottom},
    {{"ImprinterBottomToTop", "Bottom to Top", nullptr}, &P::ImprinterBottomToTop},
};
const C kEndorser[] = {
    {{"EndorserDisableButton", "Off", "DigitalEndorser"}, &P::EndorserDisableButton},
    {{"EndorserEnableButton", "On", "DigitalEndorser"}, &P::EndorserEnableButton},
};
// Labels are created elsewhere in setup, so these rows need no object name and their order has no
// effect on the layout. Both "String" rows have a null comment and so share one translation, while
// the two "Y Offset" rows are kept apart by theirs. The section message labels are of another type
// and have no row here, so retranslation leaves their text alone.
const MemberText<P, CustomLabel> kLabels[] = {
    {&P::SynchronizeLabel, "Synchronize with Digital Endorser", nullptr},
    {&P::ImprinterYOffsetLabel, "Y Offset", "Imprinter"},
    {&P::ImprinterStringLabel, "String", nullptr},
    {&P::label_ImprinterStringSample, "TextLabel", nullptr},
    {&P::ImprinterInitialValueLabel, "Initial Counter Value", nullptr},
    {&P::ImprinterCounterStepLabel, "Counter Step", nullptr},
    {&P::ImprinterFontTypeLabel, "Font Type", "Imprinter"},
    {&P::ImprinterDirectionLabel, "Font Direction", "Imprinter"},
    {&P::EndorserXOffsetLabel, "X Offset", "DigitalEndorser"},
    {&P::EndorserYOffsetLabel, "Y Offset", "DigitalEndorser"},
    {&P::EndorserStringLabel, "String", nullptr},
    {&P::label_EndorserStringSample, "TextLabel", nullptr},
    {&P::EndorserInitialValueLabel, "Initial Counter Value", nullptr},
    {&P::EndorserCounterStepLabel, "Counter Step", nullptr},
};

// A widget's member and object name.
template <class T>
struct Slot {
    // A reference to the pointer member, not a copy of its value. AddSlot writes the new widget
    // through it, even when the Slot itself is const, so a Slot may be built while the member is
    // still null but must not outlive the page structure.
    T*& widget;
    const char* name;
};

template <class T>
T* AddSlot(QWidget* parent, QBoxLayout* layout, const Slot<T>& slot) {
    // Stores the widget in the member and returns it too, so callers can go on configuring it in
    // the same expression.
    return slot.widget = AddNamed<T>(parent, layout, slot.name);
}

QFrame* AddPreferredFrame(QWidget* parent, QBoxLayout* layout, const Slot<QFrame>& slot) {
    QFrame* frame = AddSlot(parent, layout, slot);
    frame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    return frame;
}

// The template rows of a section: the string frame with its label, the row
// of the string field and its input-assistance button, and the sample
// label.
struct StringRows {
    // Callers fill this as a brace list without field names, so the declaration order matters; the
    // Slot references also mean it cannot be default-constructed. The spacing and the sample's
    // horizontal policy are fields because the two sections differ there: 5 and Preferred for the
    // imprinter, 6 and Minimum for the endorser.
    Slot<QFrame> frame;
    int spacing;
    Slot<CustomLabel> label;
    Slot<QFrame> row;
    Slot<CustomSpinBox> edit;
    Slot<EndorserInputAssistanceToolButton> assistance;
    Slot<CustomLabel> sample;
    QSizePolicy::Policy sampleHorizontal;
};

// Nests the widgets as frame, then label, row and sample below each other, with the string field
// and the assistance button side by side in the row. When it returns, all six members named by the
// slots are set, so the caller may adjust them further.
void AddStringRows(QWidget* parent, QBoxLayout* layout, const StringRows& r) {
    QFrame* frame = AddPreferredFrame(parent, layout, r.frame);
    QVBoxLayout* rows = VBox(frame, r.spacing);
    AddSlot(frame, rows, r.label);
    QFrame* row = AddSlot(frame, rows, r.row);
    QHBoxLayout* edit = HBox(row, 2);
    AddSlot(row, edit, r.edit)->setFocusPolicy(Qt::StrongFocus);
    EndorserInputAssistanceToolButton* assistance = AddSlot(row, edit, r.assistance);
    assistance->setFocusPolicy(Qt::StrongFocus);
    // With InstantPopup a press opens the button's menu at once, without triggering an action of
    // its own. The menu is not attached here.
    assistance->setPopupMode(QToolButton::InstantPopup);
    assistance->setToolButtonStyle(Qt::ToolButtonTextOnly);
    assistance->setArrowType(Qt::NoArrow);
    CustomLabel* sample = AddSlot(frame, rows, r.sample);
    sample->setSizePolicy(r.sampleHorizontal, QSizePolicy::Preferred);
    sample->setMinimumHeight(30);
    // The cap keeps a long sample string from widening the column, and the minimum height of 30
    // reserves its line even while the text is short or empty.
    sample->setMaximumWidth(265);
}

// A counter row: a frame holding a Minimum/Preferred frame of the caption
// and the field.
void AddCounterRow(QWidget* parent, QBoxLayout* layout, const Slot<QFrame>& outer, const Slot<QFrame>& inner,
                   const Slot<CustomLabel>& caption, const Slot<CustomSpinBox>& field, int captionMinimumWidth = 0) {
    QFrame* holder = AddSlot(parent, layout, outer);
    // HBox(holder) is evaluated as an argument, so the holder gets its layout just before the
    // inner frame is added to it.
    QFrame* frame = AddPreferredFrame(holder, HBox(holder), inner);
    QHBoxLayout* row = HBox(frame);
    // The default of 0 imposes no minimum. The initial value rows of both sections pass 83, while
    // the step rows leave it out.
    AddSlot(frame, row, caption)->setMinimumWidth(captionMinimumWidth);
    AddSlot(frame, row, field)->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace
}  // namespace form_endorser_about_pages

void Ui_EndorserAboutPages::setupEndorserAboutPages(QStackedWidget* stackedWidget) {
    using namespace form_endorser_about_pages;
    // Has to be assigned before the section helpers run, as they use EndorserPage as the parent of
    // their widgets. The order in which they are called puts the imprinter section above the
    // endorser section.
    EndorserPage = Named<QWidget>(stackedWidget, "EndorserPage");
    EndorserPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = VBox(EndorserPage);
    setupImprinterSection(layout);
    setupEndorserSection(layout);
    // The stack numbers pages in the order of addWidget, so the endorser page comes directly
    // before the about page. Moving either call changes the indexes by which the pages are
    // selected.
    stackedWidget->addWidget(EndorserPage);

    AboutPage = Named<QWidget>(stackedWidget, "AboutPage");
    AboutPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    VersionWidget = AddNamed<VersionDialog>(AboutPage, VBox(AboutPage), "VersionWidget");
    VersionWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    VersionWidget->setMinimumHeight(250);
    stackedWidget->addWidget(AboutPage);
}

void Ui_EndorserAboutPages::setupImprinterSection(QVBoxLayout* page) {
    using namespace form_endorser_about_pages;
    const Section s = AddSection(EndorserPage, page, "Imprinter", "Icon_32/imprinter.png", MaximumLook(),
                                 ImprinterButton, ImprinterScrollArea, ImprinterContents);
    ImprinterMessageLabel = AddNamed<CustomMessageLabel>(ImprinterContents, s.layout, "ImprinterMessageLabel");
    ImprinterFrame = AddNamed<QFrame>(ImprinterContents, s.layout, "ImprinterFrame");
    QVBoxLayout* frame = VBox(ImprinterFrame, 6);
    // The choices stay outside ImprinterEnableFrame, which holds all the detail settings. Hiding
    // that one frame removes the details and leaves the buttons that can bring them back.
    frame_38 = AddChoiceColumn(this, ImprinterFrame, frame, "frame_38", kImprinter);
    ImprinterEnableFrame = AddNamed<QFrame>(ImprinterFrame, frame, "ImprinterEnableFrame");
    QVBoxLayout* enabled = VBox(ImprinterEnableFrame, 6);
    frame_14 = AddChoiceColumn(this, ImprinterEnableFrame, enabled, "frame_14", kSynchronize, &SynchronizeLabel,
                               "SynchronizeLabel");

    StartPositionFrame = AddNamed<QFrame>(ImprinterEnableFrame, enabled, "StartPositionFrame");
    StartPositionFrame->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    QHBoxLayout* start = HBox(StartPositionFrame, 5, QMargins(0, 3, 0, 3));
    ImprinterYOffsetLabel = AddNamed<CustomLabel>(StartPositionFrame, start, "ImprinterYOffsetLabel");
    StartPositionWidget = Field(StartPositionFrame, "StartPositionWidget");
    start->addWidget(StartPositionWidget);
    // Stretch is set by item index, and an index with no item has no effect, so both widgets must
    // already be in the layout. Factors 1 and 2 give the label about a third of the width and the
    // field two thirds, as far as their size limits allow.
    start->setStretch(0, 1);
    start->setStretch(1, 2);

    AddStringRows(ImprinterEnableFrame, enabled,
                  {{ImprinterStringFrame, "ImprinterStringFrame"},
                   5,
                   {ImprinterStringLabel, "ImprinterStringLabel"},
                   {frame_17, "frame_17"},
                   {ImprinterStringEdit, "ImprinterStringEdit"},
                   {ImprinterInputAssistanceToolButton, "ImprinterInputAssistanceToolButton"},
                   {label_ImprinterStringSample, "label_ImprinterStringSample"},
                   QSizePolicy::Preferred});
    AddCounterRow(ImprinterEnableFrame, enabled, {frame_26, "frame_26"}, {ImprinterCounterFrame, "ImprinterCounterFrame"},
                  {ImprinterInitialValueLabel, "ImprinterInitialValueLabel"},
                  {ImprinterCounterWidget, "ImprinterCounterWidget"}, 83);
    AddCounterRow(ImprinterEnableFrame, enabled, {frame_30, "frame_30"}, {ImprinterStepFrame, "ImprinterStepFrame"},
                  {ImprinterCounterStepLabel, "ImprinterCounterStepLabel"}, {ImprinterCounterStep, "ImprinterCounterStep"});
    frame_40 = AddChoiceColumn(this, ImprinterEnableFrame, enabled, "frame_40", kFonts, &ImprinterFontTypeLabel,
                               "ImprinterFontTypeLabel");
    DirectionFrame = AddChoiceColumn(this, ImprinterEnableFrame, enabled, "DirectionFrame", kDirections,
                                     &ImprinterDirectionLabel, "ImprinterDirectionLabel");
    // AddChoiceColumn leaves the size policy at the frame's default, so these two columns are
    // adjusted afterwards, once both pointers are set.
    for (QFrame* column : {frame_40, DirectionFrame}) column->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // Added to the section's outer frame after everything else, so spare height gathers at the
    // bottom and the settings stay packed at the top, whether or not the enable frame is visible.
    AddVerticalStretch(frame);
}

void Ui_EndorserAboutPages::setupEndorserSection(QVBoxLayout* page) {
    using namespace form_endorser_about_pages;
    const Section s = AddSection(EndorserPage, page, "Endorser", "Icon_32/digitalEndorser.png", MaximumLook(),
                                 EndorserButton, EndorserScrollArea, EndorserContents);
    EndorserScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EndorserMessageLabel = AddNamed<CustomMessageLabel>(EndorserContents, s.layout, "EndorserMessageLabel");
    EndorserFrame = AddNamed<QFrame>(EndorserContents, s.layout, "EndorserFrame");
    QVBoxLayout* frame = VBox(EndorserFrame, 6);
    frame_16 = AddChoiceColumn(this, EndorserFrame, frame, "frame_16", kEndorser);
    EndorserEnableFrame = AddNamed<QFrame>(EndorserFrame, frame, "EndorserEnableFrame");
    QVBoxLayout* enabled = VBox(EndorserEnableFrame, 6);

    EndorserStartPositionFrame = AddNamed<QFrame>(EndorserEnableFrame, enabled, "EndorserStartPositionFrame");
    // The initializer also creates the filler and stores it in frame_61, so the start position
    // frame must exist by now. The X row has no filler and its field spans grid columns 1 and 2;
    // the Y row's field takes column 1, beside the 78-wide filler in column 2.
    const ValueGridRow offsets[] = {
        {&EndorserXOffsetLabel, "EndorserXOffsetLabel", &EndorserXOffsetWidget, "EndorserXOffsetWidget", nullptr},
        {&EndorserYOffsetLabel, "EndorserYOffsetLabel", &EndorserYOffsetWidget, "EndorserYOffsetWidget",
         frame_61 = FillerCell(EndorserStartPositionFrame, "frame_61")},
    };
    // Passing false gives plain captions without the usual width limits of 70 to 110.
    AddValueRows(EndorserStartPositionFrame, ValueGrid(EndorserStartPositionFrame), 0, 0, offsets, false);

    // Groups the string and counter rows but not the offsets above, so these rows can be hidden or
    // disabled together while the start position stays usable.
    ImprinterSynchronizeFrame = AddNamed<QFrame>(EndorserEnableFrame, enabled, "ImprinterSynchronizeFrame");
    QVBoxLayout* synchronized = VBox(ImprinterSynchronizeFrame, 6);
    AddStringRows(ImprinterSynchronizeFrame, synchronized,
                  {{EndorserStringFrame, "EndorserStringFrame"},
                   6,
                   {EndorserStringLabel, "EndorserStringLabel"},
                   {frame_4, "frame_4"},
                   {EndorserStringEdit, "EndorserStringEdit"},
                   {DigitalEndorserInputAssistanceToolButton, "DigitalEndorserInputAssistanceToolButton"},
                   {label_EndorserStringSample, "label_EndorserStringSample"},
                   QSizePolicy::Minimum});
    // Must follow AddStringRows, which creates the label and stores it in the member; before that
    // call the pointer is not usable.
    EndorserStringLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    AddCounterRow(ImprinterSynchronizeFrame, synchronized, {frame_37, "frame_37"},
                  {EndorserCounterFrame, "EndorserCounterFrame"}, {EndorserInitialValueLabel, "EndorserInitialValueLabel"},
                  {EndorserCounterWidget, "EndorserCounterWidget"}, 83);
    AddCounterRow(ImprinterSynchronizeFrame, synchronized, {frame_32, "frame_32"}, {EndorserStepFrame, "EndorserStepFrame"},
                  {EndorserCounterStepLabel, "EndorserCounterStepLabel"}, {EndorserCounterStep, "EndorserCounterStep"});
    AddVerticalStretch(frame);
}

// The window argument is left unnamed because each widget is reached through its member instead of
// a search by object name. The calls just set texts, so they may run in any order and again after
// a language change.
void Ui_EndorserAboutPages::retranslateEndorserAboutPages(QWidget*) {
    using namespace form_endorser_about_pages;
    ApplyChoiceCaptions(this, kImprinter);
    ApplyChoiceCaptions(this, kSynchronize);
    ApplyChoiceCaptions(this, kFonts);
    ApplyChoiceCaptions(this, kDirections);
    ApplyChoiceCaptions(this, kEndorser);
    ApplyMemberTexts(this, kLabels);
}
