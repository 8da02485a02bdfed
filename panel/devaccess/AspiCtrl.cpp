#include "panel/devaccess/AspiCtrl.h"

#include "platform/aspi/Aspi.h"
#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/module/VersionInfo.h"

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

using namespace plat::aspi;

namespace devaccess {
namespace {

constexpr uint32_t kNotSent = SS_FAILED_INIT;
// The pause after a data-in command; tests against the simulated scanner,
// which needs none, shorten it (SetDataInSettleMs).
std::atomic<uint32_t> gAspiCtrlDataInSettleMs{30};

// The file version of a module file as its four parts; false when the file
// has no readable version.
bool FileVersionParts(const std::string& path, unsigned parts[4]) {
    const std::u16string name = plat::Utf8ToUtf16(path);
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(name.c_str(), nullptr);
    if (size == 0) return false;
    std::vector<char> block(size);
    if (!plat::GetFileVersionInfoW(name.c_str(), 0, size, block.data())) return false;
    void* value = nullptr;
    plat::UINT length = 0;
    if (!plat::VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length)) return false;
    const std::string text = plat::Utf16ToUtf8(static_cast<const char16_t*>(value));
    return std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]) == 4;
}

}  // namespace

std::string AspiVersionText(unsigned a, unsigned b, unsigned c, unsigned d) {
    char text[32];
    std::snprintf(text, sizeof text, "%1d.%2.2d.%2.2d.%3.3d", a & 0xFFFF, b & 0xFFFF, c & 0xFFFF, d & 0xFFFF);
    return text;
}

bool SystemAspiVersionUsable(const std::string& text) { return text.compare(kOldestSystemAspi) >= 0; }

