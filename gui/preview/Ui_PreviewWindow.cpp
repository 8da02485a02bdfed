/*
 * Builds the widget tree of the preview window in code and stores pointers to its parts for the
 * window to use. setupUi stacks a tool bar frame over a grid that holds the canvas and its two
 * rulers, then adds the menu bar and status bar. Small helpers give buttons, separators and rows a
 * uniform look. The widgets belong to their Qt parents, so this class does not delete them. Texts
 * are set in retranslateUi, and the click slots are connected by object name at the very end, when
 * all the widgets exist.
 */
#include "gui/preview/Ui_PreviewWindow.h"

#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/MagnificationComboBox.h"
#include "gui/preview/PreviewStatusBar.h"
#include "gui/preview/PreviewToolButton.h"
#include "gui/preview/RulerView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The ":/" prefix makes Qt read the icons from the resources built into the program, not from
// disk.
const QString kIcons = ":/AddHookMode/Resources/Vondra Icons/";

QIcon Icon(const QString& path) {
    QIcon icon;
    // Only the normal, unchecked image is supplied; Qt derives the other states, such as disabled,
    // from it.
    icon.addFile(kIcons + path, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// Passing the parent to the constructor installs the layout on it, so a widget can be given only
// one Row. Spacing and margins are zeroed because the style's defaults would spread the buttons
// apart.
QHBoxLayout* Row(QWidget* parent, const char* name) {
    auto* layout = new QHBoxLayout(parent);
    layout->setObjectName(name);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Minimum and maximum are equal, so the layout cannot stretch the button. An empty icon path
// leaves the button without a picture, and its text has to identify it. Without iconSized the icon
// keeps the style's default size instead of filling the 30 by 30 face.
QPushButton* Button(QWidget* parent, const char* name, const QString& icon, bool iconSized, bool checkable) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(30, 30);
    button->setMaximumSize(30, 30);
    if (!icon.isEmpty()) {
        button->setIcon(Icon(icon));
        if (iconSized) button->setIconSize(QSize(30, 30));
    }
    button->setCheckable(checkable);
    return button;
}

QFrame* VerticalLine(QWidget* parent, const char* name) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setMinimumSize(2, 0);
    // The width is pinned to 2 while the height is left open, so the line grows with the row it
    // stands in.
    line->setMaximumSize(2, QWIDGETSIZE_MAX);
    line->setStyleSheet("background-color: rgb(200, 200, 200);");
    line->setFrameShadow(QFrame::Raised);
    line->setLineWidth(2);
    line->setFrameShape(QFrame::VLine);
    return line;
}

// A checkable, flat button for one of the fit modes. Nothing here makes these buttons exclusive:
// checking one does not uncheck the others, so the window has to do that itself.
QPushButton* FitButton(QWidget* parent, const char* name, const QString& icon) {
    QPushButton* button = Button(parent, name, icon, true, true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setSizePolicy(policy);
    button->setAutoFillBackground(false);
    button->setChecked(false);
    button->setFlat(true);
    return button;
}

}  // namespace

// Call once for a window: a second call would build another set of widgets and overwrite the
// pointers to the first. Each object name matters beyond debugging, since the slots are matched by
// it at the end.
void Ui_PreviewWindow::setupUi(QMainWindow* window) {
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty()) window->setObjectName("PreviewWindow");
    window->resize(634, 511);
    QFont font = window->font();
    // The family name is a UTF-8 literal, so this file must stay in that encoding. Where the font
    // is not installed, Qt picks a substitute. The local copy is handed to the rulers and the
    // canvas below.
    font.setFamily(QString::fromUtf8("メイリオ"));
    window->setFont(font);

    centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    PreviewTopFrame = new QFrame(centralwidget);
    PreviewTopFrame->setObjectName("PreviewTopFrame");
    PreviewTopFrame->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    PreviewTopFrame->setMinimumSize(440, 29);
    // 16777215 is the value of QWIDGETSIZE_MAX, so the width is unlimited while the height is
    // fixed at 29.
    PreviewTopFrame->setMaximumSize(16777215, 29);
    PreviewTopFrame->setAutoFillBackground(false);
    PreviewTopFrame->setFrameShape(QFrame::NoFrame);
    PreviewTopFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout_8 = Row(PreviewTopFrame, "horizontalLayout_8");

    PreviewOperationModeFrame = new QFrame(PreviewTopFrame);
    PreviewOperationModeFrame->setObjectName("PreviewOperationModeFrame");
    horizontalLayout = Row(PreviewOperationModeFrame, "horizontalLayout");
    // The expanding spacer comes first, so spare width in this frame collects on the left and the
    // mode buttons stay at its right edge.
    horizontalLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    EditRectButton = Button(PreviewOperationModeFrame, "EditRectButton", "Header Icon/editFrame.png", true, true);
    horizontalLayout->addWidget(EditRectButton);
    MarqueeZoomButton = Button(PreviewOperationModeFrame, "MarqueeZoomButton", "Header Icon/markeyZoom.png", true, true);
    horizontalLayout->addWidget(MarqueeZoomButton);
    HandToolButton = Button(PreviewOperationModeFrame, "HandToolButton", "Header Icon/Icon_Hand.png", true, true);
    HandToolButton->setFlat(true);
    horizontalLayout->addWidget(HandToolButton);
    // Created without an icon; the text set in retranslateUi is what the user sees on it.
    EditBarcodeButton = Button(PreviewOperationModeFrame, "EditBarcodeButton", QString(), false, true);
    horizontalLayout->addWidget(EditBarcodeButton);
    horizontalLayout_8->addWidget(PreviewOperationModeFrame);

    PreviewImageSizeFrame = new QFrame(PreviewTopFrame);
    PreviewImageSizeFrame->setObjectName("PreviewImageSizeFrame");
    PreviewImageSizeFrame->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum));
    horizontalLayout_7 = Row(PreviewImageSizeFrame, "horizontalLayout_7");
    line_2 = VerticalLine(PreviewImageSizeFrame, "line_2");
    horizontalLayout_7->addWidget(line_2);
    // The two zoom buttons are not checkable, because a click is a single step and not a mode that
    // stays on.
    AbridgeButton = Button(PreviewImageSizeFrame, "AbridgeButton", "Header Icon/zoomOut.png", false, false);
    horizontalLayout_7->addWidget(AbridgeButton);
    AmplifyButton = Button(PreviewImageSizeFrame, "AmplifyButton", "Header Icon/zoomIn.png", false, false);
    horizontalLayout_7->addWidget(AmplifyButton);
    MagnificationCombo = new MagnificationComboBox(PreviewImageSizeFrame);
    MagnificationCombo->setObjectName("MagnificationCombo");
    MagnificationCombo->setFixedWidth(116);
    horizontalLayout_7->addWidget(MagnificationCombo);
    FitAreaButton = FitButton(PreviewImageSizeFrame, "FitAreaButton", "Header Icon/viewAll.png");
    horizontalLayout_7->addWidget(FitAreaButton);
    FitWidthButton = FitButton(PreviewImageSizeFrame, "FitWidthButton", "Header Icon/viewWidth.png");
    horizontalLayout_7->addWidget(FitWidthButton);
    FitHeightButton = FitButton(PreviewImageSizeFrame, "FitHeightButton", "Header Icon/viewHeight.png");
    horizontalLayout_7->addWidget(FitHeightButton);
    horizontalLayout_8->addWidget(PreviewImageSizeFrame);

    line = VerticalLine(PreviewTopFrame, "line");
    horizontalLayout_8->addWidget(line);
    CreateRectButton = Button(PreviewTopFrame, "CreateRectButton", "Header Icon/createFrame.png", true, true);
    horizontalLayout_8->addWidget(CreateRectButton);
    // Takes up spare width, which keeps the option button at the right end of the bar.
    horizontalLayout_8->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    OptionToolButton = new PreviewToolButton(PreviewTopFrame);
    OptionToolButton->setObjectName("OptionToolButton");
    OptionToolButton->setMinimumSize(30, 30);
    OptionToolButton->setMaximumSize(30, 30);
    OptionToolButton->setFocusPolicy(Qt::StrongFocus);
    OptionToolButton->setIcon(Icon("Header_Icon_Bright/scanOption.png"));
    OptionToolButton->setIconSize(QSize(18, 18));
    OptionToolButton->setCheckable(true);
    // With InstantPopup a press opens the menu at once instead of triggering the button's own
    // action. No menu is attached here.
    OptionToolButton->setPopupMode(QToolButton::InstantPopup);
    OptionToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    OptionToolButton->setArrowType(Qt::NoArrow);
    horizontalLayout_8->addWidget(OptionToolButton);
    verticalLayout->addWidget(PreviewTopFrame);

    PreviewArea = new QFrame(centralwidget);
    PreviewArea->setObjectName("PreviewArea");
    PreviewArea->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    PreviewArea->setFrameShape(QFrame::NoFrame);
    PreviewArea->setFrameShadow(QFrame::Plain);
    PreviewArea->setLineWidth(0);
    gridLayout = new QGridLayout(PreviewArea);
    gridLayout->setObjectName("gridLayout");
    gridLayout->setSpacing(3);
    gridLayout->setContentsMargins(2, 2, 2, 2);
    // Both rulers start with orientation 0 and no marker line. Nothing here calls SetOrientation,
    // so the window must do it, with 1 for the vertical one, before they are used.
    HorizontalRulerView = new RulerView(PreviewArea);
    HorizontalRulerView->setObjectName("HorizontalRulerView");
    HorizontalRulerView->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    HorizontalRulerView->setFixedHeight(30);
    HorizontalRulerView->setFont(font);
    // Without focus a ruler gets no keyboard input, so arrow keys cannot scroll it apart from the
    // canvas.
    HorizontalRulerView->setFocusPolicy(Qt::NoFocus);
    // The vertical bar is kept on to reserve the same strip as the canvas's own bar below, so both
    // viewports end at the same place. The horizontal bar would eat into the 30 pixels of height;
    // while hidden it still holds the scroll value that RulerView sets.
    HorizontalRulerView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HorizontalRulerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rulers and canvas share this alignment. Qt centres a scene smaller than its view by default,
    // and the ticks would then no longer line up with the image.
    HorizontalRulerView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridLayout->addWidget(HorizontalRulerView, 0, 1);
    graphicsView = new CustomGraphicsView(PreviewArea);
    graphicsView->setObjectName("graphicsView");
    graphicsView->setFont(font);
    // Bars that are always on keep the viewport the same size at every zoom; bars that came and
    // went would shift the area the rulers are matched to.
    graphicsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    graphicsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    graphicsView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The canvas is in row 1, column 1, the horizontal ruler above it and the vertical one to its
    // left. Cell (0, 0) stays empty, so each ruler starts level with the canvas.
    gridLayout->addWidget(graphicsView, 1, 1);
    VerticalRulerView = new RulerView(PreviewArea);
    VerticalRulerView->setObjectName("VerticalRulerView");
    VerticalRulerView->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding));
    VerticalRulerView->setFixedWidth(40);
    VerticalRulerView->setFont(font);
    VerticalRulerView->setFocusPolicy(Qt::NoFocus);
    VerticalRulerView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The counterpart of the horizontal ruler: this bar reserves the height that the canvas's
    // horizontal bar takes up.
    VerticalRulerView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    VerticalRulerView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    gridLayout->addWidget(VerticalRulerView, 1, 0);
    verticalLayout->addWidget(PreviewArea);
    window->setCentralWidget(centralwidget);

    menubar = new QMenuBar(window);
    menubar->setObjectName("menubar");
    menubar->setGeometry(QRect(0, 0, 634, 24));
    window->setMenuBar(menubar);
    statusbar = new PreviewStatusBar(window);
    statusbar->setObjectName("statusbar");
    window->setStatusBar(statusbar);

    // Has to follow the creation of the widgets, since it uses their pointers unchecked.
    retranslateUi(window);
    // Connects slots named on_<object name>_<signal>, so a click on "AbridgeButton" reaches
    // on_AbridgeButton_clicked. It searches the existing children and must therefore run last.
    // Renaming an object or a slot still compiles but loses the connection.
    // MagnificationCombo_valueChanged lacks the on_ prefix and is not connected by this call.
    QMetaObject::connectSlotsByName(window);
}

// Sets only texts, so it can be called again after a language change. Translations are looked up
// in the context "PreviewWindow"; a text without one is shown as written here.
void Ui_PreviewWindow::retranslateUi(QMainWindow* window) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("PreviewWindow", text); };
    window->setWindowTitle(tr("MainWindow"));
    EditBarcodeButton->setText(tr("B"));
    AbridgeButton->setText(QString());
    AmplifyButton->setText(QString());
    FitAreaButton->setText(QString());
    FitWidthButton->setText(QString());
    FitHeightButton->setText(QString());
    CreateRectButton->setText(QString());
    // Not visible while the button style is icon only.
    OptionToolButton->setText(tr("..."));
}
