// The detailed settings window: a top-level main window over the generated
// form, whose every setting control is an item of the window's registry
// applied to its capability through the item's handler. The GUI object
// builds it for each display of the interface, shows and hides it, enables
// it around a scan, and destroys it when the interface closes. The window
// selects its pages from the navigation column, handles its keys, arranges
// its bottom buttons by the operation mode (scan or settings only) and ends
// the dialog only through the GUI object.
#pragma once

#include "gui/twsourcegui/GuiBase.h"
#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/items/QtUiItemTable.h"
#include "gui/twsourcegui/widgets/CustomToolButton.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

class CheckBoxList;
class CustomMessageLabel;
class CustomSpinBox;
class Lv2CustomButton;
class QFrame;
class QScrollArea;
class GuiCurrentValueDialog;
class CurrentValueEntry;
class GuiCurrentValues;
class GuiMessageLabel;
class PreviewMode;
class PushButtonList;
class QT_UI;
class QtUiCommonIdInterface;
class QtUiCommonIdItem;
class QtUiCommonIdManager;
class QtUiCommonIdValue;
class SettingFileDlgEx;
class Ui_AddHookModeClass;

class TWSOURCEGUI_API AddHookMode : public QMainWindow, public GuiBase {
    Q_OBJECT
public:
    static constexpr int kButtonLists = 71;
    static constexpr int kSectionEntries = 300;
    static constexpr int kContentMasks = 7;

    // One setting section of a page: its header, its frame, the scroll area
    // shown with the header, the header's icon and the page value (0
    // Basic, 2 colour, 3 black and white, 4 grayscale, 5 page processing,
    // 6 paper feeding, 7 batch; 10 the end entry).
    struct SettingSectionEntry {
        Lv2CustomButton* button = nullptr;
        QFrame* frame = nullptr;
        QScrollArea* scrollArea = nullptr;
        QString iconPath;
        int32_t page = 0;
    };

    // Builds the window for its GUI object over the host widget: the form,
    // the colour theme's frame style, the bottom buttons of the operation
    // mode, the item handlers and their registry, the navigation and the
    // keys, with the Basic page and its image-mode section selected.
    AddHookMode(QT_UI* ui, QWidget* host);
    ~AddHookMode() override;

    // ---- what the GUI object calls ----
    // The default button of the operation mode takes the focus; the window shows.
    void Show();
    // Without a Scan button for the ISIS connector; for a TWAIN application
    // the bottom bar loses its leading stretch (once).
    void HideScanButtons();
    // Enables or disables the whole content of the window.
    void SetCentralEnabled(bool enabled);
    // Every control read again from the source (unless a profile is being
    // loaded meanwhile).
    void RefreshAllControls();
    // After a profile was loaded into the source: the cached state, the
    // availability and every control of the current page.
    void RefreshAfterProfileChange();
    // Refills the profile list from the GUI object's list.
    void UpdateProfileCombo();
    // The working settings no longer match a stored profile: entry 0.
    void ResetProfileSelection();
    // After a cancelled scan: the counters and strings of the endorsers.
    void OnScanCancelled();
    // A rectangle drawn in the preview for the item (the scanning area or
    // the barcode region).
    void ApplyPreviewRect(QtUiUniqueID id, uint16_t capability, TW_FRAME frame);

    // ---- the items ----
    // Creates the handlers, lists and registry of the items, registers the
    // item table and connects the items. A handler class this build lacks
    // leaves its slot empty and is named in GetMissingHandlers (and in the
    // log); a change of one of its items is refused with an error.
    void CreateItemHandlers();
    // Deletes the check-box lists, push-button lists, handlers and registry.
    void DeleteItemHandlers();
    // Connects each registered item's control to the slot of its kind.
    void ConnectItems();

