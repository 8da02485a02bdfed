// The detailed settings window's setting-group handlers: the controls of a
// section that follow another setting of the same section (the
// black-and-white method's sliders and frames, the sharpness sliders, the
// cropping frames and margin, the automatic colour labels, the edge filler,
// multifeed mode-change and custom-resolution fields, the On/Off value
// lines, the version page) and the bundles of item refreshes that a change
// of paper, hole punch or vertical-line reduction needs. Each routine reads
// the source and rewrites widgets only.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/SourceAccess.h"
#include "gui/twsourcegui/dialogs/VersionDialog.h"
#include "gui/twsourcegui/guibase/ResolutionPresets.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/validlists/GuiCapItems.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"

#include "platform/twain/TwainCapabilities.h"
#include "source/core/CustomVocabulary.h"

#include <QCoreApplication>
#include <QFrame>

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

using namespace twsource;

namespace {

// The window's handler objects by their creation number.
enum GroupHandler : int {
    kScanType = 9,
    kCarrierSheet = 15,
    kIntValue = 16,
    kBinEmphasis = 29,
    kBinEmphasisSlider = 30,
    kBinDeScreenSlider = 31,
    kBinVerticalLineReduction = 33,
    kGrayEmphasis = 37,
    kGrayEmphasisSlider = 38,
    kGrayDeScreenSlider = 39,
    kGrayVerticalLineReduction = 42,
    kColorEmphasis = 46,
    kColorEmphasisSlider = 47,
    kColorDeScreenSlider = 48,
    kColorVerticalLineReduction = 51,
    kSRGB = 52,
    kCropping = 54,
    kCroppingColor = 55,
    kSelectOutputSize = 56,
    kCroppingPriority = 57,
    kSplitImage = 58,
    kEdgeRepair = 61,
    kHolePunchEnabled = 64,
    kHolePunchFillColor = 65,
    kCustomGroupBox = 71,
    kScanMode = 75,
    kImprinterEnabled = 87,
};

double Fix32Value(TW_FIX32 f) { return static_cast<double>(f.Whole) + f.Frac / 65536.0; }

// One row of a black-and-white visibility table: the widget's object name
// and whether it shows for each method index 0-7.
struct MethodRow {
    const char* widget;
    bool shown[8];
};

constexpr MethodRow kTwainMethodRows[] = {
    {"DSensitivitySlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"DBackgroundThresholdSlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"SThresholdSlider", {0, 1, 0, 0, 0, 1, 0, 0}},
    {"ATVQSlider", {0, 0, 1, 0, 0, 0, 0, 0}},
    {"STVQSlider", {0, 0, 0, 1, 0, 0, 0, 0}},
    {"HalftoneFrame", {0, 0, 0, 0, 1, 0, 0, 0}},
    {"SEE_HalftoneFrame", {0, 0, 0, 0, 0, 1, 0, 0}},
};
// For the ISIS connector the static threshold shows only for SEE and the
// ATVQ slider never.
constexpr MethodRow kIsisMethodRows[] = {
    {"DSensitivitySlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"DBackgroundThresholdSlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"SThresholdSlider", {0, 0, 0, 0, 0, 1, 0, 0}},
    {"ATVQSlider", {0, 0, 0, 0, 0, 0, 0, 0}},
    {"STVQSlider", {0, 0, 0, 1, 0, 0, 0, 0}},
    {"HalftoneFrame", {0, 0, 0, 0, 1, 0, 0, 0}},
    {"SEE_HalftoneFrame", {0, 0, 0, 0, 0, 1, 0, 0}},
};
constexpr MethodRow kCommonMethodRows[] = {
    {"BCharacterThicknessSlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"BFadingCompensationSlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"BNoiseRemovalSlider", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"BBackgroundPatternRemovalFrame", {1, 0, 0, 0, 0, 0, 0, 0}},
    {"BSharpnessFrame", {0, 1, 0, 1, 1, 1, 0, 0}},
    {"BWhiteLevelFollowerFrame", {1, 1, 1, 1, 1, 1, 0, 0}},
    {"CleanupLine", {1, 1, 0, 1, 1, 1, 0, 0}},
};

// The sharpness items of one image page: the "none" choice, whose value
// record names the page's sharpness capability, and the two level sliders.
struct SharpnessPage {
    int noneHandler, emphasisHandler, deScreenHandler;
    QtUiUniqueID noneItem, emphasisItem, deScreenItem;
    const char* emphasisSlider;
    const char* deScreenSlider;
};
constexpr SharpnessPage kSharpnessPages[3] = {
    {kBinEmphasis, kBinEmphasisSlider, kBinDeScreenSlider, 251, 255, 256, "BSharpnessEmphasisSlider",
     "BSharpnessDeScreenSlider"},
    {kGrayEmphasis, kGrayEmphasisSlider, kGrayDeScreenSlider, 288, 292, 293, "GSharpnessEmphasisSlider",
     "GSharpnessDeScreenSlider"},
    {kColorEmphasis, kColorEmphasisSlider, kColorDeScreenSlider, 330, 334, 335, "CSharpnessEmphasisSlider",
     "CSharpnessDeScreenSlider"},
};

}  // namespace

