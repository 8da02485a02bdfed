/*
 * Composes the Qt style sheets of the controls as strings and hands them out by id and theme.
 * Small helpers give gradients, colours and image urls, the builders join them into CSS text, and
 * Texts() runs the builders once and keeps the results in a table. kTextsBuilt forces that while
 * the library's globals are set up, so later calls only look up a finished string. StyleSheet()
 * picks the entry for the current ColorThemeIndex. Within a sheet the order of rules counts, since
 * of two equally specific rules the later one wins.
 */
#include "gui/twsourcegui/widgets/StyleSheets.h"

#include "gui/twsourcegui/widgets/ColorTheme.h"

#include <QString>
#include <QStringList>

#include <array>

namespace {

// Takes the bare numbers: "1,95,231" becomes "rgb(1,95,231)".
QString Rgb(const char* c) { return QString("rgb(%1)").arg(c); }

// A vertical gradient: a at the bottom edge, c at the top.
QString G3(const char* a, const char* b, const char* c) {
    // x1 equals x2, so the colours change only vertically, and y runs from 1 at the bottom edge to
    // 0 at the top. The three-argument arg() fills all markers in one pass.
    return QString("qlineargradient(spread:pad, x1:1, y1:1, x2:1, y2:0, stop:0 %1, stop:0.5 %2, stop:1 %3)")
        .arg(Rgb(a), Rgb(b), Rgb(c));
}
QString G2(const char* a, const char* c) {
    return QString("qlineargradient(spread:pad, x1:1, y1:1, x2:1, y2:0, stop:0 %1, stop:1 %2)").arg(Rgb(a), Rgb(c));
}

// A bare run of declarations that the caller puts between braces. The builders read this global
// while kTextsBuilt is being initialised, so it must stay defined above kTextsBuilt; below it, the
// focus rules would be built from a string not yet constructed.
const QString kFocus = "outline-style: dotted;outline-width:1px;outline-offset:-1px;outline-color:rgb(20,20,20);";

QString Blue() { return G3("1,95,231", "2,117,238", "5,140,245"); }
// The stops of Blue() in reverse, so the light seems to come from below and the button looks
// pushed in. KnobPressed() mirrors Knob() in the same way; change each pair together.
QString PressedBlue() { return G3("5,140,245", "2,117,238", "1,95,231"); }
QString Hover() { return G3("186,190,203", "243,245,250", "255,255,255"); }
QString LightBar() { return G2("193,193,193", "238,238,238"); }
QString Knob() { return G3("150,150,150", "201,201,201", "251,251,251"); }
QString KnobPressed() { return G3("251,251,251", "201,201,201", "150,150,150"); }
// The path starts below the icon folder and includes the subfolder, as in "Common
// Icon/arrow_down_bk.png".
QString Image(const char* path) { return QString("url(:/AddHookMode/Resources/Vondra Icons/%1)").arg(path); }

// A type selector also matches subclasses, so this colours labels too, QLabel being a QFrame.
QString GreyFrame() { return "QFrame{background-color: rgb(200,200,200);}"; }

// The names after # are the object names of the frames. A name that matches nothing is not
// reported, so a frame renamed elsewhere just loses its colour. The plain QLabel, QComboBox and
// QListView rules reach all such children of the widget that gets the sheet.
QString SimpleWindow() {
    return "QFrame#EasyModeFrame{background-color: rgb(150,150,150);}"
           "QFrame#MainFrame{background-color: rgb(150,150,150);}"
           "QFrame#SettingFrame{background-color: rgb(200,200,200);}"
           "QFrame#BottomFrame{background-color: rgb(200,200,200);}"
           "QFrame#TopFrame{background-color: " + LightBar() + ";}"
           "QLabel{color: rgb(0,0,0);}QLabel:disabled{color: rgb(120,120,120);}"
           // A combo box given a background and no border is drawn black by
           // the toolkit's style: the thin border keeps it the light bar.
           "QComboBox{color: rgb(0,0,0);border: 1px solid rgb(120,120,120);background-color: " + LightBar() + ";}"
           "QComboBox:disabled{color: rgb(120,120,120);}"
           "QListView{background-color: white;color: black;}";
}

QString BottomButton() {
    // A pressed button is usually under the mouse as well, so :pressed must follow :hover to win,
    // and :disabled comes last to overrule both. Borders of 2px at the bottom and right against
    // 1px on the other sides give the raised edge. The tool tip rule is here because a tip takes
    // over the style sheet of its widget.
    return "QPushButton{background-color: " + G3("204,204,204", "204,204,204", "245,245,245") +
           ";color: black;border-style: outset;border-radius: 8px;"
           "border-top-width: 1px;border-left-width: 1px;border-bottom-width: 2px;border-right-width: 2px;"
           "border-color: rgb(70,70,70);}"
           "QPushButton:focus{" + kFocus + "}"
           "QPushButton:hover{color: white;background-color: " + Blue() + ";}"
           "QPushButton:pressed{color: white;background-color: " + PressedBlue() + ";}"
           "QPushButton:disabled{background-color: rgb(221,221,221);color: rgb(120,120,120);"
           "border-color: rgb(150,150,150);}"
           "QToolTip{background-color:none;}";
}

// The first- and second-level navigation buttons share their colours and
// borders; only their images differ.
QString LvButton(const char* checkedImage, const char* hoverImage, bool disabledWithoutImage) {
    // Rules with two states, such as :hover:checked, are more specific than those with one, so a
    // checked button keeps its checked image under the mouse. :disabled follows :checked and
    // replaces its background, but the image stays unless disabledWithoutImage adds "image: none",
    // as level 1 asks and level 2 does not. The last QFrame rule removes the background of the
    // inner frame and labels, so the button's gradient shows through them.
    return "QPushButton{background-color: " + G3("204,204,204", "204,204,204", "245,245,245") +
           ";color: black;border-style: outset;border-radius: 2px;"
           "border-top: 1px solid rgb(150,150,150);border-left: 1px solid rgb(110,110,110);"
           "border-bottom: 2px solid rgb(110,110,110);border-right: 2px solid rgb(110,110,110);text-align: left;}"
           "QPushButton:checked{color: white;background-color: " + Blue() + ";image: " + Image(checkedImage) +
           ";image-position: right;}"
           "QPushButton:hover{background-color: " + Hover() + ";image: " + Image(hoverImage) +
           ";image-position: right;}"
           "QPushButton:pressed{background-color: " + PressedBlue() + ";image: " + Image(hoverImage) +
           ";image-position: right;}"
           "QPushButton:hover:checked{background-color: " + G3("21,115,251", "22,137,255", "25,160,255") +
           ";image: " + Image(checkedImage) + ";image-position: right;}"
           "QPushButton:pressed:checked{background-color: " + PressedBlue() + ";image: " + Image(checkedImage) +
           ";image-position: right;}"
           "QPushButton:disabled{" + QString(disabledWithoutImage ? "image: none;" : "") +
           "background-color: rgb(221,221,221);border-style: solid;border-color: rgb(80,80,80);}"
           "QLabel{color: rgb(0,0,0);}QLabel:disabled{color: rgb(120,120,120);}"
           "QFrame{background-color: none;}";
}

// The gradient is LightBar() written out, so a change there does not reach these buttons.
// ToggleButton() extends this text, so a change here shows there too.
QString FlatButton() {
    return "QPushButton{background-color: qlineargradient(spread:pad, x1:1, y1:1, x2:1, y2:0,stop:0 "
           "rgb(193,193,193),stop:1 rgb(238,238,238));border-style:none;border-radius:2px;}"
           "QPushButton:focus{" + kFocus + "}"
           "QPushButton:hover{background-color: " + Hover() + ";}"
           "QPushButton:pressed{border-style:outset;border-width:1px;}";
}

// Focus adds a 1px border and takes 1px off each margin, so the content does not move: on the left
// 1 + 0 becomes 0 + 1, on the right 0 + 0 becomes -1 + 1. Change borders and margins together, or
// the button's content jumps when it gets the focus.
QString FlatToolButton() {
    return "QToolButton{background-color: " + LightBar() +
           ";border-style: none;border-radius: 2px;margin-top: 1px;margin-left: 1px;margin-bottom: 0px;"
           "margin-right: 0px;}"
           "QToolButton:focus{border: 1px dotted rgb(20,20,20);border-radius: 2px;margin-top: 0px;margin-left: 0px;"
           "margin-bottom: -1px;margin-right: -1px;}"
           "QToolButton:hover{background-color: " + Hover() + ";}"
           "QToolButton:pressed{border-style: outset;border-width: 1px;}"
           "QToolButton::menu-arrow:vertical{image: " + Image("Common Icon/arrow_down_bk.png") +
           ";width: 6px;height: 6px;}"
           "QToolButton::down-arrow{image: " + Image("Common Icon/arrow_down_bk.png") + ";width: 6px;height: 6px;}";
}

QString Lv3Button() {
    // Serves as the colour of the 2px bottom border. Unlike G3 it runs from top to bottom, as y1
    // is 0.
    const QString bottom = "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(179,179,179), stop:1 "
                           "rgb(122,122,122))";
    // Checking moves the 2px border from the bottom to the top and left and turns the light end of
    // the gradient downwards, so the button looks sunk in. That gradient is written out because
    // its middle stop lies at 0.75, while G3 fixes it at 0.5. :checked follows :hover, so a
    // selected button does not change under the mouse. :disabled follows both and resets all four
    // borders, so a disabled selected button looks like the other disabled ones.
    return "QPushButton{background-color: " + G3("203,203,203", "230,230,230", "251,251,251") +
           ";border-style: solid;border-radius: 4px;"
           "border-top: 1px solid rgb(122,122,122);border-left: 1px solid rgb(122,122,122);"
           "border-bottom: 2px solid " + bottom + ";border-right: 1px solid rgb(122,122,122);"
           "text-align: left;color: black;}"
           "QPushButton:hover{background-color: " + G3("170,170,170", "221,221,221", "255,255,255") + ";}"
           "QPushButton:checked{color: rgb(1,95,231);background-color: qlineargradient(spread:pad, x1:1, y1:1, x2:1, "
           "y2:0, stop:0 rgb(251,251,251), stop:0.75 rgb(230,230,230), stop:1 rgb(203,203,203));"
           "border-radius: 4px;border-bottom: 1px solid rgb(160,160,160);border-right: 1px solid rgb(160,160,160);"
           "border-top: 2px solid rgb(145,145,145);border-left: 2px solid rgb(145,145,145);}"
           "QPushButton:disabled{background-color: " + G3("173,173,173", "200,200,200", "221,221,221") +
           ";color: rgb(120,120,120);border-style: solid;border-top: 1px solid rgb(150,150,150);"
           "border-left: 1px solid rgb(150,150,150);border-bottom: 2px solid " + bottom +
           ";border-right: 1px solid rgb(122,122,122);}"
           "QPushButton:focus{" + kFocus + "}"
           "QPushButton:focus:checked{" + kFocus + "}";
}

QString TabBar() {
    // The other shades are offsets from Knob(). An unselected tab is 50 darker at each stop: 150,
    // 201, 251 become 100, 151, 201. A disabled tab is 30 lighter than its enabled form, cut at
    // 255, so a selected one gets 180, 231, 255. The 1px top margin of unselected tabs lets the
    // selected one stand a pixel higher.
    return "QTabBar::tab{color: black;background-color: " + Knob() +
           ";border-top: 1px solid rgb(110,110,110);border-right: 1px solid rgb(110,110,110);"
           "border-left: 1px solid rgb(110,110,110);border-bottom: none;border-top-left-radius: 5px;"
           "border-top-right-radius: 5px;min-width: 8ex;min-height: 20px;padding: 2px;}"
           "QTabBar::tab:selected{background-color: " + Knob() + ";border-color: rgb(110,110,110);}"
           "QTabBar::tab:!selected{background-color: " + G3("100,100,100", "151,151,151", "201,201,201") +
           ";margin-top: 1px;}"
           "QTabBar::tab:!selected:pressed{background-color: " + Knob() + ";}"
           "QTabBar::tab:!selected:hover{border: 1px solid rgb(150,150,150);}"
           "QTabBar::tab:selected:disabled{color: rgb(120,120,120);background-color: " +
           G3("180,180,180", "231,231,231", "255,255,255") + ";}"
           "QTabBar::tab:!selected:disabled{color: rgb(120,120,120);background-color: " +
           G3("130,130,130", "181,181,181", "231,231,231") + ";}";
}

QString MenuToolButton() {
    // subcontrol-position puts the arrow in the middle of the 20-pixel button; by default Qt draws
    // the menu indicator in the bottom right corner.
    return "QToolButton{border-radius: 1px;background-color: " + Knob() +
           ";width: 20px;height: 20px;border: 1px solid rgb(40,40,40);margin: 0px;}"
           "QToolButton:hover{background-color: " + Hover() + ";}"
           "QToolButton:pressed{background-color: " + KnobPressed() + ";}"
           "QToolButton:disabled{background-color: rgb(221,221,221);border-color: rgb(120,120,120);}"
           "QToolButton::menu-indicator{subcontrol-position: center;image: " +
           Image("Common Icon/arrow_down_bk.png") + ";width: 12px;height: 12px;}"
           "QToolButton:focus{border: 1px dotted rgb(20,20,20);border-radius: 2px;}";
}

QString SplitToolButton() {
    // Only the right corners are rounded. The arrow's url is spread over two adjacent literals
    // that the language joins into one, so a text search for the full path does not find it here.
    return "QToolButton{border-top-left-radius:0px;border-bottom-left-radius:0px;border-top-right-radius:3px;"
           "border-bottom-right-radius:3px;border-width:2px;}QToolButton::menu-arrow{image: url(:/AddHookMode/"
           "Resources/Vondra Icons/Common Icon/arrow_down_bk.png);width:7px;height:7px;}QToolButton::menu-button{"
           "width:16px;height:26px;}QToolTip{background-color:none;}";
}

QString PreviewBackground() {
    // The selector is a class name, which Qt compares with the name in the meta-object, so
    // renaming the view class would drop the background without a message. The picture lies in
    // another resource folder than the one Image() prepends, so its path is written in full.
    return "CustomGraphicsView { background-image: url(:/AddHookMode/Resources/OrlamiPRO Icons/Background.bmp); }";
}

QString ScrollBar() {
    // The arrows get no image and the line buttons no background, which leaves a flat bar. The
    // bars, the horizontal pages and the graphics view all use rgb(220,220,220), so the bars blend
    // into the view; change these values together.
    return "QScrollBar{background: none;border: none;}"
           "QScrollBar:vertical{background-color: rgb(220,220,220);}"
           "QScrollBar:horizontal{background-color: rgb(220,220,220);}"
           "QScrollBar::handle{border: 1px solid transparent;border-radius: 5px;background: none;}"
           "QScrollBar::up-arrow, QScrollBar::down-arrow, QScrollBar::left-arrow, QScrollBar::right-arrow{"
           "image: none;}"
           "QScrollBar::add-line:vertical{background: none;subcontrol-position: bottom;subcontrol-origin: margin;}"
           "QScrollBar::sub-line:vertical{background: none;subcontrol-position: top;subcontrol-origin: margin;}"
           "QScrollBar::add-line:horizontal{background: none;subcontrol-position: right;"
           "subcontrol-origin: margin;}"
           "QScrollBar::sub-line:horizontal{background: none;subcontrol-position: left;subcontrol-origin: margin;}"
           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: none;}"
           "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal{background: rgb(220,220,220);}"
           "QGraphicsView{border-color: transparent;background-color: rgb(220,220,220);}";
}

