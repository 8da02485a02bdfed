// What the Device Set page's setting dialogs share: the dialog frame and
// its controls, the modal run, the EEPROM-write guard and the value
// encodings of the setting bytes.
#include "panel/shellext/SettingDialogs.h"

#include "panel/shellext/DialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/StiDeviceContext.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <cstdlib>
#include <utility>

namespace shellext {
namespace {

std::function<void(QDialog&)>& SettingDialogDriver() {
    static std::function<void(QDialog&)> driver;
    return driver;
}

}  // namespace

void SetSettingDialogDriver(std::function<void(QDialog&)> driver) { SettingDialogDriver() = std::move(driver); }

int ConfirmEepromWrite(plat::HWND parent) {
    return plat::MessageBoxA(parent, ModuleString(1401), ModuleString(1402), plat::MB_OKCANCEL | plat::MB_ICONWARNING);
}

void ShowDeviceUnavailableMessage(plat::HWND parent) {
    plat::MessageBoxA(parent, ModuleString(1405), ModuleString(1402), plat::MB_OK | plat::MB_ICONWARNING);
}

// A set sign bit with magnitude 0 reads as plain 0. With sign bit 0x80 and mask 0x7F, 0x85 gives
// -5. The mask must not cover the sign bit.
int DecodeSignMagnitude(BYTE b, BYTE signBit, BYTE magnitudeMask) {
    const int m = b & magnitudeMask;
    return (b & signBit) ? -m : m;
}

// The magnitude is masked, not limited: with mask 0x07, 9 becomes 1, so callers have to keep
// values within the mask. Zero never gets the sign bit.
BYTE EncodeSignMagnitude(int v, BYTE signBit, BYTE magnitudeMask) {
    const int m = std::abs(v) & magnitudeMask;
    return static_cast<BYTE>(m | (v < 0 ? signBit : 0));
}

// Both values range from -7 to 7: low -3 and high 2 give 0x0B and 0x20, together 0x2B.
BYTE EncodeNibblePair(int low, int high) {
    return static_cast<BYTE>(EncodeSignMagnitude(low, 0x08, 0x07) | (EncodeSignMagnitude(high, 0x08, 0x07) << 4));
}
int NibbleLow(BYTE b) { return DecodeSignMagnitude(b & 0x0F, 0x08, 0x07); }
// The shift brings sign bit 7 down to bit 3, so 0x2B gives 2.
int NibbleHigh(BYTE b) { return DecodeSignMagnitude(b >> 4, 0x08, 0x07); }

namespace dialogparts {

// True for a single "&" before another character: "&Name" has a mnemonic, "A && B" has none. An
// "&" at the very end does not count.
bool HasMnemonic(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] != u'&') return true;
        ++i;  // "&&" is a shown "&"
    }
    return false;
}

void Builder::Place(QWidget* w, int id, int row, int column, int span) {
    if (id) w->setObjectName(QString::number(id));
    grid_->addWidget(w, row, column, 1, span);
    // A label with a mnemonic waits for the next control that can take focus, so that Alt and the
    // letter reach it. Widgets without focus are passed over, which makes the order of the builder
    // calls matter.
    if (mnemonicLabel_ && w->focusPolicy() != Qt::NoFocus) {
        mnemonicLabel_->setBuddy(w);
        mnemonicLabel_ = nullptr;
    }
}

QLabel* Builder::Label(int id, const char* text, int row, int column, int span) {
    auto* l = new QLabel(QString::fromUtf8(text), owner_);
    Place(l, id, row, column, span);
    if (HasMnemonic(l->text())) mnemonicLabel_ = l;
    return l;
}

QLineEdit* Builder::Edit(int id, int row, int column, bool readOnly) {
    auto* e = new QLineEdit(owner_);
    e->setReadOnly(readOnly);
    e->setMinimumWidth(48);
    Place(e, id, row, column, 1);
    return e;
}

QWidget* Builder::Spin(int id, int row, int column) {
    auto* s = new QWidget(owner_);
    s->setFixedSize(16, 22);
    Place(s, id, row, column, 1);
    return s;
}

QSlider* Builder::Slider(int id, int row, int column, int span) {
    auto* s = new QSlider(Qt::Horizontal, owner_);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(3);
    s->setMinimumWidth(160);
    Place(s, id, row, column, span);
    return s;
}

QComboBox* Builder::Combo(int id, int row, int column) {
    auto* c = new QComboBox(owner_);
    Place(c, id, row, column, 1);
    return c;
}

