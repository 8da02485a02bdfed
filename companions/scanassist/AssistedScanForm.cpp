/*
 * Builds the widgets of the assisted-scan window in code, with their sizes and starting states,
 * and stores the pointers in the record. setupUi works from the outside in: the two large views
 * with their tool row on the left, the thumbnail grid and step slider on the right, and a row of
 * buttons below. Local helpers create widgets and layouts together with their object names. The
 * texts are filled in by retranslateUi near the end, and slots are connected by object name last,
 * so by then the widgets must exist and carry their names.
 */
#include "companions/scanassist/AssistedScanForm.h"

#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Zero points means that no size is set: the window takes the family at the default size, while
// the labels ask for 11, 9 or 8 points.
QFont Meiryo(int points = 0) {
    QFont font;
    font.setFamilies({QStringLiteral("メイリオ")});
    if (points > 0) font.setPointSize(points);
    return font;
}

// Returns the pointer in its own type, so that creating, naming and storing fit in one expression.
// The name is more than a label: connectSlotsByName matches slots against it, so a widget renamed
// here loses its "on_" slot without a compile error.
template <class W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The default shape draws no outline and suits frames that only group widgets; panels and
// separator lines pass their own shape.
QFrame* Frame(QWidget* parent, const char* name, QFrame::Shape shape = QFrame::NoFrame) {
    auto* f = Named(new QFrame(parent), name);
    f->setFrameShape(shape);
    return f;
}

