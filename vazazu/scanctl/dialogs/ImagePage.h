// The base of the advanced image dialog's pages. A page keeps its edited
// values in its own members, refreshes them from the working records when it
// is created, writes them back only when its owner commits it, and can load
// the defaults.
#pragma once

#include "vazazu/scanctl/dialogs/DialogPage.h"

#include "platform/base/Types.h"

#include <functional>
#include <initializer_list>

struct ImageSlotParam;
struct ImageSlotParamEx;

class CImagePage : public CDialogPage {
public:
    using CDialogPage::CDialogPage;

    // Makes the page's window as a hidden child of `parent` and runs its
    // initialisation (the refresh from the records). False when no window
    // could be made.
    bool Create(QWidget* parent);

    // The owner's answer to a page's notification (code 1: the page refused
    // a change; `control` is the refusing control).
    std::function<void(int code, QWidget* control)> notifyParent;
    // The owner's destruction, asked for by a page that cannot work.
    std::function<void()> destroyParent;

protected:
    virtual void OnInitDialog() = 0;
    // Destroys the owner's window (a page whose radio group is incomplete).
    void DestroyParentWindow();
};

// The page's shared pieces of the white level follower: the list "Auto"
// (2), "Enable" (1), "Disable" (0) of combo 185 with the value of the
// working record selected (the model's lock sets both words and selects
// Disable), and the words a value stands for.
void FillWhiteLevelFollower(CIComboBoxEx& combo);
void StoreWhiteLevelFollower(int value);

// The white-level-follower words from the default record (both 1 while the
// model locks the follower to Disable).
void LoadWhiteLevelFollowerDefaults();
// Single fields of the working records taken from the default records.
void CopyDefaultFields(std::initializer_list<WORD ImageSlotParam::*> fields);
void CopyDefaultFields(std::initializer_list<WORD ImageSlotParamEx::*> fields);
// After a page's commit on a model with the carrier-sheet rules, in
// carrier-sheet mode 1 or in mode 3 from the feeder: the working records
// become the backup of the current carrier-sheet kind.
void SaveCarrierSheetBackup();

// Image modes 5, 6 and 7 (the colour modes).
bool IsColourImageMode(WORD mode);
// True while the software image-processing option opened the source.
bool SoftwareOptionApp();
