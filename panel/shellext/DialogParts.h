// What the setting dialogs share: building a dialog's controls by id,
// finding them again, the modal run and the page set's device record.
#pragma once

#include "platform/base/Types.h"

#include <QDialog>
#include <QString>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QGroupBox;

namespace plat {
using HWND = struct HWND__*;
}

namespace shellext {

struct PageRecord;

namespace dialogparts {

// Whether a control text has a mnemonic: an "&" that is not doubled.
bool HasMnemonic(const QString& text);

template <class T>
T* Ctl(QWidget* w, int id) {
    return w ? w->findChild<T*>(QString::number(id)) : nullptr;
}

// Adds controls to a grid (the dialog's own or a group's) by id.
class Builder {
public:
    Builder(QWidget* owner, QGridLayout* grid) : owner_(owner), grid_(grid) {}
    QLabel* Label(int id, const char* text, int row, int column, int span = 1);
    QLineEdit* Edit(int id, int row, int column, bool readOnly = true);
    QWidget* Spin(int id, int row, int column);
    QSlider* Slider(int id, int row, int column, int span = 1);
    QComboBox* Combo(int id, int row, int column);
    QCheckBox* Check(int id, const char* text, int row, int column, int span = 1);
    QRadioButton* Radio(int id, const char* text, int row, int column, int span = 1);
    QPushButton* Button(int id, const char* text, int row, int column);
    // A group box whose own grid the returned builder fills.
    Builder Group(int id, const char* title, int row, int column, int span = 1);

private:
    void Place(QWidget* w, int id, int row, int column, int span);
    QWidget* owner_;
    QGridLayout* grid_;
    // A label with a mnemonic waits for the next control that takes the
    // focus: that control is its buddy, as for a static text of a template.
    QLabel* mnemonicLabel_ = nullptr;
};

// A new dialog of the template: its caption, its id as object name and a
// grid layout; parented to the widget of `parent` when it has one.
QDialog* NewDialog(plat::HWND parent, UINT templateId, const char* caption, QGridLayout** grid);
// Runs the dialog modally (see SetSettingDialogDriver): its end code.
int RunModal(QDialog& dialog);
// A setting dialog's whole run: the dialog made from its template, `slot`
// pointing at it while it is open, `prepare(dialog, grid)` building and
// filling it, the modal run, then `finish()` while the dialog still lives.
// Its end code.
template <class Prepare, class Finish>
int RunSettingDialog(plat::HWND parent, UINT templateId, const char* caption, QDialog*& slot, Prepare prepare,
                     Finish finish) {
    QGridLayout* grid = nullptr;
    std::unique_ptr<QDialog> d(NewDialog(parent, templateId, caption, &grid));
    slot = d.get();
    prepare(d.get(), grid);
    const int result = RunModal(*d);
    finish();
    slot = nullptr;
    return result;
}
template <class Prepare>
int RunSettingDialog(plat::HWND parent, UINT templateId, const char* caption, QDialog*& slot, Prepare prepare) {
    return RunSettingDialog(parent, templateId, caption, slot, prepare, [] {});
}
// The dialog's own handle for the boxes it owns.
plat::HWND Handle(QDialog& dialog);
void SetEnabled(QWidget* w, std::initializer_list<int> ids, bool enabled);
void SetVisible(QWidget* w, std::initializer_list<int> ids, bool visible);
void SetText(QWidget* w, int id, const QString& text);
// The Device Set page's record, through which the dialogs reach the device.
PageRecord* DeviceRecord();
// The device description of the page set's device ("" without one).
std::string DeviceDescription();
// The OK sequence of the writing dialogs: 1 when the write may go ahead;
// 0 stay open; -1 end the dialog (confirmation refused).
int GuardEepromWrite(QDialog& dialog);
// The OK of a dialog that writes once and then ends: the guard, then
// write(); OK when it wrote, the device-unavailable box when it did not.
void WriteAndEnd(QDialog& dialog, int (*write)());

}  // namespace dialogparts
}  // namespace shellext
