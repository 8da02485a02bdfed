// The building blocks that the pages of the detailed settings window's form
// share: named widgets and layouts, setting sections (a level-2 header and
// its scroll area), choice columns of level-3 buttons, value grids, lines
// and stretches, with the form's default spacings and margins. Only the
// form's own files include this header.
#pragma once

#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QLatin1String>
#include <QMargins>
#include <QSizePolicy>
#include <QString>

#include <string>

class CustomMessageLabel;
class CustomSlider;
class CustomSpinBox;
class QAbstractButton;
class QScrollArea;

namespace mainform {

// Restarts the numbering of the generated layout names (verticalLayout_N and
// friends); setupUi calls it once before it builds anything.
void ResetLayoutNames();

// A widget of class T under parent, named name.
template <class T>
T* Named(QWidget* parent, const char* name) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The layouts, installed on w (or free when w is null) and named name or a
// generated name when name is null. Spacing and margins are the form's
// default: spacing 0, no margins.
QVBoxLayout* VBox(QWidget* w, int spacing = 0, QMargins margins = {}, const char* name = nullptr);
QHBoxLayout* HBox(QWidget* w, int spacing = 0, QMargins margins = {}, const char* name = nullptr);
QGridLayout* Grid(QWidget* w, int spacing = 0, QMargins margins = {}, const char* name = nullptr);
// A margin left to the style.
constexpr int kDefaultMargin = -1;
// Applies margins of which kDefaultMargin entries keep the style's value.
void SetMargins(QLayout* layout, QMargins margins);

void AddVerticalStretch(QBoxLayout* layout, int width = 20, int height = 40);
void AddHorizontalStretch(QBoxLayout* layout, int width = 40, int height = 20);

// A horizontal line: raised, line width 1, height 2.
QFrame* HorizontalLine(QWidget* parent, const char* name);
// A vertical separator of the top bar: raised, line width 2, fixed 2 x 28.
QFrame* VerticalLine(QWidget* parent, const char* name);

// A setting section on a page: the auto-exclusive level-2 header (minimum
// height 73, a 40 x 40 icon, empty caption) followed by its scroll area
// (widget-resizable, no focus unless focus is false) with the content
// widget contentsName (vertical layout, spacing 6, margins 11). Both are
// added to pageLayout.
struct Section {
    Lv2CustomButton* header;
    QScrollArea* scrollArea;
    QWidget* contents;
    QVBoxLayout* layout;
};
Section AddSection(QWidget* page, QBoxLayout* pageLayout, const char* headerName, const char* icon,
                   const char* scrollAreaName, const char* contentsName, bool noFocus = true);
// How the section headers of a page differ from the default: the vertical
// size policy (the horizontal one is Minimum), the icon size, a minimum
// width, a height fixed at 73 rather than at least 73, mouse tracking.
struct HeaderLook {
    QSizePolicy::Policy vertical = QSizePolicy::Minimum;
    int iconSize = 40;
    int minimumWidth = 0;
    bool fixedHeight = false;
    bool mouseTracking = false;
};
// The look of headers that grow no higher than they need (Minimum/Maximum).
inline HeaderLook MaximumLook() {
    HeaderLook look;
    look.vertical = QSizePolicy::Maximum;
    return look;
}
// A section named after its stem (header <stem>Button, scroll area
// <stem>ScrollArea, content <stem>Contents) whose header has the look and
// the icon under ":/AddHookMode/Resources/Vondra Icons/"; the three widgets
// are stored in header, scrollArea and contents too.
Section AddSection(QWidget* page, QBoxLayout* pageLayout, const char* stem, const char* icon, const HeaderLook& look,
                   Lv2CustomButton*& header, QScrollArea*& scrollArea, QWidget*& contents, bool noFocus = true);

// A widget of class T under parent, named name, added to layout.
template <class T>
T* AddNamed(QWidget* parent, QBoxLayout* layout, const char* name) {
    T* widget = Named<T>(parent, name);
    layout->addWidget(widget);
    return widget;
}
// The caption label that heads a choice column; the column takes it.
inline CustomLabel* Heading(const char* name) { return Named<CustomLabel>(nullptr, name); }
// A value slider added to layout: Preferred/Fixed, fixed height 70, strong focus.
CustomSlider* AddSlider(QWidget* parent, QBoxLayout* layout, const char* name);
// A value field: strong focus.
CustomSpinBox* Field(QWidget* parent, const char* name);

// A caption of the form: the widget's object name, its source text and the
// translator's disambiguating comment (null for none).
struct FormCaption {
    const char* name;
    const char* text;
    const char* comment;
};
// A level-3 choice of a page: its caption and the page structure's member
// that holds it.
template <class Page>
struct PageChoice {
    FormCaption caption;
    Lv3CustomButton* Page::*member;
};
// Makes the choices under parent, adds them to layout and stores each in
// its member of page.
template <class Page, int N>
void AddChoices(Page* page, QWidget* parent, QBoxLayout* layout, const PageChoice<Page> (&choices)[N]) {
    for (const PageChoice<Page>& c : choices) {
        page->*c.member = Named<Lv3CustomButton>(parent, c.caption.name);
        layout->addWidget(page->*c.member);
    }
}
// A choice column of the choices: a frame with a vertical layout (spacing
// 0), headed by the caption label when given.
template <class Page, int N>
QFrame* ChoiceColumn(Page* page, QWidget* parent, const char* frameName, const PageChoice<Page> (&choices)[N],
                     CustomLabel* heading = nullptr) {
    auto* frame = Named<QFrame>(parent, frameName);
    QVBoxLayout* layout = VBox(frame);
    if (heading) layout->addWidget(heading);
    AddChoices(page, frame, layout, choices);
    return frame;
}
// A choice column of the choices added to layout; when heading is given it
// is headed by a caption label named headingName, stored in *heading.
template <class Page, int N>
QFrame* AddChoiceColumn(Page* page, QWidget* parent, QBoxLayout* layout, const char* frameName,
                        const PageChoice<Page> (&choices)[N], CustomLabel** heading = nullptr,
                        const char* headingName = nullptr) {
    if (heading) *heading = Heading(headingName);
    QFrame* frame = ChoiceColumn(page, parent, frameName, choices, heading ? *heading : nullptr);
    layout->addWidget(frame);
    return frame;
}
// The source text translated in the form's context "AddHookModeClass".
QString FormText(const char* text, const char* comment = nullptr);
// Sets the translated caption of every named widget of the table that the
// window holds: a button's text, a label's text or a group box's title.
void ApplyCaptions(QWidget* window, const FormCaption* table, int count);
template <int N>
void ApplyCaptions(QWidget* window, const FormCaption (&table)[N]) {
    ApplyCaptions(window, table, N);
}
// A caption that retranslateUi sets on a member of a page structure: the
// text of a label or a check box.
template <class Page, class T>
struct MemberText {
    T* Page::*member;
    const char* text;
    const char* comment;
};
template <class Page, class T, int N>
void ApplyMemberTexts(Page* page, const MemberText<Page, T> (&texts)[N]) {
    for (const MemberText<Page, T>& t : texts) (page->*t.member)->setText(FormText(t.text, t.comment));
}
// Sets the translated caption of each choice's button.
void SetChoiceText(Lv3CustomButton* button, const FormCaption& caption);
template <class Page, int N>
void ApplyChoiceCaptions(Page* page, const PageChoice<Page> (&choices)[N]) {
    for (const PageChoice<Page>& c : choices) SetChoiceText(page->*c.member, c.caption);
}

// A value grid: a frame with a grid layout, spacing 6 (horizontal 5), no margins.
QGridLayout* ValueGrid(QFrame* frame, QMargins margins = {});
// A caption label between the two widths; a value-grid row's caption is
// 70 to 110 wide.
CustomLabel* CaptionLabel(QWidget* parent, const char* name, int minimumWidth, int maximumWidth);
inline CustomLabel* GridCaption(QWidget* parent, const char* name) { return CaptionLabel(parent, name, 70, 110); }
// A filler cell of the last grid column (a QFrame or a QWidget): fixed width 78.
template <class T = QFrame>
T* FillerCell(QWidget* parent, const char* name) {
    T* cell = Named<T>(parent, name);
    cell->setFixedWidth(78);
    return cell;
}
// A row of a value grid: its caption and field, stored in the members
// given, and the filler cell of the last column (null on the row whose
// field spans that column).
struct ValueGridRow {
    CustomLabel** caption;
    const char* captionName;
    CustomSpinBox** field;
    const char* fieldName;
    QWidget* filler;
};
// Adds the rows to the grid of frame from firstRow on: the caption in
// column (a grid caption, 70 to 110 wide, unless limitedCaptions is
// false), the field in the next column and, where the row has no filler
// cell, the one after it too.
void AddValueRows(QFrame* frame, QGridLayout* grid, int firstRow, int column, const ValueGridRow* rows, int count,
                  bool limitedCaptions = true);
template <int N>
void AddValueRows(QFrame* frame, QGridLayout* grid, int firstRow, int column, const ValueGridRow (&rows)[N],
                  bool limitedCaptions = true) {
    AddValueRows(frame, grid, firstRow, column, rows, N, limitedCaptions);
}
// A frame added to layout whose horizontal layout holds a fixed 20-pixel
// indent, then the frame innerName, which it returns.
QFrame* AddIndentedFrame(QWidget* parent, QBoxLayout* layout, const char* outerName, const char* innerName,
                         QFrame*& outer);

// A QIcon of the resource path with default size, normal mode, off state.
void SetFormIcon(QAbstractButton* button, const char* path);
// The resource path of an icon under ":/AddHookMode/Resources/Vondra Icons/".
std::string VondraIcon(const char* file);

}  // namespace mainform
