/*
 * Assembles the whole settings window: a top bar, a middle area with navigation on the left and
 * stacked pages on the right, and a bottom row of buttons. setupUi drives the work in a fixed
 * order: it builds the three frames, links the tab order, sets the texts, picks the starting pages
 * and finally connects slots by name. The steps share their results through member pointers and
 * through layouts already installed on parent widgets, so a builder moved ahead of the one it
 * relies on would meet a null pointer. Object names matter as much as the pointers, because
 * captions and slot connections go by them.
 */
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/CustomGroupBox.h"
#include "gui/twsourcegui/widgets/CustomLabel.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QMainWindow>
#include <QMetaObject>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <vector>

using namespace mainform;

namespace ui_add_hook_mode_class {
namespace {

constexpr char kHeaderIcons[] = ":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/";

// The captions of the frame's own widgets.
const FormCaption kFrameCaptions[] = {
    {"OptionToolButton", "...", nullptr},
    {"CurrentSettingLabel", "Current Side", "MultiStreamSettingFrame"},
    {"CarrierMultiStream1Button", "Carrier Sheet 1st", nullptr},
    {"CarrierMultiStream2Button", "Carrier Sheet 2nd", nullptr},
    {"CarrierMultiStream3Button", "Carrier Sheet 3rd", nullptr},
    {"CarrierAutoBnWButton", "Carrier Sheet Binary", nullptr},
    {"CarrierAutoGrayscaleButton", "Carrier Sheet Gray", nullptr},
    {"CarrierAutoColorButton", "Carrier Sheet Color", nullptr},
    {"CarrierSingleBnWButton", "Carrier Sheet Binary", nullptr},
    {"CarrierSingleGrayscaleButton", "Carrier Sheet Gray", nullptr},
    {"CarrierSingleColorButton", "Carrier Sheet Color", nullptr},
    {"CarrierLengthShortButton", "Carrier Sheet Short", nullptr},
    {"CarrierLengthLongButton", "Carrier Sheet Long", nullptr},
    {"FrontMultiStream1Button", "1st (Front)", nullptr},
    {"FrontMultiStream2Button", "2nd (Front)", nullptr},
    {"FrontMultiStream3Button", "3rd (Front)", nullptr},
    {"FrontAutoBnWButton", "Binary (Front)", nullptr},
    {"FrontAutoGrayscaleButton", "Gray (Front)", nullptr},
    {"FrontAutoColorButton", "Color (Front)", nullptr},
    {"FrontSingleBnWButton", "Binary (Front)", nullptr},
    {"FrontSingleGrayscaleButton", "Gray (Front)", nullptr},
    {"FrontSingleColorButton", "Color (Front)", nullptr},
    {"FrontLengthShortButton", "Short (Front)", nullptr},
    {"FrontLengthLongButton", "Long (Front)", nullptr},
    {"BackMultiStream1Button", "1st (Back)", nullptr},
    {"BackMultiStream2Button", "2nd (Back)", nullptr},
    {"BackMultiStream3Button", "3rd (Back)", nullptr},
    {"BackAutoBnWButton", "Binary (Back)", nullptr},
    {"BackAutoGrayscaleButton", "Gray (Back)", nullptr},
    {"BackAutoColorButton", "Color (Back)", nullptr},
    {"BackSingleBnWButton", "Binary (Back)", nullptr},
    {"BackSingleGrayscaleButton", "Gray (Back)", nullptr},
    {"BackSingleColorButton", "Color (Back)", nullptr},
    {"BackLengthShortButton", "Short (Back)", nullptr},
    {"BackLengthLongButton", "Long (Back)", nullptr},
    {"ScanButton", "Scan", nullptr},
    {"CloseButton", "Close", nullptr},
    {"ResetButton", "Reset", nullptr},
    {"CancelButton", "Cancel", nullptr},
    {"PreviewButton", "Preview", nullptr},
};

// Gives the icon buttons of the top bar one look: a fixed 30 x 30 square with an 18 x 18 icon. The
// caller still has to add the button to a layout, unlike with MakeBottomButton.
TopButton* MakeTopButton(QWidget* parent, const char* name, const char* icon, bool mouseTracking) {
    auto* button = Named<TopButton>(parent, name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(30, 30);
    SetFormIcon(button, icon);
    button->setIconSize(QSize(18, 18));
    button->setMouseTracking(mouseTracking);
    return button;
}

// Returns the joined path by value. Callers take c_str() inside the same call expression, which
// keeps the temporary alive until the call returns; storing that pointer for later would leave it
// dangling.
std::string HeaderIcon(const char* file) { return std::string(kHeaderIcons) + file; }

// One group frame of the stream selector and its buttons.
QFrame* StreamGroup(QWidget* parent, QBoxLayout* into, const char* name, std::initializer_list<NavigationButton**> buttons,
                    std::initializer_list<const char*> names) {
    // The group frame is the parent of its buttons, so hiding the frame hides the group as a
    // whole.
    auto* frame = Named<QFrame>(parent, name);
    QVBoxLayout* layout = VBox(frame);
    // The two lists run in parallel: the loop follows names and moves target along with it, so
    // buttons needs at least as many entries, in the same order. An entry is the address of a
    // pointer member, hence the double dereference that stores the new button in the form.
    auto target = buttons.begin();
    for (const char* buttonName : names) {
        **target = Named<NavigationButton>(frame, buttonName);
        layout->addWidget(**target);
        ++target;
    }
    into->addWidget(frame);
    return frame;
}

BottomButton* MakeBottomButton(QWidget* parent, QBoxLayout* into, const char* name) {
    auto* button = Named<BottomButton>(parent, name);
    // A minimum, not a fixed size, so longer captions can widen the button. Five buttons side by
    // side need 5 x 128 + 4 x 7 + 2 x 5 = 678, just within the starting width of 685 set in
    // setupUi.
    button->setMinimumSize(128, 40);
    into->addWidget(button);
    return button;
}

// Whether the widget is a stop of the form's tab chain: the classes that
// take the keyboard in the pages.
bool IsChainStop(QWidget* w) {
    // qobject_cast gives null unless the widget is of the class or derived from it, so subclasses
    // count as well. The test looks only at the class, not at visibility or the enabled state,
    // which may change after the chain is built. A new kind of input control has to be added here
    // to get a place in the chain.
    return qobject_cast<Lv2CustomButton*>(w) || qobject_cast<Lv3CustomButton*>(w) || qobject_cast<CustomSlider*>(w) ||
           qobject_cast<CustomSpinBox*>(w) || qobject_cast<CustomTabBar*>(w) || qobject_cast<QCheckBox*>(w) ||
           qobject_cast<CustomGroupBox*>(w) || qobject_cast<CustomToolButton*>(w);
}

}  // namespace
}  // namespace ui_add_hook_mode_class

// The order of the steps matters. The frames come first because the focus chain, the texts and the
// page indexes use widgets they create, and connectSlotsByName comes last because it searches the
// finished tree.
void Ui_AddHookModeClass::setupUi(QMainWindow* window) {
    using namespace ui_add_hook_mode_class;
    // Supplies a name only when the caller has not set one.
    if (window->objectName().isEmpty()) window->setObjectName(QStringLiteral("AddHookModeClass"));
    window->resize(685, 1788);
    // Caps the width at 705, only 20 above the starting 685, while QWIDGETSIZE_MAX leaves the
    // height unlimited.
    window->setMaximumSize(705, QWIDGETSIZE_MAX);
    window->setMouseTracking(true);
    window->setFocusPolicy(Qt::NoFocus);
    QIcon icon;
    icon.addFile(QStringLiteral(":/AddHookMode/Resources/qel.png"), QSize(), QIcon::Normal, QIcon::Off);
    window->setWindowIcon(icon);
    window->setTabShape(QTabWidget::Rounded);
    // Runs before the first HBox or VBox call, so the form's layouts are all made after the reset.
    ResetLayoutNames();

    centralWidget = Named<QWidget>(window, "centralWidget");
    // Only the family is set. Child widgets inherit it from centralWidget unless they set a family
    // of their own.
    QFont font;
    // The literal holds non-ASCII text, so this source has to stay UTF-8 for fromUtf8 to decode
    // it.
    font.setFamily(QString::fromUtf8("メイリオ"));
    centralWidget->setFont(font);
    centralWidget->setMouseTracking(true);
    QHBoxLayout* centralLayout = HBox(centralWidget);
    OperationFrame = Named<QFrame>(centralWidget, "OperationFrame");
    // The returned layout is not kept. The three frame builders fetch it again with
    // OperationFrame->layout(), so it must be installed before they run.
    VBox(OperationFrame);
    centralLayout->addWidget(OperationFrame);
    // Each builder appends its frame to OperationFrame's layout, so the call order gives the order
    // from top to bottom.
    setupTopFrame();
    setupSettingAreaFrame();
    setupBottomFrame();

    window->setCentralWidget(centralWidget);
    // Needs the page pointers and the top and bottom buttons, so it follows the three frame
    // builders.
    setupFocusChain();
    retranslateUi(window);
    // Indexes count from zero, so this selects the third page added; without it the stack would
    // stay on its first page. Both indexes are set before the slots are connected by name, so
    // those slots do not run for these changes.
    stackedWidget->setCurrentIndex(2);
    ImageModeStackedWidget->setCurrentIndex(2);
    // Connects slots named on_<object name>_<signal> to the matching child widgets. Widgets
    // created or named after this call would not be connected, and renaming one silently drops its
    // connection.
    QMetaObject::connectSlotsByName(window);
}

void Ui_AddHookModeClass::setupTopFrame() {
    using namespace ui_add_hook_mode_class;
    TopFrame = Named<QFrame>(OperationFrame, "TopFrame");
    TopFrame->setLineWidth(0);
    // Goes through the generic QLayout interface, which can only append; the frame's position
    // therefore depends on when this builder is called.
    OperationFrame->layout()->addWidget(TopFrame);
    QHBoxLayout* top = HBox(TopFrame);
    ProfileCombo = Named<QComboBox>(TopFrame, "ProfileCombo");
    ProfileCombo->setFixedWidth(250);
    ProfileCombo->setMinimumHeight(30);
    top->addWidget(ProfileCombo);

    // Made without a widget because it is nested: addLayout at the end of the method puts it
    // inside top. The buttons get TopFrame as parent explicitly, so they do not depend on the
    // layout for one.
    QHBoxLayout* bar = HBox(nullptr);
    SaveButton = MakeTopButton(TopFrame, "SaveButton", HeaderIcon("save.png").c_str(), true);
    bar->addWidget(SaveButton);
    DeleteButton = MakeTopButton(TopFrame, "DeleteButton", HeaderIcon("delete.png").c_str(), true);
    bar->addWidget(DeleteButton);
    // Set up line by line because it is not a TopButton, but with the same 30 x 30 size and 18 x
    // 18 icon as its neighbours.
    OptionToolButton = Named<AddHookModeToolButton>(TopFrame, "OptionToolButton");
    OptionToolButton->setFixedSize(30, 30);
    SetFormIcon(OptionToolButton, HeaderIcon("scanOption.png").c_str());
    OptionToolButton->setIconSize(QSize(18, 18));
    // Lets the button take focus by click as well as by Tab; it is one of the stops that
    // setupFocusChain lists.
    OptionToolButton->setFocusPolicy(Qt::StrongFocus);
    OptionToolButton->setCheckable(true);
    // Pressing the button opens its menu at once, without the delay of the default popup mode.
    OptionToolButton->setPopupMode(QToolButton::InstantPopup);
    OptionToolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    OptionToolButton->setArrowType(Qt::NoArrow);
    bar->addWidget(OptionToolButton);
    // The expanding spacer separates the profile buttons on the left from the remaining tools.
    bar->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    line_2 = VerticalLine(TopFrame, "line_2");
    bar->addWidget(line_2);
    InitialButton = MakeTopButton(TopFrame, "InitialButton", HeaderIcon("return.png").c_str(), false);
    bar->addWidget(InitialButton);
    // This icon lies in another folder than the one HeaderIcon prepends, so its path is written
    // out in full.
    CurrentValueListButton = MakeTopButton(
        TopFrame, "CurrentValueListButton", ":/AddHookMode/Resources/Vondra Icons/Header Icon/icon_settingInfo.png", false);
    bar->addWidget(CurrentValueListButton);
    line_3 = VerticalLine(TopFrame, "line_3");
    bar->addWidget(line_3);
    EasyModeButton = MakeTopButton(TopFrame, "EasyModeButton", HeaderIcon("changeMode.png").c_str(), true);
    bar->addWidget(EasyModeButton);
    line_4 = VerticalLine(TopFrame, "line_4");
    bar->addWidget(line_4);
    ConfigButton = MakeTopButton(TopFrame, "ConfigButton", HeaderIcon("option.png").c_str(), true);
    bar->addWidget(ConfigButton);
    HelpButton = MakeTopButton(TopFrame, "HelpButton", HeaderIcon("help.png").c_str(), true);
    bar->addWidget(HelpButton);
    // One entry for each item added to bar, counting the spacer and the lines: 0 is SaveButton, 1
    // DeleteButton, 2 OptionToolButton, 3 the spacer, and so on to 11, HelpButton. The stretch of
    // 1 thus goes to SaveButton, DeleteButton and HelpButton. Inserting or removing an item shifts
    // the indexes, so this array and the loop count must change with it.
    const int stretches[12] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) bar->setStretch(i, stretches[i]);
    top->addLayout(bar);
}

