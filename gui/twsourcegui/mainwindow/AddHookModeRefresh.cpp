// The detailed settings window's control refresh: after a change, a page
// switch or a profile load the window reads its controls again from the
// source through their items' handlers (the valid lists tell which choices
// exist and which one is current), shows the sections the scanner offers,
// applies the profile rights, switches its image-mode panels and the stream
// controls, and rebuilds the page's restriction messages. A refresh started
// while one runs returns at once.
#include "gui/twsourcegui/mainwindow/AddHookMode.h"

#include "gui/twsourcegui/GuiCapAccess.h"
#include "gui/twsourcegui/QtUi.h"
#include "gui/twsourcegui/helpers/GuiSettings.h"
#include "gui/twsourcegui/items/ProcessingHandlers.h"
#include "gui/twsourcegui/items/QtUiCommonIdInterface.h"
#include "gui/twsourcegui/items/QtUiCommonIdManager.h"
#include "gui/twsourcegui/mainform/Ui_AddHookModeClass.h"
#include "gui/twsourcegui/messages/GuiMessageLabel.h"
#include "gui/twsourcegui/streams/GuiMultiImageState.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "gui/twsourcegui/validlists/GuiValidLists.h"
#include "gui/twsourcegui/widgets/CheckBoxList.h"
#include "gui/twsourcegui/widgets/CustomMessageLabel.h"
#include "gui/twsourcegui/widgets/CustomSlider.h"
#include "gui/twsourcegui/widgets/CustomSpinBox.h"
#include "gui/twsourcegui/widgets/NavigationButtons.h"
#include "gui/twsourcegui/widgets/PushButtonList.h"

#include "platform/twain/TwainCapabilities.h"

#include <QFrame>
#include <QIcon>

namespace {

// The window's handler objects by their creation number.
enum Handler : int {
    // These numbers are the rows given to GetHandler, so they must stay equal to the numbers under
    // which the handlers are registered. The gaps are rows this list does not name; some of them,
    // such as 26, 36 and 45, stand as plain numbers in kImagePages.
    kImageMode = 1,
    kImageModeAuto = 2,
    kImageModeMulti = 3,
    kImageModeLength = 4,
    kScanType = 9,
    kScanTypeAutomatic = 10,
    kResolution = 11,
    kPaperSize = 12,
    kSpreadSize = 13,
    kClippingSize = 14,
    kCarrierSheet = 15,
    kIntValue = 16,
    kIntOneValue = 17,
    kDoubleValue = 18,
    kBrightness = 19,
    kContrast = 20,
    kShadowHighlight = 22,
    kBinarization = 23,
    kHalftone = 24,
    kSee = 25,
    kPatternRemoval = 27,
    kNoiseRemoval = 28,
    kSplitImage = 58,
    kRotation = 59,
    kFlipSideRotation = 60,
    kEdgeRepair = 61,
    kEdgeFiller = 62,
    kEdgeFillerColor = 63,
    kBlankPage = 66,
    kBlankPageOutput = 67,
    kMultifeedEnabled = 68,
    kMultifeedAction = 69,
    kMultifeedCondition = 70,
    kOverSkew = 72,
    kPrePick = 73,
    kPaperProtection = 74,
    kScanMode = 75,
    kContinueScanning = 76,
    kJobControlEnabled = 77,
    kJobControlMode = 78,
    kJobControlOperation = 79,
    kPatchCodeEnabled = 80,
    kPatchCodeDirection = 81,
    kPatchCodeTypes = 82,
    kBarcodeEnabled = 83,
    kBarcodeTypes = 84,
    kBarcodeDirection = 85,
    kBarcodeRegion = 86,
    kImprinterEnabled = 87,
    kImprinterSynchronize = 88,
    kImprinterString = 89,
    kImprinterFont = 90,
    kImprinterDirection = 91,
    kEndorserEnabled = 92,
    kEndorserString = 93,
};

// The handlers of one image page: tone adjustment, white-level follow,
// dropout colour, reverse, background smoothing, sRGB (0 where the page has none).
struct ImagePageHandlers {
    // The page code never refreshes an entry that is 0: the black-and-white page uses neither
    // smoothing nor srgb, and the shared gray and colour code takes dropout for gray and srgb for
    // colour.
    int tone, whiteLevel, dropout, inverse, smoothing, srgb;
    // firstTone starts a run of five consecutive item ids that RefreshToneGroup counts through.
    // For 240 these are brightness 240, contrast 241, the shadow and highlight pair 242 and 243,
    // and gamma 244.
    QtUiUniqueID autoTone, firstTone;  // the automatic tone item, then brightness to gamma
};
// The index is the page kind 0 to 2, in the same order as the stream index that
// RefreshImagePageOfStream switches on.
constexpr ImagePageHandlers kImagePages[3] = {
    {26, 32, 34, 35, 0, 0, 233, 240},   // black and white
    {36, 41, 43, 44, 40, 0, 276, 283},  // grayscale
    {45, 50, 0, 53, 49, 52, 318, 325},  // colour
};

// The rule applies to the disabled state only, so it shows nothing until setEnabled(false) has
// been called on the button.
constexpr char kMaskStyle[] =
    "QPushButton:disabled{border-style: none;border-width: 1px;border-radius: 3px;border-color: rgb(50, 50, "
    "50);color: rgb(255, 255, 255);}";

// Returns the changed mask and leaves the argument alone. Setting bit 1 in 0x20 gives 0x22, and
// clearing bit 5 in that gives 0x02. The bit has to lie between 0 and 31, since a larger shift is
// undefined.
uint32_t SetMaskBit(uint32_t mask, int bit, bool on) { return on ? mask | (1u << bit) : mask & ~(1u << bit); }

// The current value of a range as an integer (a TW_FIX32 range truncated).
int32_t RangeCurrent(CTWAINDS_Vondra* ds, uint16_t cap, bool fix32) {
    GuiCapValue value(ds, cap);
    if (!fix32) return static_cast<int32_t>(value.GetRangeCurrent());
    // A TW_FIX32 is a signed whole part plus an unsigned fraction in 1/65536. Minus 0.5 is stored
    // as Whole -1 and Frac 32768, which adds up to -0.5 here, and the cast then cuts toward zero
    // and returns 0.
    const TW_FIX32 f = value.GetRangeCurrentFix32();
    return static_cast<int32_t>(static_cast<double>(f.Whole) + f.Frac / 65536.0);
}

// The TW_UINT16 items of an array capability.
std::vector<_TW_UINT16_> ArrayItems(CTWAINDS_Vondra* ds, uint16_t cap) {
    // The items are copied into a vector of their own, so the result outlives the container. A
    // capability without items gives an empty vector, and callers then pass on a count of 0.
    GuiCapContainer list(ds, cap);
    std::vector<_TW_UINT16_> items;
    for (uint32_t i = 0; i < list.GetNumItems(); ++i) items.push_back(list.GetItem16(i));
    return items;
}

}  // namespace

