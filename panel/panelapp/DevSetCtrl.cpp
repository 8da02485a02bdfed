/*
 * Keeps one shared copy of the scanner's EEPROM settings in step with the device. Load fills the
 * image and writes a dump of it, the setting functions change its bytes and mark it modified, and
 * Store writes the changes back. Which bytes are read, merged and written depends on the model, so
 * nearly every step first asks for the current product's name or group. Device access runs between
 * a start and an end of exclusive use, and the image, its length and the change masks are shared
 * state that outlives a single call.
 */
#include "panel/panelapp/DevSetCtrl.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"

#include "platform/base/Paths.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace {

// Shared by Load and ResetToDefaults, so both report an unreachable scanner in the same words.
constexpr char kNotConnected[] = "The scanner is not connected, or may be in use by another application.";

void ErrorMessage(const char* text) { plat::MessageBoxA(nullptr, text, AppName(), plat::MB_OK | plat::MB_ICONERROR); }

// Looks up the current product name on each call, so the answer follows a change of scanner. An
// empty list gives false.
bool Named(std::initializer_list<const char*> names) {
    const RztDeviceID id(CurrentProductName().c_str());
    for (const char* n : names)
        if (id.IsModel(n)) return true;
    return false;
}

// Needs a device collection with a current entry, as both are dereferenced directly.
uint16_t CurrentHandle() { return PanelDeviceCollection()->GetCurrent()->GetScannerHandle(); }

// The current device is asked only when a main frame with a locker exists; otherwise the answer is
// false.
bool BehindKqv() {
    ICurrentDeviceInfo* c = PanelDeviceCollection()->GetCurrent();
    return ThePanelFrame() && ThePanelFrame()->Locker() && c->IsBehindKqv();
}

// Writes the low `n` bytes of `v`, lowest first, whatever the byte order of the machine: 512 in
// four bytes becomes 00 02 00 00. `n` must not exceed 8, the width of `v`.
void PutLe(uint8_t* p, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The write path of the current model (the first that holds).
enum class WritePath { kGenerationA, kGenerationB, kLayoutB, kLayoutA, kKemlo, kPersonal255, kPersonal512, kLayoutC, kOther };

// The order of the tests is the rule: a model that fits several groups takes the first path that
// matches, so a new test must be placed with care. `shortA` is set for every model, but matters
// only on the layout-A path, where it selects the 255-byte transfer.
WritePath PathOfCurrent(bool& shortA) {
    const RztDeviceGroup g;
    shortA = g.IsZimraGroup() || g.IsHesko();
    if (Named({model::Xantu, model::Rasko})) return WritePath::kGenerationA;
    if (g.IsVemor()) return WritePath::kGenerationB;
    if (g.IsJorvaGroup()) return WritePath::kLayoutB;
    if (g.IsEntryGroup() || g.IsGalet() || g.IsHesko() || g.IsZimraGroup() ||
        Named({model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun}))
        return WritePath::kLayoutA;
    if (g.IsKemlo()) return WritePath::kKemlo;
    if (g.IsPersonalScannerC() || g.IsPersonalScannerE() || g.IsPersonalScannerF()) return WritePath::kPersonal255;
    if (g.IsPersonalScannerA() || g.IsPersonalScannerB()) return WritePath::kPersonal512;
    if (g.IsRtosGeneration()) return WritePath::kLayoutC;
    return WritePath::kOther;
}

// Runs one device operation in its own exclusive bracket; false when the
// bracket was refused or the operation failed.
template <class Op>
bool InBracket(uint16_t handle, Op op) {
    // Stays false when the bracket is refused, so the caller cannot tell a refusal from a failed
    // operation.
    bool ok = false;
    if (rztwc_StartDeviceExclusive(handle)) ok = op();
    rztwc_EndDeviceExclusive(handle);
    return ok;
}

}  // namespace

// Both revision strings are function-local statics handed out by reference: they start empty, are
// made on first use and keep what a caller last assigned.
std::string& FirmwareRevisionShort() {
    static std::string s;
    return s;
}
std::string& FirmwareRevisionFull() {
    static std::string s;
    return s;
}

// One controller for the whole panel, so the modified flag and pending ink-life requests are seen
// by every page.
CDevSetCtrl& TheDevSetCtrl() {
    static CDevSetCtrl ctrl;
    return ctrl;
}

