// Binding of the support library and opening of the device: the entry
// tables against the real support library (whole, missing, or with one
// entry point taken out), the opens against the simulated scanner (ready,
// disconnected, slow to answer), and the same failures as a TWAIN
// application meets them through DS_Entry.
#include "vazazu/scanctl/binding/DeviceOpening.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/devices/DevicesInternal.h"
#include "vazazu/scanctl/devices/ServicePipe.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/NamedPipe.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using SimControlFn = int (*)(int, const char*);

void SimControl(const char* command) {
    plat::HMODULE sim = plat::LoadLibraryA("simscanner.dll");
    ASSERT_NE(sim, nullptr);
    auto control = reinterpret_cast<SimControlFn>(plat::GetProcAddress(sim, "SimScannerControl"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control(0, command), 0) << command;
    plat::FreeLibrary(sim);
}

// Copies a file; false when it cannot be read or written.
bool CopyFile(const std::string& from, const std::string& to) {
    const std::string bytes = plat::test::ReadFile(from);
    return !bytes.empty() && plat::test::WriteFile(to, bytes);
}

// A copy of the real support library with one export name changed, so that
// the library loads but lacks that entry point.
bool CopyWithoutExport(const std::string& from, const std::string& to, const std::string& name) {
    std::string bytes = plat::test::ReadFile(from);
    const std::string key = name + '\0';
    size_t found = 0;
    for (size_t at = bytes.find(key); at != std::string::npos; at = bytes.find(key, at + 1)) {
        bytes[at + name.size() - 1] ^= 0x20;  // last letter's case: the name no longer matches
        ++found;
    }
    return found > 0 && plat::test::WriteFile(to, bytes);
}

int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
        ++n;
    }
    return n;
}