// ---- helpers ----

void AddHookMode::RefreshHandler(int row) {
    // A row without a handler is skipped, so callers need not check that it exists. The null
    // argument names no particular item; RefreshItemWith is the form that does.
    if (QtUiCommonIdInterface* handler = GetHandler(row)) handler->Refresh(nullptr);
}

// One handler can serve many controls, as kIntValue does for items 216 to 219 and 245, and the id
// picks the control. If the item is not found the call is dropped, because passing null on would
// turn it into the form RefreshHandler uses.
void AddHookMode::RefreshItemWith(int row, QtUiUniqueID id) {
    QtUiCommonIdInterface* handler = GetHandler(row);
    QtUiCommonIdItem* item = itemManager ? itemManager->GetItem(id) : nullptr;
    if (handler && item) handler->Refresh(item);
}

// Each word holds the active-setting bits of one content-adjustment header: 0 to 3 and 6 for the
// binarization methods, 4 for grayscale and 5 for colour. A word out of range, such as the -1 for
// no method, or one without storage is ignored.
void AddHookMode::SetContentMaskBit(int word, int bit, bool on) {
    if (word >= 0 && word < kContentMasks && contentMasks[word])
        *contentMasks[word] = SetMaskBit(*contentMasks[word], bit, on);
}

// ---- entry points ----

// Runs work with the refresh held, and gives it back also when a
// capability that cannot be read ends the work early.
template <class Work>
void AddHookMode::HoldRefresh(Work work) {
    // The hold is a plain flag and not a counter, so a hold nested in another would open
    // refreshing again as soon as the inner one ended. Work passed in should call the page
    // routines directly and not another entry point.
    refreshEnabled = false;
    try {
        work();
    } catch (...) {
        // Everything is caught, not just CapException, because a flag left false would make
        // RefreshCurrentPage and RefreshAvailability return at once from then on. The exception
        // goes on to the caller, which decides how to report it.
        refreshEnabled = true;
        throw;
    }
    refreshEnabled = true;
}

