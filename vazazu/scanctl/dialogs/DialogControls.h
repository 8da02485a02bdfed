// The control classes of scanctl's dialogs on Qt Widgets: the extended combo
// box (item text, 32-bit item data, optional image), the tab control with
// item parameters, the radio group with its position-to-value map and the
// numeric edit.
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

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QRadioButton;

// The object name of control `id`.
QString CtlName(int id);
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

// The extended combo box. Item data is kept as a 32-bit value.
class CIComboBoxEx {
public:
    void Attach(QComboBox* combo) { combo_ = combo; }
    QComboBox* Combo() const { return combo_; }
    // Adds an item (with the image of an icon resource when iconId is not
    // 0); its index.
    int AddComboExItem(const QString& text, DWORD data, int iconId = 0, int iconSize = 16);
    // The same with the text of string `stringId`.
    int AddComboExItemRes(uint32_t stringId, DWORD data, int iconId = 0);
    void ResetContent();
    // Removes the images of all items.
    void ClearComboExImages();
    int Count() const;

private:
    QComboBox* combo_ = nullptr;
};
// The index of the item with `data`, or -1.
int FindComboExItemByData(const CIComboBoxEx& combo, DWORD data);
// Selects the item with `data`; false (selection unchanged) when none has it.
bool SelectComboExItemByData(DWORD data, CIComboBoxEx& combo);
// The item data of the selection; -1 (0xFFFFFFFF) without a selection.
DWORD GetComboExSelData(const CIComboBoxEx& combo);
// Data exchange by item data: save reads the selection's data into value
// (-1 without a selection), otherwise the item with value is selected.
void DDX_ComboExItemData(CIComboBoxEx& combo, int& value, bool save);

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

// A radio group: its buttons in group order (each with the value it stands
// for, by its position in the group) and the exchange of the selected value.
class CIRadButton {
public:
    // The buttons of the group in their group order.
    void Attach(const std::vector<QAbstractButton*>& buttons) { buttons_ = buttons; }
    // The position of the button `id` in the group; -1 when it is not part of it.
    int GetRadioGroupIndex(int id) const;
    // The value the button at `position` stands for.
    void SetPositionValue(int position, int value);
    // The value of the checked button; -1 when none is checked.
    int GetRadioGroupValue() const;
    // Checks the first button standing for `value`; the first button of the
    // group when none does.
    void SetRadioGroupValue(int value);
    QAbstractButton* Button(int id) const;

private:
    std::vector<QAbstractButton*> buttons_;
    std::vector<std::pair<int, int>> values_;  // position, value
};

// The numeric edit: digits, and as its options allow a decimal point and a
// leading sign.
class CNumEdit : public QLineEdit {
public:
    CNumEdit(QWidget* parent, bool decimalPoint, bool sign);
};
