#include "gui/twsourcegui/mainform/FormEndorserAboutPages.h"

#include "gui/twsourcegui/mainform/FormBuilder.h"
#include "gui/twsourcegui/mainform/FormStandIn.h"
#include "gui/twsourcegui/mainwindow/AddHookModeToolButton.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include <QScrollArea>
#include <QToolButton>
#include <QStackedWidget>

#include <iterator>

namespace {
using C = mainform::StandInClass;
const mainform::StandInControl kImprinterControls[] = {
    {"ImprinterDisableButton", C::Lv3},
    {"ImprinterEnableButton", C::Lv3},
    {"ImprinterEnablePreButton", C::Lv3},
    {"ImprinterEnablePostButton", C::Lv3},
    {"ImprinterEnableFrontButton", C::Lv3},
    {"ImprinterEnableBackButton", C::Lv3},
    {"StartPositionWidget", C::Spin},
    {"ImprinterTopToBottom", C::Lv3},
    {"ImprinterBottomToTop", C::Lv3},
    {"ImprinterFontHorizontalNormal", C::Lv3},
    {"ImprinterFontHorizontalNarrow", C::Lv3},
    {"ImprinterFontHorizontalBold", C::Lv3},
    {"ImprinterFontVerticalNormal", C::Lv3},
    {"ImprinterFontVerticalBold", C::Lv3},
    {"ImprinterCounterWidget", C::Spin},
    {"ImprinterCounterStep", C::Spin},
    {"ImprinterStringEdit", C::Spin},
    {"SynchronizeDisableButton", C::Lv3},
    {"SynchronizeEnableButton", C::Lv3},
    {"SynchronizeLabel", C::Label},
    {"ImprinterFontTypeLabel", C::Label},
    {"ImprinterDirectionLabel", C::Label},
};
const mainform::StandInControl kEndorserControls[] = {
    {"EndorserDisableButton", C::Lv3},
    {"EndorserEnableButton", C::Lv3},
    {"EndorserXOffsetWidget", C::Spin},
    {"EndorserYOffsetWidget", C::Spin},
    {"EndorserCounterWidget", C::Spin},
    {"EndorserCounterStep", C::Spin},
    {"EndorserStringEdit", C::Spin},
};

// One section: its header, its scroll area with the stand-in controls, and
// the input-assistance button after them.
mainform::Section StandInSection(QWidget* page, QVBoxLayout* layout, const char* header, const char* icon,
                                 const char* area, const char* contents, const mainform::StandInControl* controls,
                                 int count) {
    const mainform::Section s = mainform::AddSection(page, layout, header, icon, area, contents);
    s.header->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    mainform::MakeStandInControls(s.contents, s.layout, controls, count);
    return s;
}

EndorserInputAssistanceToolButton* AssistanceButton(const mainform::Section& s, const char* name) {
    auto* button = mainform::Named<EndorserInputAssistanceToolButton>(s.contents, name);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setArrowType(Qt::NoArrow);
    s.layout->addWidget(button);
    mainform::AddVerticalStretch(s.layout);
    return button;
}
}  // namespace

void Ui_EndorserAboutPages::setupEndorserAboutPages(QStackedWidget* stackedWidget) {
    EndorserPage = mainform::Named<QWidget>(stackedWidget, "EndorserPage");
    EndorserPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    QVBoxLayout* layout = mainform::VBox(EndorserPage);
    const mainform::Section imprinter =
        StandInSection(EndorserPage, layout, "ImprinterButton", ":/AddHookMode/Resources/Vondra Icons/Icon_32/imprinter.png",
                       "ImprinterScrollArea", "ImprinterContents", kImprinterControls,
                       static_cast<int>(std::size(kImprinterControls)));
    ImprinterButton = imprinter.header;
    ImprinterScrollArea = imprinter.scrollArea;
    ImprinterContents = imprinter.contents;
    ImprinterInputAssistanceToolButton = AssistanceButton(imprinter, "ImprinterInputAssistanceToolButton");
    const mainform::Section endorser = StandInSection(
        EndorserPage, layout, "EndorserButton", ":/AddHookMode/Resources/Vondra Icons/Icon_32/digitalEndorser.png",
        "EndorserScrollArea", "EndorserContents", kEndorserControls, static_cast<int>(std::size(kEndorserControls)));
    endorser.scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EndorserButton = endorser.header;
    EndorserScrollArea = endorser.scrollArea;
    EndorserContents = endorser.contents;
    DigitalEndorserInputAssistanceToolButton = AssistanceButton(endorser, "DigitalEndorserInputAssistanceToolButton");
    stackedWidget->addWidget(EndorserPage);

    AboutPage = mainform::Named<QWidget>(stackedWidget, "AboutPage");
    AboutPage->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    QVBoxLayout* aboutLayout = mainform::VBox(AboutPage);
    VersionWidget = mainform::Named<QWidget>(AboutPage, "VersionWidget");
    VersionWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    VersionWidget->setMinimumHeight(250);
    aboutLayout->addWidget(VersionWidget);
    stackedWidget->addWidget(AboutPage);
}

void Ui_EndorserAboutPages::retranslateEndorserAboutPages(QWidget*) {}