void AddHookMode::RefreshCurrentPage() {
    // The first test ends a call that arrives while a held refresh is running; the others cover a
    // running operation and a window without a source.
    if (!refreshEnabled || operationBusy || !GetDS()) return;
    HoldRefresh([this] {
        // The image-mode state goes first because it settles the current stream, and the image
        // page shown below depends on that stream.
        RefreshImageModeState();
        RefreshPage(pageKind);
        FinishRefresh();
    });
}

// Refreshes every page whatever pageKind says, as the list of current values needs before and
// after it collects. Of the three image pages only the one of the current stream is read.
void AddHookMode::RefreshAllPages() {
    if (!GetDS()) return;
    HoldRefresh([this] {
        RefreshImageModeState();
        RefreshBasicPage();
        if (verticalLineReductionSupported) RefreshVerticalLineReduction();
        RefreshImagePageOfStream();
        RefreshPageProcessingPage();
        RefreshPaperFeedingPage();
        RefreshBatchPage();
        RefreshEndorserPage();
        FinishRefresh();
    });
}

// This runs as the last step inside the held work, so the flags are cleared only after the pages
// were read. A capability that throws on the way skips all three calls.
void AddHookMode::FinishRefresh() {
    RefreshMessages();
    SyncPreviewNotice();
    SetModifiedFlags(false);
}

void AddHookMode::RefreshAfterProfileChange() {
    if (!GetDS()) return;
    try {
        UpdateCachedState();
        RefreshAvailability();
        // Marks everything as modified before the page is read again. RefreshAvailability has
        // released its hold by now, which matters because RefreshCurrentPage does nothing while
        // refreshEnabled is false.
        SetModifiedFlags(true);
        RefreshCurrentPage();
    } catch (const CapException& e) {
        ShowCapErrorMessage(e);
    }
    // Needed although FinishRefresh clears the flags too: a CapException, or a RefreshCurrentPage
    // that returned early, would otherwise leave them set.
    SetModifiedFlags(false);
}

// Kinds 2 to 4 have no case of their own and refresh nothing; the three image pages are all
// reached through kind 1, which picks one by the current stream.
void AddHookMode::RefreshPage(int32_t kind) {
    switch (kind) {
    case 0: RefreshBasicPage(); break;
    case 1: RefreshImageProcessingPage(); break;
    case 5: RefreshPageProcessingPage(); break;
    case 6: RefreshPaperFeedingPage(); break;
    case 7: RefreshBatchPage(); break;
    case 8: RefreshEndorserPage(); break;
    default: break;
    }
}

void AddHookMode::RefreshMessages() {
    if (!messageLabel) return;
    // The conditions are updated first so that the page's messages are rebuilt from the present
    // settings.
    messageLabel->UpdateConditions();
    messageLabel->RefreshPage(pageKind);
}

// ---- rights and the sections the scanner offers ----

