// Saving the scanner's settings to ".xqp" files and restoring them.
#include "panel/panelapp/XqpSettingsFile.h"

#include "panel/panelapp/AppState.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/LaterParts.h"
#include "panel/panelapp/MainFrame.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/ui/MessageBox.h"

#include <QFileDialog>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr char kXqpfNotConnected[] = "The scanner is not connected, or may be in use by another application.";
constexpr char kXqpfRefused[] = "Restoration failed. (The restoration data is for a different scanner.)";
constexpr char kXqpfWriteError[] = "Error writing value to configuration file.";
constexpr char kXqpfReadError[] = "File read error.";
constexpr char kXqpfConfirm[] = "Settings will be updated.\nContinue?";
constexpr char kXqpfTag[4] = {'Q', 'M', 'F', 'S'};

uint32_t XqpfBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

void XqpfError(QWidget* owner, const char* text) {
    plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), text, "Error", plat::MB_OK | plat::MB_ICONERROR);
}

void XqpfInfo(QWidget* owner, const std::string& text) {
    plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), text.c_str(), "Dialvane", plat::MB_OK);
}

// "No multifeed pattern was ..." for 0 and above 8, else the count's text.
std::string XqpfPatternText(int count, const char* verb) {
    if (count < 1 || count > 8) return std::string("No multifeed pattern was ") + verb + ".";
    if (count == 1) return std::string("1 multifeed pattern was ") + verb + ".";
    return std::to_string(count) + " multifeed patterns were " + verb + ".";
}

uint16_t XqpfHandle() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() ? d->GetScannerHandle() : 0;
}

bool XqpfBehindKqv() {
    IDeviceCollection* c = PanelDeviceCollection();
    ICurrentDeviceInfo* d = c ? c->GetCurrent() : nullptr;
    return d && d->HasDevice() && d->IsBehindKqv();
}

// 1 plain, 2 with patterns, 3 through the pass-through.
int XqpfKind() {
    TheIniInfo().Load();
    if (TheIniInfo().m_saveRestore != 0) return 2;
    return XqpfBehindKqv() ? 3 : 1;
}

// The scanner held for one command: the end is sent on every path.
class XqpfExclusive {
public:
    explicit XqpfExclusive(uint16_t handle) : m_handle(handle), m_held(rztwc_StartDeviceExclusive(handle) != 0) {}
    ~XqpfExclusive() { rztwc_EndDeviceExclusive(m_handle); }
    XqpfExclusive(const XqpfExclusive&) = delete;
    XqpfExclusive& operator=(const XqpfExclusive&) = delete;
    bool Held() const { return m_held; }

private:
    uint16_t m_handle;
    bool m_held;
};

// Writes the whole buffer to a file created anew: 1, or 0 after 62406.
int XqpfWriteFile(QWidget* owner, const std::string& path, const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok) ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
        XqpfError(owner, kXqpfWriteError);
        return 0;
    }
    return 1;
}

// Reads the whole file: false after 62405.
bool XqpfReadFile(QWidget* owner, const std::string& path, std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    bool ok = f != nullptr;
    long size = -1;
    if (ok) ok = std::fseek(f, 0, SEEK_END) == 0 && (size = std::ftell(f)) >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        data.assign(static_cast<size_t>(size) + 1, 0);
        ok = std::fread(data.data(), 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
        data.resize(static_cast<size_t>(size));
    }
    if (f) std::fclose(f);
    if (!ok) XqpfError(owner, kXqpfReadError);
    return ok;
}

bool XqpfConfirmed(QWidget* owner) {
    return plat::MessageBoxA(plat::OwnerHandleOfWidget(owner), kXqpfConfirm, "Attention",
                             plat::MB_OKCANCEL | plat::MB_ICONWARNING) == plat::IDOK;
}

// A writer's answer: 1 stored, else 0 after its message.
bool XqpfStored(QWidget* owner, int32_t result) {
    if (result == -1) XqpfError(owner, kXqpfNotConnected);
    if (result == -2) XqpfError(owner, kXqpfRefused);
    return result == 0;
}

// A restore's fit: true when the file fits the scanner, else false after
// its message (a damaged file a read error, one of another scanner the
// refusal).
bool XqpfFits(QWidget* owner, XqpFit fit) {
    if (fit == XqpFit::Damaged) XqpfError(owner, kXqpfReadError);
    if (fit == XqpFit::OtherScanner) XqpfError(owner, kXqpfRefused);
    return fit == XqpFit::Fits;
}

// The image again from the scanner after a restore (the length and the
// modified flag stay).
bool XqpfReread(QWidget* owner, uint16_t handle, int length) {
    if (length <= 0 || length > kDevSetImageSize) length = kDevSetImageSize;
    uint8_t work[kDevSetImageSize] = {};
    if (!rztwc_GetEEPROM(handle, work, static_cast<uint32_t>(length))) {
        XqpfError(owner, kXqpfNotConnected);
        return false;
    }
    std::memcpy(DevSetImage::Data(), work, static_cast<size_t>(length));
    DevSetImage::NoteDeviceCopy(0, length);
    return true;
}