bool IsJorvaGroupDevice() { return RztDeviceGroup().IsJorvaGroup() != 0; }
bool IsVemorDevice() { return Named({model::Vemor, model::VemorLower}); }
bool IsGaletDevice() { return Named({model::Galet}); }
bool IsDulvaZDevice() { return Named({model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ}); }
// Includes the Z models, so test IsDulvaZDevice first where the two kinds must be told apart.
bool IsDulvaDjDevice() {
    return IsDulvaZDevice() ||
           Named({model::DulvaDj, model::CorvinDj, model::DranelDj, model::ElvikDj, model::LusadDj, model::MirunDj});
}

// Returns 0 with image, inquiry and VPD data ready, or -1. Earlier edits no longer count as
// pending, since the modified flag and session flags are cleared before the device is touched.
int CDevSetCtrl::Load() {
    if (m_modFlag.Get()) m_modFlag.Set(0);
    m_bySessionFlags = 0;
    const uint16_t handle = CurrentHandle();
    // Checked before the bracket is opened, because the driver and the panel would compete for the
    // scanner.
    if (rztwc_IsRunningKvrTwain()) {
        ErrorMessage("Can not get the data because the driver is in operation.\nTerminate the application which uses the driver.");
        return -1;
    }
    bool readOk = false;
    if (rztwc_StartDeviceExclusive(handle)) {
        // A model without a length in the table reads nothing beyond the
        // image: its length counts as the whole 512 bytes.
        int32_t length = GetModelTableValue(5);
        if (length <= 0 || length > kDevSetImageSize) length = kDevSetImageSize;
        uint8_t buffer[kDevSetImageSize] = {};
        uint8_t* image = DevSetImage::Data();
        // The image already holds enough bytes, so the EEPROM is not read again and only the
        // inquiry data below is refreshed.
        if (DevSetImageLength >= length) {
            readOk = true;
        } else if (rztwc_GetEEPROM(handle, buffer, static_cast<uint32_t>(length))) {
            // Only the part not held yet is copied, so bytes already in the image keep their
            // values. With 128 bytes held and a length of 384, bytes 128 to 383 are filled in.
            const int from = DevSetImageLength;
            std::memcpy(image + from, buffer + from, static_cast<size_t>(length - from));
            DevSetImageLength = length;
            DevSetImage::NoteDeviceCopy(from, length);
            readOk = true;
        }
        if (readOk) {
            if (!rztwc_Inquiry(handle, m_inquiry)) {
                rztwc_EndDeviceExclusive(handle);
                return -1;
            }
            // The VPD result is not checked: unlike the inquiry, it does not decide whether Load
            // succeeds.
            rztwc_InquiryVPD(handle, m_vpd, sizeof m_vpd);
            rztwc_EndDeviceExclusive(handle);
            // Runs after the bracket is closed, so slow file access does not hold the scanner. A
            // failed dump does not fail Load.
            DumpImageToFile();
            return 0;
        }
    }
    rztwc_EndDeviceExclusive(handle);
    ErrorMessage(kNotConnected);
    return -1;
}