    // ---- pages and refresh ----
    // Shows the page of the kind (0 Basic, 1 Image, 5 Page, 6 Paper
    // feeding, 7 Batch, 8 Endorser, 9 About; other kinds keep the page),
    // refreshes its controls and shows its messages.
    void SelectPage(int32_t kind);
    int32_t GetPageKind() const { return pageKind; }
    // The control refresh of the current page; nothing while a refresh
    // runs or the preview is busy. A capability that cannot be read leaves
    // it with CapException.
    void RefreshCurrentPage();
    // Every page, before the current-value list reads the controls.
    void RefreshAllPages();
    void RefreshPage(int32_t kind);
    // The image-mode state and the controls every refresh updates.
    void RefreshImageModeState();
    void RefreshBasicPage();
    void RefreshImageProcessingPage();
    void RefreshBlackAndWhitePage();
    void RefreshGrayscalePage();
    void RefreshColorPage();
    void RefreshPageProcessingPage();
    void RefreshPaperFeedingPage();
    void RefreshBatchPage();
    void RefreshEndorserPage();
    // The tone-adjustment items of the image page of kind 0-2.
    void RefreshToneGroup(int32_t kind);
    // A field's range from a capability's range.
    void SetSpinBoxRangeFromCap(CustomSpinBox* box, uint16_t cap);
    void ResetImprinterCounterStepRange();
    void ResetEndorserCounterStepRange();
    // The navigation buttons of the paper feeding and batch pages, shown
    // when the scanner offers one of their sections.
    void ShowPaperFeedingButton();
    void ShowBatchProcessingButton();
    // The preview's stream state and status texts, when it is shown.
    void RefreshPreviewStreamState();
    void RefreshPreviewStatus();

    // ---- the setting groups' own refresh (sections with dependent fields) ----
    void ShowBinarizationControls(int32_t method);
    void RefreshCustomResolution();
    void UpdateAutoColorSensitivityLabels();
    void RefreshPaperDependentItems(bool carrierSheet);
    void RefreshVerticalLineReduction();
    // The value line of a content-adjustment header: "On" while mask is not 0.
    void SetOnOffValueText(Lv2CustomButton* button, uint32_t mask);
    void ShowSharpnessSlidersBinary();
    void ShowSharpnessSlidersGray();
    void ShowSharpnessSlidersColor();
    void ShowCroppingGroups();
    void RefreshCroppingMargin();
    void RefreshEdgeCorrectionText();
    void RefreshEdgeFillerSizes();
    void RefreshHolePunchRemoval();
    void RefreshMultifeedModeChange();
    // The About page's driver title, or for the ISIS connector the
    // source's version texts; once, while the window is built.
    void SetupVersionPage();
    // The dependency-message entries of every page, appended once while
    // the window is built.
    void BuildNavigationEntries();
    // ---- paper sizes and areas ----
    // The custom paper size of the feeder, of the carrier sheet (when the
    // source has one): the fields in the unit of their unit capability,
    // bounded by the range record, and the range text under them.
    void RefreshCustomPaperSize();
    void RefreshCarrierCustomPaperSize();
    // ScanningAreaFrame shown while the source's frames are enabled.
    void ShowScanningAreaFrame();
    // The four fields of the scanning area or the barcode region with their
    // units; the Field forms set only the field that follows the field last
    // changed (detectionAreaSource: 4 left, 5 top, 6 width, 7 length, 8 the
    // whole area). A unit that cannot be read leaves with CapException;
    // any later failure is reported and ends the routine.
    void RefreshScanningArea();
    void RefreshScanningAreaField();
    void RefreshBarcodeArea();
    void RefreshBarcodeAreaField();
    // The valid-range text of a custom paper size, the limits in the shown
    // unit (0 mm, 1 inch, 2 pixel); any other unit gives the heading only.
    void ShowPaperSizeRange(CustomMessageLabel* label, double maxWidth, double minWidth, double maxLength,
                            double minLength, int32_t unit);
    // The unit index (0 mm, 1 inch, 2 pixel) of a unit capability, put into
    // the fields' unit selectors; CapException when it cannot be read.
    int32_t ShowUnitIndex(uint16_t unitCap, std::initializer_list<CustomSpinBox*> fields);
    // A length field with the one-value TW_FIX32 of valueCap, bounded by the
    // limits (1/1200 inch) the source's range query gives (fallback for
    // both without the query), in the unit index; CapException on a read.
    void SetupLengthFromRange(CustomSpinBox* field, uint16_t valueCap,
                              bool (*range)(CTWAINDS_Vondra*, uint32_t* minimum, uint32_t* maximum),
                              uint32_t fallback, int32_t unit);
    // ---- imprinter and digital endorser fields ----
    void RefreshImprinterCounterStep();
    void RefreshImprinterPosition();
    void RefreshImprinterCounter();
    void RefreshImprinterSample();
    void ApplyImprinterString();
    void RefreshEndorserOffsets();
    void ApplyEndorserString();
    void RefreshEndorserCounter();
    void RefreshEndorserSample();
    void RefreshEndorserCounterStep();
    // ---- the current-value report ----
    // The report rows of every page in their order, made once while the
    // window is built (after the message label, before the collector).
    void BuildCurrentValueRows();
    const QList<CurrentValueEntry*>& GetReportRows() const { return reportRows; }
    GuiCurrentValues* GetCurrentValues() const { return currentValues; }
    // Whether the window's commands are refused now: a progress dialog, a
    // preview update, a modal box, an open tool-button menu or an assisted
    // scan.
    bool IsBusy() const;
    // The next focus stop from start (forward or backward) among the
    // window's controls: checked level buttons and the other input
    // controls that are visible, enabled and focusable.
    static QWidget* FindFocusStop(QWidget* start, bool forward);