QString PreviewPanel() {
    // The frame gradient is LightBar() written out once more, and has to be changed separately
    // from it.
    return "QFrame{background-color: qlineargradient(spread:pad, x1:1, y1:1, x2:1, y2:0,stop:0 rgb(193,193,193),stop:1 "
           "rgb(238,238,238));}QDoubleSpinBox{background-color:white;}";
}

QString ToggleButton() {
    // The :checked rule is added behind :hover and :pressed, so a checked button keeps this light
    // background in both of those states.
    return FlatButton() + "QPushButton:checked{background-color: " + Hover() + ";}QToolTip{background-color:none;}";
}

QString BoxedLabel() {
    return "QLabel{color:rgb(0,0,0);border-style:solid;border-width:1px;border-color:rgb(0,0,0);background-color: "
           "rgb(255,255,255);}";
}

// Object names of the section widgets that share one background. MainWindow() turns each into a
// QWidget#name selector, so a section that is renamed, or added without an entry here, does not
// get the shared grey.
const char* const kSectionContents[] = {
    "MultiStreamSettingContents", "ImageModeContents", "ScanTypeContents", "CarrierSheetContents",
    "ResolutionContents", "PaperSizeContents", "BinarizationContents", "BToneAdjustmentContents",
    "BContentAdjustmentContents", "BVerticalLineReductionContents", "BDropoutContents", "BReverseContents",
    "GToneAdjustmentContents", "GContentAdjustmentContents", "GVerticalLineReductionContents", "GDropoutContents",
    "GReverseContents", "CToneAdjustmentContents", "CContentAdjustmentContents", "CVerticalLineReductionContents",
    "CsRGBContents", "CReverseContents", "OutputSizeContents", "SplitImageContents", "RotateContents",
    "EdgeCorrectionContents", "PunchHoleContents", "BlankPageContents", "MultifeedContents",
    "PaperProtectionContents", "OverSkewDetectionContents", "PrePickContents", "ScanModeContents",
    "ContinueScanningContents", "BatchDetectionContents", "PatchCodeContents", "BarcodeContents",
    "ImprinterContents", "EndorserContents",
};
// Object names of the frames used as separator lines; they become QFrame#name selectors in the
// same way.
const char* const kSeparators[] = {"line_2",   "line_3",   "line_4",   "ImageModeLine", "PageEdgeFillerLine",
                                   "CleanupLine", "line_T", "line_I_1", "line_I_2",      "line_I_4"};