// Returns 0 when stored, 1 when nothing was modified, -1 on a device failure and -2 when the user
// declines. The modified flag is cleared only at the very end, so after any failure the next call
// tries again.
int CDevSetCtrl::Store(int askFirst) {
    if (m_modFlag.Get() == 0) return 1;
    const int32_t savedLength = DevSetImageLength;
    if (askFirst && plat::MessageBoxA(nullptr, "Settings will be updated.\nContinue?", "Attention",
                                      plat::MB_OKCANCEL | plat::MB_ICONWARNING) != plat::IDOK)
        return -2;
    uint8_t* image = DevSetImage::Data();
    const RztDeviceGroup group;
    const bool kqv = BehindKqv();
    // Behind a Kqv the ink-life request travels as image bytes, and clearing the flags here keeps
    // the separate commands further down from being sent too. Mind the offsets: the first request
    // uses byte 205 here, but byte 204 on Jorva.
    if ((group.IsXantuGroup() || group.IsVemor()) && kqv) {
        if (m_bClearInkLife1) image[205] = 100, m_bClearInkLife1 = 0;
        if (m_bClearInkLife2) image[204] = 100, m_bClearInkLife2 = 0;
    } else if (Named({model::Jorva}) && m_bClearInkLife1) {
        image[204] = 100;
        // Marks the whole byte as changed, so that the layout-B merge takes it from the image.
        DevSetImage::MarkField(DevSetPath::kLayoutB, 204, 0xFF);
        m_bClearInkLife1 = 0;
    }

    const uint16_t handle = CurrentHandle();
    if (!rztwc_StartDeviceExclusive(handle)) {
        rztwc_EndDeviceExclusive(handle);
        return -1;
    }
    bool shortA = false;
    const WritePath path = PathOfCurrent(shortA);
    uint8_t buffer[kDevSetImageSize] = {};
    uint32_t readLength = 0, writeLength = 0;
    const uint8_t* writeFrom = buffer;
    // A non-zero readLength means read, merge, then write the buffer; zero means the image itself
    // is written. Generation A, for example, reads 512 bytes and writes back the first 384.
    switch (path) {
    case WritePath::kGenerationA: readLength = 512, writeLength = 384; break;
    case WritePath::kGenerationB: readLength = 512, writeLength = 512; break;
    case WritePath::kLayoutB: readLength = 512, writeLength = 384; break;
    case WritePath::kLayoutA: readLength = shortA ? 255 : 512, writeLength = shortA ? 255 : 384; break;
    case WritePath::kKemlo: writeFrom = image, writeLength = 128; break;
    case WritePath::kPersonal255: writeFrom = image, writeLength = 255; break;
    case WritePath::kPersonal512: writeFrom = image, writeLength = 512; break;
    case WritePath::kLayoutC: {
        int32_t n = GetModelTableValue(5);
        if (n <= 0 || n > kDevSetImageSize) n = kDevSetImageSize;
        readLength = writeLength = static_cast<uint32_t>(n);
        break;
    }
    case WritePath::kOther:
        writeFrom = image;
        // A length outside 1 to 512 becomes 0, which the write step below turns into a failure
        // instead of sending anything.
        writeLength = static_cast<uint32_t>(savedLength > 0 && savedLength <= kDevSetImageSize ? savedLength : 0);
        break;
    }
    if (readLength) {
        // A fresh read is the base of the merge, so bytes the panel did not change go back with
        // the device's current values, not with those from an older Load.
        if (!rztwc_GetEEPROM(handle, buffer, readLength)) {
            rztwc_EndDeviceExclusive(handle);
            return -1;
        }
        // The merge fills the fresh read only: the edited image and the
        // change flags stay as they are until the device has taken the write,
        // so a failed write loses no edit and the next Store carries it again.
        // Every path also carries the bits the panel changed outside its merge
        // table (items every model keeps at one place, such as byte 33).
        switch (path) {
        case WritePath::kGenerationA:
            DevSetImage::PackGenerationA(GenerationAMask1(), buffer, image);
            DevSetImage::PackGenerationA(GenerationAMask2(), buffer, image);
            break;
        case WritePath::kGenerationB: DevSetImage::PackGenerationB(GenerationBMask(), buffer, image); break;
        case WritePath::kLayoutB: DevSetImage::MergeLayoutB(LayoutBMask(), buffer, image); break;
        case WritePath::kLayoutA:
            // Models of this path whose items sit at the base layout's bytes
            // change bytes the merge table does not carry.
            DevSetImage::MergeLayoutA(LayoutAMask(), buffer, image);
            break;
        case WritePath::kLayoutC: DevSetImage::MergeLayoutC(LayoutCMask(), buffer, image); break;
        default: break;
        }
        // Layout A keeps the whole read; the other paths carry what they write.
        const uint32_t carried = path == WritePath::kLayoutA ? readLength : std::min(readLength, writeLength);
        // With 512 bytes read and 384 written, layout A carries changes over all 512, generation A
        // over min(512, 384) = 384.
        DevSetImage::CarryChangedBits(buffer, image, static_cast<int>(carried));
    }
    if (writeLength == 0 || !rztwc_WriteEEPROM(handle, writeFrom, writeLength, 0)) {
        rztwc_EndDeviceExclusive(handle);
        return -1;
    }
    // The write has been taken, so the change marks can go. Each path resets the same masks that
    // its merge used.
    if (readLength) {
        switch (path) {
        case WritePath::kGenerationA:
            GenerationAMask1().ResetA();
            GenerationAMask2().ResetA();
            break;
        case WritePath::kGenerationB: GenerationBMask().ResetD(); break;
        case WritePath::kLayoutB: LayoutBMask().ResetC(); break;
        case WritePath::kLayoutA: LayoutAMask().ResetB(); break;
        case WritePath::kLayoutC: LayoutCMask().ResetE(); break;
        default: break;
        }
        // The layout-C read covers the model's length only; the bytes beyond
        // it keep the edited image's values.
        std::memcpy(image, buffer, path == WritePath::kLayoutC ? readLength : kDevSetImageSize);
    }
    // Paths without a read have no read length, so the number of bytes written is noted instead.
    DevSetImage::NoteDeviceCopy(0, static_cast<int>(readLength ? readLength : writeLength));
    // Must come before the end of the bracket, as it still talks to the device.
    rztwc_LockEEPROM(handle);
    rztwc_EndDeviceExclusive(handle);
    NotifyAgentOfSettingChange(ThePanelFrame());

    if (!kqv && !group.IsKemlo() && !group.IsPersonalScannerSeries()) {
        uint8_t command[20] = {};
        // The text fills bytes 0 to 15 and byte 16 stays zero. Byte 17 is 0xFF when bit 1 of the
        // session flags is set, and the last two bytes are the character '0', not the value 0.
        std::memcpy(command, "SETUP IMPRINTER ", 16);
        command[17] = (m_bySessionFlags & 0x02) ? 0xFF : 0x00;
        command[18] = command[19] = '0';
        if (!rztwc_StartDeviceExclusive(handle)) {
            rztwc_EndDeviceExclusive(handle);
            // The EEPROM is already written here, but the modified flag stays set, so the next
            // Store runs the whole sequence again.
            return -1;
        }
        rztwc_SendDiagnostic(handle, command, sizeof command);
        rztwc_EndDeviceExclusive(handle);
    }
    const bool xantuFamily = Named({model::Xantu, model::Rasko, model::Vemor, model::VemorLower});
    if (m_bClearInkLife1 &&
        (group.IsEntryGroup() || group.IsTamorGroup() || xantuFamily ||
         Named({model::UlmarStem, model::OstivStem, model::YorbelStem, model::NobraStem, model::OlderInkModel1,
                model::OlderInkModel2, model::Trivo, model::Bexon, model::IlvanLower, model::Sotek, model::JorvaLower,
                model::Galet, model::Dulva, model::Corvin, model::Dranel, model::Elvik, model::Lusad, model::Mirun}))) {
        // The last argument selects what is cleared: 1 and 2 for the first and second request on
        // the Xantu family, 0 for the first on other models. The request flag drops only after
        // success, so a failed command stays pending.
        if (!InBracket(handle, [&] { return SendClearInkLife(handle, xantuFamily ? 1 : 0) != 0; })) return -1;
        m_bClearInkLife1 = 0;
    }
    if (m_bClearInkLife2 && xantuFamily) {
        if (!InBracket(handle, [&] { return SendClearInkLife(handle, 2) != 0; })) return -1;
        m_bClearInkLife2 = 0;
    }
    m_modFlag.Set(0);
    return 0;
}