void AddHookMode::RefreshAvailability() {
    if (!refreshEnabled || !GetDS()) return;
    HoldRefresh([this] {
        if (!isAdmin) {
            GuiSystemSettings settings;
            // toInt also gives 0 for a value that is not a number, so such a value masks the two
            // buttons as well. The configuration button further down is disabled for every user
            // who is not an administrator, whatever this setting says.
            if (GuiSettingsKey::Value(settings, GuiSettingsKey::kSettingFileSetting).toInt() == 0) {
                const std::pair<QPushButton*, const char*> masked[] = {
                    {ui->SaveButton, ":/AddHookMode/Resources/OrlamiPRO Icons/save_mask.png"},
                    {ui->DeleteButton, ":/AddHookMode/Resources/OrlamiPRO Icons/delete_mask.png"}};
                for (const auto& [button, icon] : masked) {
                    // The routine has no branch that enables the buttons again, so a later call as
                    // administrator does not lift the mask.
                    button->setEnabled(false);
                    button->setIcon(QIcon(QString::fromUtf8(icon)));
                    button->setIconSize(QSize(16, 16));
                    button->setStyleSheet(QLatin1String(kMaskStyle));
                }
            }
            ui->ConfigButton->setEnabled(false);
            ui->ConfigButton->setStyleSheet(QLatin1String(kMaskStyle));
        }
        const auto show = [this](const char* name, bool shown) {
            // Widgets are found by object name, and a name without a match is passed over
            // silently. Renaming a widget in the form therefore needs the same change here, or its
            // visibility stops following the scanner.
            if (QWidget* w = findChild<QWidget*>(QLatin1String(name))) w->setVisible(shown);
        };
        show("CarrierSheetButton", carrierSheetSupported);
        show("PaperSourceAutomaticFrame", autoSenseMediumSupported);
        for (const char* name : {"BVerticalLineReductionButton", "GVerticalLineReductionButton", "CVerticalLineReductionButton"})
            show(name, verticalLineReductionSupported);
        show("PunchHoleButton", holePunchRemovalSupported);
        show("EdgeRepairEnableFrame", edgeCorrectionSupported);
        show("PageEdgeFillerLine", edgeCorrectionSupported);
        show("BlankPageButton", autoDiscardBlankPagesSupported);
        show("MultifeedButton", doubleFeedControlSupported);
        // Without double-feed control the two inner frames keep the visibility they have; only the
        // button that leads to them is hidden.
        if (doubleFeedControlSupported) {
            show("MultifeedActionFrame", doubleFeedActionSupported);
            show("MultifeedModeChangeFrame", supportedA05C);
        }
        show("OverSkewDetectionButton", supported8114);
        show("PrePickButton", prePickSupported);
        show("PaperProtectionButton", paperProtectionSupported);
        show("ScanModeButton", scanModeSupported);
        show("ContinueScanningButton", continueReadSupported);
        show("BatchDetectionButton", jobControlSupported);
        show("PatchCodeButton", patchCodeSupported);
        if (patchCodeSupported && m_PatchCodeList) {
            // The list offers only the types the source reports. The vector has to stay alive
            // through the SetValidValues call, which receives a bare pointer and a count.
            const std::vector<_TW_UINT16_> types = ArrayItems(GetDS(), ICAP_SUPPORTEDPATCHCODETYPES);
            m_PatchCodeList->SetValidValues(types.data(), static_cast<unsigned>(types.size()));
        }
        show("BarcodeButton", barcodeSupported);
        if (barcodeSupported && m_BarcodeList) {
            const std::vector<_TW_UINT16_> types = ArrayItems(GetDS(), ICAP_SUPPORTEDBARCODETYPES);
            m_BarcodeList->SetValidValues(types.data(), static_cast<unsigned>(types.size()));
            if (GetScannerFamily() == 5) {
                const _TW_UINT16_ rare[] = {12, 19, 20, 0x8002};
                // The count must be kept equal to the number of entries in the array above.
                m_BarcodeList->HideInvalidValues(rare, 4);
            }
            if (auto* box = findChild<CustomSpinBox*>(QStringLiteral("BarcodeMaximumSearchSpinBox")))
                SetSpinBoxRangeFromCap(box, ICAP_BARCODEMAXSEARCHPRIORITIES);
        }
        // Index 6 lies outside the flags 0 to 5 that RefreshImageModeState checks, so setting it
        // does not cause a refresh of the multi-image handler there.
        refreshFlags[6] = true;
        if (printerSupported) RefreshItemWith(kImprinterString, 470);
        RefreshItemWith(kEndorserString, 480);
        show("ImprinterButton", printerSupported);
        if (printerSupported) ResetImprinterCounterStepRange();
        ResetEndorserCounterStepRange();
        UpdateOptionMenuChecks();
        ShowPaperFeedingButton();
        ShowBatchProcessingButton();
    });
}

// There is no null test here, so the caller has to pass a box it has found.
void AddHookMode::SetSpinBoxRangeFromCap(CustomSpinBox* box, uint16_t cap) {
    GuiCapValue range(GetDS(), cap);
    box->SetRange(0, range.GetRangeStep(), range.GetRangeCurrent(), range.GetRangeMax(), range.GetItem());
}

// This range is fixed and not read from a capability, unlike the one SetSpinBoxRangeFromCap sets.
void AddHookMode::ResetImprinterCounterStepRange() {
    if (auto* box = findChild<CustomSpinBox*>(QStringLiteral("ImprinterCounterStep"))) box->SetRange(0, 1, 1, 2, -2);
}

void AddHookMode::ResetEndorserCounterStepRange() {
    if (auto* box = findChild<CustomSpinBox*>(QStringLiteral("EndorserCounterStep"))) box->SetRange(0, 1, 1, 2, -2);
}

void AddHookMode::ShowPaperFeedingButton() {
    // These are the same four flags that guard the sections in RefreshPaperFeedingPage. A section
    // added there needs its flag here too, or a scanner offering nothing else would have no button
    // to reach it.
    ui->RecoveryButton->setVisible(doubleFeedControlSupported || paperProtectionSupported || supported8114 ||
                                   prePickSupported);
}

void AddHookMode::ShowBatchProcessingButton() {
    // The five flags match the guards in RefreshBatchPage and have to be kept in step with them.
    ui->BatchProcessingButton->setVisible(scanModeSupported || continueReadSupported || jobControlSupported ||
                                          patchCodeSupported || barcodeSupported);
}