QCheckBox* Builder::Check(int id, const char* text, int row, int column, int span) {
    auto* c = new QCheckBox(QString::fromUtf8(text), owner_);
    Place(c, id, row, column, span);
    return c;
}

QRadioButton* Builder::Radio(int id, const char* text, int row, int column, int span) {
    auto* r = new QRadioButton(QString::fromUtf8(text), owner_);
    r->setAutoExclusive(false);  // the dialogs check their radios themselves
    Place(r, id, row, column, span);
    return r;
}

QPushButton* Builder::Button(int id, const char* text, int row, int column) {
    auto* b = new QPushButton(QString::fromUtf8(text), owner_);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit field
    // could then press one.
    b->setAutoDefault(false);
    Place(b, id, row, column, 1);
    return b;
}

// The returned builder places into the box's own grid, so rows and columns count from 0 again
// inside it.
Builder Builder::Group(int id, const char* title, int row, int column, int span) {
    auto* g = new QGroupBox(QString::fromUtf8(title), owner_);
    Place(g, id, row, column, span);
    return Builder(g, new QGridLayout(g));
}

QDialog* NewDialog(plat::HWND parent, UINT templateId, const char* caption, QGridLayout** grid) {
    auto* d = new QDialog(plat::WidgetOfWindow(parent));
    d->setObjectName(QString::number(templateId));
    d->setWindowTitle(QString::fromUtf8(caption));
    d->setModal(true);
    *grid = new QGridLayout(d);
    return d;
}

// A driver is looked for first, so it answers the dialog even when message boxes are headless.
int RunModal(QDialog& dialog) {
    auto& driver = SettingDialogDriver();
    if (!driver) {
        // Nobody can answer a dialog that is not shown: it ends as cancelled.
        if (plat::IsMessageBoxHeadless()) return plat::IDCANCEL;
        return dialog.exec();
    }
    // Posted before exec, the timer fires once the modal loop runs. With the dialog as its
    // context, it is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, &driver] {
        driver(dialog);
        if (dialog.isVisible()) dialog.done(plat::IDCANCEL);
    });
    return dialog.exec();
}

plat::HWND Handle(QDialog& dialog) { return plat::OwnerHandleOfWidget(&dialog); }

void SetEnabled(QWidget* w, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
        if (auto* c = Ctl<QWidget>(w, id)) c->setEnabled(enabled);
}

void SetVisible(QWidget* w, std::initializer_list<int> ids, bool visible) {
    for (int id : ids)
        if (auto* c = Ctl<QWidget>(w, id)) c->setVisible(visible);
}

// Tries label, edit field and group box in turn; an id of another kind of widget, or of none,
// changes nothing.
void SetText(QWidget* w, int id, const QString& text) {
    if (auto* l = Ctl<QLabel>(w, id)) l->setText(text);
    else if (auto* e = Ctl<QLineEdit>(w, id)) e->setText(text);
    else if (auto* g = Ctl<QGroupBox>(w, id)) g->setTitle(text);
}

// A record without a context borrows the one of the page set; a context already there stays.
PageRecord* DeviceRecord() {
    PageRecord& r = PageRecordOf(kPageDeviceSet);
    if (!r.sti) r.sti = ThePageSet().sti;
    return &r;
}

std::string DeviceDescription() {
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszDeviceDescription) return {};
    std::u16string d(info->pszDeviceDescription);
    // The cut counts UTF-16 units, before the conversion: 64 Japanese characters can still give
    // 192 bytes of UTF-8.
    if (d.size() > 64) d.resize(64);
    return plat::Utf16ToUtf8(d);
}

// Returns 1 to go on and write, 0 when the device is not available (already reported to the user),
// -1 when the user declined. The online check follows the confirmation because the device can go
// away while the question is open.
int GuardEepromWrite(QDialog& dialog) {
    const plat::HWND owner = Handle(dialog);
    if (IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(owner);
        return 0;
    }
    if (ConfirmEepromWrite(owner) != plat::IDOK) return -1;
    if (!CheckDeviceOnline(DeviceRecord(), owner)) return 0;
    return 1;
}

// Ends the dialog only when the user declines or the write succeeds. After a device failure it
// stays open with its values, so the user can try again.
void WriteAndEnd(QDialog& d, int (*write)()) {
    const int guard = GuardEepromWrite(d);
    if (guard < 0) return d.done(plat::IDCANCEL);
    if (guard == 0) return;
    if (write()) return d.done(plat::IDOK);
    ShowDeviceUnavailableMessage(Handle(d));
}

}  // namespace dialogparts
}  // namespace shellext
