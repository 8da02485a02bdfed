/*
 * Builds the widget tree of the window from the outside in: each widget is created under its
 * parent, configured, then added to that parent's layout. The public pointers are filled on the
 * way and stay owned by Qt's parent and layout tree, so they are valid as long as the window's
 * widgets are. Texts are kept apart from the building: setupUi calls retranslateUi once the
 * widgets exist, and calling retranslateUi before setupUi would use unset pointers. Connecting
 * slots by name comes last, as it needs the finished tree with its object names.
 */
#include "gui/twsourcegui/easymode/Ui_EasyModeClass.h"

#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Ends in a slash because HeaderButton appends the bare file name to it.
constexpr char kIcons[] = ":/AddHookMode/Resources/Vondra Icons/Header_Icon_Bright/";

QFrame* FrameUi_EasyModeClass(QWidget* parent, const char* name) { return NewNamed<QFrame>(parent, name); }

// The equal minimum and maximum size pins the button to 30 x 30 pixels whatever the icon size, so
// icons of 20 and 18 pixels still give buttons of one size. Auto-default is off, so that in a
// dialog Enter does not trigger a header button that has the focus.
QPushButton* HeaderButton(QWidget* parent, const char* name, const char* icon, int iconSize) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));
    b->setMinimumSize(QSize(30, 30));
    b->setMaximumSize(QSize(30, 30));
    b->setIcon(QIcon(QString::fromLatin1(kIcons) + QString::fromLatin1(icon)));
    b->setIconSize(QSize(iconSize, iconSize));
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFlat(false);
    return b;
}

// Sets a minimum size but no maximum, so a long translated text can widen the button beyond 128
// pixels.
BottomButton* Bottom(QWidget* parent, const char* name) {
    auto* b = new BottomButton(parent);
    b->setObjectName(name);
    b->setMinimumSize(QSize(128, 40));
    return b;
}

}  // namespace

