// The control helpers that the main dialog lends to its secondary dialogs:
// the extended combo box by item data, the radio group by value, the
// numeric edit's character filter, the warning icon beside an unavailable
// control, the limit-aware message box and context help. A dialog of the
// Qt build keeps its controls as widgets named "ctl<id>"; these helpers
// work on those widgets. Included by dialog sources only (Qt headers).
#pragma once

#include "platform/base/Types.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QPushButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

// The object name of control `id`.
QString CtlName(int id);
// The string-table text of an id as a QString.
QString DsText(uint32_t id);
// The child control `id` of a window; null when it has none of that type.
template <typename T>
T* FindCtl(const QWidget* window, int id);

// A push button `id` of `parent` with its text, added to `layout`.
QPushButton* AddPushButton(QWidget* parent, QBoxLayout* layout, int id, const char* text);

// ---- CIComboBoxEx ----

// Appends an item with its text and 32-bit item data; its index.
int AddComboExItem(QComboBox* combo, const QString& text, DWORD data);
// The same with the text of a string id.
int AddComboExItemRes(QComboBox* combo, uint32_t stringId, DWORD data);
// The index of the first item with that data, or -1.
int FindComboExItemByData(QComboBox* combo, DWORD data);
// Selects the first item with that data; false (selection kept) when none.
bool SelectComboExItemByData(DWORD data, QComboBox* combo);
// The item data of the selection; kComboNoSelection when nothing is selected.
inline constexpr DWORD kComboNoSelection = 0xFFFFFFFF;
DWORD GetComboExSelData(QComboBox* combo);
// Removes the item images.
void ClearComboExImages(QComboBox* combo);

// ---- CIRadButton ----

// A group of radio buttons, each registered with its value.
class CIRadButton {
public:
    explicit CIRadButton(QObject* owner);
    void Add(QAbstractButton* button, int value);
    // The value of the checked button; -1 when none is checked.
    int GetRadioGroupValue() const;
    // Checks the button of the value; with a value no button has, none.
    void SetRadioGroupValue(int value);
    // The buttons, in the order they were added.
    const std::vector<QAbstractButton*>& Buttons() const { return buttons_; }
    QButtonGroup* Group() const { return group_; }

private:
    QButtonGroup* group_;
    std::vector<QAbstractButton*> buttons_;
};

// ---- CNumEdit and the typed-character filters ----

// Drops every typed character of `edit` that is not a digit, the decimal
// point (when allowed), a sign (when allowed) or a line feed; editing keys
// pass. The filter lives as long as the edit.
void SetNumEditOptions(QLineEdit* edit, bool decimalPoint, bool sign);

// ---- Pictures ----

// The warning icon (icon resource 129) as control `id` of `parent`,
// hidden until a rule shows it.
QLabel* MakeWarningIcon(QWidget* parent, int id);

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

// Opens the source's help file at context number `topic` (HH_HELP_CONTEXT).
void OpenContextHelp(QWidget* owner, DWORD topic);

// Puts the focus on an edit with all its text selected (a refused value).
void SelectEditText(QLineEdit* edit);

#include <QWidget>

template <typename T>
T* FindCtl(const QWidget* window, int id) {
    return window ? window->findChild<T*>(CtlName(id)) : nullptr;
}