void Ui_AddHookModeClass::setupSettingAreaFrame() {
    using namespace ui_add_hook_mode_class;
    SettingAreaFrame = Named<QFrame>(OperationFrame, "SettingAreaFrame");
    OperationFrame->layout()->addWidget(SettingAreaFrame);
    QHBoxLayout* area = HBox(SettingAreaFrame, 2, QMargins(0, 3, 0, 3));

    LeftFrame = Named<QFrame>(SettingAreaFrame, "LeftFrame");
    // The left column stays at 250 while the right one absorbs resizing. At a width of 685, before
    // outer margins, the right frame gets 685 - 250 - 2 = 433, and its own right margin of 3
    // leaves 430 for the pages.
    LeftFrame->setFixedWidth(250);
    QVBoxLayout* left = VBox(LeftFrame, 0, QMargins(3, 0, 0, 0));
    Lv1Frame = Named<QFrame>(LeftFrame, "Lv1Frame");
    QVBoxLayout* lv1 = VBox(Lv1Frame);
    // Addresses of the members to fill, parallel to names below. The loop uses the same i for
    // both, so the two arrays and the count of 7 must change together, and their order is the
    // order of the buttons on screen.
    Lv1CustomButton** pages[] = {&BasicButton,           &ImageProcessingButton, &PageProcessingButton, &RecoveryButton,
                                 &BatchProcessingButton, &Lv1EndorserButton,     &AboutButton};
    const char* names[] = {"BasicButton",           "ImageProcessingButton", "PageProcessingButton", "RecoveryButton",
                           "BatchProcessingButton", "Lv1EndorserButton",     "AboutButton"};
    for (int i = 0; i < 7; ++i) {
        Lv1CustomButton* button = Named<Lv1CustomButton>(Lv1Frame, names[i]);
        button->setFixedHeight(30);
        button->setMinimumWidth(0);
        // Together with the minimum of 0 this leaves the width to the layout, while the height
        // stays fixed at 30.
        button->setMaximumWidth(QWIDGETSIZE_MAX);
        button->setIconSize(QSize(20, 20));
        // The buttons share Lv1Frame as parent, so checking one of them unchecks the others.
        button->setAutoExclusive(true);
        lv1->addWidget(button);
        *pages[i] = button;
    }
    // Called after the loop so that the selector lands below the navigation buttons. It adds
    // itself through parent->layout(), which exists because Lv1Frame already has its VBox.
    setupStreamSelector(Lv1Frame);
    left->addWidget(Lv1Frame);
    // Keeps the navigation at the top of the column when the window is taller than it needs.
    AddVerticalStretch(left);
    area->addWidget(LeftFrame);

    RightFrame = Named<QFrame>(SettingAreaFrame, "RightFrame");
    RightFrame->setMinimumWidth(250);
    RightFrame->setLineWidth(0);
    QVBoxLayout* right = VBox(RightFrame, 0, QMargins(0, 0, 3, 0));
    stackedWidget = Named<QStackedWidget>(RightFrame, "stackedWidget");
    stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The pages enter the stack in the order of these calls, and code elsewhere selects them by
    // index, as setupUi does with index 2. Moving a call changes which page an index means.
    setupBasicPage(stackedWidget);
    setupImageProcessingPage(stackedWidget);
    setupPageProcessingPage(stackedWidget);
    setupRecoveryPage(stackedWidget);
    setupBatchProcessingPage(stackedWidget);
    setupEndorserAboutPages(stackedWidget);
    right->addWidget(stackedWidget);
    area->addWidget(RightFrame);
}

