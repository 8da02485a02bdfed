// The detailed settings window's stream controls: the three tab bars of the
// image-mode section (side, output image, length class) and the 33 stream
// buttons of the navigation column, which show for the source's
// configuration, name the stream whose settings the pages show, and choose
// it; and the reference length beside the length tabs.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/GuiLanguage.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/CustomTabBar.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"
#include "gui/twsourcegui/widgets/WidgetHelpers.h"

#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>

namespace {

constexpr uint16_t kCapLengthReference = 0xA061;  // reference length of colour detection by length
constexpr uint16_t kCapLengthUnit = 0xA062;       // its unit
constexpr int kHandlerNavigation = 100;           // the stream buttons' handler
constexpr QtUiUniqueID kFirstFrontId = 491;        // the front frame's first stream button
constexpr QtUiUniqueID kFirstBackId = 502;         // the back frame's first stream button

QString TrAddHookModeStreams(const char* text) { return QCoreApplication::translate("AddHookMode", text); }
QString Tip(const char* text) { return QCoreApplication::translate("ToolTipText", text); }

// The titles and tool tips of one frame's buttons, by stream: black and
// white, grayscale, colour (single image and automatic colour alike), the
// three output images, short and long. The front and back sets have no
// tool tips of their own: theirs are those the buttons got at registration.
struct TextSet {
    const char* titles[8];
    const char* tips[8];
};

const TextSet kPlain = {
    {"Binary", "Grayscale", "Color", "1st", "2nd", "3rd", "Short", "Long"},
    {"Configure settings for the [Black & White] output image.", "Configure settings for the [Grayscale] output image.",
     "Configure settings for the [Color] output image.",
     "Configure settings for the [1st] output image of [Multi Image Output].",
     "Configure settings for the [2nd] output image of [Multi Image Output].",
     "Configure settings for the [3rd] output image of [Multi Image Output].",
     "Configure settings for the output image of the [Short] scanned documents.",
     "Configure settings for the output image of the [Long] scanned documents."}};
const TextSet kFront = {
    {"Front Binary", "Front Grayscale", "Front Color", "Front 1st", "Front 2nd", "Front 3rd", "Front Short",
     "Front Long"},
    {}};
const TextSet kFrontFlatbed = {
    {"Front/Flatbed Binary", "Front/Flatbed Grayscale", "Front/Flatbed Color", "Front/Flatbed 1st",
     "Front/Flatbed 2nd", "Front/Flatbed 3rd", "Front/Flatbed Short", "Front/Flatbed Long"},
    {"Configure settings for the [Black & White] output image of the documents scanned with the feeder (front side) or "
     "the flatbed.",
     "Configure settings for the [Grayscale] output image of the documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the [Color] output image of the documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the [1st] output image of the documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the [2nd] output image of the documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the [3rd] output image of the documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the output image of the [Short] documents scanned with the feeder (front side) or the "
     "flatbed.",
     "Configure settings for the output image of the [Long] documents scanned with the feeder (front side) or the "
     "flatbed."}};
const TextSet kBack = {
    {"Back Binary", "Back Grayscale", "Back Color", "Back 1st", "Back 2nd", "Back 3rd", "Back Short", "Back Long"},
    {}};
const TextSet kStandard = {
    {"Standard Binary", "Standard Grayscale", "Standard Color", "Standard 1st", "Standard 2nd", "Standard 3rd",
     "Standard Short", "Standard Long"},
    {"Configure settings for the [Black & White] output image of the documents scanned without carrier sheet.",
     "Configure settings for the [Grayscale] output image of the documents scanned without carrier sheet.",
     "Configure settings for the [Color] output image of the documents scanned without carrier sheet.",
     "Configure settings for the [1st] output image of the documents scanned without carrier sheet.",
     "Configure settings for the [2nd] output image of the documents scanned without carrier sheet.",
     "Configure settings for the [3rd] output image of the documents scanned without carrier sheet.",
     "Configure settings for the output image from the [Short] documents scanned without carrier sheet.",
     "Configure settings for the output image from the [Long] documents scanned without carrier sheet."}};

// The text entry of each of a frame's eleven buttons.
constexpr int kTextOfOffset[11] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 6, 7};

enum Frame { kCarrier = 0, kFrontFrame = 1, kBackFrame = 2 };

// The configuration that decides the frames' texts.
struct StreamTextInputs {
    int32_t settingMode = -1;
    bool individual = false;
    bool automaticSource = false;  // the scanner chooses flatbed or feeder
    bool feederEnabled = false;
    int32_t carrierType = 0;
};

}  // namespace

// ---- set-up ----

void AddHookMode::ConnectNavigationItems() {
    SetUpTabBars();
    ConnectOptionToolButton();
    ui->NaviMessageLabel->SetMessageKind(8);
}

void AddHookMode::SetUpTabBars() {
    const std::pair<CustomTabBar*, const char*> bars[] = {{ui->IndividualTabBar, "Individual Tab"},
                                                          {ui->MultiStreamTabBar, "MultiStream Tab"},
                                                          {ui->PaperLengthDetectionTabBar, "PaperLengthDetection Tab"}};
    for (const auto& [bar, caption] : bars) {
        bar->SetCaption(TrAddHookModeStreams(caption));
        connect(bar, &CustomTabBar::ValueChanged, this, qOverload<QtUiUniqueID>(&AddHookMode::Lv3_ValueChange_Slot),
                Qt::UniqueConnection);
    }
}

// ---- refresh ----