// ---- navigation and visibility ----

void AddHookMode::ShowBinarizationControls(int32_t method) {
    const auto apply = [this, method](const MethodRow* rows, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (QWidget* w = findChild<QWidget*>(QLatin1String(rows[i].widget)))
                w->setVisible(method >= 0 && method < 8 && rows[i].shown[method]);
    };
    if (GetDsType() == 1)
        apply(kIsisMethodRows, std::size(kIsisMethodRows));
    else
        apply(kTwainMethodRows, std::size(kTwainMethodRows));
    apply(kCommonMethodRows, std::size(kCommonMethodRows));
}

// The page's three sharpness items read again; then group 1 (emphasis)
// shows the emphasis slider, group 3 (de-screen) the de-screen slider,
// groups 0 and 2 neither.
static void ShowSharpnessSliders(AddHookMode* window, const SharpnessPage& page) {
    QtUiCommonIdManager* registry = window->GetRegistry();
    if (!registry) return;
    const std::pair<int, QtUiUniqueID> refreshed[] = {
        {page.noneHandler, page.noneItem}, {page.emphasisHandler, page.emphasisItem},
        {page.deScreenHandler, page.deScreenItem}};
    for (const auto& [row, id] : refreshed) {
        QtUiCommonIdInterface* handler = window->GetHandler(row);
        QtUiCommonIdItem* item = registry->GetItem(id);
        if (handler && item) handler->Refresh(item);
    }
    QtUiCommonIdItem* none = registry->GetItem(page.noneItem);
    if (!none) return;
    GuiGroupedList groups(window->GetDS(), none->GetValue()->capability);
    groups.BuildValidList();
    auto* emphasis = window->findChild<QWidget*>(QLatin1String(page.emphasisSlider));
    auto* deScreen = window->findChild<QWidget*>(QLatin1String(page.deScreenSlider));
    if (!emphasis || !deScreen) return;
    switch (groups.GetCurrentIndex()) {
    case 0:
    case 2:
        emphasis->hide();
        deScreen->hide();
        break;
    case 1:
        emphasis->show();
        deScreen->hide();
        break;
    case 3:
        emphasis->hide();
        deScreen->show();
        break;
    default: break;
    }
}

void AddHookMode::ShowSharpnessSlidersBinary() { ShowSharpnessSliders(this, kSharpnessPages[0]); }
void AddHookMode::ShowSharpnessSlidersGray() { ShowSharpnessSliders(this, kSharpnessPages[1]); }
void AddHookMode::ShowSharpnessSlidersColor() { ShowSharpnessSliders(this, kSharpnessPages[2]); }