    // ---- setting groups, streams and the option menu ----
    // The current-stream panel: shown for the section chosen, usable, and
    // the carrier-sheet notice beside it.
    bool IsStreamPanelVisible();
    bool IsStreamPanelEnabled();
    bool IsCarrierNoticeVisible();
    // The image-mode panels of the Basic page for the image-mode kind.
    void ShowImageModeFrames();
    // The stream tabs set silently from the remembered stream and the
    // paper-length stream.
    void SelectMultiStreamTab();
    void SelectPaperLengthTab();
    // The per-side settings of the restriction messages read again.
    void ResetIndividualSettings();
    // Builds the option menu for the scanner and connects its actions.
    void ConnectOptionToolButton();
    // Enables and checks the option menu's actions from the source.
    void UpdateOptionMenuChecks();
    // The preview window's notice for the page it shows.
    void SyncPreviewNotice();

    // ---- stream tab bars and stream buttons ----
    // The tab bars' captions and connections, the option menu and the
    // carrier-sheet notice; once, after the items exist.
    void ConnectNavigationItems();
    void SetUpTabBars();
    // The side tabs: shown in the individual setting, titled for the paper
    // source, the side being edited current. CapException when the source
    // cannot tell.
    void RefreshIndividualTabBar();
    // The stream buttons that exist for the configuration, the current one
    // checked, then their titles and tool tips.
    void RefreshStreamButtons();
    void RefreshStreamButtonTexts();
    void SetStreamButtonTextsTwain();
    void SetStreamButtonTextsIsis();
    // Unit, value and range of the reference length (colour detection by
    // paper length).
    void RefreshReferenceLengthControl();

    // ---- control set-up, once while the window is built ----
    void SetupControls();
    void AddSettingSection(Lv2CustomButton* button, QFrame* frame, QScrollArea* scrollArea, const QString& iconPath,
                           int32_t page);
    void SetupSettingSections(int height);
    void SetPaperSizeTexts();
    void SetupSliders();
    void SetScrollAreasNoFocus();
    void ApplyRightToLeft();
    void SetSpinBoxCaptions();
    void SetTabOrder();

    // ---- the value flow ----
    // Whether a change of the preview impact may go on (asks when a shown
    // preview would have to be scanned again).
    bool ConfirmPreviewRescan(int32_t impact);
    void UpdatePreviewAfterChange(int32_t impact);
    // Whether an image-mode choice needs a new preview scan.
    bool ImageModeNeedsRescan(const QtUiCommonIdValue& value);
    // A successful change of the item: the profile selection falls back to
    // the working settings (not for tabs and stream buttons).
    void MarkProfileModified(QtUiUniqueID id);
    // Clears the preview image and deletes its file.
    virtual void DiscardPreview();
    // The current-stream panel's button and the option menu's entries
    // (connected by code: no widget carries their names).
    void on_CurrentStreamButton_clicked();
    void on_Action_triggered(ToolButtonID id, bool checked);

    Ui_AddHookModeClass* GetForm() const { return ui; }
    GuiBase* GetGuiBase() { return this; }
    QtUiCommonIdManager* GetRegistry() const { return itemManager; }
    // Handler row 1 to kQtUiHandlerSlots; null where none was made.
    QtUiCommonIdInterface* GetHandler(int row) const;
    // Push-button list 0 to kButtonLists - 1, in creation order.
    PushButtonList* GetButtonList(int index) const;
    CheckBoxList* GetPatchCodeList() const { return m_PatchCodeList; }
    CheckBoxList* GetBarcodeList() const { return m_BarcodeList; }
    const QStringList& GetMissingHandlers() const { return m_MissingHandlers; }
    // The dependency messages of the pages; the window keeps them.
    GuiMessageLabel* GetGuiMessageLabel() const { return messageLabel; }
    QT_UI* GetOwnerUi() const { return m_Owner; }
    bool IsOperationBusy() const { return operationBusy; }
    uint32_t GetContentMask(int index) const;
    const SettingSectionEntry& GetSectionEntry(int index) const { return sectionTable[index]; }
    int32_t GetSectionCount() const { return sectionCount; }

