// The magnification dialog (154, device type 8) and the offset dialog
// (205, device types 13-17, 19, 20): they edit the read start, the
// magnifications and the offsets in the Device Set page's copy of the
// setting bytes and write the changed block back with setting write and
// commit.
#include "panel/shellext/DeviceSettings.h"
#include "panel/shellext/DialogParts.h"
#include "panel/shellext/GeometryDialogParts.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/SettingDialogs.h"
#include "panel/shellext/CustomControls.h"
#include "panel/shellext/builds/BuildPages.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSlider>

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace shellext {
namespace geometry_dialogs {

using namespace dialogparts;
using namespace geometry_parts;

DeviceType Type() { return ThePageSet().deviceType; }
// A type for which DroppedFromMasterLists answers true matches no list, even one that names it.
bool TypeIn(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == Type() && !DroppedFromMasterLists(t)) return true;
    return false;
}
// Type 20 can satisfy both this and VendorBlockType, so code that treats the two layouts
// differently has to test VendorBlockType first.
bool NibbleLayoutType() { return TypeIn({13, 14, 16, 19, 20}); }
// The Kemlo build's type 20: the offsets live in the 128-byte vendor block.
bool VendorBlockType() { return ThePages().deviceSet == DeviceSetVariant::kKemlo && Type() == 20; }
int Be16Of(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
// (position - base) / 12 in whole steps, the difference as a signed 16-bit value.
int32_t StepsFromBase(const BYTE* b, int at, int baseAt) {
    // Subtracting modulo 65536 and reading the result as signed gives the short way across the
    // wrap: 0x0010 - 0xFFF8 is 0x0018, 24, two steps. The division then truncates toward zero, so
    // 23 gives 1 and -23 gives -1.
    const auto difference = static_cast<int16_t>(static_cast<uint16_t>(Be16Of(b, at) - Be16Of(b, baseAt)));
    return difference / 12;
}

// The magnification dialog's state: the working copy of the block.
struct CPelandra {
    virtual ~CPelandra() = default;
    QDialog* dialog = nullptr;
    // Edits are collected here first; the page's own copy changes only after both the write and
    // the commit have succeeded.
    BYTE block[96] = {};
};
CPelandra g_pelandra;

QSlider* Slider(int id) { return Ctl<QSlider>(g_pelandra.dialog, id); }

void ShowMagnificationValues() {
    ShowBlockAdfValues(g_pelandra.dialog, g_pelandra.block);
    if (FlatbedFlag) ShowBlockFlatbedValues(g_pelandra.dialog, g_pelandra.block);
}

// Collects the controls into the working block, sends it behind a 0 and its byte count 0x60 (96),
// and commits it. The result is 0 as soon as either command fails; the collected values stay in
// the working block then.
int WriteSettingBlock() {
    CollectBlockValues(g_pelandra.dialog, g_pelandra.block, FlatbedFlag != 0);
    BYTE data[98];
    data[0] = 0;
    data[1] = 0x60;
    std::memcpy(data + 2, g_pelandra.block, 96);
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, sizeof data)) return 0;
    return RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
}

void OnMagnificationOk() {
    QDialog& d = *g_pelandra.dialog;
    // A negative guard closes the dialog as cancelled, 0 leaves it open without writing, and only
    // a positive one goes on to the write.
    const int guard = GuardEepromWrite(d);
    if (guard < 0) return d.done(plat::IDCANCEL);
    if (guard == 0) return;
    if (WriteSettingBlock()) std::memcpy(DeviceSetData().image.bytes, g_pelandra.block, 96);
    else ShowDeviceUnavailableMessage(Handle(d));
}

void InitMagnificationDialog(QDialog* d) {
    // A QSlider clamps values to its range, and its default range starts at 0, so the ranges are
    // set before ShowMagnificationValues; negative values would otherwise be lost.
    Slider(1063)->setRange(-63, 63);
    Slider(1065)->setRange(-63, 63);
    Slider(1067)->setRange(-15, 15);
    const std::string description = DeviceDescription();
    FlatbedFlag = 1;
    ResmaFlag = 0;
    if (!FlatbedModelName(description)) {
        FlatbedFlag = 0;
        SetEnabled(d, {1067, 1070, 1071, 1072, 1037, 3029, 3030, 3031, 1038}, false);
    }
    if (ResmaModelName(description)) ResmaFlag = 1;
    // Copying the page's bytes on each opening drops edits left from a run that was cancelled or
    // failed to write.
    std::memcpy(g_pelandra.block, DeviceSetData().image.bytes, 96);
    ShowMagnificationValues();
    ConnectMagnificationSliders(d);
}