std::string GetModuleFolder() {
    const std::string path = plat::ThisModulePath();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int CAspiCtrl::LoadSystemAspiLayer() {
    const std::string folder =
        systemFolder_.empty() ? plat::JoinPath(plat::SystemWindowsFolder(), "platform") : systemFolder_;
    unsigned parts[4];
    const bool tooOld = FileVersionParts(plat::JoinPath(folder, "WNASPI32.dll"), parts) &&
                        !SystemAspiVersionUsable(AspiVersionText(parts[0], parts[1], parts[2], parts[3]));
    if (!tooOld) module_ = plat::LoadLibraryA("WNASPI32.DLL");
    if (!module_) module_ = plat::LoadLibraryA("HATASPI.DLL");
    if (!module_) return 0;
    return Bind();
}

int CAspiCtrl::LoadFolderLayer(int which) {
    // Windows NT 5 and later (and late 9x builds) take folder layers; this
    // platform stands for a later NT system.
    if (plat::GetOsVersion().major < 5) return 0;
    return LoadLayerPath(GetModuleFolder() + (which == kFolderLayerOther ? "ZKTAUPI.DLL" : "aspibridge.dll"));
}

int CAspiCtrl::LoadLayerPath(const std::string& path) {
    UnloadAspiLayer();
    module_ = plat::LoadLibraryA(path.c_str());
    return module_ ? Bind() : 0;
}

int CAspiCtrl::Bind() {
    supportInfo_ = reinterpret_cast<uint32_t (*)()>(plat::GetProcAddress(module_, "GetASPI32SupportInfo"));
    send_ = reinterpret_cast<uint32_t (*)(void*)>(plat::GetProcAddress(module_, "SendASPI32Command"));
    if (!supportInfo_ || !send_) {
        UnloadAspiLayer();
        return 0;
    }
    lock_ = reinterpret_cast<LockOrbixProc>(plat::GetProcAddress(module_, "LockOrbix"));
    unlock_ = reinterpret_cast<UnlockOrbixProc>(plat::GetProcAddress(module_, "UnlockOrbix"));
    startExclusive_ = reinterpret_cast<StartDeviceExclusiveProc>(plat::GetProcAddress(module_, "StartDeviceExclusive"));
    endExclusive_ = reinterpret_cast<EndDeviceExclusiveProc>(plat::GetProcAddress(module_, "EndDeviceExclusive"));
    return 1;
}

void CAspiCtrl::UnloadAspiLayer() {
    if (module_) plat::FreeLibrary(module_);
    module_ = nullptr;
    supportInfo_ = nullptr;
    send_ = nullptr;
    lock_ = nullptr;
    unlock_ = nullptr;
    startExclusive_ = nullptr;
    endExclusive_ = nullptr;
}

void CAspiCtrl::SetDataInSettleMs(uint32_t ms) { gAspiCtrlDataInSettleMs.store(ms, std::memory_order_relaxed); }

uint32_t CAspiCtrl::GetSupportInfo() { return supportInfo_ ? supportInfo_() : kNotSent; }

uint32_t CAspiCtrl::ExecScsi(void* request) {
    if (!send_) return kNotSent;
    plat::UniqueHandle event(plat::CreateEvent(nullptr, plat::FALSE, plat::FALSE, nullptr));
    if (!event) return kNotSent;
    auto* srb = static_cast<SRB_ExecSCSICmd*>(request);
    srb->SRB_Flags |= SRB_EVENT_NOTIFY;
    srb->SRB_Cmd = SC_EXEC_SCSI_CMD;
    srb->SRB_PostProc = event.get();
    srb->SRB_Status = SS_PENDING;
    srb->SRB_HaStat = 0;
    srb->SRB_TargStat = 0;
    const uint32_t result = send_(srb);
    if (srb->SRB_Flags & SRB_DIR_IN) plat::Sleep(gAspiCtrlDataInSettleMs.load(std::memory_order_relaxed));
    if (__atomic_load_n(&srb->SRB_Status, __ATOMIC_ACQUIRE) == SS_PENDING) {
        const plat::DWORD wait = plat::WaitForSingleObject(event.get(), timeoutMs_);
        if (wait == plat::WAIT_TIMEOUT) {
            srb->SRB_Status = SS_FAILED_INIT;
            srb->SRB_HaStat = HASTAT_COMMAND_TIMEOUT;
        } else if (wait != plat::WAIT_OBJECT_0) {
            srb->SRB_Status = SS_FAILED_INIT;
        }
    }
    return result;
}

// Sends a synchronous request and polls its status; a layer that leaves it
// pending past the command bound is answered as not sent.
uint32_t CAspiCtrl::Synchronous(void* request) {
    auto* head = static_cast<SRB_Header*>(request);
    const uint32_t result = send_(request);
    const uint64_t start = plat::GetTickCount64();
    while (__atomic_load_n(&head->SRB_Status, __ATOMIC_ACQUIRE) == SS_PENDING) {
        if (plat::GetTickCount64() - start >= timeoutMs_) {
            head->SRB_Status = SS_FAILED_INIT;
            return kNotSent;
        }
        std::this_thread::yield();
    }
    return result;
}

uint32_t CAspiCtrl::GetDeviceType(void* request) {
    if (!send_) return kNotSent;
    auto* srb = static_cast<SRB_GDEVBlock*>(request);
    srb->SRB_Cmd = SC_GET_DEV_TYPE;
    srb->SRB_Status = SS_PENDING;
    srb->SRB_Flags = 0;
    srb->SRB_Hdr_Rsvd = 0;
    srb->SRB_Lun = 0;
    srb->SRB_DeviceType = 0;
    srb->SRB_Rsvd1 = 0;
    return Synchronous(srb);
}

uint32_t CAspiCtrl::RescanBus(void* request) {
    if (!send_) return kNotSent;
    auto* srb = static_cast<SRB_Header*>(request);
    srb->SRB_Cmd = SC_RESCAN_SCSI_BUS;
    srb->SRB_Status = SS_PENDING;
    srb->SRB_HaId = 0;
    srb->SRB_Flags = 0;
    srb->SRB_Hdr_Rsvd = 0;
    return Synchronous(srb);
}

uint32_t CAspiCtrl::InquireHostAdapter(void* request) {
    if (!send_) return kNotSent;
    auto* srb = static_cast<SRB_HAInquiry*>(request);
    srb->SRB_Cmd = SC_HA_INQUIRY;
    srb->SRB_Status = SS_PENDING;
    srb->SRB_Flags = 0;
    srb->SRB_Hdr_Rsvd = 0;
    srb->HA_Rsvd1 = 0;
    return Synchronous(srb);
}

}  // namespace devaccess
