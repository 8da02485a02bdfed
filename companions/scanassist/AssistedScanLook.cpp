/*
 * Gives the finished widget tree its colours, tool tips, two additional frames and keyboard order.
 * The sheet functions return style sheet text, and ApplyAssistedScanLook hands it to the widgets,
 * choosing the slider's variant by the window's layout direction. The functions taking the record
 * use its pointers unchecked, so setupUi must have run first. The tab bar is separate from the
 * record and may be null, in which case it is left out.
 */
#include "companions/scanassist/AssistedScanLook.h"

#include "companions/scanassist/AssistedScanForm.h"
#include "companions/scanassist/CustomGraphicsViewAssist.h"
#include "companions/scanassist/MagnificationComboBox.h"
#include "gui/twsourcegui/helpers/QIntSlider.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTabBar>

namespace {

// Uses the same context as retranslateUi, so one set of translations serves both.
QString Tr(const char* text) { return QCoreApplication::translate("AssistedScanMode", text); }
// The leading tag makes Qt treat the tip as rich text, which wraps long sentences; a plain tip
// would stay on one line. It also means that "<" or "&" in a translation is read as markup.
QString RichTip(const char* text) { return QStringLiteral("<qt/>") + Tr(text); }

// Removes the view's border and fill, so that what lies behind the image shows through.
const char kViewSheet[] = "QGraphicsView{border-style:none;border-width:0px;background-color:transparent;}";

}  // namespace

// Rule order matters: a pressed button under the pointer matches both hover and pressed, and of
// two equally specific rules the later one wins. The gradients run from y 1 to y 0, so stop 0 is
// the bottom edge. Hover goes from rgb(1,95,231) at the bottom to rgb(5,140,245) at the top, and
// pressed swaps these two, which makes the button look pushed in.
QString AssistBottomButtonSheet() {
    return QStringLiteral(
        "QPushButton{color:rgb(0,0,0);"
        "background-color:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(204,204,204),"
        "stop:0.5 rgb(204,204,204),stop:1 rgb(245,245,245));"
        "border-style:outset;border-radius:8px;border-top-width:1px;border-left-width:1px;"
        "border-bottom-width:2px;border-right-width:2px;border-color:rgb(70,70,70);}"
        "QPushButton:hover{color:rgb(255,255,255);"
        "background-color:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(1,95,231),"
        "stop:0.5 rgb(2,117,238),stop:1 rgb(5,140,245));}"
        "QPushButton:pressed{color:rgb(255,255,255);"
        "background-color:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(5,140,245),"
        "stop:0.5 rgb(2,117,238),stop:1 rgb(1,95,231));}"
        "QPushButton:focus{outline:1px dotted rgb(20,20,20);outline-offset:-1px;}"
        "QPushButton:disabled{background-color:rgb(221,221,221);color:rgb(120,120,120);"
        "border-color:rgb(150,150,150);}");
}

// Checked shares the hover rule, so a switched-on toggle stays lit after the pointer leaves.
// Pressed adds only a border and keeps the fill of whichever other rule matches.
QString AssistSmallButtonSheet() {
    return QStringLiteral(
        "QPushButton{background-color:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(193,193,193),"
        "stop:1 rgb(238,238,238));border-style:none;border-radius:2px;}"
        "QPushButton:hover,QPushButton:checked{background-color:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
        "stop:0 rgb(186,190,203),stop:0.5 rgb(243,245,250),stop:1 rgb(255,255,255));}"
        "QPushButton:pressed{border-style:outset;border-width:1px;}"
        "QPushButton:focus{outline:1px dotted rgb(20,20,20);outline-offset:-1px;}");
}