void AddHookMode::RefreshIndividualTabBar() {
    CustomTabBar* bar = ui->IndividualTabBar;
    GuiMultiImageState state(this);
    if (!state.IsIndividualSetting()) {
        bar->hide();
        return;
    }
    GuiScanType scan(GetDS());
    scan.BuildValidList();
    if (scan.GetCurrentIndex() == 5) {
        bar->setTabText(0, TrAddHookModeStreams("Front/Flatbed"));
        bar->setTabToolTip(0, twsourcegui::ToRichText(Tip("Specify image mode of output image for the documents scanned with the "
                                             "feeder (front side) or flatbed.")));
    } else {
        bar->setTabText(0, TrAddHookModeStreams("Front"));
        bar->setTabToolTip(0, twsourcegui::ToRichText(Tip(
                                  "Specify image mode of output image for the documents scanned with the feeder (front "
                                  "side).")));
    }
    bar->SetCurrentIndexSilently(state.IsFrontSideEdited() ? 0 : 1);
    bar->show();
}

void AddHookMode::RefreshStreamButtons() {
    QtUiCommonIdInterface* navigation = GetHandler(kHandlerNavigation);
    PushButtonList* buttons = navigation ? navigation->GetButtonList() : nullptr;
    if (!buttons) return;
    GuiStreamTabs streams(this);
    streams.Reset();
    streams.SelectStreamButton(buttons);
    RefreshStreamButtonTexts();
}

void AddHookMode::RefreshStreamButtonTexts() {
    GuiMultiImageState state(this);
    const bool individual = state.IsIndividualSetting();
    const bool single = state.GetMultiImageMode() == 1;
    const int32_t dsType = GetDsType();
    if (dsType == 0 && (individual || !single || state.IsCarrierSheetSelected())) SetStreamButtonTextsTwain();
    else if (dsType == 1 && (individual || !single)) SetStreamButtonTextsIsis();
}

namespace {

StreamTextInputs ReadStreamTextInputs(AddHookMode* window) {
    StreamTextInputs in;
    const SourceFunctions& s = twsourcegui::Source();
    in.settingMode = s.getSettingMode ? s.getSettingMode(window->GetDS()) : 0;
    in.individual = GuiMultiImageState(window).IsIndividualSetting();
    GuiScanType scan(window->GetDS());
    scan.BuildValidList();
    in.automaticSource = scan.GetCurrentIndex() == 5;
    in.feederEnabled = scan.feederOn;
    GuiCarrierSheetType carrier(window->GetDS());
    carrier.BuildValidList();
    in.carrierType = carrier.GetCurrentIndex();
    return in;
}

// Gives the eleven buttons of a frame the titles and, when tips is set,
// the tool tips of the set (for the front and back sets the registration's).
void ApplyTextSet(PushButtonList* buttons, Frame frame, const TextSet& set, bool tips) {
    for (int offset = 0; offset < 11; ++offset) {
        Lv3CustomButton* button = buttons->Button(static_cast<unsigned>(frame * 11 + offset));
        if (!button) continue;
        const int entry = kTextOfOffset[offset];
        button->SetText(TrAddHookModeStreams(set.titles[entry]));
        if (!tips) continue;
        const char* tip = set.tips[entry];
        if (!tip) tip = QtUiToolTipSourceText((&set == &kBack ? kFirstBackId : kFirstFrontId) + offset);
        SetWidgetToolTip(button, Tip(tip));
    }
}

// The frames relabelled for the configuration, for a TWAIN application
// (isis false) or the ISIS connector.
void ApplyStreamTexts(PushButtonList* buttons, const StreamTextInputs& in, bool isis) {
    switch (in.settingMode) {
    case 2:
        if (in.individual) {
            ApplyTextSet(buttons, kFrontFrame, in.automaticSource ? kFrontFlatbed : kFront, true);
            ApplyTextSet(buttons, kBackFrame, kBack, true);
        } else if (in.carrierType != 0) {
            if (isis) ApplyTextSet(buttons, kCarrier, kPlain, false);
            else ApplyTextSet(buttons, kFrontFrame, kStandard, true);
        } else {
            ApplyTextSet(buttons, kFrontFrame, kPlain, true);
        }
        break;
    case 1: ApplyTextSet(buttons, kBackFrame, kPlain, true); break;
    case 0:
        if (!isis && in.automaticSource) ApplyTextSet(buttons, kFrontFrame, kPlain, true);
        else if (in.feederEnabled && in.carrierType != 0) {
            if (isis) ApplyTextSet(buttons, kCarrier, kPlain, false);
            else ApplyTextSet(buttons, kFrontFrame, kStandard, true);
        } else {
            ApplyTextSet(buttons, kFrontFrame, kPlain, true);
        }
        break;
    default: break;
    }
}

}  // namespace

void AddHookMode::SetStreamButtonTextsTwain() {
    QtUiCommonIdInterface* navigation = GetHandler(kHandlerNavigation);
    if (!navigation || !navigation->GetButtonList()) return;
    ApplyStreamTexts(navigation->GetButtonList(), ReadStreamTextInputs(this), false);
}

void AddHookMode::SetStreamButtonTextsIsis() {
    QtUiCommonIdInterface* navigation = GetHandler(kHandlerNavigation);
    if (!navigation || !navigation->GetButtonList()) return;
    ApplyStreamTexts(navigation->GetButtonList(), ReadStreamTextInputs(this), true);
}

void AddHookMode::RefreshReferenceLengthControl() {
    if (!supportedA061) return;
    CustomSpinBox* field = ui->AutoLengthDetectionSize;
    const int32_t unit = ShowUnitIndex(kCapLengthUnit, {field});
    try {
        SetupLengthFromRange(field, kCapLengthReference, twsourcegui::Source().getAutomaticcolorbylengthSizeRange, 1200,
                             unit);
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}
