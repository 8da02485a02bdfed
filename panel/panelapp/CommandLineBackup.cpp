// The command-line backup and restore of the scanner's settings block (with
// its multifeed pattern where the model keeps one) and of the panel's
// password file. The jobs show no window and no message: their result is
// the program's exit code.
#include "panel/panelapp/AppState.h"
#include "panel/panelapp/Arbitrators.h"
#include "panel/panelapp/DevSetCtrl.h"
#include "panel/panelapp/DevSetImage.h"
#include "panel/panelapp/DeviceIdentity.h"
#include "panel/panelapp/DeviceInterfaces.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/PanelPasswordHash.h"
#include "panel/panelapp/XqpSettingsFile.h"

#include "panel/devaccess/DevAccess.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr char kJobPatternTag[4] = {'Q', 'M', 'F', 'S'};
// The result of a restore refused because the panel is in View Only mode.
constexpr int kJobViewOnly = -10;

uint32_t JobBE16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

// Exclusive access to the scanner for one job step; the end call is made
// also when the start was refused.
class JobExclusive {
public:
    explicit JobExclusive(uint16_t handle) : m_handle(handle), m_held(rztwc_StartDeviceExclusive(handle) != 0) {}
    ~JobExclusive() { Release(); }
    JobExclusive(const JobExclusive&) = delete;
    JobExclusive& operator=(const JobExclusive&) = delete;
    bool Held() const { return m_held; }
    void Release() {
        if (m_released) return;
        m_released = true;
        rztwc_EndDeviceExclusive(m_handle);
    }

private:
    uint16_t m_handle;
    bool m_held;
    bool m_released = false;
};

bool JobReadFile(const char* path, std::vector<uint8_t>& data) {
    // Only a file: a folder opens for reading here but has no size to read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        data.assign(static_cast<size_t>(size), 0);
        ok = size == 0 || std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    return ok;
}

