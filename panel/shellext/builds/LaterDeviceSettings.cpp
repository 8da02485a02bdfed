/*
 * Reads the scanner's setting memory into one shared context, decodes the counters from it for the
 * page's controls, and writes edited values back. Device type and build family choose the command,
 * byte offsets and encoding at each step, so a type added to the read needs matching decode,
 * display and write branches. ReadDeviceSettings fills the image, ShowDeviceCounters decodes and
 * shows it, FocusFirstInvalidField moves the typed values into the context, and
 * ApplyDeviceSettings compares a patched copy with the image before it writes and commits.
 * SaveDeviceSetRegistry records the lamp time and the limits of cleared consumables from the same
 * context.
 */
#include "panel/shellext/builds/LaterDeviceSettings.h"

#include "panel/shellext/CustomControls.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/RegKeyHelper.h"
#include "panel/shellext/ScannerCommands.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "platform/base/Text.h"
#include "platform/sti/Sti.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"

#include <strings.h>

#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <cstring>
#include <initializer_list>

namespace shellext {
namespace later {

int32_t HasFlatbed = 0;
int32_t IsQuarnModel = 0;
int32_t IsSingleAdfUnitModel = 0;
int32_t IsResmaModel = 0;

namespace {

DeviceSetContext g_laterContext{};

const LaterBuild& Build() {
    const LaterBuild* later = TheLaterBuild();
    return later ? *later : kLaterQuarn;  // only the later builds run these operations
}
LaterFamily Family() { return Build().family; }
bool QuarnFamily() { return Family() == LaterFamily::kQuarn || Family() == LaterFamily::kPirno; }
DeviceType Type() { return ThePageSet().deviceType; }
// The type is fetched from the page set at each call and not cached, so a later change of
// deviceType changes the branch taken everywhere.
bool TypeIs(std::initializer_list<DeviceType> types) {
    for (DeviceType t : types)
        if (t == Type()) return true;
    return false;
}
bool PowerSavingType() { return InSet(TheBuild().powerSaveTypes, Type()); }
bool NewerType() { return InSet(Build().newerTypes, Type()); }

// The byte order is spelled out because the memory mixes both: bytes 34 12 give 0x1234 here, while
// Be16 would give 0x3412.
DWORD Le16(const BYTE* b, int at) { return b[at] | (b[at + 1] << 8); }
DWORD Be16(const BYTE* b, int at) { return (b[at] << 8) | b[at + 1]; }
DWORD Be24(const BYTE* b, int at) { return (static_cast<DWORD>(b[at]) << 16) | (b[at + 1] << 8) | b[at + 2]; }
DWORD Be32(const BYTE* b, int at) { return (static_cast<DWORD>(b[at]) << 24) | Be24(b, at + 1); }
void PutLe16(BYTE* b, int at, DWORD v) {
    b[at] = static_cast<BYTE>(v & 0xFF);
    b[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}
// The power-saving byte of the setting memory: steps of 5 minutes, bit 7 set.
BYTE PowerSaveByte(int32_t minutes) { return static_cast<BYTE>(((minutes / 5) & 0x7F) | 0x80); }

// A sign-magnitude offset: 7 bits of magnitude with the sign in bit 7, or
// 3 bits with the sign in bit 3 (one nibble).
BYTE SignMagnitude7(int32_t v) {
    // The magnitude is taken before masking, so -5 becomes 0x85 and 5 stays 0x05. A magnitude
    // above 127 would lose its upper bits.
    const int32_t m = v < 0 ? -v : v;
    return static_cast<BYTE>((v < 0 ? 0x80 : 0) | (m & 0x7F));
}
// One nibble holds -7 to 7: -3 becomes 0xB, while 8 would be masked to 0.
BYTE SignMagnitude3(int32_t v) {
    const int32_t m = v < 0 ? -v : v;
    return static_cast<BYTE>((v < 0 ? 0x8 : 0) | (m & 0x7));
}
// The main offset goes in the low nibble and the sub offset in the high one: main -3 and sub 2
// give 0xB | 0x20 = 0x2B.
BYTE NibblePair(int32_t main, int32_t sub) { return static_cast<BYTE>(SignMagnitude3(main) | (SignMagnitude3(sub) << 4)); }

// The Quarn counter row: type 18 in the builds that list the Quarn
// products as such, types 1, 2, 6 and 9 with the Quarn flag in the others.
bool QuarnCounterRow() {
    // In these two families the flag is not consulted, so types 1, 2, 6 and 9 keep the ablation
    // counter there whatever IsQuarnModel says.
    if (QuarnFamily()) return Type() == 18;
    return IsQuarnModel && TypeIs({1, 2, 6, 9});
}

// Type 16 counts as types 13 and 14 in these builds.
bool SixteenAsThirteen() { return QuarnFamily() || Family() == LaterFamily::kResma; }
bool HasType15() { return Family() != LaterFamily::kUlmar; }

template <class T>
T* Control(const DeviceSetContext* c, int id) {
    // Controls are found by object name, which must be the decimal id, and by widget class. A
    // missing dialog, a missing control or another class gives null, and the helpers below then
    // skip the control.
    return c && c->dialog ? c->dialog->findChild<T*>(QString::number(id)) : nullptr;
}
void SetText(DeviceSetContext* c, int id, const QString& text) {
    // The same id may be an edit field in one layout and a label in another, so both classes are
    // tried.
    if (auto* e = Control<QLineEdit>(c, id)) e->setText(text);
    else if (auto* l = Control<QLabel>(c, id)) l->setText(text);
}
QString Text(const DeviceSetContext* c, int id) {
    if (auto* e = Control<QLineEdit>(c, id)) return e->text();
    if (auto* l = Control<QLabel>(c, id)) return l->text();
    // A missing control reads as empty text, which both validators report as invalid.
    return {};
}
void SetEnabled(DeviceSetContext* c, std::initializer_list<int> ids, bool enabled) {
    for (int id : ids)
        if (auto* w = Control<QWidget>(c, id)) w->setEnabled(enabled);
}

// Initializes the caller's helper and returns that same object, so the reference is valid only as
// long as the caller's variable lives.
RegKeyHelper& Registry(RegKeyHelper& own) {
    own.Init(ThePageSet().resourceModule);
    return own;
}

// The consumable limits of an apply: 0 when none applies.
struct Limits {
    // The initializers below are positional and rely on this order.
    DWORD pad, pick, brake;
};
Limits LimitsByType() {
    const DeviceType t = Type();
    switch (Family()) {
    case LaterFamily::kQuarn:
    case LaterFamily::kPirno:
        // Each row lists pad, pick and brake in turn. Type 15 has no pad limit but 250000 for both
        // rollers, so a cleared pad counter records nothing for it.
        return {t == 13 || t == 16 ? 45000u : t == 14 || t == 18 ? 100000u : 0u,
                t == 13 || t == 16 ? 95000u : t == 14 || t == 18 ? 200000u : t == 15 ? 250000u : 0u,
                t == 15 ? 250000u : 0u};
    case LaterFamily::kRasko:
        // Type 16 has limits of its own here, 570000 for both rollers, because this family does
        // not treat it as type 13.
        return {t == 13 ? 45000u : t == 14 ? 100000u : 0u,
                t == 13 ? 95000u : t == 14 ? 200000u : t == 15 ? 250000u : t == 16 ? 570000u : 0u,
                t == 15 ? 250000u : t == 16 ? 570000u : 0u};
    case LaterFamily::kResma:
        return {t == 13 || t == 16 ? 45000u : t == 14 ? 100000u : 0u,
                t == 13 || t == 16 ? 95000u : t == 14 ? 200000u : t == 15 ? 250000u : 0u, t == 15 ? 250000u : 0u};
    case LaterFamily::kSotek:
        return {t == 13 ? 45000u : t == 14 ? 100000u : 0u,
                t == 13 ? 95000u : t == 14 ? 200000u : t == 15 ? 250000u : 0u, t == 15 ? 250000u : 0u};
    case LaterFamily::kUlmar:
        // Pick and brake stay 0, so outside type 8 and the Quarn flag only a cleared pad counter
        // leaves a record in this family.
        return {t == 13 ? 45000u : t == 14 ? 100000u : 0u, 0u, 0u};
    }
    return {0, 0, 0};
}
// Type 8 first, then the Quarn flag, then the type.
Limits ConsumableLimits() {
    // The type's brake limit is kept, since only the pad and pick limits are overridden.
    if (Type() == 8) return {12000, 50000, LimitsByType().brake};
    if (!QuarnFamily() && IsQuarnModel) return {100000, 200000, LimitsByType().brake};
    return LimitsByType();
}

// The ulmarpanel offsets into the block's data area (image byte n at n).
void PutPageOffsets(const DeviceSetContext* c, BYTE* data) {
    const int32_t* o = c->offsets;
    switch (Type()) {
    case 1: case 2: case 6: case 9:
        // These types store a byte of sign and magnitude for each offset, unlike the two cases
        // below.
        data[0] = SignMagnitude7(o[kFlatbedMain]);
        data[1] = SignMagnitude7(o[kFlatbedSub]);
        data[2] = SignMagnitude7(o[kAdfMain]);
        data[3] = SignMagnitude7(o[kAdfSub]);
        // Type 1 gets no back side offsets; bytes 7 and 8 keep what was read from the device.
        if (Type() != 1) {
            data[7] = SignMagnitude7(o[kBackMain]);
            data[8] = SignMagnitude7(o[kBackSub]);
        }
        break;
    case 3: case 7: case 12:
        // Plain two's complement bytes: -5 is stored as 0xFB here, where the first group stores
        // 0x85.
        data[30] = static_cast<BYTE>(o[kAdfMain] & 0xFF);
        data[31] = static_cast<BYTE>(o[kAdfSub] & 0xFF);
        data[32] = static_cast<BYTE>(o[kBackMain] & 0xFF);
        data[33] = static_cast<BYTE>(o[kBackSub] & 0xFF);
        break;
    case 13: case 14:
        // Two offsets share a byte here, so each must lie within -7 to 7.
        data[55] = NibblePair(o[kFlatbedMain], o[kFlatbedSub]);
        data[53] = NibblePair(o[kAdfMain], o[kAdfSub]);
        data[54] = NibblePair(o[kBackMain], o[kBackSub]);
        break;
    default:
        break;
    }
}

int WriteWideCounterBlock(DeviceSetContext* c, const BYTE* data) {
    // Nothing is sent when the patched copy equals the image last read, and the 0 lets the caller
    // leave out the commit.
    if (std::memcmp(data, c->settingImage.bytes, 336) == 0) return 0;
    // The list counts 336 bytes from the start of its header.
    BYTE wide[336] = {0x00, 0x00, 0x01, 0x50};
    // The four header bytes count towards the 336 (0x0150), so 332 image bytes follow, enough to
    // include the power-saving byte at 328.
    std::memcpy(wide + 4, data, sizeof wide - 4);
    return RunDiagnosticCommand(c, kDiagEepromWriteLong, wide, sizeof wide) == 1 ? 1 : -1;
}

int Warn(DeviceSetContext* c, UINT text, UINT buttons) {
    return plat::MessageBoxA(c ? c->window : nullptr, ModuleString(text), ModuleString(1402),
                             buttons | plat::MB_ICONWARNING);
}

// The two models whose ADF back side takes the wide offset range (the
// first word of the local name begins with one of them).
const char* const kWideBackModels[2] = {"Trivo-81", "Jorva-81"};

}  // namespace

void SetDlgItemNumber(DeviceSetContext* c, int id, long value) { SetText(c, id, QString::number(value)); }
int ConfirmEepromWrite2(DeviceSetContext* c) { return Warn(c, 1401, plat::MB_OKCANCEL); }
int ShowDeviceUnavailableMessage2(DeviceSetContext* c) { return Warn(c, 1405, plat::MB_OK); }

// Answers from three sources: the first word of the local name, the unit value in the vendor page,
// and for the first listed model also a bit of the inquiry data. The inquiry and vendor pages must
// already be in the shared context; zeroed pages give 0.
int IsWideBackOffsetModel(int selectedUnit) {
    if (selectedUnit != 4) return 0;
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    if (!GetStiDeviceInfo(ThePageSet().sti, &info) || !info || !info->pszLocalName) return 0;
    std::u16string local(info->pszLocalName);
    // Only the first 64 UTF-16 units of the name are considered.
    if (local.size() > 64) local.resize(64);
    std::string word = plat::Utf16ToUtf8(local);
    word = word.substr(0, word.find(' '));
    const DeviceSetContext& c = g_laterContext;
    // Bytes 20 to 23 are read lowest first, so the value tested below means byte 22 is 0x13 and
    // the other three are 0.
    const DWORD backUnit = c.vendorPage[20] | (c.vendorPage[21] << 8) | (c.vendorPage[22] << 16) |
                           (static_cast<DWORD>(c.vendorPage[23]) << 24);
    if (backUnit != 0x00130000u) return 0;
    for (const char* model : kWideBackModels) {
        // Only the first eight characters are compared, ignoring case, so a longer word that
        // begins with the model name also matches.
        if (word.size() < 8 || strncasecmp(word.c_str(), model, 8) != 0) continue;
        // The pointer comparison is enough because model is copied from this very array. Bit 0x40
        // of inquiry byte 32 rules out the wide range for the first model; the second ignores that
        // bit.
        const bool first = model == kWideBackModels[0];
        return !first || !(c.inquiry[32] & 0x40) ? 1 : 0;
    }
    return 0;
}

DeviceSetContext& TheDeviceSetContext() { return g_laterContext; }

void ResetDeviceSetContext() {
    // This also clears the window, dialog, record and offset check pointers, so the page has to
    // set them again after each reset.
    g_laterContext = DeviceSetContext{};
    g_laterContext.lampSeconds = 60;
    g_laterContext.powerSaveMinutes = 15;
}

CSpinEdit& LampTimeSpin() {
    static CSpinEdit* spin = new CSpinEdit();  // kept for the process: it outlives every page
    return *spin;
}

size_t SettingImageSize() { return Build().settingImageSize; }
// Reads the context without a null check, so callers test the pointer first. With the vendor page
// still zeroed the answer is false.
bool ReportsInk(const DeviceSetContext* c) { return c->vendorPage[92] >= 0x20; }
bool ReportsPreInk(const DeviceSetContext* c) { return c->vendorPage[93] >= 0x20; }

int RunDiagnosticCommand(DeviceSetContext* c, int kind, const BYTE* data, DWORD length) {
    // A null context counts as a failed command here and in the wrappers below.
    return c ? shellext::RunDiagnosticCommand(c->record, kind, data, length) : 0;
}

int ReceiveDiagnosticResult240(DeviceSetContext* c, BYTE* buffer) {
    return c ? shellext::ReceiveDiagnosticResult(c->record, buffer, 240) : 0;
}

int WriteVendorBlock(DeviceSetContext* c) {
    return c ? shellext::WriteVendorBlock(c->record, c->settingImage.bytes, c->ablationCount) : 0;
}

int WriteModePage3D(DeviceSetContext* c, BYTE seconds) { return c ? shellext::WriteModePage3D(c->record, seconds) : 0; }

int WritePowerSaveModePage(DeviceSetContext* c, WORD minutes) {
    return c ? shellext::WritePowerSaveModePage(c->record, minutes) : 0;
}

// Clears the ink life and then queries it, so 1 means that both commands succeeded. The imprinter
// number changes the commands only in the Rasko family.
int ResetImprinterInkLife(DeviceSetContext* c, int imprinter) {
    int clear = kDiagClearInkLife, query = kDiagGetImpLife;
    if (Family() == LaterFamily::kRasko && imprinter == 1) clear = kDiagClearInkLife1, query = kDiagGetImpLife1;
    if (Family() == LaterFamily::kRasko && imprinter == 2) clear = kDiagClearInkLife2, query = kDiagGetImpLife2;
    if (RunDiagnosticCommand(c, clear, nullptr, 0) != 1) return 0;
    return RunDiagnosticCommand(c, query, nullptr, 0);
}

// Patches the edited counters into a copy of the image, compares the range for the type, and sends
// it only if it differs. The image itself is left as last read. Counters kept in units of 500 lose
// their remainder: 1700 / 500 stores 3. Where the decoder added byte 38 times 10, an untouched
// counter still yields the stored word as long as that byte is below 50.
int WriteCounterBlock(DeviceSetContext* c) {
    if (!c) return -1;
    const DeviceType t = Type();
    if (t > Build().highestType) return -1;
    DeviceSettingImage block = c->settingImage;  // the data area: image byte n at n
    BYTE* d = block.bytes;
    const bool ulmar = Family() == LaterFamily::kUlmar;
    int address = 0, count = 0;
    if (ulmar) PutPageOffsets(c, d);
    if (!QuarnFamily() && IsQuarnModel && TypeIs({2, 6, 9})) {
        // Bytes 0 to 126 are sent, which takes in both words, at 60 and at 124. The data buffer
        // below is sized for this largest count.
        count = 127;
        PutLe16(d, 60, c->pickRollerCount / 500);
        PutLe16(d, 124, c->padCount / 500);
    } else if (TypeIs({1, 2, 6, 9})) {
        // Ends right after the word at 60, the last byte changed here.
        count = 62;
        PutLe16(d, 60, c->ablationCount / 500);
    } else if (t == 3) {
        // Covers bytes 30 to 33, where PutPageOffsets stores this type's offsets. The ablation
        // count at 109 is left to WriteSettingBlock3.
        address = 30;
        count = 4;
    } else if (TypeIs({7, 12})) {
        count = 113;
        d[109] = static_cast<BYTE>(c->ablationCount >> 16);
        d[110] = static_cast<BYTE>(c->ablationCount >> 8);
        d[111] = static_cast<BYTE>(c->ablationCount);
    } else if (t == 8) {
        count = 92;
        // This type can only be cleared: a count of 0 zeroes every byte of its group, and any
        // other count leaves the bytes as read.
        if (c->padCount == 0) {
            for (int i = 56; i <= 61; ++i) d[i] = 0;
            d[86] = d[88] = d[90] = 0;
        }
        if (c->pickRollerCount == 0) {
            for (int i = 62; i <= 67; ++i) d[i] = 0;
            d[87] = d[89] = d[91] = 0;
        }
    } else if (TypeIs({13, 14}) || (t == 16 && SixteenAsThirteen())) {
        count = 127;
        PutLe16(d, 60, c->pickRollerCount / 500);
        PutLe16(d, 124, c->padCount / 500);
        // Type 13 shares the block but keeps byte 64 as read. For the others 30 minutes is stored
        // as 6 steps with bit 7 set, 0x86.
        if (t == 14 || t == 16) d[64] = PowerSaveByte(c->powerSaveMinutes);
    } else if (t == 18 && QuarnFamily()) {
        count = 127;
        PutLe16(d, 60, c->pickRollerCount / 500);
        PutLe16(d, 124, c->padCount / 500);
        d[64] = static_cast<BYTE>(c->powerSaveMinutes & 0xFF);  // the minutes themselves
    } else if ((t == 15 && HasType15()) || (t == 16 && Family() == LaterFamily::kRasko)) {
        PutLe16(d, 60, c->pickRollerCount / 500);
        PutLe16(d, 62, c->brakeRollerCount / 500);
        // Byte 328 lies beyond the short form below, which starts at 0 and carries at most 127
        // bytes, so these types take the long write.
        d[328] = PowerSaveByte(c->powerSaveMinutes);
        if (t == 16) {
            PutLe16(d, 64, c->padCount / 500);
            PutLe16(d, 70, c->separatorRollerCount / 500);
        }
        return WriteWideCounterBlock(c, d);
    } else {
        return -1;
    }
    const BYTE* image = c->settingImage.bytes;
    // The comparison covers exactly the bytes that would be sent, so a change outside the range
    // for the type is not noticed.
    if (std::memcmp(d + address, image + address, static_cast<size_t>(count)) == 0) return 0;
    BYTE data[2 + 127];
    data[0] = static_cast<BYTE>(address);
    data[1] = static_cast<BYTE>(count);
    std::memcpy(data + 2, d + address, static_cast<size_t>(count));
    return RunDiagnosticCommand(c, kDiagEepromWrite, data, static_cast<DWORD>(count + 2)) == 1 ? 1 : -1;
}

int WriteSettingBlock3(DeviceSetContext* c) {
    if (!c) return -1;
    if (Type() == 3) {
        const DWORD a = c->ablationCount;
        // The middle byte comes last, the order DecodeDeviceCounters expects: 0x012345 is sent as
        // 01 45 23 after the address 109 and the length 3.
        const BYTE data[5] = {109, 3, static_cast<BYTE>(a >> 16), static_cast<BYTE>(a), static_cast<BYTE>(a >> 8)};
        if (std::memcmp(data + 2, c->settingImage.bytes + 109, 3) == 0) return 0;
        return RunDiagnosticCommand(c, kDiagEepromWrite, data, sizeof data) == 1 ? 1 : -1;
    }
    // The listed types have no bytes to write here, yet 1 makes ApplyDeviceSettings commit even if
    // the counter block was unchanged. A type with a counter rule but absent from the list makes
    // the apply stop after its counter write and before the commit.
    return InSet(Build().setting3PassTypes, Type()) ? 1 : -1;
}

int SaveDeviceSetRegistry(DeviceSetContext* c, const char* localName) {
    if (!c) return 1;
    RegKeyHelper own;
    RegKeyHelper& h = Registry(own);
    const char* name = localName ? localName : "";
    if (Type() != 8) {
        // InitLampTimerControls reads the seconds back from byte 12 of this record, so the two
        // must agree on the position. One byte suffices because ValidateCountValue limits the
        // value to 255.
        const BYTE lamp[18] = {0x15, 0x10, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0x3D, 0x06,
                               static_cast<BYTE>(c->lampSeconds), 0, 0, 0, 0, 0};
        h.SetBinaryValue(2090, name, lamp, sizeof lamp, 1);
    }
    // The two ids of a pair must always receive the same number.
    auto both = [&](UINT sti, UINT twain, DWORD value, int create) {
        h.SetDwordValue(sti, name, value, create);
        h.SetDwordValue(twain, name, value, create);
    };
    if (c->ablationCount == 0 && Type() == 10) both(2518, 2520, 20000, 1);
    const Limits limits = ConsumableLimits();
    // A count of 0 is the sign of a cleared counter, so one that the device itself reported as 0
    // is handled alike. A limit of 0 means the type has none and skips the record.
    if (c->padCount == 0 && limits.pad) both(2518, 2520, limits.pad, 0);
    if (c->pickRollerCount == 0 && limits.pick) both(2517, 2519, limits.pick, 0);
    if (c->brakeRollerCount == 0 && limits.brake) both(4003, 4004, limits.brake, 0);
    return 1;
}

int ValidateAblationValue(DeviceSetContext* c) {
    // Nine digits at most keep the value at or below 999999999, so the sum below cannot overflow a
    // DWORD.
    const std::string text = Text(c, 1029).left(9).toStdString();
    if (text.empty()) return 1029;
    DWORD value = 0;
    for (char ch : text) {
        // Parsing stops at the first character that is not a digit: 12a4 gives 12.
        if (ch < '0' || ch > '9') break;
        value = value * 10 + static_cast<DWORD>(ch - '0');
    }
    // Field 1029 shows the pad or brake counter for some types. Their write branches do not use
    // ablationCount, so storing it here does no harm to those counters.
    c->ablationCount = value;
    return 0;
}

int ValidateCountValue(DeviceSetContext* c) {
    bool ok = false;
    const unsigned value = Text(c, 1032).trimmed().toUInt(&ok);
    // The upper bound is what fits the single lamp byte in the registry record; 0 is refused
    // because a stored 0 is read back as the default of 60.
    if (!ok || value < 1 || value > 255) return 1032;
    c->lampSeconds = static_cast<WORD>(value);
    return 0;
}

void SetPageChanged(DeviceSetContext* c, int changed) {
    if (!c) return;
    c->pageChanged = changed;
    // Without a window only the flag and button 3005 are updated.
    if (c->window)
        plat::SendSheetMessage(c->window, changed ? plat::PSM_CHANGED : plat::PSM_UNCHANGED,
                               reinterpret_cast<WPARAM>(c->window), 0);
    SetEnabled(c, {3005}, changed != 0);
}

int ReadDeviceSettings(DeviceSetContext* c) {
    if (!c) return 0;
    BYTE* image = c->settingImage.bytes;
    // Cleared first, so that a failed or short read decodes to zeros and not to the previous
    // device's counters.
    std::memset(image, 0, sizeof c->settingImage.bytes);
    const LaterFamily family = Family();
    const WORD size = static_cast<WORD>(Build().settingImageSize);
    int result = 1;
    // The command must succeed before its result is fetched. The length must not exceed the room
    // of the image.
    auto read = [&](int kind, WORD length) {
        result = RunDiagnosticCommand(c, kind, nullptr, 0);
        if (result == 1) result = shellext::ReceiveDiagnosticResult(c->record, image, length);
    };
    const DeviceType t = Type();
    // These types have no setting memory to read, and ApplyDeviceSettings skips the same four. The
    // two lists must stay alike.
    if (TypeIs({0, 4, 5, 20})) {
        result = 1;
    } else if (t == 8) {
        read(kDiagEepromRead, 96);
    } else if (t == 10) {
        result = ReadVendorBlock(c->record, image);
    } else if ((t == 15 && family != LaterFamily::kUlmar) || (t == 16 && family == LaterFamily::kRasko)) {
        read(kDiagEepromReadLong, size);
    } else if (family == LaterFamily::kUlmar) {
        result = RunDiagnosticCommand(c, kDiagEepromRead, nullptr, 0);
        if (result == 1) result = ReceiveDiagnosticResult240(c, image);
    } else {
        read(kDiagEepromRead, family == LaterFamily::kRasko ? 128 : 127);
    }
    std::memset(c->hardwareStatus, 0, sizeof c->hardwareStatus);
    if (InSet(Build().inkTypes, t) && ReportsInk(c)) {
        result = GetHardwareStatus(c->record, c->hardwareStatus, sizeof c->hardwareStatus);
        c->inkRemaining = result == 1 ? c->hardwareStatus[10] : 0;
    }
    // This model takes both ink levels from the image, so the long read above has to come first.
    if (family == LaterFamily::kRasko && t == 16) {
        c->inkRemaining = ReportsInk(c) ? image[205] : 0;
        c->inkRemainingPre = ReportsPreInk(c) ? image[204] : 0;
    }
    return result;
}

void DecodeDeviceCounters(DeviceSetContext* c) {
    const BYTE* b = c->settingImage.bytes;
    // Cleared together, so a counter that the type lacks is shown as 0.
    c->adfPageCount = c->fbPageCount = c->ablationCount = c->padCount = c->pickRollerCount = c->brakeRollerCount =
        c->separatorRollerCount = 0;
    const DeviceType t = Type();
    // Thousands of pages come from a word in units of 500 and the rest from a byte in units of 10:
    // a word of 3 and a byte of 20 give 1500 + 200 = 1700.
    const DWORD feeder = Le16(b, 46) * 500 + b[38] * 10;
    const DWORD flatbed = Le16(b, 44) * 500 + b[39] * 10;
    // Must be tested before the next branch, which would otherwise claim types 1, 2, 6 and 9 with
    // the Quarn flag and read word 60 as the ablation counter.
    if (QuarnCounterRow()) {
        c->adfPageCount = feeder;
        if (TypeIs({6, 9, 18})) c->fbPageCount = flatbed;
        c->pickRollerCount = Le16(b, 60) * 500 + b[38] * 10;
        c->padCount = Le16(b, 124) * 500 + b[38] * 10;
    } else if (TypeIs({1, 2, 6, 9})) {
        c->adfPageCount = feeder;
        if (TypeIs({6, 9})) c->fbPageCount = flatbed;
        c->ablationCount = Le16(b, 60) * 500 + b[38] * 10;
    } else if (t == 3) {
        // The high word comes first, but each word is stored low byte first: 34 12 78 56 gives
        // 0x12345678. Types 7 and 12 store the same number as 12 34 56 78.
        c->adfPageCount = Le16(b, 103) * 65536 + Le16(b, 105);
        c->ablationCount = b[109] * 65536 + b[111] * 256 + b[110];
    } else if (TypeIs({7, 12})) {
        c->adfPageCount = Be32(b, 103);
        c->ablationCount = Be24(b, 109);
    } else if (t == 8) {
        // The top byte of each counter lies apart from its lower two, which is why the write
        // clears a separate group at 86 to 91.
        c->adfPageCount = b[68] * 65536 + b[33] * 256 + b[32];
        c->padCount = b[86] * 65536 + b[57] * 256 + b[56];
        c->pickRollerCount = b[87] * 65536 + b[63] * 256 + b[62];
    } else if (t == 10) {
        // An 18-bit count: the two low bits of byte 4 sit above the word at 2.
        c->adfPageCount = (b[4] & 3) * 65536 + Le16(b, 2);
        c->ablationCount = Le16(b, 0);
    } else if (TypeIs({13, 14}) || (t == 16 && SixteenAsThirteen())) {
        c->adfPageCount = feeder;
        c->fbPageCount = flatbed;
        // Unlike the Quarn row, no tens from byte 38 are added, so these counters move in steps of
        // 500.
        c->pickRollerCount = Le16(b, 60) * 500;
        c->padCount = Le16(b, 124) * 500;
    } else if ((t == 15 && HasType15()) || (t == 16 && Family() == LaterFamily::kRasko)) {
        c->adfPageCount = feeder;
        c->fbPageCount = flatbed;
        c->pickRollerCount = Le16(b, 60) * 500;
        c->brakeRollerCount = Le16(b, 62) * 500;
        if (t == 16) {
            c->padCount = Le16(b, 64) * 500;
            c->separatorRollerCount = Le16(b, 70) * 500;
        }
    } else if (t == 17 && Family() == LaterFamily::kQuarn) {
        // Here the word at 46 is read high byte first and counts flatbed pages; the next family
        // uses the usual flatbed position.
        c->fbPageCount = Be16(b, 46) * 500 + b[39] * 10;
    } else if (t == 17 && Family() == LaterFamily::kPirno) {
        c->fbPageCount = flatbed;
    }
}

void ShowDeviceCounters(DeviceSetContext* c) {
    if (!c) return;
    DecodeDeviceCounters(c);
    const DeviceType t = Type();
    SetDlgItemNumber(c, 1028, c->adfPageCount);
    if (HasFlatbed || Family() == LaterFamily::kUlmar) SetDlgItemNumber(c, 3020, c->fbPageCount);
    if (t == 17 && QuarnFamily()) {
        // Blanks the feeder count that was set above for every type.
        SetText(c, 1028, QString());
        SetDlgItemNumber(c, 3020, c->fbPageCount);
    } else if (TypeIs({8, 13, 14}) || QuarnCounterRow() || (t == 16 && SixteenAsThirteen())) {
        SetDlgItemNumber(c, 1029, c->padCount);
        SetDlgItemNumber(c, 3018, c->pickRollerCount);
        SetDlgItemNumber(c, 3024, c->inkRemaining);
    } else if (t == 15 && HasType15()) {
        // Field 1029 changes its meaning with the type: brake roller here, pad in the branch above
        // and ablation counter in the last one.
        SetDlgItemNumber(c, 1029, c->brakeRollerCount);
        SetDlgItemNumber(c, 3018, c->pickRollerCount);
        SetDlgItemNumber(c, 3024, c->inkRemaining);
    } else if (t == 16 && Family() == LaterFamily::kRasko) {
        SetDlgItemNumber(c, 1029, c->brakeRollerCount);
        SetDlgItemNumber(c, 3018, c->pickRollerCount);
        SetDlgItemNumber(c, 3024, c->inkRemaining);
        SetDlgItemNumber(c, 3029, c->inkRemainingPre);
        SetDlgItemNumber(c, 3027, c->separatorRollerCount);
        SetDlgItemNumber(c, 3030, c->padCount);
    } else {
        SetDlgItemNumber(c, 1029, c->ablationCount);
    }
}

void InitLampTimerControls(DeviceSetContext* c, const char* localName) {
    if (!c || Type() == 8) return;
    if (PowerSavingType()) {
        WORD v = 0;
        const bool read = ReadPowerSaveModePage(c->record, &v) == 1;
        if (!read) v = 0;
        int steps;
        if (Family() == LaterFamily::kQuarn && Type() == 18) steps = (v & 0x7F) / 5;  // minutes
        else steps = (v & 0x80) ? (v & 0x7F) : 3;
        bool disable = !read;
        // Usable settings are 3 to 11 steps, 15 to 55 minutes. A smaller value is raised to 3, a
        // larger one shows 0 and locks the controls, and a failed read shows 15 minutes, also
        // locked.
        if (steps < 3) steps = 3;
        if (steps > 11) {
            steps = 0;
            disable = true;
        }
        c->powerSaveMinutes = steps * 5;
        SetDlgItemNumber(c, 3025, c->powerSaveMinutes);
        if (auto* slider = Control<QSlider>(c, 202)) {
            slider->blockSignals(true);  // a position set by the page is no user change
            slider->setValue(steps);
            slider->blockSignals(false);
        }
        if (disable) SetEnabled(c, {202, 3025, 1053}, false);
        return;
    }
    c->lampSeconds = 0;
    BYTE value[18] = {};
    RegKeyHelper own;
    const int found = Registry(own).QueryValue(2090, localName ? localName : "", value, sizeof value);
    // A missing record and a stored 0 both give the default of 60 seconds.
    c->lampSeconds = found && value[12] != 0 ? value[12] : 60;
    if (c->dialog) LampTimeSpin().Attach(c->dialog, 1032, c->lampSeconds, 255, 1, 1, 3004);
}

// Besides checking, this stores the typed counter and lamp time in the context, so it has to run
// before ApplyDeviceSettings and SaveDeviceSetRegistry. It stops at the first bad field, focuses
// it and returns 0.
int FocusFirstInvalidField(DeviceSetContext* c) {
    if (!c) return 0;
    int bad = ValidateAblationValue(c);
    if (!bad) {
        if (Family() == LaterFamily::kUlmar) {
            if (Type() == 8) return 1;
            if (c->validatePageOffsets) bad = c->validatePageOffsets(c);
            // These types skip the lamp time check, but only after their offsets have been
            // checked.
            if (!bad && TypeIs({13, 14})) return 1;
        } else if (Type() == 8 || NewerType()) {
            return 1;
        }
    }
    if (!bad) bad = ValidateCountValue(c);
    if (!bad) return 1;
    if (auto* w = Control<QWidget>(c, bad)) w->setFocus();
    return 0;
}

int ApplyDeviceSettings(DeviceSetContext* c) {
    if (!c) return 0;
    const DeviceType t = Type();
    if (t == 8) {
        const int w = WriteCounterBlock(c);
        if (w == -1) return 0;
        // An unchanged block needs no commit and counts as success.
        return w == 1 ? RunDiagnosticCommand(c, kDiagEepromCommit, nullptr, 0) : 1;
    }
    if (TypeIs({0, 4, 5, 20})) return 1;
    // The vendor block goes out whole, without a comparison or a commit here.
    if (t == 10) return WriteVendorBlock(c);
    const int counters = WriteCounterBlock(c);
    if (counters == -1) return 0;
    const int at109 = WriteSettingBlock3(c);
    if (at109 == -1) return 0;
    int result = 1;
    // One commit serves both blocks, so it follows the second write. If it fails, the ink counters
    // are not reset.
    if (counters == 1 || at109 == 1) {
        result = RunDiagnosticCommand(c, kDiagEepromCommit, nullptr, 0);
        if (result == 0) return 0;
    }
    // The ink life is reset only when the device reports ink and the page has marked it as
    // cleared.
    if (InSet(Build().inkTypes, t) && ReportsInk(c) && c->inkCleared) return ResetImprinterInkLife(c, 0);
    if (Family() == LaterFamily::kRasko && t == 16) {
        if (ReportsInk(c) && c->inkCleared) result = ResetImprinterInkLife(c, 1);
        if (ReportsPreInk(c) && c->inkClearedPre) return ResetImprinterInkLife(c, 2);
    }
    return result;
}

}  // namespace later
}  // namespace shellext