// ---- the image-mode state ----

void AddHookMode::RefreshImageModeState() {
    GuiValidListBase mode(GetDS());
    mode.ReadMultiImageMode();
    const int32_t kind = mode.GetCurrentIndex();
    // Kinds 1, 2 and 4 put the window on stream kind 1, while kind 3 keeps the stream the user
    // works on. For any other index the stream stays as it is, and the steps after the switch
    // still run.
    switch (kind) {
    case 1: currentStreamKind = 1; break;
    case 2:
        RefreshHandler(kImageModeAuto);
        currentStreamKind = 1;
        break;
    case 3: {
        const bool imageModeOpen = ui->BasicButton->isChecked() && ui->ImageModeButton->isChecked();
        // While the image-mode section is open an unused stream may stay selected. Once the user
        // has left it, the handler is refreshed first and the stream kind is then read again, so
        // that the window lands on a stream in use.
        if (currentStreamUnused && !imageModeOpen) {
            RefreshHandler(kImageModeMulti);
            currentStreamKind = GuiMultiImageState(this).GetStreamKind();
            currentStreamUnused = false;
        }
        bool modified = false;
        for (int i = 0; i < 6; ++i) modified = modified || refreshFlags[i];
        if (modified) RefreshHandler(kImageModeMulti);
        SelectMultiStreamTab();
        // The flag can still be set at this point, for instance with the image-mode section open;
        // stream kind 1 is then the fallback.
        if (currentStreamUnused) SetStreamKind(1);
        break;
    }
    case 4:
        if (supportedA061) {
            RefreshHandler(kImageModeLength);
            SelectPaperLengthTab();
        }
        currentStreamKind = 1;
        break;
    default: break;
    }
    ShowImageModeFrames();
    RefreshIndividualTabBar();
    UpdateOptionMenuChecks();
    ResetIndividualSettings();
    // Calls the button's slot directly, now that the switch above has settled the stream kind.
    on_CurrentStreamButton_clicked();
    RefreshCustomResolution();
    RefreshHandler(kResolution);
    if (kind == 2) UpdateAutoColorSensitivityLabels();
    RefreshStreamButtons();
    RefreshHandler(kImageMode);
    RefreshHandler(kScanType);
    RefreshHandler(kCarrierSheet);
    RefreshPaperDependentItems(IsCarrierSheetSelected());
    // Sets only the area fields that follow the code in detectionAreaSource and leaves the unit
    // selectors alone. Code 4 sets the width again, for example, and code 8 sets all four fields.
    RefreshScanningAreaField();
    RefreshPreviewStreamState();
    RefreshPreviewStatus();
    CustomButtonSelectChange(true);
    ui->NaviMessageLabel->setVisible(IsCarrierNoticeVisible());
}

// ---- the pages ----

void AddHookMode::RefreshBasicPage() {
    RefreshHandler(kImageMode);
    if (supportedA061) {
        SelectPaperLengthTab();
        RefreshReferenceLengthControl();
    }
    if (autoSenseMediumSupported) {
        GuiScanType scan(GetDS());
        scan.BuildValidList();
        // The automatic frame belongs to scan type index 5 alone and is hidden for every other
        // one.
        ui->PaperSourceAutomaticFrame->setVisible(scan.GetCurrentIndex() == 5);
    }
    GuiScanType scan(GetDS());
    scan.BuildValidList();
    GuiCarrierSheetType carrier(GetDS());
    carrier.BuildValidList();
    const int32_t type = carrier.GetCurrentIndex();
    // With an unknown carrier type the frames, the size lists and the button's text all stay as
    // they were.
    if (type < 0 || type > 3) return;
    // Exactly one of the three frames ends up visible: type 0 shows the normal sizes, 1 the spread
    // sizes, and 2 and 3 share the clipping sizes.
    ui->NormalPaperSizeFrame->setVisible(type == 0);
    ui->CarrierSheetSpreadPaperSizeFrame->setVisible(type == 1);
    ui->CarrierSheetClippingPaperSizeFrame->setVisible(type == 2 || type == 3);
    int sizes = kPaperSize;
    if (type == 0) {
        if (autoSenseMediumSupported && scan.autoOn) RefreshHandler(kScanTypeAutomatic);
        RefreshHandler(kPaperSize);
        // RefreshCustomPaperSize takes the limits of its fields from customPaperRange, so the
        // range update has to come before it.
        UpdateCustomPaperRange();
        RefreshCustomPaperSize();
    } else if (type == 1) {
        sizes = kSpreadSize;
        RefreshHandler(kSpreadSize);
    } else {
        sizes = kClippingSize;
        RefreshHandler(kClippingSize);
        // The same order holds for the carrier sheet, whose fields take their limits from
        // carrierSheetRange.
        UpdateCarrierSheetRange();
        RefreshCarrierCustomPaperSize();
    }
    if (QtUiCommonIdInterface* handler = GetHandler(sizes))
        if (PushButtonList* list = handler->GetButtonList()) ui->PaperSizeButton->SetValueText(list->GetSelectedText());
}