bool JobWriteFile(const char* path, const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool JobCopyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

ICurrentDeviceInfo* JobCurrent(CMainFrame* frame) {
    ICurrentDeviceInfo* d = frame->CurrentInfo();
    return d && d->HasDevice() ? d : nullptr;
}

bool JobBehindKqv(CMainFrame* frame) { return frame->Locker() && frame->Locker()->IsBehindKqv(); }

// The scanner's firmware version (16 bytes), "" when it cannot be read.
std::string JobFirmware(uint16_t handle) {
    char buffer[17] = {};
    if (!rztwc_GetFirmVersion(handle, buffer, 16)) return {};
    return std::string(buffer, strnlen(buffer, 16));
}

// The model and firmware gate of the settings jobs: true when the scanner
// supports the job.
bool JobModelSupportsSettings(ICurrentDeviceInfo* device, uint16_t handle) {
    const RztDeviceGroup g;
    const RztDeviceID& id = g.Id();
    if (g.IsVemor()) return true;
    if (g.IsXantuGroup()) {
        if (device->IsBehindKqv()) return false;
        const char* fw = device->GetFirmwareVersion();
        return !(id.IsModel(model::Xantu) && RevisionBelow(fw ? fw : "", "0Q30"));
    }
    if (g.IsJorvaGroup()) {
        if (id.IsModel(model::IlvanA) || id.IsModel(model::JorvaA)) return false;
        return !RevisionBelow(JobFirmware(handle).c_str(), "0D10");
    }
    if (g.IsDulvaDjGroup() || g.IsHesko() || g.IsEntryGroup()) {
        const std::string fw = JobFirmware(handle).substr(0, 4);
        if (id.IsModel(model::DulvaDj) || id.IsModel(model::CorvinDj)) return !RevisionBelow(fw.c_str(), "0C30");
        if (id.IsModel(model::DranelDj) || id.IsModel(model::ElvikDj)) return !RevisionBelow(fw.c_str(), "0A30");
        if (g.IsHesko()) return !RevisionBelow(fw.c_str(), "0N00");
        return true;
    }
    return g.IsGalet() || g.IsTamorGroup();
}

// Reads the scanner's settings block (plain or through the pass-through):
// the block, or empty after a failed read.
std::vector<uint8_t> JobReadSettings(uint16_t h, bool kqv) {
    uint8_t reply[4] = {};
    if (!(kqv ? rztwc_GetXqpSettingsLengthKQV(h, reply) : rztwc_GetXqpSettingsLength(h, reply))) return {};
    std::vector<uint8_t> block(JobBE16(reply) + 4, 0);
    const uint32_t size = static_cast<uint32_t>(block.size());
    if (!(kqv ? rztwc_GetXqpSettingsDataKQV(h, block.data(), reply, size)
              : rztwc_GetXqpSettingsData(h, block.data(), reply, size)))
        return {};
    return block;
}

// A restore's fit as a result code: 0 fits, -4 a damaged file, -3 a block
// of another scanner (as the scanner's own refusal).
int JobFit(XqpFit fit) { return fit == XqpFit::Fits ? 0 : fit == XqpFit::Damaged ? -4 : -3; }

// A store's answer as a result code: -1 in transfer gives -2, -2 (refused) -3.
int JobStoreResult(int32_t result) { return result == -1 ? -2 : result == -2 ? -3 : result == 0 ? 0 : -2; }

// A block longer than its 16-bit length can say is refused as too long
// before it reaches the scanner, whose commands carry 16-bit lengths.
constexpr size_t kJobBlockMax = 0xFFFF;

// The EEPROM block read back over the settings image after a restore.
int JobReadBackImage(uint16_t h) {
    int length = GetModelTableValue(5);
    if (length <= 0 || length > kDevSetImageSize) length = kDevSetImageSize;
    std::vector<uint8_t> work(static_cast<size_t>(length), 0);
    if (!rztwc_GetEEPROM(h, work.data(), static_cast<uint32_t>(length))) return -1;
    std::memcpy(DevSetImage::Data(), work.data(), work.size());
    DevSetImage::NoteDeviceCopy(0, length);
    return 0;
}

void JobSetPath(XqpJobRequest& request, const std::string& path) {
    std::snprintf(request.path, sizeof request.path, "%s", path.c_str());
}

// Creates the job's mutex; false when another job of the kind runs.
bool JobTakeMutex(CpanelappApp& app, const char* name) {
    plat::HANDLE mutex = plat::CreateMutex(nullptr, plat::FALSE, name);
    if (!mutex) return false;
    if (plat::GetLastError() == plat::ERROR_ALREADY_EXISTS) {
        plat::CloseHandle(mutex);
        return false;
    }
    if (app.m_instanceMutex) plat::CloseHandle(app.m_instanceMutex);
    app.m_instanceMutex = mutex;  // held until the program ends
    return true;
}

// Keeps a password file's "AdminString" in its stored form: a value that an
// earlier version wrote in clear text is replaced by its digest; the other
// keys stay as they are. False when the file cannot be rewritten.
bool JobDigestAdminString(const std::string& file) {
    char value[512] = {};
    plat::GetPrivateProfileString("panelapp", "AdminString", "", value, sizeof value, file.c_str());
    if (!value[0] || IsPanelPasswordHash(value)) return true;
    return plat::WritePrivateProfileString("panelapp", "AdminString", MakePanelPasswordHash(value).c_str(),
                                           file.c_str());
}

std::string JobDefaultPath(const char* fileName) {
    const std::string temp = plat::GetTempPath();
    if (temp.empty() || !plat::DirectoryExists(temp)) return {};
    return plat::JoinPath(temp, fileName);
}

}  // namespace

void KvrToolDelegator::RunSettingsBackup() {
    const CMyCommandLineInfo& cmd = m_app.m_cmdInfo;
    if (!JobTakeMutex(m_app, "panelappInUse")) {
        m_app.m_resultCode = -2;
        return;
    }
    auto frame = std::make_unique<CMainFrame>(true, false);
    if (!frame->SelectFirstOpenable()) {
        m_app.m_resultCode = -7;
        return;
    }
    ICurrentDeviceInfo* device = JobCurrent(frame.get());
    if (!device) {
        m_app.m_resultCode = -7;
        return;
    }
    const uint16_t handle = device->GetScannerHandle();
    {
        JobExclusive exclusive(handle);
        if (!exclusive.Held()) exclusive.Release();
        if (!JobModelSupportsSettings(device, handle)) {
            m_app.m_resultCode = -8;
            return;
        }
    }
    TheIniInfo().Load();
    if (cmd.m_getSettings && cmd.m_setSettings) {
        m_app.m_resultCode = -6;
        return;
    }
    const bool withPattern = TheIniInfo().m_saveRestore && !device->IsBehindKqv();
    XqpJobRequest request;
    if (cmd.m_getSettings) {
        const std::string path = cmd.m_settingsPath.empty() ? JobDefaultPath("backup.xqp") : cmd.m_settingsPath;
        if (path.empty()) {
            m_app.m_resultCode = -5;
            return;
        }
        request.kind = XqpJobRequest::kSaveSettings;
        JobSetPath(request, path);
        m_app.m_resultCode = withPattern ? frame->SaveSettingsWithPattern(request) : frame->SaveSettingsBlock(request);
        return;
    }
    if (cmd.m_settingsPath.empty()) {
        m_app.m_resultCode = -4;
        return;
    }
    // View Only (an administrator password is set) changes nothing on the
    // scanner, from the command line either.
    if (frame->IsViewOnly()) {
        m_app.m_resultCode = kJobViewOnly;
        return;
    }
    request.kind = XqpJobRequest::kRestoreSettings;
    JobSetPath(request, cmd.m_settingsPath);
    m_app.m_resultCode = withPattern ? frame->RestoreSettingsWithPattern(request) : frame->RestoreSettingsBlock(request);
}

