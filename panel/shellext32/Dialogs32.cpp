/*
 * Builds three dialogs that decode bytes of the page's setting image into controls and, on OK,
 * send the user's change to the scanner. Detail and Offset encode the controls into a copy, pass
 * GuardWrite32, send the copy with WriteBlock32 and copy it back to the image only after success.
 * The power dialog sends a command instead and then changes one bit of the image. A refused or
 * failed write therefore leaves the image as it was. The button handlers run after the building
 * function has returned, so they capture by value and keep their edit state in shared pointers.
 */
#include "panel/shellext32/Dialogs32.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext32/Build32.h"
#include "panel/shellext32/Commands32.h"
#include "panel/shellext32/DeviceSet32.h"
#include "panel/shellext32/PageSet32.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace shellext32 {
namespace {

namespace dp = shellext::dialogparts;
using shellext::DecodeSignMagnitude;
using shellext::EncodeSignMagnitude;

WORD DialogType32() { return ThePageSet().deviceType; }

// The guard of an EEPROM write from a dialog: 1 go ahead, 0 stay open,
// -1 end the dialog (the user said Cancel).
int GuardWrite32(QDialog& d) {
    const plat::HWND owner = dp::Handle(d);
    // Tested before the question, so that the user is not asked to confirm a write that cannot
    // start.
    if (shellext::IsScannerHeldByDriver()) {
        ShowDeviceUnavailableMessage(owner);
        return 0;
    }
    if (plat::MessageBoxA(owner, ModuleString(1401), ModuleString(1402), plat::MB_OKCANCEL | plat::MB_ICONWARNING) !=
        plat::IDOK)
        return -1;
    // Asked last, after the user has agreed. An offline scanner gives 0, so the dialog keeps the
    // values for another try.
    return CheckDeviceOnline(&DeviceSetData().record, owner) ? 1 : 0;
}

// Setting write of bytes 0..length-1 of the block, then commit.
int WriteBlock32(const BYTE* block, int length) {
    // The data is a zero byte, a count byte and then the block. The count is a single byte, so
    // length must not exceed 255; the callers here pass 56, 96 and 255.
    std::vector<BYTE> data(2 + static_cast<size_t>(length));
    data[0] = 0;
    data[1] = static_cast<BYTE>(length);
    std::memcpy(data.data() + 2, block, static_cast<size_t>(length));
    PageRecord* r = &DeviceSetData().record;
    // The commit is sent only when the write succeeded, and the result is true only when both did.
    // Callers update the page's image on that result.
    return RunDiagnosticCommand(r, kDiagWrite, data.data(), static_cast<DWORD>(data.size())) &&
           RunDiagnosticCommand(r, kDiagCommit, nullptr, 0);
}

// One variable handed to RunSettingDialog by all three dialogs, so they share it.
QDialog* g_open32 = nullptr;

// Makes the button and names it by its id, but attaches no action; each caller connects the click
// itself.
QPushButton* EndButton32(QDialog* d, QGridLayout* grid, int id, const char* text, int row, int column) {
    auto* b = new QPushButton(text, d);
    b->setObjectName(QString::number(id));
    grid->addWidget(b, row, column);
    return b;
}

void SetupSlider32(QSlider* s, int low, int high, int tick) {
    // Callers set the range before the value, because QSlider clamps a value to its current range
    // and the default range starts at 0: a stored -10 set too early would become 0.
    s->setRange(low, high);
    s->setTickInterval(tick);
}

}  // namespace

void OffsetRange32(WORD type, int* mainLow, int* mainHigh, int* subLow, int* subHigh) {
    *mainLow = *subLow = -4;
    *mainHigh = *subHigh = 4;
    // Type 15 replaces all four limits. Type 16 raises only the upper ones, giving -4 to 6 for
    // both main and sub. Other types keep -4 to 4.
    if (type == 15) *mainLow = -2, *mainHigh = 3, *subLow = -5, *subHigh = 5;
    else if (type == 16) *mainHigh = *subHigh = 6;
}