void AddHookMode::RefreshImageProcessingPage() {
    if (verticalLineReductionSupported) RefreshVerticalLineReduction();
    RefreshImagePageOfStream();
}

void AddHookMode::RefreshImagePageOfStream() {
    // An index outside 0 to 2 refreshes no image page.
    switch (GuiMultiImageState(this).GetCurrentStreamIndex()) {
    case 0: RefreshBlackAndWhitePage(); break;
    case 1: RefreshGrayscalePage(); break;
    case 2: RefreshColorPage(); break;
    default: break;
    }
}

void AddHookMode::RefreshToneGroup(int32_t kind) {
    if (kind < 0 || kind > 2) return;
    const ImagePageHandlers& page = kImagePages[kind];
    RefreshHandler(page.tone);
    // The ids are counted up from firstTone. On the grayscale page that means brightness 283,
    // contrast 284, shadow and highlight 285 and 286, and gamma 287.
    RefreshItemWith(kBrightness, page.firstTone);
    RefreshItemWith(kContrast, page.firstTone + 1);
    RefreshItemWith(kShadowHighlight, page.firstTone + 2);
    RefreshItemWith(kShadowHighlight, page.firstTone + 3);
    RefreshItemWith(kDoubleValue, page.firstTone + 4);
}

void AddHookMode::RefreshImagePageStart(int32_t kind) {
    // The kind is not checked here as it is in RefreshToneGroup, so callers must pass 0 to 2.
    const ImagePageHandlers& page = kImagePages[kind];
    RefreshItemWith(page.tone, page.autoTone);
    const int32_t highlight = RangeCurrent(GetDS(), ICAP_HIGHLIGHT, true);
    const int32_t shadow = RangeCurrent(GetDS(), ICAP_SHADOW, true);
    // The handler gets the pair of values before RefreshToneGroup refreshes its two items. A
    // missing handler or one of another class makes the cast null, and the step is skipped.
    if (auto* limits = dynamic_cast<QtUiCommonIdFix32ShadowHighlightValue*>(GetHandler(kShadowHighlight)))
        limits->SetValues(shadow, highlight);
    RefreshToneGroup(kind);
}

// The dropout colour of the black-and-white (0) or grayscale (1) page, its
// saturation slider shown only for the saturation choice.
void AddHookMode::RefreshDropout(int32_t kind) {
    // Only kinds 0 and 1 are valid here, as the colour page has no dropout handler.
    RefreshHandler(kImagePages[kind].dropout);
    RefreshItemWith(kIntValue, kind == 0 ? 273 : 315);
    GuiDropoutColor dropout(GetDS());
    dropout.BuildValidList();
    if (QWidget* saturation = findChild<QWidget*>(kind == 0 ? QStringLiteral("BDropoutSaturationSlider")
                                                            : QStringLiteral("GDropoutSaturationSlider")))
        saturation->setVisible(dropout.GetCurrentIndex() == 6);
}