QWidget* XqpfMainWindow(QWidget* owner) { return owner ? owner->window() : nullptr; }

// Save of kinds 1 and 3.
int XqpfSaveSettings(QWidget* owner, bool kqv) {
    const uint16_t h = XqpfHandle();
    XqpfExclusive exclusive(h);
    uint8_t reply[4] = {};
    if (!exclusive.Held() ||
        !(kqv ? rztwc_GetXqpSettingsLengthKQV(h, reply) : rztwc_GetXqpSettingsLength(h, reply))) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    std::vector<uint8_t> buffer(XqpfBE16(reply) + 4, 0);
    const uint32_t size = static_cast<uint32_t>(buffer.size());
    if (!(kqv ? rztwc_GetXqpSettingsDataKQV(h, buffer.data(), reply, size)
              : rztwc_GetXqpSettingsData(h, buffer.data(), reply, size))) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    const std::string path = ChooseXqpFile(owner, true);
    if (path.empty()) return 0;
    return XqpfWriteFile(owner, path, buffer);
}

// Restore of kinds 1 and 3.
int XqpfRestoreSettings(QWidget* owner, bool kqv) {
    const std::string path = ChooseXqpFile(owner, false);
    if (path.empty()) return 0;
    std::vector<uint8_t> file;
    if (!XqpfReadFile(owner, path, file)) return 0;
    XqpFileLayout layout;
    if (!ParseXqpFile(file.data(), file.size(), false, layout)) {
        XqpfError(owner, kXqpfReadError);
        return 0;
    }
    if (!XqpfConfirmed(owner)) return 0;
    const uint16_t h = XqpfHandle();
    XqpfExclusive exclusive(h);
    if (!exclusive.Held()) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    // The file must fit this scanner before anything is written.
    uint8_t record[4] = {};
    if (!(kqv ? rztwc_GetXqpSettingsLengthKQV(h, record) : rztwc_GetXqpSettingsLength(h, record))) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    if (!XqpfFits(owner, CheckXqpRestore(file.data(), file.size(), layout, record, nullptr))) return 0;
    const uint32_t size = static_cast<uint32_t>(file.size());
    if (!XqpfStored(owner, kqv ? rztwc_SetXqpSettingsDataKQV(h, file.data(), size)
                               : rztwc_SetXqpSettingsData(h, file.data(), size)))
        return 0;
    if (!XqpfReread(owner, h, kqv ? kDevSetImageSize : GetModelTableValue(5))) return 0;
    NotifyAgentOfSettingChange(XqpfMainWindow(owner));
    return 1;
}

}  // namespace

bool ParseXqpFile(const uint8_t* data, size_t size, bool withPatterns, XqpFileLayout& out) {
    out = XqpFileLayout{};
    if (!data || size < 4) return false;
    const size_t h = XqpfBE16(data) + 4;
    if (h > size) return false;
    out.settingsLength = withPatterns ? h : size;
    if (!withPatterns) return true;
    size_t tag = size;
    for (size_t at = h; at + 4 <= size; ++at)
        if (std::memcmp(data + at, kXqpfTag, 4) == 0) {
            tag = at;
            break;
        }
    if (tag == size) return true;
    if (tag + 6 > size) return false;
    const size_t p = XqpfBE16(data + tag + 4) + 4;
    // The pattern block is taken right after where the tag belongs.
    if (h + 4 + p > size) return false;
    out.patternLength = p;
    out.patternCount = h + 56 <= h + 4 + p ? static_cast<int>(XqpfBE16(data + h + 54)) : 0;
    return true;
}

XqpFit CheckXqpRestore(const uint8_t* data, size_t size, const XqpFileLayout& layout, const uint8_t settingsRecord[4],
                       const uint8_t* patternRecord) {
    if (!data || size < 4) return XqpFit::Damaged;
    const size_t h = XqpfBE16(data) + 4;  // the settings block as its record says
    if (h > size) return XqpFit::Damaged;
    if (h == 4 || std::memcmp(data, settingsRecord, 4) != 0) return XqpFit::OtherScanner;
    if (!patternRecord || layout.patternLength == 0) return size == h ? XqpFit::Fits : XqpFit::OtherScanner;
    // The tag right after the settings, then the pattern block to the end.
    if (h + 4 + layout.patternLength > size || std::memcmp(data + h, kXqpfTag, 4) != 0) return XqpFit::Damaged;
    if (size != h + 4 + layout.patternLength) return XqpFit::OtherScanner;
    if (XqpfBE16(data + h + 4) == 0 || std::memcmp(data + h + 4, patternRecord, 4) != 0) return XqpFit::OtherScanner;
    return XqpFit::Fits;
}