// Builds the carrier, front and back selectors on the same plan: groups of three, three, three and
// two buttons, so 11 for each and 33 in total. All of them are created here and none is hidden
// here. The parent must already have a layout, because the finished scroll area is added to it at
// the end.
void Ui_AddHookModeClass::setupStreamSelector(QWidget* parent) {
    using namespace ui_add_hook_mode_class;
    MultiStreamSettingScrollArea = Named<QScrollArea>(parent, "MultiStreamSettingScrollArea");
    MultiStreamSettingScrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    MultiStreamSettingScrollArea->setFrameShape(QFrame::NoFrame);
    MultiStreamSettingScrollArea->setFrameShadow(QFrame::Plain);
    // Neither bar is ever shown; with setWidgetResizable below, the contents follow the size of
    // the viewport instead.
    MultiStreamSettingScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MultiStreamSettingScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MultiStreamSettingScrollArea->setWidgetResizable(true);
    // Has no parent until setWidget gives it to the scroll area near the end of the method, by
    // which time its layout and children are in place.
    MultiStreamSettingContents = Named<QWidget>(nullptr, "MultiStreamSettingContents");
    QVBoxLayout* contents = VBox(MultiStreamSettingContents);
    MultiStreamSettingFrame = Named<QFrame>(MultiStreamSettingContents, "MultiStreamSettingFrame");
    QVBoxLayout* frame = VBox(MultiStreamSettingFrame, 0, QMargins(5, 5, 5, 5));
    CurrentSettingLabel = Named<CustomLabel>(MultiStreamSettingFrame, "CurrentSettingLabel");
    frame->addWidget(CurrentSettingLabel);

    CarrierFrame = Named<QFrame>(MultiStreamSettingFrame, "CarrierFrame");
    QVBoxLayout* carrier = VBox(CarrierFrame);
    // The member addresses and the object names must stand in the same order, or a pointer would
    // refer to a button that carries another one's name and caption.
    CarrierMultiFrame = StreamGroup(CarrierFrame, carrier, "CarrierMultiFrame",
                                    {&CarrierMultiStream1Button, &CarrierMultiStream2Button, &CarrierMultiStream3Button},
                                    {"CarrierMultiStream1Button", "CarrierMultiStream2Button", "CarrierMultiStream3Button"});
    CarrierAutoFrame = StreamGroup(CarrierFrame, carrier, "CarrierAutoFrame",
                                   {&CarrierAutoBnWButton, &CarrierAutoGrayscaleButton, &CarrierAutoColorButton},
                                   {"CarrierAutoBnWButton", "CarrierAutoGrayscaleButton", "CarrierAutoColorButton"});
    CarrierSingleFrame = StreamGroup(CarrierFrame, carrier, "CarrierSingleFrame",
                                     {&CarrierSingleBnWButton, &CarrierSingleGrayscaleButton, &CarrierSingleColorButton},
                                     {"CarrierSingleBnWButton", "CarrierSingleGrayscaleButton", "CarrierSingleColorButton"});
    // The length groups hold two buttons instead of three; StreamGroup takes its count from the
    // names.
    CarrierLengthFrame = StreamGroup(CarrierFrame, carrier, "CarrierLengthFrame",
                                     {&CarrierLengthShortButton, &CarrierLengthLongButton},
                                     {"CarrierLengthShortButton", "CarrierLengthLongButton"});
    frame->addWidget(CarrierFrame);

    FrontFrame = Named<QFrame>(MultiStreamSettingFrame, "FrontFrame");
    QVBoxLayout* front = VBox(FrontFrame);
    FrontMultiFrame = StreamGroup(FrontFrame, front, "FrontMultiFrame",
                                  {&FrontMultiStream1Button, &FrontMultiStream2Button, &FrontMultiStream3Button},
                                  {"FrontMultiStream1Button", "FrontMultiStream2Button", "FrontMultiStream3Button"});
    FrontAutoFrame = StreamGroup(FrontFrame, front, "FrontAutoFrame",
                                 {&FrontAutoBnWButton, &FrontAutoGrayscaleButton, &FrontAutoColorButton},
                                 {"FrontAutoBnWButton", "FrontAutoGrayscaleButton", "FrontAutoColorButton"});
    FrontSingleFrame = StreamGroup(FrontFrame, front, "FrontSingleFrame",
                                   {&FrontSingleBnWButton, &FrontSingleGrayscaleButton, &FrontSingleColorButton},
                                   {"FrontSingleBnWButton", "FrontSingleGrayscaleButton", "FrontSingleColorButton"});
    FrontLengthFrame = StreamGroup(FrontFrame, front, "FrontLengthFrame", {&FrontLengthShortButton, &FrontLengthLongButton},
                                   {"FrontLengthShortButton", "FrontLengthLongButton"});
    frame->addWidget(FrontFrame);

    BackFrame = Named<QFrame>(MultiStreamSettingFrame, "BackFrame");
    QVBoxLayout* back = VBox(BackFrame);
    BackMultiFrame = StreamGroup(BackFrame, back, "BackMultiFrame",
                                 {&BackMultiStream1Button, &BackMultiStream2Button, &BackMultiStream3Button},
                                 {"BackMultiStream1Button", "BackMultiStream2Button", "BackMultiStream3Button"});
    BackAutoFrame = StreamGroup(BackFrame, back, "BackAutoFrame",
                                {&BackAutoBnWButton, &BackAutoGrayscaleButton, &BackAutoColorButton},
                                {"BackAutoBnWButton", "BackAutoGrayscaleButton", "BackAutoColorButton"});
    BackSingleFrame = StreamGroup(BackFrame, back, "BackSingleFrame",
                                  {&BackSingleBnWButton, &BackSingleGrayscaleButton, &BackSingleColorButton},
                                  {"BackSingleBnWButton", "BackSingleGrayscaleButton", "BackSingleColorButton"});
    BackLengthFrame = StreamGroup(BackFrame, back, "BackLengthFrame", {&BackLengthShortButton, &BackLengthLongButton},
                                  {"BackLengthShortButton", "BackLengthLongButton"});
    frame->addWidget(BackFrame);

    NaviMessageFrame = Named<QFrame>(MultiStreamSettingFrame, "NaviMessageFrame");
    // Only the top margin is set, which separates the message from the buttons above it.
    QVBoxLayout* message = VBox(NaviMessageFrame, 0, QMargins(0, kDefaultMargin, 0, 0));
    NaviMessageLabel = Named<CustomMessageLabel>(NaviMessageFrame, "NaviMessageLabel");
    message->addWidget(NaviMessageLabel);
    frame->addWidget(NaviMessageFrame);
    AddVerticalStretch(frame);
    contents->addWidget(MultiStreamSettingFrame);
    // Passes ownership of the contents to the scroll area.
    MultiStreamSettingScrollArea->setWidget(MultiStreamSettingContents);
    parent->layout()->addWidget(MultiStreamSettingScrollArea);
}