// Whether the thread count comes back to n within a second (threads that a
// pipe or a device session started may take a moment to end).
bool ThreadCountReturnsTo(int n) {
    for (int i = 0; i < 100 && ThreadCount() != n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ThreadCount() == n;
}

bool MutexExists(const char* name) {
    plat::HANDLE h = plat::OpenMutex(plat::MUTEX_ALL_ACCESS, plat::FALSE, name);
    if (h == nullptr) {
        return false;
    }
    plat::CloseHandle(h);
    return true;
}

bool BoxShownWithCode(const char* code) {
    for (const plat::ShownMessageBox& box : plat::ShownMessageBoxes()) {
        if (box.text.find(code) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The registration service as far as the open needs it: serves one pipe
// name (the default one, which this test program's own copy of the source
// falls back to), records every request and answers with one blank.
class ServiceDouble {
public:
    explicit ServiceDouble(const std::string& pipeName = kDefaultServicePipeName) {
        pipe_ = plat::CreateNamedPipe(pipeName.c_str(), plat::PIPE_ACCESS_DUPLEX,
                                      plat::PIPE_TYPE_MESSAGE | plat::PIPE_WAIT, 1, 0, 0, 100);
        thread_ = std::thread([this] {
            while (!stop_) {
                if (!plat::ConnectNamedPipe(pipe_, 20) && plat::GetLastError() != plat::ERROR_PIPE_CONNECTED) {
                    continue;
                }
                char buffer[64] = {};
                DWORD n = 0;
                plat::SetPipeReadTimeout(pipe_, 2000);
                if (plat::ReadFile(pipe_, buffer, sizeof buffer, &n)) {
                    {
                        std::lock_guard<std::mutex> lock(m_);
                        requests_.emplace_back(buffer, n);
                    }
                    plat::WriteFile(pipe_, " ", 1, &n);
                    plat::FlushFileBuffers(pipe_);
                }
                plat::DisconnectNamedPipe(pipe_);
            }
        });
    }
    ~ServiceDouble() {
        stop_ = true;
        thread_.join();
        plat::CloseHandle(pipe_);
    }
    std::vector<std::string> Requests() {
        std::lock_guard<std::mutex> lock(m_);
        return requests_;
    }

private:
    plat::HANDLE pipe_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// The binding inside this test program: the support library is looked for
// beside the help file, which the fixture points at a folder of its choice.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        savedHelp_ = ScanctlModule().helpPath;
        UseLibraryFolder(SCANCTL_BIN_DIR);
        ScannerInfo = {0, 0, 0, 1};
        SelectDevice(0);
        TransferPhase = 0;
    }
    void TearDown() override {
        if (DeviceHandle != nullptr) {
            supportlib::SC_Terminate(DeviceHandle);
            DeviceHandle = nullptr;
        }
        DeviceHandleModelId = 0xFFFF;
        UnbindSupportDll();
        for (EntryProc& p : CapEntryPoints) {
            p = nullptr;
        }
        ScanctlModule().helpPath = savedHelp_;
    }
    static void UseLibraryFolder(const std::string& folder) {
        ScanctlModule().helpPath = plat::JoinPath(folder, "kvrtw32.chm");
    }
    static void SelectDevice(WORD modelId) {
        SelectedModelId = modelId;
        SelectedDevice[0] = {};
        SelectedDevice[0].modelId = modelId;
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
    }
    static int BoundScEntries() {
        int n = 0;
        for (const ScEntryRow* row = ScEntryTable; row->name != nullptr; ++row) {
            n += row->proc != nullptr ? 1 : 0;
        }
        return n;
    }
    static int BoundCapEntries() {
        int n = 0;
        for (EntryProc p : CapEntryPoints) {
            n += p != nullptr ? 1 : 0;
        }
        return n;
    }
    static std::string RealLibrary() { return plat::JoinPath(SCANCTL_BIN_DIR, "tamorcap.so"); }

    std::string savedHelp_;
};

TEST_F(Binding, EntryTablesInTheirOrder) {
    EXPECT_STREQ(ScEntryTable[0].name, "SC_Initialize");
    EXPECT_STREQ(ScEntryTable[kScEntryCount - 1].name, "SC_ModeSelectHighQualityPrint");
    EXPECT_EQ(ScEntryTable[kScEntryCount].name, nullptr);
    EXPECT_STREQ(kCapEntryNames[0], "CAP_DispatchCapability");
    EXPECT_STREQ(kCapEntryNames[kCapEntryCount - 1], "CAP_CapsOperation");
    // The row of a model id is its low twelve bits.
    ASSERT_NE(FindSupportModelRow(0xF000), nullptr);
    EXPECT_EQ(FindSupportModelRow(0xF000)->row, 0);
    EXPECT_EQ(FindSupportModelRow(kSupportModelRowCount), nullptr);
    for (int i = 0; i < kSupportModelRowCount; ++i) {
        EXPECT_EQ(SupportModelTable[i].row, i);
    }
}

TEST_F(Binding, BindsTheRealLibraryAndUnbinds) {
    ASSERT_EQ(BindSupportDll(), 1);
    EXPECT_TRUE(IsSupportDllBound());
    EXPECT_EQ(BoundScEntries(), 78);
    EXPECT_EQ(BoundCapEntries(), 15);
    WORD major = 0, minor = 0;
    EXPECT_EQ(supportlib::SC_CheckDLLVersion(&major, &minor), 0);
    EXPECT_EQ(minor, 1);

    EXPECT_EQ(UnbindSupportDll(), 1);
    EXPECT_EQ(BoundScEntries(), 0);
    EXPECT_EQ(BoundCapEntries(), 15);  // the CAP_* pointers are not cleared
    EXPECT_FALSE(IsSupportDllBound());
    // Unbound forwarders call nothing: a status word says "no device".
    EXPECT_EQ(supportlib::SC_TestUnitReady(nullptr), 267);
}

TEST_F(Binding, FailuresLeaveTheTablesAsStated) {
    const std::string dir = plat::test::MakeTreeFolder("twain_32/Kvrvondra/scanctl", "bind");
    UseLibraryFolder(dir);
    // No library file.
    EXPECT_EQ(BindSupportDll(), 0);
    EXPECT_EQ(BoundScEntries(), 0);
    // A model id past the table names no library.
    UseLibraryFolder(SCANCTL_BIN_DIR);
    SelectDevice(kSupportModelRowCount);
    EXPECT_EQ(BindSupportDll(), 0);
    SelectDevice(0);

    // An SC_* entry missing: the library is freed and every SC_* pointer cleared.
    UseLibraryFolder(dir);
    ASSERT_TRUE(CopyWithoutExport(RealLibrary(), plat::JoinPath(dir, "tamorcap.so"), "SC_ModeSelectHighQualityPrint"));
    EXPECT_EQ(BindSupportDll(), 0);
    EXPECT_EQ(BoundScEntries(), 0);
    EXPECT_FALSE(IsSupportDllBound());

    // A CAP_* entry missing: the SC_* pointers and the ones found before stay.
    const std::string dir2 = plat::test::MakeTreeFolder("twain_32/Kvrvondra/scanctl", "bindcap");
    UseLibraryFolder(dir2);
    ASSERT_TRUE(CopyWithoutExport(RealLibrary(), plat::JoinPath(dir2, "tamorcap.so"), "CAP_CapsOperation"));
    EXPECT_EQ(BindSupportDll(), 0);
    EXPECT_EQ(BoundScEntries(), 78);
    EXPECT_EQ(BoundCapEntries(), 14);
    EXPECT_EQ(CapEntryPoints[kEntry_CAP_CapsOperation], nullptr);
    EXPECT_FALSE(IsSupportDllBound());
}

TEST_F(Binding, OpensTheSimulatedScannerAndRebindingClosesIt) {
    ASSERT_EQ(BindSupportDll(), 1);
    EXPECT_EQ(OpenScannerDevice(), 0);
    ASSERT_NE(DeviceHandle, nullptr);
    EXPECT_EQ(DeviceHandleModelId, 0);
    EXPECT_EQ(SupportLibraryVersion, 0x00010001u);

    // A ready device is used as it is.
    void* const opened = DeviceHandle;
    EXPECT_EQ(ReopenScannerDevice(), 1);
    EXPECT_EQ(DeviceHandle, opened);

    // Binding again terminates the device and ends the transfer phase.
    ASSERT_EQ(BindSupportDll(), 1);
    EXPECT_EQ(DeviceHandle, nullptr);
    EXPECT_EQ(TransferPhase, 1);

    // No device selected: nothing is opened.
    SelectDevice(0xFFFF);
    EXPECT_EQ(OpenScannerDevice(), 0);
    EXPECT_EQ(DeviceHandle, nullptr);
}

TEST_F(Binding, DeviceThatDoesNotAnswerIsRetriedAfterARestart) {
    ServiceDouble service;
    SimControl("disconnect");
    ASSERT_EQ(BindSupportDll(), 1);
    const int threads = ThreadCount();
    EXPECT_EQ(OpenScannerDevice(), 0);
    EXPECT_EQ(DeviceHandle, nullptr);
    EXPECT_EQ(SelectedModelId, 0xFFFF);
    EXPECT_EQ(SelectedDevice[0].modelId, 0xFFFF);
    EXPECT_EQ(service.Requests(), std::vector<std::string>{"Restart"});
    EXPECT_TRUE(ThreadCountReturnsTo(threads));  // the watchdog has ended

    // Reopening a lost device fails until it is back.
    SelectDevice(0);
    EXPECT_EQ(ReopenScannerDevice(), 0);
    SimControl("reconnect");
    EXPECT_EQ(ReopenScannerDevice(), 1);
    EXPECT_NE(DeviceHandle, nullptr);
}

TEST_F(Binding, ClosingTheSourceEndsTheTransferAndForgetsTheDevice) {
    ASSERT_EQ(BindSupportDll(), 1);
    EXPECT_EQ(OpenScannerDevice(), 0);
    ASSERT_NE(DeviceHandle, nullptr);
    ASSERT_EQ(DeviceHandleModelId, 0);
    DsState = 4;
    EXPECT_EQ(CloseDataSource(), TWRC_SUCCESS);
    EXPECT_EQ(DsState, 3);
    EXPECT_EQ(DeviceHandle, nullptr);
    EXPECT_EQ(TransferPhase, 1);
    EXPECT_EQ(DeviceHandleModelId, 0xFFFF);
    EXPECT_EQ(BoundScEntries(), 0);
}

TEST_F(Binding, WatchdogAsksTheServiceToEndAHangingOpen) {
    ServiceDouble service;
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu", "WatchdogTimeout", 100),
              0);
    EXPECT_EQ(ServiceWatchdogTimeoutMs(), 100u);
    ASSERT_EQ(BindSupportDll(), 1);
    // Another process holds the device for half a second: the open waits.
    std::atomic<bool> held{false};
    std::thread holder([&] {
        plat::HANDLE lock = plat::CreateMutex(nullptr, plat::TRUE, "Global\\KorvaneSimScanner.device0");
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        plat::ReleaseMutex(lock);
        plat::CloseHandle(lock);
    });
    while (!held) {
        std::this_thread::yield();
    }
    const int threads = ThreadCount() - 1;  // without the holder
    EXPECT_EQ(OpenScannerDevice(), 0);
    holder.join();
    EXPECT_NE(DeviceHandle, nullptr);  // the open went on when the device answered
    EXPECT_EQ(service.Requests(), std::vector<std::string>{"Kill"});
    // The watchdog has ended; the device's own lock thread ends with the session.
    supportlib::SC_Terminate(DeviceHandle);
    DeviceHandle = nullptr;
    EXPECT_TRUE(ThreadCountReturnsTo(threads));

    // Out-of-range settings fall back to 30 s.
    plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvane\\onxvazazu", "WatchdogTimeout", 60000);
    EXPECT_EQ(ServiceWatchdogTimeoutMs(), 30000u);
}

// scanctl as twsource drives it: loaded from a folder, given the scanner
// identity and opened with MSG_OPENDS.
class SourceEntry : public ::testing::Test {
protected:
    using DsEntryFn = TW_UINT16 (*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);

    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        // The installed module first: it brings its dependencies into the
        // process, so that a copy elsewhere finds them.
        installed_ = plat::LoadLibraryA(SCANCTL_MODULE);
        ASSERT_NE(installed_, nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr && module_ != installed_) {
            plat::FreeLibrary(module_);
        }
        plat::FreeLibrary(installed_);
    }
    // Uses a copy of scanctl in a folder of its own, with or without a support library.
    void LoadCopy(const std::string& supportLibrary) {
        const std::string dir = plat::test::MakeTempDir("scanctl");
        ASSERT_TRUE(CopyFile(SCANCTL_MODULE, plat::JoinPath(dir, "scanctl.so")));
        if (!supportLibrary.empty()) {
            ASSERT_TRUE(CopyFile(supportLibrary, plat::JoinPath(dir, "tamorcap.so")));
        }
        Load(plat::JoinPath(dir, "scanctl.so"));
    }
    void Load(const std::string& path) {
        module_ = path == SCANCTL_MODULE ? installed_ : plat::LoadLibraryA(path.c_str());
        ASSERT_NE(module_, nullptr) << path;
        entry_ = reinterpret_cast<DsEntryFn>(plat::GetProcAddress(module_, "DS_Entry"));
        ASSERT_NE(entry_, nullptr);
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry_(&app_, dg, dat, msg, data);
    }
    TW_UINT16 Open() {
        TW_UINT16 scannerInfo[4] = {0, 0, 0, 1};  // model row 0, device numbers 0 0, first instance
        EXPECT_EQ(Call(DG_CONTROL, 0x8004, MSG_SET, scannerInfo), TWRC_SUCCESS);
        TW_IDENTITY source{};
        source.Id = 2;
        return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    }
    TW_UINT16 Condition() {
        TW_STATUS status{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    // The open failed with TWCC_BUMMER and left nothing behind.
    void ExpectFailedOpenLeftNothing(int threadsBefore) {
        EXPECT_EQ(Condition(), TWCC_BUMMER);
        EXPECT_FALSE(MutexExists("KvrtwainMutexObeject"));
        EXPECT_TRUE(ThreadCountReturnsTo(threadsBefore));
        // The source can be opened again once the cause is gone.
    }

    TW_IDENTITY app_{1, {}, 2, 4, 0, "Korvane", "Tests", "BindingTests"};
    plat::HMODULE installed_ = nullptr;
    plat::HMODULE module_ = nullptr;
    DsEntryFn entry_ = nullptr;
};

TEST_F(SourceEntry, OpensAndClosesTheSimulatedScanner) {
    Load(SCANCTL_MODULE);
    const int threads = ThreadCount();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_TRUE(MutexExists("KvrtwainMutexObeject"));
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    EXPECT_FALSE(MutexExists("KvrtwainMutexObeject"));
    EXPECT_TRUE(ThreadCountReturnsTo(threads));
}

TEST_F(SourceEntry, MissingSupportLibrary) {
    LoadCopy("");
    const int threads = ThreadCount();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_TRUE(BoxShownWithCode("(Code: DS41004)"));
    ExpectFailedOpenLeftNothing(threads);
}

TEST_F(SourceEntry, SupportLibraryWithoutAnEntryPoint) {
    const std::string dir = plat::test::MakeTempDir("patched");
    const std::string patched = plat::JoinPath(dir, "tamorcap.so");
    ASSERT_TRUE(CopyWithoutExport(plat::JoinPath(SCANCTL_BIN_DIR, "tamorcap.so"), patched, "SC_SendLUT"));
    LoadCopy(patched);
    const int threads = ThreadCount();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_TRUE(BoxShownWithCode("(Code: DS41004)"));
    ExpectFailedOpenLeftNothing(threads);
}

TEST_F(SourceEntry, DeviceThatDoesNotAnswerAsksTheInstalledServiceToRestart) {
    // The installed source asks the service library beside its folder for the
    // pipe name, as the installed service serves it.
    char pipeName[kServicePipeNameSize] = {};
    ASSERT_EQ(devices::GetServicePipeNameFrom(plat::JoinPath(plat::DirName(SCANCTL_BIN_DIR), "onxdcmn.dll"), pipeName),
              1);
    ASSERT_STRNE(pipeName, kDefaultServicePipeName);
    ServiceDouble service(pipeName);
    SimControl("disconnect");
    Load(SCANCTL_MODULE);
    const int threads = ThreadCount();
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_FALSE(BoxShownWithCode("(Code: DS41004)"));  // the library was bound; the device failed
    EXPECT_TRUE(BoxShownWithCode("(Code: DS42019)"));
    EXPECT_EQ(service.Requests(), std::vector<std::string>{"Restart"});
    ExpectFailedOpenLeftNothing(threads);

    SimControl("reconnect");
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
}

}  // namespace