std::string ChooseXqpFile(QWidget* owner, bool save) {
    QFileDialog chooser(owner);
    chooser.setObjectName(QStringLiteral("xqpFileDialog"));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setNameFilter(QStringLiteral("Xqp file(*.xqp)"));
    chooser.setDefaultSuffix(QStringLiteral("xqp"));
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    std::string path = chooser.selectedFiles().first().toStdString();
    if (path.size() > 255) return {};  // the name buffer holds 256 characters
    return path;
}

int CDevSetCtrl::SaveSettingsFile(QWidget* owner) {
    switch (XqpfKind()) {
    case 2: return SaveXqpFileWithPatterns(owner);
    case 3: return SaveXqpFileKqv(owner);
    default: return SaveXqpFile(owner);
    }
}

int CDevSetCtrl::RestoreSettingsFile(QWidget* owner) {
    switch (XqpfKind()) {
    case 2: return RestoreXqpFileWithPatterns(owner);
    case 3: return RestoreXqpFileKqv(owner);
    default: return RestoreXqpFile(owner);
    }
}

int CDevSetCtrl::SaveXqpFile(QWidget* owner) { return XqpfSaveSettings(owner, false); }
int CDevSetCtrl::SaveXqpFileKqv(QWidget* owner) { return XqpfSaveSettings(owner, true); }
int CDevSetCtrl::RestoreXqpFile(QWidget* owner) { return XqpfRestoreSettings(owner, false); }
int CDevSetCtrl::RestoreXqpFileKqv(QWidget* owner) { return XqpfRestoreSettings(owner, true); }

int CDevSetCtrl::SaveXqpFileWithPatterns(QWidget* owner) {
    const uint16_t h = XqpfHandle();
    XqpfExclusive exclusive(h);
    uint8_t settingsReply[4] = {}, patternReply[4] = {};
    if (!exclusive.Held() || !rztwc_GetXqpSettingsLength(h, settingsReply) ||
        !rztwc_GetQMFSPatternLength(h, patternReply)) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    const size_t hl = XqpfBE16(settingsReply) + 4, pl = XqpfBE16(patternReply) + 4;
    std::vector<uint8_t> buffer(hl + pl + 4, 0);
    std::memcpy(buffer.data() + hl, kXqpfTag, 4);
    if (!rztwc_GetXqpSettingsData(h, buffer.data(), settingsReply, static_cast<uint32_t>(hl)) ||
        !rztwc_GetQMFSPatternData(h, buffer.data() + hl + 4, patternReply, static_cast<uint32_t>(pl))) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    const int count = hl + 56 <= buffer.size() ? static_cast<int>(XqpfBE16(buffer.data() + hl + 54)) : 0;
    const std::string path = ChooseXqpFile(owner, true);
    if (path.empty()) return 0;
    if (!XqpfWriteFile(owner, path, buffer)) return 0;
    XqpfInfo(owner, XqpfPatternText(count, "saved"));
    return 1;
}

int CDevSetCtrl::RestoreXqpFileWithPatterns(QWidget* owner) {
    const std::string path = ChooseXqpFile(owner, false);
    if (path.empty()) return 0;
    std::vector<uint8_t> file;
    if (!XqpfReadFile(owner, path, file)) return 0;
    XqpFileLayout layout;
    if (!ParseXqpFile(file.data(), file.size(), true, layout)) {
        XqpfError(owner, kXqpfReadError);
        return 0;
    }
    if (!XqpfConfirmed(owner)) return 0;
    const uint16_t h = XqpfHandle();
    XqpfExclusive exclusive(h);
    if (!exclusive.Held()) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    // The file must fit this scanner (both blocks) before anything is written.
    uint8_t settingsRecord[4] = {}, patternRecord[4] = {};
    if (!rztwc_GetXqpSettingsLength(h, settingsRecord) ||
        (layout.patternLength != 0 && !rztwc_GetQMFSPatternLength(h, patternRecord))) {
        XqpfError(owner, kXqpfNotConnected);
        return 0;
    }
    if (!XqpfFits(owner, CheckXqpRestore(file.data(), file.size(), layout, settingsRecord, patternRecord))) return 0;
    if (!XqpfStored(owner, rztwc_SetXqpSettingsData(h, file.data(), static_cast<uint32_t>(layout.settingsLength))))
        return 0;
    if (layout.patternLength != 0) {
        if (!XqpfStored(owner, rztwc_SetQMFSPatternData(h, file.data() + layout.settingsLength + 4,
                                                        static_cast<uint32_t>(layout.patternLength))))
            return 0;
        XqpfInfo(owner, XqpfPatternText(layout.patternCount, "restored"));
    }
    if (!XqpfReread(owner, h, GetModelTableValue(5))) return 0;
    NotifyAgentOfSettingChange(XqpfMainWindow(owner));
    return 1;
}