void Ui_AddHookModeClass::setupBottomFrame() {
    using namespace ui_add_hook_mode_class;
    BottomFrame = Named<QFrame>(OperationFrame, "BottomFrame");
    OperationFrame->layout()->addWidget(BottomFrame);
    // Kept in a member and given an object name, so the row can still be reached after setup.
    BottomLayout = HBox(BottomFrame, 7, QMargins(5, 5, 5, 5), "BottomLayout");
    // Stands first in the row and expands, which pushes the buttons to the right edge. The layout
    // owns it once it has been added.
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    BottomLayout->addItem(horizontalSpacer);
    ScanButton = MakeBottomButton(BottomFrame, BottomLayout, "ScanButton");
    // Lets the Enter key press the button while it has the focus.
    ScanButton->setAutoDefault(true);
    CloseButton = MakeBottomButton(BottomFrame, BottomLayout, "CloseButton");
    ResetButton = MakeBottomButton(BottomFrame, BottomLayout, "ResetButton");
    CancelButton = MakeBottomButton(BottomFrame, BottomLayout, "CancelButton");
    PreviewButton = MakeBottomButton(BottomFrame, BottomLayout, "PreviewButton");
}

// The head of the chain, then the controls of the pages in the order Basic,
// Black and White, Grayscale, Color, Page Processing, Paper Feeding and
// Batch Processing, each in the order the form made them (a section's
// header before its controls).
void Ui_AddHookModeClass::setupFocusChain() {
    using namespace ui_add_hook_mode_class;
    // This part is listed by hand because it does not follow the order of creation: it starts with
    // two buttons of the bottom row and then goes to the top bar and the navigation.
    std::vector<QWidget*> chain = {ScanButton,   PreviewButton,  ProfileCombo, SaveButton,
                                   DeleteButton, OptionToolButton, InitialButton, EasyModeButton,
                                   ConfigButton, HelpButton,     BasicButton,  ImageProcessingButton,
                                   PageProcessingButton, RecoveryButton, BatchProcessingButton, AboutButton};
    // The pages are searched recursively, parents before their children and siblings in order of
    // creation, so the order in which a builder creates widgets decides their tab order. The
    // contents widgets that began without a parent sit in their scroll areas by now, so the search
    // reaches them.
    for (QWidget* page : {BasicPage, BlackandWhitePage, GrayscalePage, ColorPage, PageProcessingPage, RecoveryPage,
                          BatchProcessingPage})
        for (QWidget* w : page->findChildren<QWidget*>())
            if (IsChainStop(w)) chain.push_back(w);
    // Links neighbours from front to back: A, B, C gives (A, B) and then (B, C). Each call places
    // the second widget right after the first, so running the pairs in another order could break
    // links already made. The list above is never empty, so starting at 1 is valid.
    for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// Needs the pages to be built already, since the page methods write through member pointers;
// retranslateRecoveryPage, for one, dereferences its group box.
void Ui_AddHookModeClass::retranslateUi(QMainWindow* window) {
    using namespace ui_add_hook_mode_class;
    window->setWindowTitle(FormText("qel scanner driver"));
    // The table holds object names instead of member pointers, so a row takes effect only if its
    // name matches the one given to Named during setup.
    ApplyCaptions(window, kFrameCaptions);
    retranslateBasicPage(window);
    retranslateImageProcessingPage(window);
    retranslatePageProcessingPage(window);
    retranslateRecoveryPage(window);
    retranslateBatchProcessingPage(window);
    retranslateEndorserAboutPages(window);
}