void KvrToolDelegator::RunPasswordBackup() {
    const CMyCommandLineInfo& cmd = m_app.m_cmdInfo;
    if (!JobTakeMutex(m_app, "panelappPwdData")) {
        m_app.m_resultCode = -2;
        return;
    }
    auto frame = std::make_unique<CMainFrame>(true, false);
    if (cmd.m_getPassword && cmd.m_setPassword) {
        m_app.m_resultCode = -6;
        return;
    }
    XqpJobRequest request;
    if (cmd.m_getPassword) {
        const std::string path = cmd.m_passwordPath.empty() ? JobDefaultPath("backupPwdInfo.ini") : cmd.m_passwordPath;
        if (path.empty()) {
            m_app.m_resultCode = -5;
            return;
        }
        request.kind = XqpJobRequest::kSavePassword;
        JobSetPath(request, path);
        m_app.m_resultCode = frame->SavePasswordFile(request);
        return;
    }
    if (cmd.m_passwordPath.empty()) {
        m_app.m_resultCode = -4;
        return;
    }
    request.kind = XqpJobRequest::kRestorePassword;
    JobSetPath(request, cmd.m_passwordPath);
    m_app.m_resultCode = frame->RestorePasswordFile(request);
}

int CMainFrame::SaveSettingsBlock(const XqpJobRequest& request) {
    if (!SelectFirstOpenable()) return -7;
    const uint16_t h = m_currentInfo.GetScannerHandle();
    JobExclusive exclusive(h);
    if (!exclusive.Held()) return -2;
    const std::vector<uint8_t> block = JobReadSettings(h, JobBehindKqv(this));
    if (block.empty()) return -1;
    return JobWriteFile(request.path, block) ? 0 : -5;
}

int CMainFrame::SaveSettingsWithPattern(const XqpJobRequest& request) {
    if (!SelectFirstOpenable()) return -7;
    const uint16_t h = m_currentInfo.GetScannerHandle();
    JobExclusive exclusive(h);
    if (!exclusive.Held()) return -2;
    uint8_t settingsReply[4] = {}, patternReply[4] = {};
    if (!rztwc_GetXqpSettingsLength(h, settingsReply) || !rztwc_GetQMFSPatternLength(h, patternReply)) return -1;
    const uint32_t settingsSize = JobBE16(settingsReply) + 4;
    const uint32_t patternSize = JobBE16(patternReply) + 4;
    std::vector<uint8_t> buffer(settingsSize + 4 + patternSize, 0);
    if (!rztwc_GetXqpSettingsData(h, buffer.data(), settingsReply, settingsSize)) return -1;
    std::memcpy(buffer.data() + settingsSize, kJobPatternTag, 4);
    if (!rztwc_GetQMFSPatternData(h, buffer.data() + settingsSize + 4, patternReply, patternSize)) return -1;
    return JobWriteFile(request.path, buffer) ? 0 : -5;
}

int CMainFrame::RestoreSettingsBlock(const XqpJobRequest& request) {
    if (!SelectFirstOpenable()) return -7;
    std::vector<uint8_t> file;
    if (!JobReadFile(request.path, file)) return -4;
    XqpFileLayout layout;
    if (!ParseXqpFile(file.data(), file.size(), false, layout)) return -4;
    const uint16_t h = m_currentInfo.GetScannerHandle();
    JobExclusive exclusive(h);
    if (!exclusive.Held()) return -2;
    if (file.size() > kJobBlockMax) return -3;
    // The file must fit this scanner before anything is written.
    const bool kqv = JobBehindKqv(this);
    uint8_t record[4] = {};
    if (!(kqv ? rztwc_GetXqpSettingsLengthKQV(h, record) : rztwc_GetXqpSettingsLength(h, record))) return -1;
    if (const int fit = JobFit(CheckXqpRestore(file.data(), file.size(), layout, record, nullptr))) return fit;
    const uint32_t size = static_cast<uint32_t>(file.size());
    const int stored = JobStoreResult(kqv ? rztwc_SetXqpSettingsDataKQV(h, file.data(), size)
                                          : rztwc_SetXqpSettingsData(h, file.data(), size));
    if (stored != 0) return stored;
    return JobReadBackImage(h);
}