QString MainWindow() {
    // Each array becomes one comma-joined selector in front of a shared block, such as
    // "QFrame#line_2, QFrame#line_3" and so on. Neither array may be left empty, because a block
    // without a selector is not valid CSS.
    QStringList sections;
    for (const char* name : kSectionContents) sections << QString("QWidget#%1").arg(name);
    QStringList lines;
    for (const char* name : kSeparators) lines << QString("QFrame#%1").arg(name);
    return "QFrame#OperationFrame{background-color: rgb(150,150,150);}"
           "QFrame#BottomFrame, QFrame#LeftFrame, QFrame#RightFrame{background-color: rgb(200,200,200);"
           "border-Style: none;}"
           "QFrame#TopFrame{background-color: " + LightBar() + ";}" +
           sections.join(", ") + "{background-color: rgb(200,200,200);border-Style: none;}" + lines.join(", ") +
           "{background-color: rgb(200,200,200);}"
           // The border keeps the toolkit from drawing the styled combo black.
           "QComboBox#ProfileCombo{color: black;border: 1px solid rgb(120,120,120);padding-left: 4px;"
           "background-color: " + LightBar() + ";}"
           "QComboBox#ProfileCombo QAbstractItemView{background-color: white;color: black;}"
           "QComboBox#ProfileCombo:disabled{color: rgb(120,120,120);}";
}

