/*
 * Creates and configures the widgets, layouts and icons from which the form's pages are put
 * together, and later fills in their translated captions. Pages call the section, row and layout
 * helpers while they build; the larger helpers are made from the smaller ones, down to Named and
 * Install. The layout helpers share the counters in g_Names, so ResetLayoutNames has to run before
 * the first layout of a form. ApplyCaptions works afterwards and finds widgets by the object names
 * given during building.
 */
#include "gui/twsourcegui/mainform/FormBuilder.h"

#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>

namespace mainform {

namespace {
// The counters of the generated layout names of the form being built.
struct LayoutNames {
    // Each layout kind counts on its own, so adding a grid does not shift the names of later
    // vertical or horizontal layouts.
    int vertical = 0;
    int horizontal = 0;
    int grid = 0;
} g_Names;

// The first name is the bare stem and later ones get the old counter value as suffix: with a
// counter at 0, three calls give verticalLayout, verticalLayout_1 and verticalLayout_2.
QString Generated(const char* stem, int* counter) {
    const int n = (*counter)++;
    return n == 0 ? QString::fromLatin1(stem) : QString::fromLatin1(stem) + QLatin1Char('_') + QString::number(n);
}

// Passing w to the constructor installs the layout on it, so w must not have a layout yet. With a
// null w the caller has to insert the result into another layout. An explicit name leaves the
// counter untouched, so naming one layout shifts the generated names after it.
template <class L>
L* Install(QWidget* w, int spacing, QMargins margins, const char* name, const char* stem, int* counter) {
    auto* layout = w ? new L(w) : new L();
    layout->setObjectName(name ? QString::fromLatin1(name) : Generated(stem, counter));
    layout->setSpacing(spacing);
    SetMargins(layout, margins);
    return layout;
}
}  // namespace

// Without the reset, a second form built in the same process would continue the numbering of the
// first.
void ResetLayoutNames() { g_Names = LayoutNames{}; }

void SetMargins(QLayout* layout, QMargins margins) {
    // Read before the write, since setContentsMargins replaces all four sides. If the layout
    // reports 9 on each side, margins of (-1, 0, -1, 5) become 9, 0, 9, 5. On a layout whose
    // margins were already set, -1 keeps that value and not the style's.
    const QMargins style = layout->contentsMargins();
    layout->setContentsMargins(margins.left() == kDefaultMargin ? style.left() : margins.left(),
                               margins.top() == kDefaultMargin ? style.top() : margins.top(),
                               margins.right() == kDefaultMargin ? style.right() : margins.right(),
                               margins.bottom() == kDefaultMargin ? style.bottom() : margins.bottom());
}

QVBoxLayout* VBox(QWidget* w, int spacing, QMargins margins, const char* name) {
    return Install<QVBoxLayout>(w, spacing, margins, name, "verticalLayout", &g_Names.vertical);
}

QHBoxLayout* HBox(QWidget* w, int spacing, QMargins margins, const char* name) {
    return Install<QHBoxLayout>(w, spacing, margins, name, "horizontalLayout", &g_Names.horizontal);
}

QGridLayout* Grid(QWidget* w, int spacing, QMargins margins, const char* name) {
    return Install<QGridLayout>(w, spacing, margins, name, "gridLayout", &g_Names.grid);
}

// The layout takes ownership of the spacer. Expanding along the vertical axis makes it absorb
// spare height, with width and height as its size hint.
void AddVerticalStretch(QBoxLayout* layout, int width, int height) {
    layout->addItem(new QSpacerItem(width, height, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void AddHorizontalStretch(QBoxLayout* layout, int width, int height) {
    layout->addItem(new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QFrame* HorizontalLine(QWidget* parent, const char* name) {
    auto* line = Named<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(1);
    line->setMinimumHeight(2);
    line->setMaximumHeight(2);
    return line;
}

QFrame* VerticalLine(QWidget* parent, const char* name) {
    auto* line = Named<QFrame>(parent, name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(2);
    line->setMidLineWidth(0);
    line->setFixedSize(2, 28);
    return line;
}

Section AddSection(QWidget* page, QBoxLayout* pageLayout, const char* headerName, const char* icon,
                   const char* scrollAreaName, const char* contentsName, bool noFocus) {
    Section s{};
    s.header = Named<Lv2CustomButton>(page, headerName);
    s.header->setMinimumHeight(73);
    // One header of a page is the chosen one: checkable and auto-exclusive.
    s.header->setCheckable(true);
    // Qt applies auto-exclusivity among buttons with the same parent, so all headers of a page
    // must be created directly under page; a header inside its own frame would no longer uncheck
    // the others.
    s.header->setAutoExclusive(true);
    SetFormIcon(s.header, icon);
    s.header->setIconSize(QSize(40, 40));
    pageLayout->addWidget(s.header);
    s.scrollArea = Named<QScrollArea>(page, scrollAreaName);
    if (noFocus) s.scrollArea->setFocusPolicy(Qt::NoFocus);
    s.scrollArea->setWidgetResizable(true);
    s.contents = Named<QWidget>(nullptr, contentsName);
    s.layout = VBox(s.contents, 6, QMargins(11, 11, 11, 11));
    // The contents start without a parent; setWidget makes the scroll area their owner. The layout
    // is installed first because Qt expects it to be in place when the widget is handed over.
    s.scrollArea->setWidget(s.contents);
    pageLayout->addWidget(s.scrollArea);
    return s;
}

Section AddSection(QWidget* page, QBoxLayout* pageLayout, const char* stem, const char* icon, const HeaderLook& look,
                   Lv2CustomButton*& header, QScrollArea*& scrollArea, QWidget*& contents, bool noFocus) {
    const std::string s(stem);
    // The stem "Imprinter" yields ImprinterButton, ImprinterScrollArea and ImprinterContents. The
    // temporary strings live until the call ends, which is enough because Named copies the name
    // into a QString.
    const Section section = AddSection(page, pageLayout, (s + "Button").c_str(), VondraIcon(icon).c_str(),
                                       (s + "ScrollArea").c_str(), (s + "Contents").c_str(), noFocus);
    Lv2CustomButton* h = section.header;
    h->setSizePolicy(QSizePolicy::Minimum, look.vertical);
    // Has to follow the call above, which sets 40 x 40 itself. Below, a minimumWidth of 0 means no
    // minimum is set, and fixedHeight adds an upper limit to the existing minimum of 73.
    h->setIconSize(QSize(look.iconSize, look.iconSize));
    if (look.minimumWidth) h->setMinimumWidth(look.minimumWidth);
    if (look.fixedHeight) h->setFixedHeight(73);
    h->setMouseTracking(look.mouseTracking);
    header = h;
    scrollArea = section.scrollArea;
    contents = section.contents;
    return section;
}

CustomSlider* AddSlider(QWidget* parent, QBoxLayout* layout, const char* name) {
    auto* slider = AddNamed<CustomSlider>(parent, layout, name);
    slider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    slider->setFixedHeight(70);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

CustomSpinBox* Field(QWidget* parent, const char* name) {
    auto* field = Named<CustomSpinBox>(parent, name);
    field->setFocusPolicy(Qt::StrongFocus);
    return field;
}

QString FormText(const char* text, const char* comment) {
    return QCoreApplication::translate("AddHookModeClass", text, comment);
}

// Indexes the window's descendants by object name once, so each table row costs a hash lookup
// instead of a tree search. If two widgets share a name, the one inserted last gets the caption.
// Rows whose name is not found are skipped, and so are widgets that are neither button, label nor
// group box.
void ApplyCaptions(QWidget* window, const FormCaption* table, int count) {
    QHash<QString, QWidget*> byName;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    byName.reserve(all.size());
    for (QWidget* w : all)
        if (!w->objectName().isEmpty()) byName.insert(w->objectName(), w);
    for (int i = 0; i < count; ++i) {
        QWidget* w = byName.value(QLatin1String(table[i].name));
        if (!w) continue;
        const QString text = FormText(table[i].text, table[i].comment);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
        else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(text);
    }
}

void SetChoiceText(Lv3CustomButton* button, const FormCaption& caption) {
    button->setText(FormText(caption.text, caption.comment));
}

QGridLayout* ValueGrid(QFrame* frame, QMargins margins) {
    QGridLayout* grid = Grid(frame, 6, margins);
    // Must come after Grid, whose setSpacing sets both directions; the vertical spacing stays 6.
    grid->setHorizontalSpacing(5);
    return grid;
}

CustomLabel* CaptionLabel(QWidget* parent, const char* name, int minimumWidth, int maximumWidth) {
    auto* label = Named<CustomLabel>(parent, name);
    label->setMinimumWidth(minimumWidth);
    label->setMaximumWidth(maximumWidth);
    return label;
}

// With firstRow 0 and column 0, a row with a filler puts the caption in column 0, the field in
// column 1 and the filler in column 2. Without a filler the field spans columns 1 and 2, so its
// right edge still lines up with the other rows.
void AddValueRows(QFrame* frame, QGridLayout* grid, int firstRow, int column, const ValueGridRow* rows, int count,
                  bool limitedCaptions) {
    for (int i = 0; i < count; ++i) {
        const ValueGridRow& r = rows[i];
        const int row = firstRow + i;
        *r.caption = limitedCaptions ? GridCaption(frame, r.captionName) : Named<CustomLabel>(frame, r.captionName);
        grid->addWidget(*r.caption, row, column);
        *r.field = Field(frame, r.fieldName);
        grid->addWidget(*r.field, row, column + 1, 1, r.filler ? 1 : 2);
        if (r.filler) grid->addWidget(r.filler, row, column + 2);
    }
}

// The outer frame is handed back through the reference, the inner one as the result. The inner
// frame has no layout yet; the caller installs one.
QFrame* AddIndentedFrame(QWidget* parent, QBoxLayout* layout, const char* outerName, const char* innerName,
                         QFrame*& outer) {
    outer = AddNamed<QFrame>(parent, layout, outerName);
    QHBoxLayout* indent = HBox(outer);
    indent->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    return AddNamed<QFrame>(outer, indent, innerName);
}

std::string VondraIcon(const char* file) { return std::string(":/AddHookMode/Resources/Vondra Icons/") + file; }

void SetFormIcon(QAbstractButton* button, const char* path) {
    QIcon icon;
    icon.addFile(QString::fromUtf8(path), QSize(), QIcon::Normal, QIcon::Off);
    button->setIcon(icon);
}

}  // namespace mainform