int CMainFrame::RestoreSettingsWithPattern(const XqpJobRequest& request) {
    if (!SelectFirstOpenable()) return -7;
    std::vector<uint8_t> file;
    if (!JobReadFile(request.path, file)) return -4;
    // A file too short for the lengths it names cannot be restored.
    if (file.size() < 2) return -4;
    const size_t settingsSize = JobBE16(file.data()) + 4;
    if (settingsSize > file.size()) return -4;
    size_t patternSize = 0;
    size_t tag = file.size();
    for (size_t at = settingsSize; at + 4 <= file.size(); ++at)
        if (std::memcmp(file.data() + at, kJobPatternTag, 4) == 0) {
            tag = at;
            break;
        }
    if (tag != file.size()) {
        if (tag + 6 > file.size()) return -4;
        patternSize = JobBE16(file.data() + tag + 4) + 4;
        if (tag + 4 + patternSize > file.size()) return -4;
    }
    const uint16_t h = m_currentInfo.GetScannerHandle();
    JobExclusive exclusive(h);
    if (!exclusive.Held()) return -2;
    if (settingsSize > kJobBlockMax) return -3;
    // The file must fit this scanner (both blocks) before anything is written.
    uint8_t settingsRecord[4] = {}, patternRecord[4] = {};
    if (!rztwc_GetXqpSettingsLength(h, settingsRecord) ||
        (patternSize != 0 && !rztwc_GetQMFSPatternLength(h, patternRecord)))
        return -1;
    XqpFileLayout layout;
    layout.settingsLength = settingsSize;
    layout.patternLength = tag == settingsSize ? patternSize : 0;
    if (tag != file.size() && tag != settingsSize) return -4;  // the tag belongs right after the settings
    if (const int fit = JobFit(CheckXqpRestore(file.data(), file.size(), layout, settingsRecord, patternRecord)))
        return fit;
    int stored = JobStoreResult(rztwc_SetXqpSettingsData(h, file.data(), static_cast<uint32_t>(settingsSize)));
    if (stored != 0) return stored;
    if (patternSize > kJobBlockMax) return -3;
    if (patternSize != 0) {
        stored = JobStoreResult(
            rztwc_SetQMFSPatternData(h, file.data() + tag + 4, static_cast<uint32_t>(patternSize)));
        if (stored != 0) return stored;
    }
    return JobReadBackImage(h);
}

int CMainFrame::SavePasswordFile(const XqpJobRequest& request) {
    if (plat::FileExists(m_passwordPath)) {
        if (!JobCopyFile(m_passwordPath, request.path)) return -5;
        // A backup never carries the password in clear text.
        if (JobDigestAdminString(request.path)) return 0;
        std::remove(request.path);
        return -5;
    }
    if (!JobWriteFile(request.path, {})) return -5;
    const char* keys[4][2] = {{"Info", "password"}, {"Level", "1"}, {"AdminString", ""}, {"ViewMode", "0"}};
    for (const auto& kv : keys)
        if (!plat::WritePrivateProfileString("panelapp", kv[0], kv[1], request.path)) return -5;
    return 0;
}

int CMainFrame::RestorePasswordFile(const XqpJobRequest& request) {
    if (!plat::FileExists(request.path)) return -4;
    char info[64] = {};
    plat::GetPrivateProfileString("panelapp", "Info", "", info, sizeof info, request.path);
    if (std::strcmp(info, "password") != 0) return -9;
    // A password in force is changed or removed only with the old one, in
    // the panel's own dialog: the command line, which cannot give it, is
    // held to View Only.
    if (IsViewOnly()) return kJobViewOnly;
    // The copy is made beside the password file and takes its place only
    // with the password in its stored form: a backup written in clear text
    // by an earlier version is not restored as such.
    const std::string work = m_passwordPath + ".restore";
    if (!JobCopyFile(request.path, work) || !JobDigestAdminString(work)) {
        std::remove(work.c_str());
        return -5;
    }
    std::error_code ec;
    std::filesystem::rename(work, m_passwordPath, ec);
    if (!ec) return 0;
    std::remove(work.c_str());
    return -5;
}