// Fills a record of fixed size: time at 0, image size at 20, VPD size at 52, then the image at
// 260, inquiry at 1284 and VPD at 1540. Zeroing it first makes the gaps the same in every dump.
// `out` must have room for kEepromDumpFileSize bytes.
void CDevSetCtrl::BuildDumpRecord(uint8_t* out, int64_t time) const {
    std::memset(out, 0, kEepromDumpFileSize);
    PutLe(out, static_cast<uint64_t>(time), 8);
    PutLe(out + 20, kDevSetImageSize, 4);
    PutLe(out + 52, sizeof m_vpd, 4);
    std::memcpy(out + 260, DevSetImage::Data(), kDevSetImageSize);
    std::memcpy(out + 1284, m_inquiry, sizeof m_inquiry);
    std::memcpy(out + 1540, m_vpd, sizeof m_vpd);
}

int CDevSetCtrl::DumpImageTo(const std::string& windowsFolder) {
    // The cut to 250 characters limits the length of the file name built from the product.
    std::string product = CurrentProductName().substr(0, 250);
    const std::string path = windowsFolder + "/twain_32/kvrscan32/DUMP/EEP" + product + ".bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The folder is not created here; if it does not exist the open fails and the result is 0.
    if (!f) return 0;
    uint8_t record[kEepromDumpFileSize];
    BuildDumpRecord(record, static_cast<int64_t>(std::time(nullptr)));
    const bool ok = std::fwrite(record, 1, sizeof record, f) == sizeof record;
    std::fclose(f);
    return ok ? 1 : 0;
}

int CDevSetCtrl::DumpImageToFile() {
    const std::string windows = plat::SystemWindowsFolder();
    // Without a Windows folder there is no place for the dump, and this counts as success.
    if (windows.empty()) return 1;
    return DumpImageTo(windows);
}


// Three kinds of model are handled: those the device resets by a call whose 0 result brings up the
// error box, those left as they are without a message, and all others, which get
// ApplyDefaultValues. That last call's outcome is not looked at, so it never leads to the box.
void CDevSetCtrl::ResetToDefaults() {
    const uint16_t handle = CurrentHandle();
    const RztDeviceGroup g;
    int result = 1;
    if (Named({model::IlvanA, model::JorvaA}))
        result = SetEepromLockByte(handle);
    else if (Named({model::IlvanLower, model::Sotek, model::JorvaLower}))
        result = LoadFactoryDefaults(handle);
    else if (IsDulvaDjDevice() || IsVemorDevice() || IsGaletDevice() || g.IsHesko() || g.IsTamorGroup() ||
             g.IsEntryGroup())
        return;
    else
        ApplyDefaultValues(handle);
    if (result == 0) ErrorMessage(kNotConnected);
}