    int32_t maxProfileId;

signals:
    // The option-menu entries change settings like choice buttons.
    void Action_ValueChanged(QtUiUniqueID id);

public slots:
    // Profile bar.
    void on_SaveButton_clicked();
    void on_DeleteButton_clicked();
    void on_InitialButton_clicked();
    void on_ProfileCombo_activated(int index);
    void on_ConfigButton_clicked();
    void on_HelpButton_clicked();
    void on_CurrentValueListButton_clicked();
    void on_EasyModeButton_clicked();
    // Bottom bar, panel and preview.
    void on_ScanButton_clicked();
    void on_CancelButton_clicked();
    void on_PreviewButton_clicked();
    void on_CloseButton_clicked();
    void on_ResetButton_clicked();
    void OperationPannelEvent(unsigned int events);
    void PreviewScanFinished();
    void ClosePreview();
    // Navigation column.
    void on_BasicButton_clicked();
    void on_ImageProcessingButton_clicked();
    void on_PageProcessingButton_clicked();
    void on_RecoveryButton_clicked();
    void on_BatchProcessingButton_clicked();
    void on_Lv1EndorserButton_clicked();
    void on_AboutButton_clicked();
    // Value changes of the registered controls.
    void Lv3_ValueChange_Slot(QtUiUniqueID id);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, int value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, QString text, bool finished);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, double value, int unitIndex);
    void Lv3_ValueChange_Slot(QtUiUniqueID id, _TW_UINT16_* values, _TW_UINT16_ count);
    // Setting groups and streams.
    void CustomButtonSelectChange(bool enable);
    // Endorser input assistance.
    void ImprinterInputAssistanceOption(ToolButtonID id, bool checked);
    void DigitalEndorserInputAssistanceOption(ToolButtonID id, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ApplyThemeStyle();
    void SetupBottomButtons();
    // The menus of both input-assistance buttons for the application kind
    // and the language, each connected to its field's slot.
    void SetupInputAssistanceMenus();
    void SetAccessibleNames();
    void InstallKeyFilters();
    void SetDefaultButton();
    // The level-1 slots: the page of the kind, its level-2 button checked,
    // then the section selection.
    void OpenPage(int32_t kind, std::initializer_list<QWidget*> checked, bool enable);
    // The common course of a value slot: apply, refresh, preview, refresh
    // of the page, profile selection; a refusal is reported and the
    // control shown again.
    void ApplyChange(QtUiCommonIdItem* item, QtUiCommonIdValue* value, bool withItem, bool refreshItem,
                     bool updatePreview, int32_t impact);
    // The (value, unit) slot's action for the id.
    void ApplyLength(QtUiCommonIdItem* item, double value, int unitIndex);
    void RefreshItem(QtUiCommonIdItem* item);
    void RefreshAvailability();
    void RefreshHandler(int row);
    template <class Work>
    void HoldRefresh(Work work);
    void FinishRefresh();
    void RefreshItemWith(int row, QtUiUniqueID id);
    void SetContentMaskBit(int word, int bit, bool on);
    void RefreshImagePageOfStream();
    void RefreshImagePageStart(int32_t kind);
    void RefreshGrayOrColorPage(int32_t kind);
    void RefreshDropout(int32_t kind);
    void RefreshMessages();
    // Moves a dialog of the profile bar to the middle of the setting area,
    // kept on the screen.
    void PlaceOverSettingArea(QWidget* dialog);
    // The current values (title, profile, the collected lines and tables)
    // handed to the list's dialog.
    void FillCurrentValueDialog(GuiCurrentValueDialog* dialog);
    // The cancel step of the title bar's close, Cancel and Escape.
    void CancelStep();

    Ui_AddHookModeClass* ui;
    QtUiCommonIdManager* itemManager;
    PreviewMode* previewMode;
    QtUiCommonIdInterface* m_Handlers[kQtUiHandlerSlots];
    PushButtonList* m_Lists[kButtonLists];
    CheckBoxList* m_BarcodeList;
    CheckBoxList* m_PatchCodeList;
    QStringList m_MissingHandlers;
    GuiMessageLabel* messageLabel;
    GuiCurrentValues* currentValues;
    SettingFileDlgEx* saveProfileDialog;
    bool isAdmin;
    QList<CurrentValueEntry*> reportRows;
    SettingSectionEntry* sectionTable;
    int32_t sectionCount;
    uint32_t* contentMasks[kContentMasks];
    bool operationBusy;
    int32_t comboIndex;
    int32_t pageKind;
    bool initializing;
    bool resetting;
    bool imageModeNeedsRescan;
};