INT_PTR ShowPowerModeDialog32(plat::HWND parent) {
    return dp::RunSettingDialog(parent, 110, "Power saving", g_open32, [](QDialog* d, QGridLayout* grid) {
        auto* low = new QRadioButton("&Low Power mode", d);
        low->setObjectName("3023");
        auto* quick = new QRadioButton("&Quick Start mode", d);
        quick->setObjectName("1022");
        grid->addWidget(low, 0, 0, 1, 2);
        grid->addWidget(quick, 1, 0, 1, 2);
        // Bit 0 of setting byte 21 is set for low power. The state at opening is kept in lowNow,
        // so OK can tell whether the choice changed.
        const bool lowNow = (DeviceSetData().image[21] & 1) != 0;
        (lowNow ? low : quick)->setChecked(true);
        QObject::connect(EndButton32(d, grid, 1, "OK", 2, 0), &QPushButton::clicked, [d, low, lowNow] {
            const plat::HWND owner = dp::Handle(*d);
            DeviceSetPageData& s = DeviceSetData();
            if (shellext::IsScannerHeldByDriver()) {
                ShowDeviceUnavailableMessage(owner);
            } else if (low->isChecked() != lowNow && CheckDeviceOnline(&s.record, owner)) {
                // Mode 7 is low power and 6 is quick start. The image bit follows only when the
                // command succeeded, so the next opening shows the mode that was accepted.
                if (SendPowerModeCommand(&s.record, low->isChecked() ? 7 : 6)) {
                    if (low->isChecked()) s.image[21] |= 1;
                    else s.image[21] &= static_cast<BYTE>(~1);
                } else {
                    ShowDeviceUnavailableMessage(owner);
                }
            }
            // Reached on each path of this handler, so OK closes the dialog even when the scanner
            // was busy or the command failed.
            d->done(plat::IDOK);
        });
        QObject::connect(EndButton32(d, grid, 2, "Cancel", 2, 1), &QPushButton::clicked,
                         [d] { d->done(plat::IDCANCEL); });
    });
}