// The offset dialog's state.
struct CDevSetDetailDlg : OffsetDialogValues {
    virtual ~CDevSetDetailDlg() = default;
    bool bottomRow = false;
    bool layout = false;  // the device type has offset bytes
    bool vendorKept = false;  // the offsets were taken from the page's vendor block and ended with OK
};
// The one instance outlives the dialog, because KeptVendorBlockOffsets reads the offsets later.
// Each opening must therefore clear what the last one left.
CDevSetDetailDlg& Detail() {
    static CDevSetDetailDlg state;
    return state;
}

struct OffsetRange {
    int lower, upper;
};
// Both limits are allowed values, counted in steps. Where the dialog shows "x0.5mm", -4 to 4 means
// -2.0 to 2.0 mm, and type 15's -2 to 3 means -1.0 to 1.5 mm.
OffsetRange RangeOfType() {
    if (NibbleLayoutType() || VendorBlockType()) return {-4, 4};
    if (Type() == 15) return {-2, 3};
    return {-127, 127};
}

int SelectedData(int comboId) {
    auto* c = Ctl<QComboBox>(Detail().dialog, comboId);
    return c && c->currentIndex() >= 0 ? c->currentData().toInt() : 0;
}

// Moves the spins from one unit to another: their values are first stored in the fields shown so
// far, then the pointers turn to the selected unit and the spins are refilled. With the front
// shown, setting main to 3 and choosing the back puts 3 into frontMain before backMain appears.
// Returns 1 if a stored value changed.
int LoadOffsetValues() {
    CDevSetDetailDlg& s = Detail();
    int changed = 0;
    auto keep = [&changed](int32_t* field, const CSpinEdit& spin) {
        if (!field) return;
        if (*field != spin.GetValue()) changed = 1;
        *field = spin.GetValue();
    };
    // Right after ClearOffsets no unit is shown, and storing then would overwrite the offsets just
    // read from the setting bytes with the spins' initial zeros.
    if (s.offsetUnit != 0 && s.shownMain && s.shownSub) {
        keep(s.shownMain, s.main);
        keep(s.shownSub, s.sub);
        if (ResmaFlag) keep(s.shownBottom, s.bottom);
    }
    ShowOffsetsOfUnit(s, SelectedData(3002), ResmaFlag != 0);
    const OffsetRange range = RangeOfType();
    s.main.SetRange(*s.shownMain, range.upper, range.lower, 1);
    s.sub.SetRange(*s.shownSub, range.upper, range.lower, 1);
    if (s.shownBottom) s.bottom.SetRange(*s.shownBottom, range.upper, range.lower, 1);
    s.main.ReadValue();
    s.sub.ReadValue();
    if (s.shownBottom) s.bottom.ReadValue();
    return changed;
}

void InitOffsetControls() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    ClearOffsets(s);
    const BYTE* img = DeviceSetData().image.bytes;
    bool flatbedEntry = false, singleAdf = false;
    s.bottomRow = false;
    s.layout = true;
    if (VendorBlockType()) {
        s.flatbedMain = StepsFromBase(img, 18, 78);
        s.flatbedSub = StepsFromBase(img, 16, 76);
        // The front's main offset has its sign turned, unlike the other three: bytes 22-23 at 280
        // and 82-83 at 256 differ by 24, two steps, and give -2.
        s.frontMain = -StepsFromBase(img, 22, 82);
        s.frontSub = StepsFromBase(img, 20, 80);
        s.vendorKept = false;
        flatbedEntry = true;
        singleAdf = true;
    } else if (NibbleLayoutType()) {
        ReadOffsetPairs(s, img, 55, 53, 54);
        // Byte 55 has two meanings. On a Resma without a flatbed it carries the bottom offsets,
        // front in the low nibble and back in the high one, so the flatbed offsets ReadOffsetPairs
        // took from it are cleared.
        if (ResmaFlag && !FlatbedFlag) {
            s.frontBottom = NibbleLow(img[55]), s.backBottom = NibbleHigh(img[55]);
            s.flatbedMain = s.flatbedSub = 0;
        }
        flatbedEntry = FlatbedFlag != 0;
        singleAdf = SingleSideFlag != 0;
        s.bottomRow = !FlatbedFlag && ResmaFlag && !SingleSideFlag;
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    } else if (Type() == 15) {
        ReadOffsetPairs(s, img, 222, 220, 221);
        flatbedEntry = FlatbedFlag != 0;
        SetText(d, 1047, "x0.5mm");
        SetText(d, 3007, "x0.5mm");
    } else {
        // Types without an offset layout show zero offsets of one ADF unit
        // that cannot be changed.
        singleAdf = true;
        s.layout = false;
    }
    const OffsetRange range = RangeOfType();
    s.main.Attach(d, 1030, 0, range.upper, range.lower, 1, 2003);
    s.sub.Attach(d, 1031, 0, range.upper, range.lower, 1, 1001);
    s.bottom.Attach(d, 1032, 0, range.upper, range.lower, 1, 1002);
    FillOffsetUnits(Ctl<QComboBox>(d, 3002), flatbedEntry, singleAdf, !singleAdf);
    SetEnabled(d, {1032, 1002, 1052, 1053, 1054}, s.bottomRow);
    if (!s.layout) SetEnabled(d, {1030, 2003, 1031, 1001}, false);
    LoadOffsetValues();
}