// A layout given only its margins or only its spacing keeps the toolkit's
// default for the other.
template <class L>
L* NamedLayout(L* layout, const char* name) {
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// A layout without figures: spacing 0, margins 0.
template <class L>
L* Tight(L* layout, const char* name) {
    NamedLayout(layout, name);
    // Both figures are set because a new layout otherwise takes its gaps and margins from the
    // style, and nested frames would each add their own.
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A default-constructed QSize is invalid (-1 by -1), so passing {} skips setIconSize and leaves
// the icon at the style's size; the two zoom buttons do this. The button itself is 30 by 30 in
// either case.
QPushButton* IconButton(QWidget* parent, const char* name, const char* icon, QSize iconSize, bool flat,
                        bool checkable) {
    auto* b = Named(new QPushButton(parent), name);
    b->setFixedSize(30, 30);
    b->setIcon(QIcon(QString::fromLatin1(icon)));
    if (iconSize.isValid()) b->setIconSize(iconSize);
    b->setFlat(flat);
    b->setCheckable(checkable);
    b->setChecked(false);
    return b;
}

// The button is created without text; retranslateUi supplies it. The width is fixed, so a long
// translation does not widen the button.
QPushButton* BottomButton(QWidget* parent, const char* name, int width) {
    auto* b = Named(new QPushButton(parent), name);
    b->setFixedSize(width, 30);
    b->setCheckable(false);
    return b;
}

// With the scroll bars always shown, the visible area keeps its size when the image grows past it
// or shrinks below it. Dragging with the mouse moves the image, and the view takes no keyboard
// focus.
void LargeView(CustomGraphicsViewAssist* v) {
    v->setFocusPolicy(Qt::NoFocus);
    v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    v->setDragMode(QGraphicsView::ScrollHandDrag);
}

}  // namespace

// The record's pointers have no value until this has run, so retranslateUi and code that styles
// the widgets must come after it. Each widget gets its parent on creation, and the layouts take
// ownership of the spacers added to them, so nothing here has to be deleted by hand.
void Ui_AssistedScanMode::setupUi(QMainWindow* window, bool englishUi) {
    window->setObjectName(QStringLiteral("AssistedScanMode"));
    // Modality takes effect when a window is shown, so it is set here, before that.
    window->setWindowModality(Qt::ApplicationModal);
    window->resize(989, 992);
    window->setFont(Meiryo());
    window->setWindowIcon(QIcon(QStringLiteral(":/scanassist/qelDriver.ico")));

    centralwidget = Named(new QWidget(window), "centralwidget");
    auto* central = Tight(new QVBoxLayout(centralwidget), "verticalLayout_3");
    MainFrame = Frame(centralwidget, "MainFrame", QFrame::StyledPanel);
    auto* main = Tight(new QHBoxLayout(MainFrame), "horizontalLayout_3");
    // The layout then imposes no minimum or maximum size on MainFrame from its contents.
    main->setSizeConstraint(QLayout::SetNoConstraint);

    LeftFrame = Frame(MainFrame, "LeftFrame", QFrame::StyledPanel);
    auto* left = Tight(new QVBoxLayout(LeftFrame), "verticalLayout");
    AssistTopFrame = Frame(LeftFrame, "AssistTopFrame");
    AssistTopFrame->setFixedHeight(29);
    auto* top = Tight(new QHBoxLayout(AssistTopFrame), "horizontalLayout_8");
    // This spacer and the one at the end of the row both expand, so they share the spare width and
    // keep the tools away from the edges.
    top->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    PreviewImageSizeFrame = Frame(AssistTopFrame, "PreviewImageSizeFrame");
    auto* sizeRow = Tight(new QHBoxLayout(PreviewImageSizeFrame), "horizontalLayout_7");
    AbridgeButton = IconButton(PreviewImageSizeFrame, "AbridgeButton", ":/scanassist/Resources/zoomOut.png", {}, false,
                               false);
    AmplifyButton = IconButton(PreviewImageSizeFrame, "AmplifyButton", ":/scanassist/Resources/zoomIn.png", {}, false,
                               false);
    // This is the only widget that receives englishUi; the texts set by retranslateUi do not
    // depend on it.
    MagnificationCombo = Named(new MagnificationComboBox(PreviewImageSizeFrame, englishUi), "MagnificationCombo");
    MagnificationCombo->setFixedWidth(116);
    MagnificationCombo->setFocusPolicy(Qt::NoFocus);
    // The three fit buttons are checkable and so can show which fit is active, while the zoom
    // buttons act once per click. Nothing here makes them exclude each other.
    FitAreaButton = IconButton(PreviewImageSizeFrame, "FitAreaButton", ":/scanassist/Resources/viewAll.png",
                               QSize(30, 30), true, true);
    FitWidthButton = IconButton(PreviewImageSizeFrame, "FitWidthButton", ":/scanassist/Resources/viewWidth.png",
                                QSize(30, 30), true, true);
    FitHeightButton = IconButton(PreviewImageSizeFrame, "FitHeightButton", ":/scanassist/Resources/viewHeight.png",
                                 QSize(30, 30), true, true);
    // The casts give the list one element type, without which the loop could not deduce it from
    // buttons and a combo box. The list order is the order on screen.
    for (QWidget* w : {static_cast<QWidget*>(AbridgeButton), static_cast<QWidget*>(AmplifyButton),
                       static_cast<QWidget*>(MagnificationCombo), static_cast<QWidget*>(FitAreaButton),
                       static_cast<QWidget*>(FitWidthButton), static_cast<QWidget*>(FitHeightButton)})
        sizeRow->addWidget(w);
    top->addWidget(PreviewImageSizeFrame);
    TopFrameLine = Frame(AssistTopFrame, "TopFrameLine", QFrame::VLine);
    TopFrameLine->setFixedSize(2, 28);
    TopFrameLine->setLineWidth(2);
    TopFrameLine->setStyleSheet(QStringLiteral("background-color: rgb(200, 200, 200);"));
    top->addWidget(TopFrameLine);
    ChangeLayoutFrame = Frame(AssistTopFrame, "ChangeLayoutFrame");
    auto* layoutRow = Tight(new QHBoxLayout(ChangeLayoutFrame), "horizontalLayout_5");
    HorizontalLayoutButton = IconButton(ChangeLayoutFrame, "HorizontalLayoutButton",
                                        ":/scanassist/Resources/split_LR.png", QSize(23, 23), false, true);
    VerticalLayoutButton = IconButton(ChangeLayoutFrame, "VerticalLayoutButton", ":/scanassist/Resources/split_UD.png",
                                      QSize(23, 23), false, true);
    // Checking one layout button does not uncheck the other; keeping the pair consistent is left
    // to the code that handles the clicks.
    HorizontalLayoutButton->setAutoExclusive(false);
    VerticalLayoutButton->setAutoExclusive(false);
    layoutRow->addWidget(HorizontalLayoutButton);
    layoutRow->addWidget(VerticalLayoutButton);
    top->addWidget(ChangeLayoutFrame);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    left->addWidget(AssistTopFrame);

    PreviewFrame = Frame(LeftFrame, "PreviewFrame");
    // The tool row above has a fixed height, so this frame takes the height gained when the window
    // grows.
    PreviewFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    LeftFrameGridLayout = NamedLayout(new QGridLayout(PreviewFrame), "LeftFrameGridLayout");
    LeftFrameGridLayout->setContentsMargins(6, 6, 6, 6);
    OriginalLabel = Named(new QLabel(PreviewFrame), "OriginalLabel");
    CurrentLabel = Named(new QLabel(PreviewFrame), "CurrentLabel");
    for (QLabel* l : {OriginalLabel, CurrentLabel}) {
        l->setFont(Meiryo(11));
        l->setAlignment(Qt::AlignCenter);
    }
    OriginalGraphicsView = Named(new CustomGraphicsViewAssist(PreviewFrame), "OriginalGraphicsView");
    CurrentGraphicsView = Named(new CustomGraphicsViewAssist(PreviewFrame), "CurrentGraphicsView");
    LargeView(OriginalGraphicsView);
    LargeView(CurrentGraphicsView);
    // Labels go in row 0 and their views in row 1, original in column 0 and current in column 1,
    // so the window starts with the images side by side. The grid is kept in the record, so the
    // four can be placed anew later.
    LeftFrameGridLayout->addWidget(OriginalLabel, 0, 0);
    LeftFrameGridLayout->addWidget(CurrentLabel, 0, 1);
    LeftFrameGridLayout->addWidget(OriginalGraphicsView, 1, 0);
    LeftFrameGridLayout->addWidget(CurrentGraphicsView, 1, 1);
    left->addWidget(PreviewFrame);
    main->addWidget(LeftFrame);

    line = Frame(MainFrame, "line", QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);

    RightFrame = Frame(MainFrame, "RightFrame");
    RightLayout = NamedLayout(new QVBoxLayout(RightFrame), "RightLayout");
    RightLayout->setSpacing(0);
    TabFrame = Frame(RightFrame, "TabFrame", QFrame::StyledPanel);
    auto* tab = NamedLayout(new QVBoxLayout(TabFrame), "verticalLayout_2");
    tab->setContentsMargins(10, 10, 10, 0);
    ThumbnailLabel = Named(new QLabel(TabFrame), "ThumbnailLabel");
    ThumbnailLabel->setFont(Meiryo(11));
    ThumbnailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Lets a longer translation continue on a second line instead of widening the right side.
    ThumbnailLabel->setWordWrap(true);
    tab->addWidget(ThumbnailLabel);
    ThumbnailFrame = Frame(TabFrame, "ThumbnailFrame");
    ThumbnailFrame->setStyleSheet(QStringLiteral("background-color:transparent;"));
    gridLayout_5 = Named(new QGridLayout(ThumbnailFrame), "gridLayout_5");
    gridLayout_5->setHorizontalSpacing(20);
    gridLayout_5->setVerticalSpacing(30);
    gridLayout_5->setContentsMargins(6, 6, 6, 0);
    // Fills the grid row by row: i = 5 lands in row 1, column 2, and i = 4 in the centre. The same
    // number serves as the object name's suffix, the id and the array index, and it matches the
    // positions in kNineImageShift, so all of these must change together.
    for (int i = 0; i < 9; ++i) {
        auto* v = new CustomGraphicsViewSumbnail(ThumbnailFrame);
        v->setObjectName(QStringLiteral("GraphicsView%1").arg(i));
        v->setFocusPolicy(Qt::NoFocus);
        v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        v->setDragMode(QGraphicsView::NoDrag);
        v->SetId(i);
        gridLayout_5->addWidget(v, i / 3, i % 3);
        GraphicsView[i] = v;
    }
    tab->addWidget(ThumbnailFrame);

    auto* frame5 = Frame(TabFrame, "frame_5");
    auto* row5 = NamedLayout(new QHBoxLayout(frame5), "horizontalLayout_4");
    row5->setContentsMargins(5, 0, 5, 0);
    row5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* frame2 = Frame(frame5, "frame_2");
    auto* row2 = NamedLayout(new QHBoxLayout(frame2), "horizontalLayout_2");
    row2->setSpacing(25);
    StepSizeLabel = Named(new QLabel(frame2), "StepSizeLabel");
    StepSizeLabel->setFont(Meiryo(9));
    StepSizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row2->addWidget(StepSizeLabel);
    StepSizeFrame = Frame(frame2, "StepSizeFrame");
    // The slider takes row 1, the scale marks row 2 and the small and large labels row 3. Row 0
    // stays empty and takes no room.
    auto* stepGrid = Tight(new QGridLayout(StepSizeFrame), "gridLayout_10");
    StepSlider = Named(new QIntSlider(StepSizeFrame), "StepSlider");
    StepSlider->setOrientation(Qt::Horizontal);
    // Five whole steps, starting at the middle one. The value is set before slots are connected by
    // name at the end, so this starting value does not trigger such a slot.
    StepSlider->setRange(1, 5);
    StepSlider->setPageStep(1);
    StepSlider->setValue(3);
    // Without tracking, valueChanged comes only when the handle is released. A drag from 1 to 5
    // reports 5 once and not 2, 3 and 4 on the way, which matters where each change starts a
    // request to the source.
    StepSlider->setTracking(false);
    StepSlider->setTickPosition(QSlider::TicksBothSides);
    StepSlider->setTickInterval(1);
    StepSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    stepGrid->addWidget(StepSlider, 1, 0, 1, 3);
    auto* frame3 = Frame(StepSizeFrame, "frame_3");
    frame3->setFixedHeight(10);
    auto* scale = NamedLayout(new QHBoxLayout(frame3), "horizontalLayout");
    scale->setContentsMargins(6, 0, 4, 0);
    // One mark for each of the slider's five positions. The names do not run in sequence, so they
    // are listed instead of being built from i.
    const char* lines[] = {"line_2", "line_3", "line_4", "line_7", "line_5"};
    for (int i = 0; i < 5; ++i) {
        // A spacer goes before every mark but the first: five marks, four equal gaps. A change to
        // the slider's range needs a matching number of marks.
        if (i > 0) scale->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* l = Frame(frame3, lines[i], QFrame::VLine);
        l->setFixedWidth(1);
        l->setStyleSheet(QStringLiteral("background-color:black;"));
        scale->addWidget(l);
    }
    stepGrid->addWidget(frame3, 2, 0, 1, 3);
    StepSizeSmallLabel = Named(new QLabel(StepSizeFrame), "StepSizeSmallLabel");
    StepSizeLargeLabel = Named(new QLabel(StepSizeFrame), "StepSizeLargeLabel");
    for (QLabel* l : {StepSizeSmallLabel, StepSizeLargeLabel}) {
        l->setFont(Meiryo(8));
        l->setMaximumHeight(30);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    stepGrid->addWidget(StepSizeSmallLabel, 3, 0);
    // The expanding middle column pushes the two labels to the ends of the slider.
    stepGrid->addItem(new QSpacerItem(297, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1);
    stepGrid->addWidget(StepSizeLargeLabel, 3, 2);
    row2->addWidget(StepSizeFrame);
    row5->addWidget(frame2);
    row5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    tab->addWidget(frame5);
    SpacerFrame = Frame(TabFrame, "SpacerFrame");
    // Takes the height left over in the right panel, so the thumbnails and slider stay together at
    // the top.
    SpacerFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    tab->addWidget(SpacerFrame);
    RightLayout->addWidget(TabFrame);
    main->addWidget(RightFrame);
    central->addWidget(MainFrame);

    BottomFrame = Frame(centralwidget, "BottomFrame", QFrame::StyledPanel);
    // Buttons of 30 plus margins of 5 above and below make up the 40.
    BottomFrame->setFixedHeight(40);
    auto* bottom = NamedLayout(new QHBoxLayout(BottomFrame), "horizontalLayout_9");
    bottom->setContentsMargins(5, 5, 5, 5);
    DefaultButton = BottomButton(BottomFrame, "DefaultButton", 160);
    BackButton = BottomButton(BottomFrame, "BackButton", 140);
    ForwardButton = BottomButton(BottomFrame, "ForwardButton", 140);
    SaveButton = BottomButton(BottomFrame, "SaveButton", 140);
    CancelButton = BottomButton(BottomFrame, "CancelButton", 140);
    SaveProfileButton = BottomButton(BottomFrame, "SaveProfileButton", 140);
    bottom->addWidget(DefaultButton);
    bottom->addWidget(BackButton);
    bottom->addWidget(ForwardButton);
    // Separates the buttons that change the image, on the left, from those that save or leave, on
    // the right.
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(SaveButton);
    bottom->addWidget(CancelButton);
    bottom->addWidget(SaveProfileButton);
    central->addWidget(BottomFrame);
    window->setCentralWidget(centralwidget);

    // Must come after the last label and button is created, since it uses their pointers without a
    // check.
    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

// Sets texts only, so it can be called again after a change of language. Tool tips and the title
// of the group box around the current thumbnail are set elsewhere and are not renewed by it.
void Ui_AssistedScanMode::retranslateUi(QMainWindow* window) {
    // The record is not a QObject and has no tr of its own, so the lambda supplies the context. A
    // text without a translation comes back as it was passed, in English.
    auto tr = [](const char* text) { return QCoreApplication::translate("AssistedScanMode", text); };
    window->setWindowTitle(tr("Assisted Scan"));
    OriginalLabel->setText(tr("Original"));
    CurrentLabel->setText(tr("Current"));
    ThumbnailLabel->setText(tr("Select your best scanned image."));
    StepSizeLabel->setText(tr("Step size"));
    StepSizeSmallLabel->setText(tr("small"));
    StepSizeLargeLabel->setText(tr("large"));
    DefaultButton->setText(tr("Reset to original"));
    BackButton->setText(tr("Undo"));
    ForwardButton->setText(tr("Redo"));
    SaveButton->setText(tr("Save"));
    CancelButton->setText(tr("Cancel"));
    SaveProfileButton->setText(tr("Save Profile"));
}