void AddHookMode::RefreshBlackAndWhitePage() {
    GuiBinarization binarization(GetDS());
    binarization.BuildValidList();
    const int32_t method = binarization.GetCurrentIndex();
    RefreshHandler(kBinarization);
    ShowBinarizationControls(method);
    RefreshImagePageStart(0);
    const ImagePageHandlers& page = kImagePages[0];
    RefreshHandler(page.whiteLevel);
    RefreshDropout(0);
    RefreshHandler(page.inverse);
    // The header word the method uses. Methods 0 to 3 use the word of the same number; 4 and 5
    // share word 6, because words 4 and 5 belong to the grayscale and colour pages.
    int word = -1;
    switch (method) {
    case 0:
        RefreshItemWith(kIntValue, 216);
        RefreshItemWith(kIntValue, 217);
        word = 0;
        break;
    case 1:
        RefreshItemWith(kIntValue, 218);
        word = 1;
        break;
    case 2:
        RefreshItemWith(kIntValue, 219);
        word = 2;
        break;
    case 3:
        RefreshItemWith(kIntOneValue, 220);
        word = 3;
        break;
    case 4:
    case 5:
        RefreshHandler(kHalftone);
        RefreshHandler(kSee);
        RefreshItemWith(kIntValue, 218);
        word = 6;
        break;
    // An unknown method has no header word, so the header and the sliders below are left
    // untouched.
    default: return;
    }
    // The content-adjustment header says whether any cleanup is active.
    GuiWhiteLevelFollow whiteLevel(GetDS());
    whiteLevel.BuildValidList();
    // Bit 5 stands for white-level follow in every word, on the grayscale and colour pages too.
    SetContentMaskBit(word, 5, whiteLevel.GetCurrentIndex() != 0);
    // Only method 0 has these four settings, each with a bit of its own. With fading compensation
    // at 3 and the other three at 0, bits 1 to 4 come out as 0x04.
    if (word == 0) {
        SetContentMaskBit(0, 1, RangeCurrent(GetDS(), ICAP_EXT_CHARACTERWIDTH, false) != 0);
        SetContentMaskBit(0, 2, RangeCurrent(GetDS(), ICAP_EXT_FADINGCOMPENSATION, false) != 0);
        SetContentMaskBit(0, 3, RangeCurrent(GetDS(), ICAP_EXT_NOISEFILTERSENSITIVITY, false) != 0);
        GuiPatternRemoval pattern(GetDS());
        pattern.BuildValidList();
        SetContentMaskBit(0, 4, pattern.GetCurrentIndex() != 0);
    } else if (word != 2) {
        GuiGroupedList emphasis(GetDS(), ICAP_EXT_BINEMPHASIS);
        emphasis.BuildValidList();
        SetContentMaskBit(word, 6, emphasis.GetCurrentIndex() != 0);
    }
    // The header text is set only after all bits of the word are up to date, since it is derived
    // from the whole mask.
    SetOnOffValueText(findChild<Lv2CustomButton*>(QStringLiteral("BContentAdjustmentButton")), GetContentMask(word));
    if (word == 0) {
        RefreshItemWith(kIntValue, 245);
        RefreshItemWith(kIntValue, 246);
        RefreshItemWith(kNoiseRemoval, 247);
        RefreshItemWith(kPatternRemoval, 248);
    } else if (word != 2) {
        ShowSharpnessSlidersBinary();
    }
}

void AddHookMode::RefreshGrayOrColorPage(int32_t kind) {
    // Kind 1 is grayscale and anything else is treated as colour; callers pass 1 or 2.
    const bool grey = kind == 1;
    const ImagePageHandlers& page = kImagePages[kind];
    RefreshImagePageStart(kind);
    if (grey) ShowSharpnessSlidersGray();
    else ShowSharpnessSlidersColor();
    RefreshHandler(page.smoothing);
    // One list serves both ends of the routine: its index decides which slider is visible, and
    // smoothingOn sets the header bit further down.
    GuiBackgroundSmoothing smoothing(GetDS());
    smoothing.BuildValidList();
    const int32_t smoothingIndex = smoothing.list.GetCurrentIndex();
    RefreshItemWith(kIntValue, grey ? 297 : 339);
    if (QWidget* slider = findChild<QWidget*>(grey ? QStringLiteral("GBackgroundSmoothingSlider")
                                                     : QStringLiteral("CBackgroundSmoothingSlider")))
        slider->setVisible(smoothingIndex == 1);
    RefreshItemWith(kIntValue, grey ? 298 : 340);
    if (QWidget* slider = findChild<QWidget*>(grey ? QStringLiteral("GBackgroundSmoothingWhiteSlider")
                                                     : QStringLiteral("CBackgroundSmoothingWhiteSlider")))
        slider->setVisible(smoothingIndex == 2);
    RefreshHandler(page.whiteLevel);
    if (grey) {
        RefreshDropout(1);
    } else {
        RefreshHandler(page.srgb);
    }
    RefreshHandler(page.inverse);
    // Words 0 to 3 and 6 belong to the binarization methods, so the two pages use 4 and 5.
    const int word = grey ? 4 : 5;
    SetContentMaskBit(word, 7, smoothing.smoothingOn);
    GuiGroupedList emphasis(GetDS(), ICAP_EXT_COLOREMPHASIS);
    emphasis.BuildValidList();
    SetContentMaskBit(word, 6, emphasis.GetCurrentIndex() != 0);
    GuiWhiteLevelFollow whiteLevel(GetDS());
    whiteLevel.BuildValidList();
    SetContentMaskBit(word, 5, whiteLevel.GetCurrentIndex() != 0);
    SetOnOffValueText(findChild<Lv2CustomButton*>(grey ? QStringLiteral("GContentAdjustmentButton")
                                                       : QStringLiteral("CContentAdjustmentButton")),
                      GetContentMask(word));
}