// The up and down buttons of a spin box, their arrows and sizes.
QString SpinButtons(const char* selector, int width, int height, int arrow) {
    // The selector is repeated for each sub-control, because every part of a comma list stands
    // alone. "QDoubleSpinBox" with 17, 13 and 7 gives up and down buttons of 17 by 13 pixels and
    // arrows of 7 by 7. Each arg() works on its own short fragment, and a single arg(arrow) fills
    // both %1 markers there.
    const QString s(selector);
    return s + "::up-button, " + s + "::down-button{border-radius: 1px;background-color: " + Knob() +
           QString(";width: %1px;height: %2px;border: 1px solid rgb(40,40,40);}").arg(width).arg(height) + s +
           "::up-button:hover, " + s + "::down-button:hover{background-color: " + Hover() + ";}" + s +
           "::up-button:pressed, " + s + "::down-button:pressed{background-color: " + KnobPressed() + ";}" + s +
           "::up-button:disabled, " + s +
           "::down-button:disabled{background-color: rgb(221,221,221);border-color: rgb(120,120,120);}" + s +
           "::down-arrow{image: " + Image("Common Icon/arrow_down_bk.png") +
           QString(";width: %1px;height: %1px;}").arg(arrow) + s + "::up-arrow{image: " +
           Image("Common Icon/arrow_up_bk.png") + QString(";width: %1px;height: %1px;}").arg(arrow);
}