// Blue marks one side of the handle and grey the other. Left to right, sub-page gets blue and
// add-page grey; right to left, the two selectors change places, so the filled side follows the
// reading direction.
QString AssistSliderSheet(bool rightToLeft) {
    // This string and the grey one hold only the braces and their contents; the selector is put
    // directly in front when the sheet is joined, so the order of the pieces below must be kept.
    const QString blue = QStringLiteral(
        "{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(103,164,244),"
        "stop:0.77 rgb(48,104,195));border:1px solid rgb(30,30,30);height:10px;border-radius:2px;}");
    const QString grey = QStringLiteral(
        "{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,stop:0 rgb(69,69,69),stop:0 rgb(248,248,248),"
        "stop:0.82 rgb(197,197,197),stop:1 rgb(38,38,38));border:1px solid rgb(30,30,30);height:10px;"
        "border-radius:2px;}");
    const QString sub = QStringLiteral("QSlider::sub-page:horizontal");
    const QString add = QStringLiteral("QSlider::add-page:horizontal");
    // The focus border must not move the slider. On the left, margin 1 and no border become margin
    // 0 and border 1; on the right, 0 becomes -1 plus 1. The handle's negative margins let it
    // stand out above and below the 8px groove. The disabled rules come last so that they override
    // the colours set before them.
    return QStringLiteral(
               "QSlider{background:none;margin-left:1px;margin-right:0px;}"
               "QSlider:focus{border:1px dashed;border-radius:0px;margin-left:0px;margin-right:-1px;}"
               "QSlider::groove:horizontal{border:1px solid rgb(30,30,30);height:8px;border-radius:2px;}") +
           (rightToLeft ? add : sub) + blue + (rightToLeft ? sub : add) + grey +
           QStringLiteral(
               "QSlider::handle:horizontal{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
               "stop:0 rgb(150,150,150),stop:0.5 rgb(201,201,201),stop:1 rgb(251,251,251));"
               "border:1px solid rgb(30,30,30);width:9px;height:17px;margin-top:-8px;margin-bottom:-8px;"
               "border-radius:2px;}"
               "QSlider::handle:horizontal:hover{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
               "stop:0 rgb(186,190,203),stop:0.5 rgb(243,245,250),stop:1 rgb(255,255,255));}"
               "QSlider::handle:horizontal:pressed{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
               "stop:0 rgb(251,251,251),stop:0.5 rgb(201,201,201),stop:1 rgb(150,150,150));}"
               "QSlider::sub-page:horizontal:disabled,QSlider::add-page:horizontal:disabled{"
               "background:rgb(221,221,221);border-color:rgb(120,120,120);}"
               "QSlider::handle:horizontal:disabled{background:rgb(201,201,201);border-color:rgb(120,120,120);}");
}

// Unselected tabs are darker and start 1px lower. While pressed, such a tab loses that margin and
// takes the selected tab's gradient, so it already looks chosen. The bottom border is left out so
// that a tab meets the panel below it, and the minimum width in ex grows with the font.
QString AssistTabSheet() {
    return QStringLiteral(
        "QTabBar::tab{color:rgb(0,0,0);background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
        "stop:0 rgb(150,150,150),stop:0.5 rgb(201,201,201),stop:1 rgb(251,251,251));"
        "border:1px solid rgb(110,110,110);border-bottom-style:none;border-top-left-radius:5px;"
        "border-top-right-radius:5px;min-width:8ex;height:20px;padding:2px;}"
        "QTabBar::tab:!selected{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
        "stop:0 rgb(100,100,100),stop:0.5 rgb(151,151,151),stop:1 rgb(201,201,201));margin-top:1px;}"
        "QTabBar::tab:!selected:hover{border-color:rgb(150,150,150);}"
        "QTabBar::tab:!selected:pressed{background:qlineargradient(spread:pad,x1:0,y1:1,x2:0,y2:0,"
        "stop:0 rgb(150,150,150),stop:0.5 rgb(201,201,201),stop:1 rgb(251,251,251));margin-top:0px;}"
        "QTabBar::tab:selected:disabled{color:rgb(120,120,120);background:qlineargradient(spread:pad,x1:0,y1:1,"
        "x2:0,y2:0,stop:0 rgb(180,180,180),stop:0.5 rgb(231,231,231),stop:1 rgb(255,255,255));}"
        "QTabBar::tab:!selected:disabled{color:rgb(120,120,120);background:qlineargradient(spread:pad,x1:0,y1:1,"
        "x2:0,y2:0,stop:0 rgb(130,130,130),stop:0.5 rgb(181,181,181),stop:1 rgb(231,231,231));}");
}