void AddHookMode::ShowCroppingGroups() {
    RefreshHandler(kCropping);
    RefreshHandler(kCroppingColor);
    GuiCropping cropping(GetDS());
    cropping.BuildValidList();
    const bool automatic = cropping.GetCurrentIndex() == 1 || cropping.GetCurrentIndex() == 2;
    bool marginChosen = false;
    if (outputSizeSelectionSupported && overUnderCropSupported) {
        GuiSelectOutputSize output(GetDS());
        output.BuildValidList();
        marginChosen = output.GetCurrentIndex() == 0;
    }
    GuiSplitImage split(GetDS());
    split.BuildValidList();
    const bool noSplit = split.GetCurrentIndex() == 0;
    ui->SelectOutputSizeFrame->setVisible(outputSizeSelectionSupported && automatic && noSplit);
    ui->CroppingMarginFrame->setVisible(overUnderCropSupported && automatic && marginChosen && noSplit);
    ui->CroppingPriorityFrame->setVisible(supportedA059 && automatic);
    if (outputSizeSelectionSupported) RefreshHandler(kSelectOutputSize);
    if (supportedA059) RefreshHandler(kCroppingPriority);
}

// ---- texts ----

void AddHookMode::UpdateAutoColorSensitivityLabels() {
    const int32_t mode = GuiMultiImageState(this).GetAutoColorNonColorMode();
    CustomSlider* slider = ui->AutomaticColorSensitivitySlider;
    const QString binary = tr("Binary");
    const QString grey = tr("Grayscale");
    const QString colour = tr("Color");
    switch (mode) {
    case 1: slider->SetLabels(tr("Sensitivity"), binary + QStringLiteral("\n") + grey, QString(), colour); break;
    case 2: slider->SetLabels(tr("Sensitivity"), grey, QString(), colour); break;
    case 3: slider->SetLabels(tr("Sensitivity"), binary, QString(), colour); break;
    case 4: slider->SetLabels(tr("Sensitivity"), binary, QString(), grey); break;
    default: break;
    }
    RefreshItemWith(kIntValue, 87);
}

void AddHookMode::RefreshEdgeCorrectionText() {
    SetOnOffValueText(ui->EdgeCorrectionButton, GetEdgeCorrectionState() ? 1u : 0u);
}

void AddHookMode::SetOnOffValueText(Lv2CustomButton* button, uint32_t mask) {
    if (button) button->SetValueText(QCoreApplication::translate("AddHookMode", mask != 0 ? "On" : "Off"));
}

// The ISIS connector shows the version texts the source keeps for it (an
// array of TW_STR255, handed on as consecutive 256-byte strings).
void AddHookMode::SetupVersionPage() {
    VersionDialog* version = ui->VersionWidget;
    const int32_t dsType = GetDsType();
    if (dsType == 0) {
        if (m_Owner) version->SetProductText(m_Owner->GetDriverTitle());
        version->Update(0, nullptr, 0);
        return;
    }
    // Another kind of source leaves the page as its form built it.
    if (dsType != 1) return;
    const GuiCapItems texts = ReadCapItems(GetDS(), CAP_EXT_A066);
    std::vector<char> strings(texts.names.size() * sizeof(TW_STR255) + 1, '\0');
    for (size_t i = 0; i < texts.names.size(); ++i)
        std::strncpy(strings.data() + i * sizeof(TW_STR255), texts.names[i].c_str(), sizeof(TW_STR255) - 1);
    version->Update(1, strings.data(), static_cast<int>(texts.names.size()));
}

// ---- values and limits ----

void AddHookMode::RefreshCroppingMargin() {
    if (!overUnderCropSupported) return;
    CustomSpinBox* field = ui->CroppingMarginSpinBox;
    GuiUnitsList units(GetDS(), ICAP_EXT_OVUDCROPUNIT);
    units.BuildValidList();
    field->SetComboItems(units.GetValidList());
    field->SetComboIndex(units.GetCurrentIndex());
    GuiCapValue margin(GetDS(), ICAP_EXT_OVUDCROP);
    field->SetRange(0, Fix32Value(margin.GetRangeStepFix32()), Fix32Value(margin.GetRangeCurrentFix32()),
                    Fix32Value(margin.GetRangeMaxFix32()), Fix32Value(margin.GetItemFix32()));
}