QString SpinBox() {
    // Covers more than the spin box: combo boxes, their lists and line edits in the same widget
    // are styled too. The combo's drop-down is placed from the margin edge (subcontrol-origin:
    // margin), so it reaches into the 10px right margin left beside the frame.
    return "QDoubleSpinBox{background-color: white;color: black;border: 1px solid rgb(40,40,40);text-align: right;}"
           "QDoubleSpinBox:disabled{color: rgb(120,120,120);border-color: rgb(120,120,120);}" +
           SpinButtons("QDoubleSpinBox", 17, 13, 7) +
           "QComboBox{background-color: white;color: black;border: 1px solid rgb(40,40,40);margin-right: 10px;"
           "padding-left: 5px;}"
           "QComboBox:disabled{background-color: rgb(221,221,221);color: rgb(120,120,120);"
           "border-color: rgb(120,120,120);}"
           "QComboBox:focus{color: white;background-color: rgb(51,153,255);" + kFocus + "}"
           "QComboBox::drop-down{border-radius: 1px;background-color: " + Knob() +
           ";width: 18px;height: 28px;border: 1px solid rgb(40,40,40);subcontrol-origin: margin;}"
           "QComboBox::drop-down:hover{background-color: " + Hover() + ";}"
           "QComboBox::drop-down:pressed{background-color: " + KnobPressed() + ";}"
           "QComboBox::drop-down:disabled{background-color: rgb(221,221,221);border-color: rgb(120,120,120);}"
           "QComboBox::down-arrow{image: " + Image("Common Icon/arrow_down_bk.png") + ";width: 9px;height: 9px;}"
           "QListView{background-color: white;color: black;}"
           "QLineEdit{background-color: white;color: black;border: 1px solid rgb(40,40,40);}"
           "QLineEdit:disabled{color: rgb(120,120,120);border-color: rgb(120,120,120);}";
}