INT_PTR ShowMagnificationDialog32(plat::HWND parent) {
    return dp::RunSettingDialog(parent, 154, "Detail", g_open32, [](QDialog* d, QGridLayout* grid) {
        const WORD type = DialogType32();
        const bool early = type == 13 || type == 14;  // the earlier build's branches
        const bool flatbed = ProductBeginsWith("Pomrak ") || ProductBeginsWith("Yorbel ");
        // A private copy of setting bytes 0 to 95. Cancel just drops it, and the shared pointer
        // keeps it alive for the OK handler.
        auto block = std::make_shared<std::vector<BYTE>>(DeviceSetData().image, DeviceSetData().image + 96);
        dp::Builder b(d, grid);
        b.Label(1060, "ADF magnification:", 0, 0);
        QSlider* adf = b.Slider(1063, 0, 1);
        QLabel* adfText = b.Label(1064, "", 0, 2);
        b.Label(3024, "", 0, 3);
        b.Label(1061, "Read start:", 1, 0);
        QSlider* start = b.Slider(1065, 1, 1);
        QLabel* startText = b.Label(1066, "", 1, 2);
        QLabel* startMm = b.Label(1069, "", 1, 3);
        b.Label(1062, "Flatbed magnification:", 2, 0);
        QSlider* fb = b.Slider(1067, 2, 1);
        QLabel* fbText = b.Label(1070, "", 2, 2);
        QCheckBox* c1 = b.Check(1071, "", 3, 0);
        QCheckBox* c2 = b.Check(1072, "", 3, 1);
        const BYTE* k = block->data();
        // Magnifications are held in tenths of a percent, so a slider value of -15 is shown as
        // -1.5%. Read start counts steps of 0.0846667 mm, so 12 is shown as 1.0 mm.
        auto show = [=] {
            adfText->setText(QString::asprintf("%2.1f%%", adf->value() / 10.0));
            startText->setText(QString::number(start->value()));
            startMm->setText(QString::asprintf("%2.1f mm", start->value() * 0.0846667));
            fbText->setText(QString::asprintf("%2.1f%%", fb->value() / 10.0));
        };
        // Types 13 and 14 keep the magnifications in bytes 56 and 57 with a five-bit magnitude,
        // hence the limit of 31. They have no read start here, so its controls are disabled.
        if (early) {
            SetupSlider32(adf, -31, 31, 2);
            SetupSlider32(fb, -31, 31, 2);
            dp::SetEnabled(d, {1065, 1066, 3028}, false);
            adf->setValue(DecodeSignMagnitude(k[56], 0x80, 0x1F));
            if (flatbed) fb->setValue(DecodeSignMagnitude(k[57], 0x80, 0x1F));
        } else {
            SetupSlider32(adf, -63, 63, 3);
            SetupSlider32(start, -63, 63, 3);
            SetupSlider32(fb, -15, 15, 3);
            adf->setValue(DecodeSignMagnitude(k[10], 0x40, 0x3F));
            dp::SetText(d, 3024, QString::asprintf("%2.1f%%", DecodeSignMagnitude(k[30], 0x40, 0x3F) / 10.0));
            // Byte 3 holds the read start with the base value of byte 11 included, and the slider
            // shows only the difference. If they decode to 20 and 5, the slider stands at 15.
            start->setValue(DecodeSignMagnitude(k[3], 0x80, 0x7F) - DecodeSignMagnitude(k[11], 0x80, 0x7F));
            if (flatbed) {
                const int v29 = (k[30] & 0x40) ? -(k[29] & 0x3F) : (k[29] & 0x3F);
                fb->setValue(DecodeSignMagnitude(k[20], 0x40, 0x3F) - v29);
            }
        }
        c1->setChecked(k[24] & 0x40);
        c2->setChecked(k[24] & 0x80);
        // Without a flatbed its controls are disabled, and OK leaves the flatbed magnification
        // byte of the block untouched.
        if (!flatbed) dp::SetEnabled(d, {1067, 1070, 1071, 1072, 1037, 3029, 3030, 3031, 1038}, false);
        // Called once by hand because the sliders are connected only afterwards; without it the
        // texts would stay empty until a slider moved.
        show();
        for (QSlider* s : {adf, start, fb}) QObject::connect(s, &QSlider::valueChanged, d, show);
        QObject::connect(EndButton32(d, grid, 3, "OK", 4, 0), &QPushButton::clicked, [=] {
            BYTE* m = block->data();
            if (early) {
                m[56] = EncodeSignMagnitude(adf->value(), 0x80, 0x1F);
                if (flatbed) m[57] = EncodeSignMagnitude(fb->value(), 0x80, 0x1F);
                m[37] = static_cast<BYTE>((m[37] & ~0x03) | (c1->isChecked() ? 0x02 : 0) | (c2->isChecked() ? 0x01 : 0));
            } else {
                m[10] = EncodeSignMagnitude(adf->value(), 0x40, 0x3F);
                // Adds the base value back: a slider at 15 with byte 11 at 5 stores 20. Byte 11 is
                // not changed, so pressing OK again after a refused write gives the same result.
                m[3] = EncodeSignMagnitude(start->value() + DecodeSignMagnitude(m[11], 0x80, 0x7F), 0x80, 0x7F);
                if (flatbed) m[20] = EncodeSignMagnitude(fb->value() + DecodeSignMagnitude(m[29], 0x40, 0x0F), 0x40, 0x3F);
                m[24] = static_cast<BYTE>((m[24] & ~0xC0) | (c1->isChecked() ? 0x40 : 0) | (c2->isChecked() ? 0x80 : 0));
            }
            // The block is encoded before the guard, but that is harmless when the guard stops the
            // write, since the next press encodes the controls again.
            const int guard = GuardWrite32(*d);
            if (guard < 0) return d->done(plat::IDCANCEL);
            if (guard == 0) return;
            if (WriteBlock32(m, 96)) std::memcpy(DeviceSetData().image, m, 96);  // the dialog stays open
            else ShowDeviceUnavailableMessage(dp::Handle(*d));
        });
        QObject::connect(EndButton32(d, grid, 2, "Cancel", 4, 1), &QPushButton::clicked,
                         [d] { d->done(plat::IDCANCEL); });
    });
}