void InitMagnificationControls() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    // The unit shown so far takes the edited value before the pointer moves on; on the first call
    // the pointer is null and there is nothing to store.
    if (s.shownMagnification && s.editedMagnification != *s.shownMagnification)
        *s.shownMagnification = s.editedMagnification;
    s.magnificationUnit = SelectedData(3003);
    s.shownMagnification = s.magnificationUnit == 2 ? &s.adfMagnification : &s.flatbedMagnification;
    s.editedMagnification = *s.shownMagnification;
    auto* slider = Ctl<QSlider>(d, 1063);
    // Changing the range or the value would otherwise signal an edit and lead back into this
    // function.
    slider->blockSignals(true);
    ShowMagnificationRange(d, Type() == 15);
    // Rounded, not truncated, because most tenths have no exact binary form and the product with
    // 10 may fall just below the whole number.
    slider->setValue(static_cast<int>(std::lround(s.editedMagnification * 10)));
    slider->blockSignals(false);
    SetText(d, 1064, FormatValue("%2.1f", s.editedMagnification));
}

void LoadMagnificationValues() {
    CDevSetDetailDlg& s = Detail();
    QDialog* d = s.dialog;
    const BYTE* img = DeviceSetData().image.bytes;
    s.shownMagnification = nullptr;
    s.flatbedMagnification = s.adfMagnification = s.editedMagnification = 0;
    if (VendorBlockType()) {
        // The vendor block has no magnification: the group is not shown.
        SetVisible(d, {1050, 1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    if (NibbleLayoutType()) {
        // Five magnitude bits allow 31 tenths, 3.1%, the end of the narrow slider range; magnitude
        // bits of 12 mean 1.2%. Type 15 below keeps six bits, up to 6.3%.
        s.adfMagnification = DecodeSignMagnitude(img[56], 0x80, 0x1F) / 10.0;
        if (FlatbedFlag) s.flatbedMagnification = DecodeSignMagnitude(img[57], 0x80, 0x1F) / 10.0;
    } else if (Type() == 15) {
        s.adfMagnification = DecodeSignMagnitude(img[218], 0x80, 0x3F) / 10.0;
        s.flatbedMagnification = DecodeSignMagnitude(img[219], 0x80, 0x3F) / 10.0;
    } else {
        SetEnabled(d, {1051, 3003, 2522, 3026, 3027, 1063, 1064, 1055}, false);
        return;
    }
    FillMagnificationUnits(Ctl<QComboBox>(d, 3003), FlatbedFlag != 0, true);
    InitMagnificationControls();
}

// 3002 when an offset of any unit lies outside the type's range (all main
// and sub offsets are then reset to 0), else 0.
int UpdateOffsetValues() {
    CDevSetDetailDlg& s = Detail();
    LoadOffsetValues();
    const OffsetRange range = RangeOfType();
    int32_t* six[] = {&s.flatbedMain, &s.flatbedSub, &s.frontMain, &s.frontSub, &s.backMain, &s.backSub};
    bool outside = false;
    for (int32_t* v : six) outside = outside || *v < range.lower || *v > range.upper;
    if (!outside) return 0;
    for (int32_t* v : six) *v = 0;
    s.main.SetRange(0, range.upper, range.lower, 1);
    s.sub.SetRange(0, range.upper, range.lower, 1);
    return 3002;
}

int ApplyMagnificationSettings() {
    CDevSetDetailDlg& s = Detail();
    if (VendorBlockType()) {
        // The block is changed in place, also when the write then fails.
        s.vendorKept = true;
        BYTE* block = DeviceSetData().image.bytes;
        BuildVendorWriteBlock(DeviceRecord(), block);
        return WriteVendorBlock(DeviceRecord(), block, DeviceSetData().padCounter);
    }
    // The whole image is copied so that bytes the dialog does not edit are sent back as they were.
    BYTE area[kSettingImageSize];
    std::memcpy(area, DeviceSetData().image.bytes, sizeof area);
    DWORD n = 0;
    if (NibbleLayoutType()) {
        n = 64;
        // Byte 55 is written under the same condition by which InitOffsetControls reads it; if the
        // two differed, bottom offsets would be stored as flatbed ones.
        WriteLowBlockOffsets(area, s, ResmaFlag && !FlatbedFlag);
        area[56] = EncodeSignMagnitude(TenthsOf(s.adfMagnification), 0x80, 0x7F);
        if (FlatbedFlag) area[57] = EncodeSignMagnitude(TenthsOf(s.flatbedMagnification), 0x80, 0x7F);
    } else if (Type() == 15) {
        // The block must reach past the edited bytes 218 to 222, and 255 is the largest count the
        // single length byte can hold.
        n = 255;
        WriteHighBlockOffsets(area, s, true);
    } else {
        return 0;
    }
    BYTE data[2 + 255];
    data[0] = 0;
    data[1] = static_cast<BYTE>(n);
    std::memcpy(data + 2, area, n);
    if (!RunDiagnosticCommand(DeviceRecord(), kDiagEepromWrite, data, n + 2)) return 0;
    const int commit = RunDiagnosticCommand(DeviceRecord(), kDiagEepromCommit, nullptr, 0);
    // The page's copy follows once the write has succeeded, whatever the commit returns.
    std::memcpy(DeviceSetData().image.bytes, area, n);
    return commit;
}

void OnOffsetOk() {
    CDevSetDetailDlg& s = Detail();
    QDialog& d = *s.dialog;
    if (UpdateOffsetValues()) return;
    if (!s.layout) return d.done(plat::IDCANCEL);  // nothing this type could write
    // The slider's latest value may exist only as the edited magnification, so it is stored with
    // its unit before the write.
    if (s.shownMagnification && s.editedMagnification != *s.shownMagnification)
        *s.shownMagnification = s.editedMagnification;
    WriteAndEnd(d, ApplyMagnificationSettings);
}

}  // namespace geometry_dialogs

// The offsets are handed out only after an OK on the vendor block and until vendorKept is next
// cleared; at other times the result is false and the four outputs stay untouched.
bool KeptVendorBlockOffsets(int32_t* flatbedSub, int32_t* flatbedMain, int32_t* adfSub, int32_t* adfMain) {
    const geometry_dialogs::CDevSetDetailDlg& s = geometry_dialogs::Detail();
    if (!s.vendorKept) return false;
    *flatbedSub = s.flatbedSub;
    *flatbedMain = s.flatbedMain;
    *adfSub = s.frontSub;
    *adfMain = s.frontMain;
    return true;
}

void ForgetVendorBlockOffsets() { geometry_dialogs::Detail().vendorKept = false; }

INT_PTR ShowMagnificationDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace geometry_dialogs;
    return RunSettingDialog(parent, templateId, "Detail", g_pelandra.dialog, [](QDialog* d, QGridLayout* grid) {
        BuildMagnificationDialog(d, grid, [] { OnMagnificationOk(); }, plat::IDCANCEL);
        InitMagnificationDialog(d);
    });
}

INT_PTR ShowOffsetDialog(plat::HINSTANCE__*, plat::HWND parent, UINT templateId) {
    using namespace geometry_dialogs;
    return RunOffsetDialog(
        parent, templateId, Detail(),
        [](QDialog* d, QGridLayout* grid) {
            // The edits are not typed into here, so offsets change through the spins. The bottom
            // row is built every time, and InitOffsetControls, which needs the finished controls,
            // then enables or disables it.
            BuildOffsetDialog(d, grid, false, true, [] { OnOffsetOk(); }, plat::IDCANCEL);
            InitOffsetControls();
            LoadMagnificationValues();
        },
        [] { LoadOffsetValues(); }, [] { InitMagnificationControls(); });
}

}  // namespace shellext