QString Slider(bool rightToLeft) {
    const QString filled = "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(103,164,244), "
                           "stop:0.77 rgb(48,104,195))";
    const QString empty = "qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 rgb(69,69,69), stop:0 "
                          "rgb(248,248,248), stop:0.82 rgb(197,197,197), stop:1 rgb(38,38,38))";
    // The filled colour belongs between the low end and the handle. For a horizontal slider Qt's
    // sub-page lies left of the handle and add-page right of it, so in a mirrored slider, whose
    // low end is on the right, the two colours change places.
    const QString& sub = rightToLeft ? empty : filled;
    const QString& add = rightToLeft ? filled : empty;
    // As in FlatToolButton(), focus trades 1px of margin for 1px of border, so the slider does not
    // shift. The handle's vertical margins of -8px let it stand out above and below the 8px
    // groove. The disabled rule names both pages, so the filled part loses its blue in either
    // direction. The QAbstractSpinBox rules match its subclasses, such as QDoubleSpinBox.
    return "QFrame{border-radius: 5px;}"
           "QSlider{background: none;margin-left: 1px;margin-right: 0px;}"
           "QSlider:focus{border: 1px dotted rgb(20,20,20);border-radius: 0px;margin-left: 0px;margin-right: -1px;}"
           "QSlider::groove:horizontal{border: 1px solid rgb(30,30,30);background: white;background-color:none;"
           "height: 8px;border-radius: 2px;}"
           "QSlider::sub-page:horizontal{background: " + sub +
           ";border: 1px solid rgb(30,30,30);height: 10px;border-radius: 2px;}"
           "QSlider::add-page:horizontal{background: " + add +
           ";border: 1px solid rgb(30,30,30);height: 10px;border-radius: 2px;}"
           "QSlider::handle:horizontal{background: " + Knob() +
           ";border: 1px solid rgb(30,30,30);width: 9px;height: 17px;margin-top: -8px;margin-bottom: -8px;"
           "border-radius: 2px;}"
           "QSlider::handle:horizontal:hover{background: " + Hover() + ";}"
           "QSlider::handle:horizontal:pressed{background: " + KnobPressed() + ";}"
           "QSlider::sub-page:horizontal:disabled, QSlider::add-page:horizontal:disabled{background: "
           "rgb(221,221,221);border-color: rgb(120,120,120);}"
           "QSlider::handle:horizontal:disabled{background: rgb(201,201,201);border-color: rgb(120,120,120);}"
           "QAbstractSpinBox{background-color: white;color: black;border: 1px solid rgb(40,40,40);"
           "border-radius: 3px;text-align: right;}"
           "QAbstractSpinBox:disabled{color: rgb(120,120,120);border-color: rgb(120,120,120);}" +
           SpinButtons("QAbstractSpinBox", 13, 8, 4) + "QLabel{color: rgb(0,0,0);}QLabel:disabled{color: rgb(120,120,120);}";
}

QString StatusBar() {
    return "QStatusBar::item {border-right: 2px groove rgb(200,200,200);}QLabel{color:rgb(50,50,50);border: 1px solid "
           "transparent;}";
}