void AddHookMode::RefreshMultifeedModeChange() {
    if (!supportedA05C) return;
    CustomSpinBox* field = ui->MultifeedModeChangeSize;
    const int32_t unit = ShowUnitIndex(ICAP_EXT_MULTIFEED_MODECHANGE_SIZEUNIT, {field});
    try {
        ui->MultifeedModeChangeFrame->setVisible(IsCustomB014On());
        RefreshItemWith(kCustomGroupBox, 410);
        SetupLengthFromRange(field, ICAP_EXT_MULTIFEED_MODECHANGE_SIZE,
                             twsourcegui::Source().getMultifeedModechangeSizeRange, 0, unit);
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}

void AddHookMode::RefreshEdgeFillerSizes() {
    CustomSpinBox* const fields[4] = {ui->PageEdgeFillerSizeTop, ui->PageEdgeFillerSizeBottom,
                                      ui->PageEdgeFillerSizeLeft, ui->PageEdgeFillerSizeRight};
    const int32_t unit = ShowUnitIndex(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, {fields[0], fields[1], fields[2], fields[3]});
    try {
        const GuiCapItems sizes = ReadCapItems(GetDS(), ICAP_EXT_PAGEEDGEFILLERSIZE);
        // A scope error leaves the flag cleared until the next length
        // routine completes: the length slots ignore edits meanwhile.
        lengthSignalsEnabled = false;
        const double maximum = GetMaxPageEdgeFillerSize();
        for (size_t i = 0; i < 4 && i < sizes.items.size(); ++i)
            SetupLengthSpinBox(fields[i], sizes.items[i], maximum, 0.0, unit);
        lengthSignalsEnabled = true;
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
}

void AddHookMode::RefreshCustomResolution() {
    GuiCapValue custom(GetDS(), INTERNAL_ICAP_CUSTOMRESOLUTION);
    const double current = Fix32Value(custom.GetRangeCurrentFix32());
    ui->CustomResolutionSpinBox->SetRange(0, Fix32Value(custom.GetRangeStepFix32()), current,
                                          Fix32Value(custom.GetRangeMaxFix32()), Fix32Value(custom.GetItemFix32()));
    SetCustomResolution(8, static_cast<int32_t>(current));
    GuiResolution resolution(GetDS());
    resolution.BuildValidList();
    ui->CustomResolutionSpinBox->setEnabled(resolution.GetCurrentIndex() == 8);
}

// ---- item refresh bundles ----

void AddHookMode::RefreshHolePunchRemoval() {
    if (!holePunchRemovalSupported) return;
    RefreshHandler(kHolePunchEnabled);
    RefreshHandler(kHolePunchFillColor);
}

// What a change of the paper (scan type, carrier sheet, size) may have
// changed elsewhere. The flag is the caller's and not needed here.
void AddHookMode::RefreshPaperDependentItems(bool) {
    RefreshHandler(kScanType);
    RefreshHandler(kCarrierSheet);
    RefreshHandler(kCropping);
    RefreshScanningArea();
    RefreshHandler(kCropping);
    RefreshHandler(kSplitImage);
    RefreshHolePunchRemoval();
    RefreshEdgeFillerSizes();
    if (edgeCorrectionSupported) RefreshItemWith(kEdgeRepair, 380);
    RefreshHandler(kSRGB);
    if (printerSupported) RefreshHandler(kImprinterEnabled);
    if (scanModeSupported) RefreshHandler(kScanMode);
}

void AddHookMode::RefreshVerticalLineReduction() {
    RefreshItemWith(kBinVerticalLineReduction, 260);
    RefreshItemWith(kGrayVerticalLineReduction, 302);
    RefreshItemWith(kColorVerticalLineReduction, 344);
}