INT_PTR ShowOffsetDialog32(plat::HWND parent) {
    return dp::RunSettingDialog(parent, 205, "Offset", g_open32, [](QDialog* d, QGridLayout* grid) {
        const WORD type = DialogType32();
        const bool wide = type == 15 || type == 16;
        const BYTE* img = DeviceSetData().image;
        // Positions of the offset bytes, indexed by unit. The same order of flatbed, front and
        // back is used by main, sub and indexOf.
        const int at[3] = {wide ? 222 : 55, wide ? 220 : 53, wide ? 221 : 54};  // flatbed, front, back
        struct Offsets {
            int main[3], sub[3];
            int unit = -1;  // index of the unit the spins show
            int mag[2];     // vertical magnification: flatbed, ADF
            int magUnit = -1;
        };
        auto o = std::make_shared<Offsets>();
        // One byte holds both offsets of a unit, main in the low four bits and sub in the high
        // four.
        for (int i = 0; i < 3; ++i) {
            o->main[i] = shellext::NibbleLow(img[at[i]]);
            o->sub[i] = shellext::NibbleHigh(img[at[i]]);
        }
        // The storage order is the reverse of the array's: byte 218 belongs to the ADF, byte 219
        // to the flatbed. Types other than 15 and 16 load these too but neither show nor write
        // them.
        o->mag[0] = DecodeSignMagnitude(img[219], 0x80, 0x3F);
        o->mag[1] = DecodeSignMagnitude(img[218], 0x80, 0x3F);
        dp::Builder b(d, grid);
        b.Label(1045, "&Unit:", 0, 0);
        QComboBox* units = b.Combo(3002, 0, 1);
        b.Label(1046, "&Main:", 1, 0);
        QLineEdit* mainEdit = b.Edit(1030, 1, 1, false);
        b.Spin(2003, 1, 2);
        b.Label(3007, "x0.5mm", 1, 3);
        b.Label(1048, "&Sub:", 2, 0);
        b.Edit(1031, 2, 1, false);
        b.Spin(1001, 2, 2);
        b.Label(1047, "x0.5mm", 2, 3);
        b.Label(1051, "Magnification:", 3, 0);
        QComboBox* magUnits = b.Combo(3003, 3, 1);
        QSlider* mag = b.Slider(1063, 3, 2);
        QLabel* magText = b.Label(1064, "", 3, 3);
        b.Label(2522, "-6.3%", 4, 1);
        b.Label(3026, "6.3%", 4, 2);
        b.Label(3027, "(-6.3 -- 6.3%)", 4, 3);
        (void)mainEdit;
        const bool flatbed = ModelFlags().flatbed != 0;
        auto add = [units](UINT id, const char* text, int data) { units->addItem(text, data); (void)id; };
        // Type 15 without a flatbed falls through to front and back. Type 16 gets those two in any
        // case, as the flatbed flag is not consulted for it.
        if ((type == 13 || type == 14 || type == 15) && flatbed) {
            add(1503, "Flat bed", 1);
            add(1501, "ADF(front)", 2);
            add(1502, "ADF(back)", 4);
        } else if ((type == 13 || type == 14) && ModelFlags().singleSide) {
            add(1500, "ADF", 2);
        } else {
            add(1501, "ADF(front)", 2);
            add(1502, "ADF(back)", 4);
        }
        int ml, mh, sl, sh;
        OffsetRange32(type, &ml, &mh, &sl, &sh);
        auto spinMain = std::make_shared<shellext::CSpinEdit>();
        auto spinSub = std::make_shared<shellext::CSpinEdit>();
        spinMain->Attach(d, 1030, 0, mh, ml, 1, 2003);
        spinSub->Attach(d, 1031, 0, sh, sl, 1, 1001);
        // Turns the list's item data into the array index: 1 becomes 0, 2 becomes 1, and 4 becomes
        // 2.
        auto indexOf = [units] { const int data = units->currentData().toInt(); return data == 1 ? 0 : data == 2 ? 1 : 2; };
        // A stored value outside the spins' range is kept as it is until
        // the user changes the shown value, so that OK can refuse it.
        auto shown = std::make_shared<std::pair<int, int>>(0, 0);
        // Puts edited spin values back into the unit being left, then loads the unit now selected.
        // The first call finds unit -1 and only loads. Example for type 15: a stored main of 5 is
        // above the limit of 3; if the user does not touch it, 5 remains and OK refuses it.
        auto select = [=] {
            if (o->unit >= 0) {
                spinMain->ReadValue();
                spinSub->ReadValue();
                if (spinMain->GetValue() != shown->first) o->main[o->unit] = spinMain->GetValue();
                if (spinSub->GetValue() != shown->second) o->sub[o->unit] = spinSub->GetValue();
            }
            o->unit = indexOf();
            spinMain->SetValue(o->main[o->unit]);
            spinSub->SetValue(o->sub[o->unit]);
            *shown = {spinMain->GetValue(), spinSub->GetValue()};
        };
        // Loads the first unit by hand. The signal is connected only after this, so filling the
        // list did not trigger a selection.
        select();
        QObject::connect(units, &QComboBox::currentIndexChanged, d, select);
        if (wide) {
            if (type == 15 && flatbed) magUnits->addItem("Flat bed", 1);
            magUnits->addItem("ADF", 2);
            SetupSlider32(mag, -63, 63, 3);
            // Same pattern as select: keep the slider's value for the unit being left, then show
            // the new one. The text is set here too, because QSlider emits no change when the new
            // value equals the old.
            auto magSelect = [=] {
                if (o->magUnit >= 0) o->mag[o->magUnit] = mag->value();
                o->magUnit = magUnits->currentData().toInt() == 1 ? 0 : 1;
                mag->setValue(o->mag[o->magUnit]);
                magText->setText(QString::asprintf("%2.1f", o->mag[o->magUnit] / 10.0));
            };
            magSelect();
            QObject::connect(magUnits, &QComboBox::currentIndexChanged, d, magSelect);
            QObject::connect(mag, &QSlider::valueChanged, d,
                             [magText](int v) { magText->setText(QString::asprintf("%2.1f", v / 10.0)); });
        } else {
            dp::SetEnabled(d, {1051, 3003, 2522, 3026, 3027, 1063, 1064}, false);
        }
        QObject::connect(EndButton32(d, grid, 1, "OK", 5, 0), &QPushButton::clicked, [=] {
            select();  // the shown pair goes back to its unit
            if (wide) o->mag[o->magUnit] = mag->value();
            bool inRange = true;
            // Checks all three units, including those the list does not offer. On a single-sided
            // model an out-of-range back offset also refuses the press.
            for (int i = 0; i < 3; ++i)
                inRange = inRange && o->main[i] >= ml && o->main[i] <= mh && o->sub[i] >= sl && o->sub[i] <= sh;
            if (!inRange) {  // all six become 0 and the press is refused
                // After this reset a second OK passes the check and writes zeros, unless the user
                // enters other values first.
                for (int i = 0; i < 3; ++i) o->main[i] = o->sub[i] = 0;
                spinMain->SetValue(0);
                spinSub->SetValue(0);
                *shown = {0, 0};
                return;
            }
            const int guard = GuardWrite32(*d);
            if (guard < 0) return d->done(plat::IDCANCEL);
            if (guard == 0) return;
            // Encoding goes into a local copy, so a write that fails leaves the page's image
            // unchanged and the dialog open.
            BYTE copy[255];
            std::memcpy(copy, DeviceSetData().image, sizeof copy);
            for (int i = 0; i < 3; ++i) copy[at[i]] = shellext::EncodeNibblePair(o->main[i], o->sub[i]);
            if (wide) {
                copy[218] = EncodeSignMagnitude(o->mag[1], 0x80, 0x3F);
                copy[219] = EncodeSignMagnitude(o->mag[0], 0x80, 0x3F);
            }
            // The write starts at byte 0 and must reach the last changed byte. That is 55 for the
            // narrow layout, so 56 bytes suffice; the wide layout goes up to 222 and sends 255,
            // the most the count byte can hold.
            const int length = wide ? 255 : 56;
            if (!WriteBlock32(copy, length)) {
                ShowDeviceUnavailableMessage(dp::Handle(*d));
                return;
            }
            std::memcpy(DeviceSetData().image, copy, static_cast<size_t>(length));
            d->done(plat::IDOK);
        });
        QObject::connect(EndButton32(d, grid, 2, "Cancel", 5, 1), &QPushButton::clicked,
                         [d] { d->done(plat::IDCANCEL); });
    });
}

}  // namespace shellext32