// The colour's place depends on the model: the first three branches leave it to the image helpers
// for bytes 211, 323 and 297. Only the last branch checks the range itself, and it returns -1
// before changing anything.
int CDevSetCtrl::SetDropoutColor(int colour) {
    const RztDeviceGroup g;
    if (IsJorvaGroupDevice()) {
        DevSetImage::SetDropoutColorAt211(colour);
    } else if (g.IsDulvaDjGroup() || g.IsGalet() || g.IsEntryGroup()) {
        DevSetImage::SetDropoutColorAt323(colour);
    } else if (g.IsRtosGeneration()) {
        DevSetImage::SetDropoutColorAt297(colour);
    } else {
        if (colour < 0 || colour > 4) return -1;
        uint8_t* image = DevSetImage::Data();
        static constexpr uint8_t kKeep211[] = {0xAA, 0xCC, 0x99, 0xFF, 0xFF};
        static constexpr uint8_t kSet211[] = {0x22, 0x44, 0x11, 0x77, 0x77};
        // Sets the low three bits of both halves of the byte and keeps bits 3 and 7, which is why
        // the mark below is 0x77. Colour 1 on 0x88 gives (0x88 & 0xCC) | 0x44 = 0xCC. Colours 3
        // and 4 store the same bits.
        image[211] = static_cast<uint8_t>((image[211] & kKeep211[colour]) | kSet211[colour]);
        for (DevSetPath p : {DevSetPath::kGenerationA1, DevSetPath::kGenerationA2, DevSetPath::kGenerationB})
            DevSetImage::MarkField(p, 211, 0x77);
        if (!Named({model::Xantu, model::Rasko, model::Vemor, model::VemorLower})) {
            static constexpr uint8_t kKeepTrivo[] = {0xAF, 0xCF, 0x9F, 0xFF, 0xFF};
            static constexpr uint8_t kSetTrivo[] = {0x20, 0x40, 0x10, 0x70, 0x70};
            static constexpr uint8_t kKeepLow[] = {0xFA, 0xFC, 0xF9, 0xFF, 0xFF};
            static constexpr uint8_t kSetLow[] = {0x02, 0x04, 0x01, 0x07, 0x07};
            // Byte 210 holds the colour once more, in the upper half for the Trivo group and in
            // the lower half for others. The other half is left alone.
            if (g.IsTrivoGroup())
                image[210] = static_cast<uint8_t>((image[210] & kKeepTrivo[colour]) | kSetTrivo[colour]);
            else
                image[210] = static_cast<uint8_t>((image[210] & kKeepLow[colour]) | kSetLow[colour]);
        }
    }
    MarkModified();
    return 0;
}

// Returns 0, 1 or 2. Jorva and Kemlo are tested before the broader generation test, because each
// keeps the setting at its own place.
int CDevSetCtrl::GetPowerSW() {
    const uint8_t* image = DevSetImage::Data();
    const RztDeviceGroup g;
    if (IsJorvaGroupDevice()) return DevSetImage::GetPowerSWAt180();
    if (g.IsKemlo()) return image[72] == 1 ? 1 : 0;
    if (g.IsRtosGeneration()) return DevSetImage::GetPowerSWAt220();
    // The setting is the top two bits of byte 220: 0x80 gives field 2 and result 1, while 0xC0
    // gives field 3, which counts only on the models below.
    const int field = image[220] >> 6;
    if (field < 2) return 0;
    if (field == 2) return 1;
    const std::string& rev = FirmwareRevisionShort();
    // Revisions are compared as text, which works because they have the same four-character form:
    // "0C2F" is below "0C30". An empty revision sorts below every limit, so models that depend on
    // one then return 0.
    const bool third =
        (Named({model::DulvaDj, model::CorvinDj, model::DranelT, model::ElvikT}) && rev.compare("0C30") >= 0) ||
        (Named({model::DranelDj, model::ElvikDj}) && rev.compare("0A30") >= 0) ||
        Named({model::Lusad, model::Mirun, model::Galet, model::DulvaZ, model::CorvinZ, model::DranelZ, model::ElvikZ,
               model::Jostra, model::Kelvar, model::KelvarF});
    return third ? 2 : 0;
}