// Both frames are children of ThumbnailFrame and are deleted with it; the returned struct only
// carries the pointers. Neither joins the grid layout, so the caller has to set their position and
// size. Being created after the thumbnails, they lie above them, and their transparent background
// leaves the images visible.
AssistedScanExtras BuildAssistedScanExtras(Ui_AssistedScanMode& ui) {
    AssistedScanExtras extras;
    extras.currentGroupBox = new QGroupBox(ui.ThumbnailFrame);
    QFont font;
    font.setFamilies({QStringLiteral("Meiryo")});
    extras.currentGroupBox->setFont(font);
    // Translated once at creation; retranslateUi does not reach this title.
    extras.currentGroupBox->setTitle(Tr("Current"));
    extras.currentGroupBox->setStyleSheet(QStringLiteral(
        "QGroupBox{background-color:transparent;border:2px ridge red;margin-top: 2ex;border-radius:3px}"
        "QGroupBox::title{color:rgb(0,0,0);subcontrol-origin: margin;subcontrol-position: top center;"
        "padding-top: 0 3px;}QGroupBox:disabled{border-color:rgb(120,120,120);}"
        "QGroupBox::title:disabled{color:rgb(120,120,120);}"));
    extras.selectionFrame = new QFrame(ui.ThumbnailFrame);
    extras.selectionFrame->setStyleSheet(QStringLiteral(
        "QFrame {background-color:transparent;border-style:solid;border-width:2px;border-color:rgb(0,0,0);}"));
    // Stays out of sight until the caller shows it, since no thumbnail is selected at the start.
    extras.selectionFrame->hide();
    return extras;
}

// A sheet set on a frame also applies to the widgets inside it, and a QFrame rule matches labels
// and graphics views too, as both derive from QFrame. Where rules conflict, the sheet nearest to
// the widget wins: TabFrame is lighter than the RightFrame around it, and ThumbnailFrame keeps the
// transparent fill from setupUi.
void ApplyAssistedScanLook(Ui_AssistedScanMode& ui, QMainWindow* window, QTabBar* tabBar) {
    ui.centralwidget->setStyleSheet(QStringLiteral("QFrame{background-color: rgb(150,150,150);border-width:0px;}"));
    ui.RightFrame->setStyleSheet(QStringLiteral("QFrame{background-color:rgb(150,150,150);}"));
    ui.BottomFrame->setStyleSheet(QStringLiteral("QFrame{background-color: rgb(200,200,200);}"));
    ui.TabFrame->setStyleSheet(QStringLiteral(
        "QFrame{background-color: rgb(200,200,200);border-width:1px;border-color:rgb(110,110,110);}"));
    ui.AssistTopFrame->setStyleSheet(QStringLiteral(
        "QFrame{background-color: qlineargradient(spread:pad, x1:1, y1:1, x2:1, y2:0,stop:0 rgb(193,193,193),"
        "stop:1 rgb(238,238,238));}QDoubleSpinBox{background-color:white;}"));
    ui.PreviewFrame->setStyleSheet(
        QStringLiteral("QFrame{background-image: url(:/scanassist/Resources/Background.bmp);}"));
    for (QWidget* w : {static_cast<QWidget*>(ui.OriginalGraphicsView), static_cast<QWidget*>(ui.CurrentGraphicsView),
                       static_cast<QWidget*>(ui.OriginalLabel), static_cast<QWidget*>(ui.CurrentLabel)}) {
        w->setStyleSheet(QString::fromLatin1(kViewSheet));
        w->setAttribute(Qt::WA_TranslucentBackground);
    }
    // The tool tip rule is added here because a tip takes the style sheet of the widget it belongs
    // to.
    for (CustomGraphicsViewSumbnail* v : ui.GraphicsView)
        v->setStyleSheet(QString::fromLatin1(kViewSheet) + QStringLiteral("QToolTip{background-color:none;}"));
    ui.StepSizeLabel->setStyleSheet(
        QStringLiteral("QLabel{color:rgb(0,0,0);padding-top:3px;}QLabel:disabled{color:rgb(120,120,120);}"));
    ui.ThumbnailLabel->setStyleSheet(
        QStringLiteral("QLabel{color:rgb(1,30,245);}QLabel:disabled{color:rgb(120,120,120);}"));
    for (QPushButton* b : {ui.DefaultButton, ui.BackButton, ui.ForwardButton, ui.SaveButton, ui.CancelButton,
                           ui.SaveProfileButton})
        b->setStyleSheet(AssistBottomButtonSheet());
    for (QPushButton* b : {ui.AbridgeButton, ui.AmplifyButton, ui.FitAreaButton, ui.FitWidthButton,
                           ui.FitHeightButton, ui.HorizontalLayoutButton, ui.VerticalLayoutButton})
        b->setStyleSheet(AssistSmallButtonSheet());
    // The direction is read once, so it must be set on the window before this call; after a later
    // change the slider needs a new sheet.
    ui.StepSlider->setStyleSheet(AssistSliderSheet(window->layoutDirection() == Qt::RightToLeft));
    if (tabBar) tabBar->setStyleSheet(AssistTabSheet());
}