// Ids serve as array indexes from 0, so the size is the highest id plus one. StatusBarStyleSheet
// must therefore stay the highest; for an id above it, put() would write past the arrays and
// StyleSheetOfTheme would return the empty text.
constexpr size_t kEntries = static_cast<size_t>(StyleSheetId::StatusBarStyleSheet) + 1;

// Holds one text per id, written for theme 0. single marks a text that serves theme 1 as well, and
// its braces start every flag as false. empty is a member so that a missing text can be returned
// by reference like the others.
struct StyleSheetTable {
    std::array<QString, kEntries> theme0;
    std::array<bool, kEntries> single{};
    QString empty;
};

// Built when the library is loaded.
const StyleSheetTable& Texts() {
    // The local static runs the lambda on the first call only and is const afterwards, so
    // references into the table stay valid until the library's globals are destroyed.
    static const StyleSheetTable table = [] {
        StyleSheetTable t;
        auto put = [&](StyleSheetId id, QString text, bool single = false) {
            t.theme0[static_cast<size_t>(id)] = std::move(text);
            t.single[static_cast<size_t>(id)] = single;
        };
        put(StyleSheetId::GreyFrameStyleSheet, GreyFrame());
        put(StyleSheetId::SimpleWindowStyleSheet, SimpleWindow());
        put(StyleSheetId::BottomButtonStyleSheet, BottomButton());
        put(StyleSheetId::Lv1ButtonStyleSheet,
            LvButton("Header_Icon_Bright/right.png", "Icon_32/RightArrow.png", true));
        // Marked single, so theme 1 gets this text too, whereas the left-to-right sheet above
        // yields the empty text in theme 1.
        put(StyleSheetId::Lv1ButtonRtlStyleSheet,
            LvButton("Header_Icon_Bright/right_Arabic.png", "Icon_32/RightArrow_Arabic.png", true), true);
        put(StyleSheetId::FlatButtonStyleSheet, FlatButton());
        put(StyleSheetId::FlatToolButtonStyleSheet, FlatToolButton());
        put(StyleSheetId::Lv2ButtonStyleSheet, LvButton("Icon_32/Icon_DownArrow.png", "Icon_32/DownArrow.png", false));
        put(StyleSheetId::Lv3ButtonStyleSheet, Lv3Button());
        put(StyleSheetId::TabBarStyleSheet, TabBar());
        put(StyleSheetId::MenuToolButtonStyleSheet, MenuToolButton());
        put(StyleSheetId::SplitToolButtonStyleSheet, SplitToolButton());
        put(StyleSheetId::PreviewBackgroundStyleSheet, PreviewBackground());
        put(StyleSheetId::ScrollBarStyleSheet, ScrollBar());
        put(StyleSheetId::PreviewPanelStyleSheet, PreviewPanel());
        put(StyleSheetId::ToggleButtonStyleSheet, ToggleButton());
        put(StyleSheetId::BoxedLabelStyleSheet, BoxedLabel());
        put(StyleSheetId::MainWindowStyleSheet, MainWindow());
        put(StyleSheetId::SpinBoxStyleSheet, SpinBox());
        // One builder serves both directions; only the colours of the two pages change places.
        put(StyleSheetId::SliderStyleSheet, Slider(false));
        put(StyleSheetId::SliderRtlStyleSheet, Slider(true));
        put(StyleSheetId::StatusBarStyleSheet, StatusBar(), true);
        return t;
    }();
    return table;
}
// The call is what counts: the comma operator drops its result and stores true. Globals of one
// source file are initialised from top to bottom, so kFocus is ready by now.
const bool kTextsBuilt = (Texts(), true);

}  // namespace

const QString& StyleSheetOfTheme(StyleSheetId id, int theme) {
    const StyleSheetTable& t = Texts();
    const size_t i = static_cast<size_t>(id);
    // The cast turns a negative id into a huge index, so this one comparison catches ids on both
    // sides of the range.
    if (i >= kEntries) return t.empty;
    // Only theme 1 is told apart: theme 2 or -1 gets the same text as theme 0. In theme 1 an entry
    // not marked single gives the empty text.
    return t.single[i] || theme != 1 ? t.theme0[i] : t.empty;
}

// Reads the theme at each call. A control that has already set its sheet keeps that look after a
// theme change until it asks again.
const QString& StyleSheet(StyleSheetId id) { return StyleSheetOfTheme(id, ColorThemeIndex); }