void AddHookMode::RefreshGrayscalePage() { RefreshGrayOrColorPage(1); }
void AddHookMode::RefreshColorPage() { RefreshGrayOrColorPage(2); }

void AddHookMode::RefreshPageProcessingPage() {
    ShowCroppingGroups();
    RefreshCroppingMargin();
    ShowScanningAreaFrame();
    RefreshScanningArea();
    RefreshHandler(kSplitImage);
    RefreshHandler(kFlipSideRotation);
    RefreshHandler(kRotation);
    if (edgeCorrectionSupported) RefreshItemWith(kEdgeRepair, 380);
    RefreshEdgeCorrectionText();
    // The edge filler is refreshed even without edge correction, which guards only the repair item
    // above.
    RefreshItemWith(kEdgeFiller, 382);
    RefreshItemWith(kEdgeFillerColor, 384);
    RefreshEdgeFillerSizes();
    RefreshHolePunchRemoval();
    if (autoDiscardBlankPagesSupported) {
        RefreshHandler(kBlankPage);
        RefreshHandler(kBlankPageOutput);
        RefreshItemWith(kIntValue, 399);
    }
}

void AddHookMode::RefreshPaperFeedingPage() {
    if (doubleFeedControlSupported) {
        RefreshHandler(kMultifeedEnabled);
        RefreshHandler(kMultifeedCondition);
        if (doubleFeedActionSupported) RefreshHandler(kMultifeedAction);
        if (supportedA05C) RefreshMultifeedModeChange();
    }
    if (paperProtectionSupported) RefreshHandler(kPaperProtection);
    if (supported8114) RefreshHandler(kOverSkew);
    if (prePickSupported) RefreshHandler(kPrePick);
}

void AddHookMode::RefreshBatchPage() {
    if (scanModeSupported) RefreshHandler(kScanMode);
    if (continueReadSupported) RefreshItemWith(kContinueScanning, 451);
    if (jobControlSupported) {
        RefreshHandler(kJobControlEnabled);
        RefreshHandler(kJobControlOperation);
        RefreshHandler(kJobControlMode);
        // The operation is refreshed a second time so that its controls show the state left after
        // the mode was refreshed.
        RefreshHandler(kJobControlOperation);
    }
    if (patchCodeSupported) {
        RefreshItemWith(kPatchCodeTypes, 430);
        RefreshHandler(kPatchCodeEnabled);
        RefreshHandler(kPatchCodeDirection);
    }
    if (barcodeSupported) {
        RefreshHandler(kBarcodeEnabled);
        RefreshHandler(kBarcodeDirection);
        RefreshHandler(kBarcodeRegion);
        RefreshItemWith(kBarcodeTypes, 436);
        // Sets the units and all four fields. The call after it repeats only the fields that
        // follow the code in detectionAreaSource, such as the region's length for code 5.
        RefreshBarcodeArea();
        RefreshBarcodeAreaField();
    }
    RefreshPreviewStreamState();
}

void AddHookMode::RefreshEndorserPage() {
    if (printerSupported) {
        RefreshHandler(kImprinterEnabled);
        RefreshHandler(kImprinterSynchronize);
        RefreshItemWith(kImprinterString, 470);
        RefreshImprinterCounterStep();
        RefreshHandler(kImprinterFont);
        RefreshHandler(kImprinterDirection);
        RefreshImprinterPosition();
        RefreshImprinterCounter();
        RefreshImprinterSample();
        ApplyImprinterString();
        GuiImprinter imprinter(GetDS(), GetScannerFamily());
        imprinter.BuildValidList();
        GuiEndorserSynchronization synchronization(GetDS());
        synchronization.BuildValidList();
        if (QWidget* frame = findChild<QWidget*>(QStringLiteral("ImprinterSynchronizeFrame")))
            frame->setEnabled(!(imprinter.GetCurrentIndex() != 0 && synchronization.GetCurrentIndex() != 0));
    }
    // The endorser part runs without a support flag of its own; a handler or item that does not
    // exist is skipped by the two refresh helpers.
    RefreshHandler(kEndorserEnabled);
    RefreshEndorserOffsets();
    RefreshItemWith(kEndorserString, 480);
    ApplyEndorserString();
    RefreshEndorserCounter();
    RefreshEndorserSample();
    RefreshEndorserCounterStep();
}
