// The restriction messages of the detailed settings window. Many choices
// depend on others (a carrier sheet fixes the scan type, a long page refuses
// the higher resolutions, ...); the source refuses such values and the valid
// lists disable them. GuiMessageLabel explains why: it evaluates 59
// conditions over the source's settings, finds for each registered group of
// buttons which buttons a table restricts under the active conditions, hides
// or disables them and the group's companion widgets as the group's flags
// ask, and lists the active conditions in the group's message label.
#pragma once

#include "gui/twsourcegui/TwsourceGui.h"
#include "gui/twsourcegui/streams/IndividualSettingsCollection.h"
#include "gui/twsourcegui/widgets/WidgetIdentity.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CTWAINDS_Vondra;
class CustomMessageLabel;
class GuiBase;
class PushButtonList;
class QWidget;

// Entry flags: the low byte is the message mode (1 a label when something is
// restricted, 3 always, else never); the bits below say what a restriction does.
enum : uint32_t {
    kRestrictRecord = 0x100,          // restrictions are recorded
    kRestrictHide = 0x200,            // a restricted button is hidden
    kRestrictDisable = 0x400,         // a restricted button is disabled
    kRestrictCompanionOff = 0x800,    // companion disabled when nothing is left unrestricted
    kRestrictCompanionShow = 0x1000,  // companion shown exactly while restrictions exist
    kRestrictGuardOff = 0x2000,       // guard disabled when no button is enabled
};

// One group of buttons the window registers, with its navigation button
// (guard), its message label and the frame that holds its controls.
struct TWSOURCEGUI_API RestrictionEntry {
    int32_t page = 0;  // 0, 1, 5, 6, 7 or 8
    QWidget* guard = nullptr;
    CustomMessageLabel* label = nullptr;
    uint32_t flags = 0;
    int32_t messageMode = 0;  // the low byte of flags
    int32_t messageKind = 0;  // the label's kind, e.g. 1 "Some items are disabled ..."
    QWidget* companion = nullptr;
    PushButtonList* group = nullptr;
};

constexpr int kRestrictionConditions = 59;

class TWSOURCEGUI_API GuiMessageLabel {
public:
    explicit GuiMessageLabel(GuiBase* owner);
    virtual ~GuiMessageLabel();
    GuiMessageLabel(const GuiMessageLabel&) = delete;
    GuiMessageLabel& operator=(const GuiMessageLabel&) = delete;

    // Takes the entry; its message mode becomes the low byte of its flags.
    void AddEntry(RestrictionEntry* entry);
    const std::vector<RestrictionEntry*>& GetEntries() const { return m_Entries; }
    // The per-side feature flags; the window refreshes them (Reset) before
    // the conditions are evaluated.
    IndividualSettingsCollection& GetIndividualSettings() { return m_Individual; }

    // Evaluates every condition from the source; one that cannot be read
    // counts as inactive.
    void UpdateConditions();
    bool IsConditionActive(int32_t condition) const;
    // Restores the entries of the page (2 to 4 count as 1) and applies their
    // restrictions; returns the number of entries of all pages.
    int32_t RefreshPage(int32_t page);
    void RefreshEntry(RestrictionEntry* entry);
    // The restrictions the last refreshed entry found: (item id, condition).
    const std::vector<std::pair<QtUiUniqueID, int32_t>>& GetRestrictions() const { return m_Restrictions; }

    // The line of a condition ("- setting : value"), translated once.
    static QString ConditionText(int32_t condition);
    // The table's pattern for a button and a condition; 0 where none.
    static uint32_t RestrictionCell(QtUiUniqueID id, int32_t condition);

private:
    bool Evaluate(int32_t condition, int32_t imageType, int32_t carrier, bool feeder);
    void CollectRestrictions(RestrictionEntry* entry);
    void ShowMessage(CustomMessageLabel* label, int32_t mode, int32_t kind);

    IndividualSettingsCollection m_Individual;
    uint8_t m_Conditions[kRestrictionConditions];
    GuiBase* m_Owner;
    CTWAINDS_Vondra* m_DataSource;
    std::vector<RestrictionEntry*> m_Entries;
    QList<bool> m_GroupFlags;
    std::vector<std::pair<QtUiUniqueID, int32_t>> m_Restrictions;
    int32_t m_RestrictionCount;
    int32_t m_FreeCount;
};