void Ui_EasyModeClass::setupUi(QMainWindow* EasyModeClass) {
    // A name the caller has already given the window is kept.
    if (EasyModeClass->objectName().isEmpty()) EasyModeClass->setObjectName("EasyModeClass");
    EasyModeClass->resize(685, 205);
    EasyModeClass->setFont(FormFont());
    EasyModeClass->setWindowIcon(QIcon(QStringLiteral(":/AddHookMode/Resources/qel.png")));

    centralwidget = new QWidget(EasyModeClass);
    centralwidget->setObjectName("centralwidget");
    verticalLayout = new QVBoxLayout(centralwidget);
    verticalLayout->setSpacing(0);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    EasyModeFrame = FrameUi_EasyModeClass(centralwidget, "EasyModeFrame");
    verticalLayout_2 = new QVBoxLayout(EasyModeFrame);
    verticalLayout_2->setSpacing(3);
    verticalLayout_2->setObjectName("verticalLayout_2");
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    TopFrame = FrameUi_EasyModeClass(EasyModeFrame, "TopFrame");
    // Fixed vertically: the header keeps the height of its contents, and extra window height goes
    // to the main frame below.
    TopFrame->setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    horizontalLayout_2 = new QHBoxLayout(TopFrame);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    ProfileCombo = new QComboBox(TopFrame);
    ProfileCombo->setObjectName("ProfileCombo");
    ProfileCombo->setMinimumSize(QSize(240, 30));
    // Minimum and maximum are equal, so long profile names do not change the width of the list.
    ProfileCombo->setMaximumSize(QSize(240, 30));
    horizontalLayout_2->addWidget(ProfileCombo);
    // Takes up the free width, which keeps the profile list at the left and the two header buttons
    // at the right. The layout owns the spacer once it is added.
    horizontalSpacer = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    BasicModeButton = HeaderButton(TopFrame, "BasicModeButton", "changeMode.png", 20);
    horizontalLayout_2->addWidget(BasicModeButton);
    HelpButton = HeaderButton(TopFrame, "HelpButton", "help.png", 18);
    horizontalLayout_2->addWidget(HelpButton);
    verticalLayout_2->addWidget(TopFrame);

    MainFrame = FrameUi_EasyModeClass(EasyModeFrame, "MainFrame");
    verticalLayout_5 = new QVBoxLayout(MainFrame);
    verticalLayout_5->setSpacing(3);
    verticalLayout_5->setObjectName("verticalLayout_5");
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    SettingFrame = FrameUi_EasyModeClass(MainFrame, "SettingFrame");
    verticalLayout_3 = new QVBoxLayout(SettingFrame);
    verticalLayout_3->setObjectName("verticalLayout_3");
    // The 20 pixels above and below set the scan-type row off from the header and the bottom bar.
    verticalLayout_3->setContentsMargins(0, 20, 0, 20);
    ScanTypeFrame = FrameUi_EasyModeClass(SettingFrame, "ScanTypeFrame");
    ScanTypeFrame->setLineWidth(0);
    horizontalLayout = new QHBoxLayout(ScanTypeFrame);
    horizontalLayout->setObjectName("horizontalLayout");
    ScanTypeLabel = new QLabel(ScanTypeFrame);
    ScanTypeLabel->setObjectName("ScanTypeLabel");
    ScanTypeLabel->setMinimumWidth(80);
    horizontalLayout->addWidget(ScanTypeLabel);
    ScanTypeComboBox = new QComboBox(ScanTypeFrame);
    ScanTypeComboBox->setObjectName("ScanTypeComboBox");
    ScanTypeComboBox->setMinimumSize(QSize(230, 30));
    ScanTypeComboBox->setMaximumHeight(30);
    // The list grows with its longest entry, starting from the 230-pixel minimum; unlike the
    // profile list it has no maximum width.
    ScanTypeComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    horizontalLayout->addWidget(ScanTypeComboBox);
    horizontalSpacer_2 = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);
    verticalLayout_3->addWidget(ScanTypeFrame);
    verticalLayout_5->addWidget(SettingFrame);

    BottomFrame = FrameUi_EasyModeClass(MainFrame, "BottomFrame");
    BottomLayout = new QHBoxLayout(BottomFrame);
    BottomLayout->setSpacing(7);
    BottomLayout->setObjectName("BottomLayout");
    // A margin of -1 leaves that side, here top and bottom, to the style's default; left and right
    // are fixed at 5 pixels.
    BottomLayout->setContentsMargins(5, -1, 5, -1);
    // As the first item of the bar, it pushes the buttons to the right edge.
    BottomSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    BottomLayout->addItem(BottomSpacer);
    ScanButton = Bottom(BottomFrame, "ScanButton");
    // Within a dialog, Enter presses this button while it has the focus.
    ScanButton->setAutoDefault(true);
    BottomLayout->addWidget(ScanButton);
    AssistedScanButton = Bottom(BottomFrame, "AssistedScanButton");
    BottomLayout->addWidget(AssistedScanButton);
    CloseButton = Bottom(BottomFrame, "CloseButton");
    BottomLayout->addWidget(CloseButton);
    ResetButton = Bottom(BottomFrame, "ResetButton");
    BottomLayout->addWidget(ResetButton);
    CancelButton = Bottom(BottomFrame, "CancelButton");
    BottomLayout->addWidget(CancelButton);
    verticalLayout_5->addWidget(BottomFrame);
    verticalLayout_2->addWidget(MainFrame);
    verticalLayout->addWidget(EasyModeFrame);

    statusbar = new QStatusBar(EasyModeClass);
    statusbar->setObjectName("statusbar");
    statusbar->setSizeGripEnabled(false);
    // The main window takes ownership of the central widget and the status bar here.
    EasyModeClass->setCentralWidget(centralwidget);
    EasyModeClass->setStatusBar(statusbar);

    // Needs the listed widgets to exist. The order differs from the order of creation: the bottom
    // bar comes first, from Scan to Cancel, then the header, and the scan-type list last. A new
    // control has to be placed in this list by hand.
    SetTabChain({ScanButton, AssistedScanButton, CloseButton, ResetButton, CancelButton, ProfileCombo, BasicModeButton,
                 HelpButton, ScanTypeComboBox});

    retranslateUi(EasyModeClass);
    // Qt matches slots named on_<object name>_<signal> against the window's children, so renaming
    // an object in this form silently cuts such a connection.
    QMetaObject::connectSlotsByName(EasyModeClass);
}

// Can be called again after a change of language, since it sets texts and creates nothing. The
// context "EasyModeClass" and the source strings are the lookup keys of the translations; changing
// either loses the translated text. The window argument is not used.
void Ui_EasyModeClass::retranslateUi(QWidget*) {
    // The header buttons show their icon alone.
    BasicModeButton->setText(QString());
    HelpButton->setText(QString());
    ScanTypeLabel->setText(QCoreApplication::translate("EasyModeClass", "Scan Type:"));
    ScanButton->setText(QCoreApplication::translate("EasyModeClass", "Scan"));
    AssistedScanButton->setText(QCoreApplication::translate("EasyModeClass", "Assisted Scan"));
    CloseButton->setText(QCoreApplication::translate("EasyModeClass", "Close"));
    ResetButton->setText(QCoreApplication::translate("EasyModeClass", "Reset"));
    CancelButton->setText(QCoreApplication::translate("EasyModeClass", "Cancel"));
}