// The English texts are also the translation keys: changing a single character here makes the
// lookup fail, and the English text appears in every language.
void SetAssistedScanToolTips(Ui_AssistedScanMode& ui, QTabBar* tabBar) {
    // Each entry converts its pointer to QWidget*, which needs the full class definitions and not
    // just forward declarations.
    const struct {
        QWidget* widget;
        const char* tip;
    } tips[] = {
        {ui.AbridgeButton, "Click to zoom out of the image."},
        {ui.AmplifyButton, "Click to zoom in on the image."},
        {ui.MagnificationCombo, "Specify a display magnification."},
        {ui.FitAreaButton, "Fit page."},
        {ui.FitHeightButton, "Fit height."},
        {ui.FitWidthButton, "Fit width."},
        {ui.DefaultButton, "Restore the current image to the original image."},
        {ui.BackButton, "Undo the last operation."},
        {ui.ForwardButton, "Redo the last operation."},
        {ui.SaveButton,
         "Save the current image, continue to the next page. If this page is the last page, close the window."},
        {ui.SaveProfileButton, "Save the scan settings for the current image as a profile."},
        {ui.CancelButton, "Finish scanning, and close window without saving the image."},
        {ui.StepSizeFrame, "With larger step size, the difference between alternatives will be more obvious."},
        {ui.VerticalLayoutButton, "Display original and current image vertically."},
        {ui.HorizontalLayoutButton, "Display original and current image horizontally."},
    };
    for (const auto& t : tips) t.widget->setToolTip(RichTip(t.tip));
    // The two tips belong to tabs 0 and 1; a bar with fewer tabs gets neither.
    if (tabBar && tabBar->count() >= 2) {
        tabBar->setTabToolTip(0, RichTip("Adjust image quality of character and line."));
        tabBar->setTabToolTip(1, RichTip("Adjust image quality of background."));
    }
}

// The tab bar must already be in the same window as the other widgets, because Qt links only
// widgets that share one. Focus starts with save, cancel and save profile, passes through the tool
// row and ends with the slider, reset, undo and redo.
void SetAssistedScanTabOrder(Ui_AssistedScanMode& ui, QMainWindow* window, QTabBar* tabBar) {
    window->clearFocus();
    QList<QWidget*> order = {ui.SaveButton,        ui.CancelButton,    ui.SaveProfileButton,     ui.AbridgeButton,
                             ui.AmplifyButton,     ui.MagnificationCombo, ui.FitAreaButton,     ui.FitWidthButton,
                             ui.FitHeightButton,   ui.HorizontalLayoutButton, ui.VerticalLayoutButton};
    if (tabBar) order.append(tabBar);
    order << ui.StepSlider << ui.DefaultButton << ui.BackButton << ui.ForwardButton;
    // Each call places the second widget right after the first, so the pairs must overlap and run
    // from front to back. With a tab bar the list has 16 widgets and 15 links, without one 15 and
    // 14.
    for (int i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}
