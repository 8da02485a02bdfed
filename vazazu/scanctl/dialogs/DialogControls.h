// The control classes and helpers of scanctl's dialogs on Qt Widgets: the
// extended combo box (item text, 32-bit item data, optional image), the tab
// control with item parameters, the radio group with its position-to-value
// map, the numeric edit's character filter, the warning icon beside an
// unavailable control, the limit-aware message box and context help.
// Controls carry their dialog ids as object names ("ctl<id>"), so a dialog's
// control is found by its id.
//
// This header is for the dialogs' own sources: it includes Qt.
#pragma once

#include "platform/base/Types.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QObject;
class QPushButton;
class QRadioButton;

// The object name of control `id`.
QString CtlName(int id);
// The id of the control a widget is or belongs to (the nearest of it and
// its parents named "ctl<id>"); 0 when there is none.
int CtlIdOf(const QWidget* widget);
// The string-table text of an id as a QString.
QString DsText(uint32_t id);
// The control `id` of a dialog; null when it has none of that type.
template <class T>
T* FindCtl(const QWidget* dialog, int id) {
    return dialog ? dialog->findChild<T*>(CtlName(id)) : nullptr;
}
// Enables, shows or hides control `id` of a dialog (nothing when it is missing).
void EnableCtl(const QWidget* dialog, int id, bool enable);
void ShowCtl(const QWidget* dialog, int id, bool show);

// Controls made with their ids (id 0: a label without one).
QLabel* MakeLabel(QWidget* parent, int id, const char* text);
QComboBox* MakeCombo(QWidget* parent, int id);
QCheckBox* MakeCheck(QWidget* parent, int id, const char* text);
QRadioButton* MakeRadio(QWidget* parent, int id, const char* text);
QPushButton* MakePushButton(QWidget* parent, int id, const char* text);
// The same, added to `layout`.
QPushButton* AddPushButton(QWidget* parent, QBoxLayout* layout, int id, const char* text);
// Gives every label of the dialog's grids the first control to its right
// as its buddy, so that a mnemonic ("&") of its text, also one set later, is
// shown underlined (not as "&") and moves the focus to the control.
void SetLabelBuddies(QWidget* dialog);

// Icon resources of the dialogs: the dropout colours' 16-pixel images and
// the warning icon that marks an unavailable feature.
inline constexpr int kIconWarning = 129;
inline constexpr int kIconBlue = 137;
inline constexpr int kIconGreen = 138;
inline constexpr int kIconRed = 139;
inline constexpr int kIconWhite = 175;
inline constexpr int kIconCustomColour = 193;
// The picture of an icon resource at `size` pixels.
QPixmap IconPixmap(int iconId, int size);
// The warning icon as control `id` of `parent`, hidden until a rule shows it.
QLabel* MakeWarningIcon(QWidget* parent, int id);

// ---- CIComboBoxEx ----

// The extended combo box: a handle on a combo whose item data is kept as a
// 32-bit value. A combo widget converts to it; a handle attached to none
// has no items and no selection.
class CIComboBoxEx {
public:
    CIComboBoxEx(QComboBox* combo = nullptr) : combo_(combo) {}
    void Attach(QComboBox* combo) { combo_ = combo; }
    QComboBox* Combo() const { return combo_; }
    void ResetContent() const;
    int Count() const;

private:
    QComboBox* combo_;
};
// Appends an item with its text and item data (and the image of an icon
// resource when iconId is not 0); its index, -1 without a combo.
int AddComboExItem(const CIComboBoxEx& combo, const QString& text, DWORD data, int iconId = 0, int iconSize = 16);
// The same with the text of string `stringId`.
int AddComboExItemRes(const CIComboBoxEx& combo, uint32_t stringId, DWORD data, int iconId = 0);
// Removes the images of all items.
void ClearComboExImages(const CIComboBoxEx& combo);
// The index of the first item with `data`, or -1.
int FindComboExItemByData(const CIComboBoxEx& combo, DWORD data);
// Selects the first item with `data`; false (selection unchanged) when none has it.
bool SelectComboExItemByData(DWORD data, const CIComboBoxEx& combo);
// The item data of the selection; kComboNoSelection without a selection.
inline constexpr DWORD kComboNoSelection = 0xFFFFFFFF;
DWORD GetComboExSelData(const CIComboBoxEx& combo);
// Data exchange by item data: save reads the selection's data into value
// (-1 without a selection), otherwise the item with value is selected.
void DDX_ComboExItemData(const CIComboBoxEx& combo, int& value, bool save);

// ---- CITabCtrl ----

// The tab control; the item parameter of each tab is kept as its data.
class CITabCtrl {
public:
    void Attach(QTabBar* tabs) { tabs_ = tabs; }
    QTabBar* Tabs() const { return tabs_; }
    int AddTabItem(uint32_t stringId, int param);
    void DeleteAllItems();
    // Selects the tab with the parameter; false when none has it.
    bool SelectTabByData(int param);
    // The parameter of the selected tab; -1 without tabs.
    int CurrentData() const;
    bool HasData(int param) const;

private:
    QTabBar* tabs_ = nullptr;
};

// ---- CIRadButton ----

// A radio group: its buttons in group order, the value each stands for by
// its position in the group, and the exchange of the selected value. The
// buttons are kept exclusive by a button group of `owner` (without one, of
// the first button's parent).
class CIRadButton {
public:
    explicit CIRadButton(QObject* owner = nullptr) : owner_(owner) {}
    // The buttons of the group in their group order.
    void Attach(const std::vector<QAbstractButton*>& buttons);
    // Appends a button standing for `value`.
    void Add(QAbstractButton* button, int value);
    // The position of the button `id` in the group; -1 when it is not part of it.
    int GetRadioGroupIndex(int id) const;
    // The value the button at `position` stands for.
    void SetPositionValue(int position, int value);
    // The value of the checked button; -1 when none is checked.
    int GetRadioGroupValue() const;
    // Checks the first button standing for `value`; with a value no button
    // stands for, none stays checked and the answer is false.
    bool SetRadioGroupValue(int value);
    QAbstractButton* Button(int id) const;

private:
    void Group(QAbstractButton* button);

    QObject* owner_;
    QButtonGroup* group_ = nullptr;
    std::vector<QAbstractButton*> buttons_;
    std::vector<std::pair<int, int>> values_;  // position, value
};

// ---- CNumEdit ----

// Drops every typed character of `edit` that is not a digit, the decimal
// point (when allowed), a sign (when allowed) or a line feed; editing keys
// pass. Called again, the new options replace the old.
void SetNumEditOptions(QLineEdit* edit, bool decimalPoint, bool sign);

// The numeric edit: a line edit with that filter.
class CNumEdit : public QLineEdit {
public:
    CNumEdit(QWidget* parent, bool decimalPoint, bool sign);
};

// ---- Messages and help ----

// The text of a driver message: the string of `id` (or `text` when given),
// its code suffix. Shown when the working record's message switch is on,
// as a top-most warning box over `owner`, captioned with string 6200 and
// closed automatically after the set time. Returns the button pressed, or
// IDOK while messages are off.
int ShowDialogMessage(uint32_t id, QWidget* owner, const std::string& text = {});
// The main dialog's message function for its own values: the paper-size
// limit messages 4005-4007 carry the model's largest size in the unit.
int ShowMessageWithLimits(uint32_t id, QWidget* owner = nullptr);

// Puts the focus on an edit with all its text selected (a refused value).
void SelectEditText(QLineEdit* edit);
