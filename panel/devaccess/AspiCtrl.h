// The one ASPI layer of the scanner access library: the system ASPI manager,
// an outside manager or a pass-through layer in the library's folder, with
// its two ASPI entry points and the optional lock and exclusive-access
// entries of this system's pass-through.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
struct HINSTANCE__;
}

namespace devaccess {

// The pass-through's optional entries: the per-device lock (a lock handle,
// 0 when refused), its release, and exclusive access held (non-zero) and
// ended.
using LockOrbixProc = void* (*)(int hostAdapterId, int targetId);
using UnlockOrbixProc = int (*)(void* lock);
using StartDeviceExclusiveProc = int (*)();
using EndDeviceExclusiveProc = int (*)();

// Folder layers by the number LoadFolderLayer takes.
inline constexpr int kFolderLayerBridge = 0;
inline constexpr int kFolderLayerOther = 1;

// The oldest system manager that is used, as its version text compares.
inline constexpr char kOldestSystemAspi[] = "4.00.00.970";

// The version text of four 16-bit version parts ("%1d.%2.2d.%2.2d.%3.3d").
std::string AspiVersionText(unsigned a, unsigned b, unsigned c, unsigned d);

// Whether a system manager of that version text is used (plain character
// comparison with kOldestSystemAspi).
bool SystemAspiVersionUsable(const std::string& text);

class CAspiCtrl {
public:
    CAspiCtrl() = default;
    ~CAspiCtrl() { UnloadAspiLayer(); }
    CAspiCtrl(const CAspiCtrl&) = delete;
    CAspiCtrl& operator=(const CAspiCtrl&) = delete;

    // The system manager: the system folder's "wnaspi32.dll" by name unless
    // its version is older than kOldestSystemAspi, else "HATASPI.DLL".
    // 1 when both ASPI entry points were bound.
    int LoadSystemAspiLayer();
    // A pass-through layer of the library's folder (kFolderLayer*); 1 on
    // success, 0 on a system that takes none or when it cannot be bound.
    int LoadFolderLayer(int which);
    // Loads the layer at a path over the one loaded; 1 when bound.
    int LoadLayerPath(const std::string& path);
    void UnloadAspiLayer();
    bool Loaded() const { return module_ != nullptr; }

    // Support information (status in bits 8-15, adapter count in 0-7);
    // 0xE4 when no layer is loaded.
    uint32_t GetSupportInfo();
    // An SC_EXEC_SCSI_CMD request (SRB_ExecSCSICmd) sent and waited for;
    // the layer's return value, 0xE4 when nothing was sent.
    uint32_t ExecScsi(void* srb);
    // The pause after each data-in command, 30 ms for the device to settle;
    // for tests over the simulated scanner, which needs none (visible to the
    // test programs that load the library).
    __attribute__((visibility("default"))) static void SetDataInSettleMs(uint32_t ms);
    // Synchronous requests: device type (SRB_GDEVBlock), bus rescan of
    // adapter 0 (SRB_Header), host-adapter inquiry (SRB_HAInquiry).
    uint32_t GetDeviceType(void* srb);
    uint32_t RescanBus(void* srb);
    uint32_t InquireHostAdapter(void* srb);

    LockOrbixProc Lock() const { return lock_; }
    UnlockOrbixProc Unlock() const { return unlock_; }
    StartDeviceExclusiveProc StartExclusive() const { return startExclusive_; }
    EndDeviceExclusiveProc EndExclusive() const { return endExclusive_; }

    // The folder that holds the system manager (the platform layer's).
    void SetSystemFolder(const std::string& folder) { systemFolder_ = folder; }
    // The bound of a request's wait; 30000 ms.
    void SetCommandTimeout(uint32_t ms) { timeoutMs_ = ms; }

private:
    int Bind();
    uint32_t Synchronous(void* srb);

    uint32_t (*supportInfo_)() = nullptr;
    uint32_t (*send_)(void*) = nullptr;
    LockOrbixProc lock_ = nullptr;
    UnlockOrbixProc unlock_ = nullptr;
    StartDeviceExclusiveProc startExclusive_ = nullptr;
    EndDeviceExclusiveProc endExclusive_ = nullptr;
    plat::HINSTANCE__* module_ = nullptr;
    std::string systemFolder_;
    uint32_t timeoutMs_ = 30000;
};

// The library's own folder with a trailing '/' ("" when it has none).
std::string GetModuleFolder();

}  // namespace devaccess
